// The OTA firmware frame of the firmware group: file choice, upgrade and factory download buttons, progress, and its worker thread.
#pragma once

#include "transfer/firmware_worker.h"

#include <QFrame>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TDevPrt;

class TfraDownFirmware : public QFrame {
    Q_OBJECT
public:
    enum class ButtonModeKind { None, Upgrade, Download };

    explicit TfraDownFirmware(QWidget* parent = nullptr);
    ~TfraDownFirmware() override;

    // Captions from the current language; btnDown shows only in factory mode.
    void InitLanguage();
    void btnSFClick();
    void btnDownloadClick();
    void btnDownClick();
    // Stops a running worker (it sends nothing more) and joins it; idempotent.
    void StopDownThread();
    void RefreshSelectFileLabel();
    QString GetMsgRPText() const;
    bool Running() const { return DownThread != nullptr; }

    // What the frame needs from its surroundings; the window sets them once.
    std::function<TDevPrt*()> Device;                    // the device object
    std::function<bool(const QString& featureId)> HasFeature;
    std::function<bool()> FactoryMode;
    std::function<bool()> DebugMode;
    std::function<QString()> OtaDelaySetting;            // "PrtInfo.ini" [T1] "DownFirmwareOtaDelay"
    std::function<QString(const QString& filter)> ChooseFile;

    ButtonModeKind ButtonMode = ButtonModeKind::None;

signals:
    void OnDownloadBegin();
    void OnDownloadEnd(QObject* sender);

private:
    void StartOrStopDownload(int mode);
    void PrepareDownload();
    void DownloadFinished();
    QPushButton* pressedButton() const;
    void setControlProperty(const QString& name, const QStringList& values);

    QLabel* lblSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* btnSF = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnDown = nullptr;
    QProgressBar* proDFU = nullptr;
    QLabel* lblProgressInfo = nullptr;
    std::unique_ptr<firmware::FirmwareThread> DownThread;
    std::unique_ptr<firmware::FirmwareOpInfo> OpInfo;
    bool stopping_ = false;
};
