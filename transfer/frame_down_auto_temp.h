// Automatic-template download frame: downloads automatic templates by block transfer and lists, prints, deletes and switches the automatic templates stored on the printer.
#pragma once

#include "transfer/file_download.h"
#include "transfer/frame_download_plan.h"
#include "transfer/frame_download_runner.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

// The working area of the alternative main window. Always uses the generation-2 words and follows the
// automatic-template features (FTNNo_AutoTemp_...) of the model applied last. UI thread only; its timer
// pumps the blocks. Reaches nothing outside the port and its own controls.
class TfraDownAutoTempFile : public QWidget
{
    Q_OBJECT
public:
    explicit TfraDownAutoTempFile(QWidget* parent = nullptr);
    // A running transfer is cancelled and the port closed.
    ~TfraDownAutoTempFile() override;

    void InitLanguage();
    // btnCloseSwitchAutoform visible exactly for models with "FTNNo_AutoTemp_CloseSwitchType1".
    void ApplyCurPrtModel();

    void Button7Click();
    void btnDLFileClick();
    void btnGetAutoTmpClick();
    void btnPrintAutoTmpClick();
    void btnDeleteAutoTmpClick();
    void btnDelAllTmpClick();
    void btnSwitchAutoformClick();
    void btnCloseSwitchAutoformClick();
    void cmbFileTypeChange();

    // getval "autoform" (read with a retry) into LastReply and the list; then the mode unless the model
    // has "FTNNo_AutoTemp_Switch1". `openAndClose`: open the port first and close it after.
    void ListAutoTemplates(bool openAndClose);
    // do "delete" "autoform" <name> and, for "FTNNo_AutoTemp_DelRetType1" models, the confirmation.
    void DeleteByName(const QString& name, bool& failed, QString& errorText);

    bool TransferRunning() const;
    // Stops a running transfer: nothing more is sent, the port is closed quietly.
    void CancelTransfer();

    QStringList AutoTemplateNames;
    QString TypeWord = QStringLiteral("autoform");
    QString LastReply;

    // The file dialog; tests replace it.
    FrameFileChooser ChooseFile;

    QLabel* lblAutoTmp_File = nullptr;
    QListWidget* lsbAutoTmp = nullptr;
    QPushButton* btnGetAutoTmp = nullptr;
    QPushButton* btnPrintAutoTmp = nullptr;
    QPushButton* btnDeleteAutoTmp = nullptr;
    QPushButton* btnSwitchAutoform = nullptr;
    QPushButton* btnDelAllTmp = nullptr;
    QPushButton* btnCloseSwitchAutoform = nullptr;
    QGroupBox* gpbDLFiles = nullptr;
    QLabel* lblFT_File = nullptr;
    QComboBox* cmbFileType = nullptr;
    QLabel* lblFN_File = nullptr;
    QLineEdit* txtFilePath = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* btnDLFile = nullptr;
    QLabel* Label9 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* lblSpace_File = nullptr;
    QLabel* lblPPL_File = nullptr;
    QComboBox* cmbPPL = nullptr;
    QTimer* timDFU = nullptr;

signals:
    void transferRunningChanged(bool running);

private:
    bool hasFeature(const char* id) const;
    QString onCaption() const;
    QString offCaption() const;
    // The name the printer stores the chosen file under.
    QString printerNameOf(const QString& chosenFileName) const;
    void fillList(const QStringList& names);
    void readMode();
    void SwitchAutoform();
    void RefreshList();
    void RemoveName(const QString& name);
    // After the last block, on the open port: the new name joins the list.
    void downloadFinished(const QString& printerFileName);

    std::unique_ptr<FrameDownloadRunner> download_;
    int fileType_ = 2;
};
