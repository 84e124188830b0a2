// Screen dialog: LCD firmware, LCD resources and logos for V10 printers, and erasing a logo.
#pragma once

#include "transfer/screen_download.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

class Tfrm_Screen : public QDialog {
    Q_OBJECT
public:
    // The dialog sends only the V10 exchange: V20 printers (generation 1) are refused before it opens.
    static bool RefusesGeneration(int generation) { return generation == 1; }

    explicit Tfrm_Screen(QWidget* parent = nullptr);
    ~Tfrm_Screen() override;

    // Texts of the main window's language application and the model the features are checked for.
    QString MsgDLText;        // "msgDL"
    QString MsgCCText;        // "msgCC"
    QString DownloadBtnText;  // "FormDownloadFont_btnDownload": the caption after a finished download
    QString SpaceInfoFmt;     // "SpaceInfo" with "{0}" (free) and "{1}" (used)
    QString DownProgressFmt;  // "ProgressInfo" with "{0}" and "{1}"
    QString BaseModel;
    // The file dialog; tests replace it. Argument: filter; result: the chosen path or empty.
    std::function<QString(const QString& filter)> ChooseFile;

    void InitLanguage();
    bool GetSpace();
    bool running() const { return session_ && session_->running(); }
    const ScreenDownloadSession* session() const { return session_.get(); }

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLabel* lblDFUType = nullptr;
    QComboBox* cmbDFUType = nullptr;
    QLabel* lLID = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* lblSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* btnSF = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* lblProgressInfo = nullptr;
    QProgressBar* proDFU = nullptr;
    QLabel* lU = nullptr;
    QProgressBar* pU = nullptr;
    QLabel* lblSpace = nullptr;
    QPushButton* btnClose = nullptr;
    QTimer* timDFU = nullptr;

public slots:
    void ComboBox1Change();
    void btnSFClick();
    void btnDownloadClick();
    void Button1Click();
    void timDFUTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void stopTransfer();
    void showStageControls(bool first, bool second);
    QString ProgressFmt;  // "UInfo"
    QString MDSText;      // "mDS"
    QString MNIDText;     // "mNID"
    std::unique_ptr<ScreenDownloadSession> session_;
};
