// Font-library frame of the main window: file choice, start and stop, progress, the two download procedures.
#pragma once

#include "transfer/font_lib_download.h"
#include "transfer/font_lib_type2.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TDevPrt;

// The log window of a run, shown in debug mode only.
class TfrmProgressInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgressInfo(QWidget* parent = nullptr);
    QPlainTextEdit* mmoA = nullptr;  // in the frame fraPInfo
    QString captionText;             // "Lang_Word_Progress", shown as the caption on show

protected:
    void showEvent(QShowEvent* event) override;
};

class TfraDownFontLib : public QWidget, private FontLibType2Target {
    Q_OBJECT
public:
    explicit TfraDownFontLib(QWidget* parent = nullptr);
    ~TfraDownFontLib() override;

    // What the frame takes from the main window.
    std::function<QString()> CurrentModel;  // the base model the features are checked for
    TDevPrt* DevPrt = nullptr;              // the device object of the type-1 worker
    QString MsgDLText;                      // "msgDL": the start caption
    QString MsgCCText;                      // "msgCC": the stop caption
    QString MsgRPText;                      // "msgRP"
    // The file dialog; tests replace it. Arguments: filter; result: the chosen path or empty.
    std::function<QString(const QString& filter)> ChooseFile;

    void InitFrameObjects();
    void FreeFrameObjects();
    void InitLanguage();
    // Stops the type-1 worker and the command library's task (the main window's destruction).
    void StopType1Thread();
    void StopType2Download();

    void AddLockedControl(QWidget* control, bool enabled);
    bool Started() const { return started_; }
    // True when the model downloads font libraries at all, and by the command library.
    bool ModelUsesType1() const;
    bool ModelUsesType2() const;

    QGroupBox* grpTitle = nullptr;
    QLabel* lblSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* btnSF = nullptr;
    QPushButton* btnDownload = nullptr;
    QLabel* lblProgressInfo = nullptr;
    QProgressBar* proA = nullptr;
    QTimer* tmShowDlgWhenThdFinished = nullptr;
    TfrmProgressInfo* FrmProgressInfo = nullptr;
    QString TitleText;
    QString FinalMessage;

signals:
    void OnDownloadBegin();
    void OnDownloadEnd();

public slots:
    void btnSFClick();
    void btnDownloadClick();

private:
    void StartOrStopDownload();
    void LockControls();
    void FinishDownload();
    void Type1ThreadTerminate();
    void HandleType2Msg(const TTypCEDMsg& msg);
    void tmShowDlgWhenThdFinishedTimer();
    void setProgressInfo(const QString& text);
    void setControlProperty(const QString& name, const QStringList& values);

    // FontLibType2Target
    void setProgressText(const QString& text) override { setProgressInfo(text); }
    void setProgressTextVisible(bool visible) override;
    void setBarVisible(bool visible) override;
    void setBarPosition(int position) override;
    void setBarMax(int maximum) override;
    void finishDownload() override { FinishDownload(); }
    void resetDownloadCaption() override;
    void setFinalMessage(const QString& text) override { FinalMessage = text; }
    void startFinalMessageTimer() override;

    struct Locked {
        QPointer<QWidget> control;
        bool enabled = false;
    };
    std::vector<Locked> lockList_;
    bool locked_ = false;
    bool objectsCreated_ = false;
    bool started_ = false;
    std::unique_ptr<TDownFontLibType1Thread> type1Thread_;
    std::unique_ptr<TDownFontLibType1OpInfo> opInfo_;
    FontLibType2Run type2_{this};
    FontLibType2Texts type2Texts_;
};
