// The firmware-version dialog and the offer of a newer firmware, over the widget-free check of fw_version_check.
#pragma once

#include "tools/fw_version_check.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Offers a newer firmware: its version and a button that opens the download address, which is done only
// for an http or https address (the button is disabled and says why otherwise).
class TfrmCheckPrtFwVer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCheckPrtFwVer(QWidget* parent = nullptr);
    void ApplyLanguage();
    void SetNewVerInfo(const QString& version, const QString& link);
    void btnDownPrtFwVerClick();

    QString Version;
    QString Link;

private:
    QLabel* pnlVer_ = nullptr;
    QPushButton* download_ = nullptr;
};

// The version dialog: the printer's name and firmware version, and the check against the latest
// published version (permission "5636759874"; unavailable without the command library).
class TfrmCheckVer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCheckVer(QWidget* parent = nullptr);
    void ApplyLanguage();
    void ClearLastVer();
    // Keeps the name the service is asked for (the display name, unmapped) and shows it.
    void SetPrtName(const QString& name);
    // Reads the printer's version into edtPFwCurrVer (FormShow).
    void ReadCurrentVersion();
    void btnCheckPrtFwVerClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString prtName_;
    bool shownOnce_ = false;
    QLineEdit* name_ = nullptr;
    QLineEdit* current_ = nullptr;
    QLineEdit* latest_ = nullptr;
    QLabel* support_ = nullptr;
    QPushButton* check_ = nullptr;
};

// What a finished check shows, shared by the dialog and the main window: the failure box of the
// service, the latest version handed to `showLatest` (which shows its line), then the offer dialog or the
// no-newer-version box. Shows nothing when the printer was not read (the open routine has spoken).
void PresentFirmwareCheck(const FwCheckResult& result, const std::function<void(const QString&)>& showLatest,
                          QWidget* parent);

// The tooltip of a check button while the service cannot be reached (no command library).
QString FirmwareServiceUnavailableText();
