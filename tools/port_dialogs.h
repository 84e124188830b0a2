// The network, parallel and serial port dialogs: each edits the port string of its kind for the selected
// model.
#pragma once

#include "tools/port_devices.h"
#include "tools/port_strings.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What OK does in every dialog, without widgets: the kind's own port string (kind 2 ComPortSetting,
// 3 LptPortSetting, 4 NetPortSetting), PortSetting and the device object's port name take `port`; the
// model's "_LastPrtPort" key in "SysPm_LastPrtPort" remembers it; the port counts as closed so that the
// next exchange opens the new one (the old one is not closed here).
void ApplyChosenPort(int kind, const QString& displayName, const QString& port);

// Where the dialogs look for devices (default: the link's device folder) and how they check access.
struct PortDeviceSource {
    QString root; // empty: the communication library's device folder
    PortDeviceAccess access;
};

class TfrmNetSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNetSet(QWidget* parent = nullptr);
    void SetPortKeyPrefix(const QString& displayName) { keyPrefix_ = displayName; }
    const QString& PortKeyPrefix() const { return keyPrefix_; }
    // Captions and font of the language; the edits show the model's current network port (the one it
    // remembers, else the port in use, else the network default); with none, they keep what they hold.
    void FormShow();
    // Builds the port string and applies it. An address part that is empty or above 255, or a string the
    // link would refuse (no port number), is reported and nothing is stored; the dialog stays open.
    void btnIPOKClick();
    void btnIPCancelClick();
    NetPortFields fields() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override; // CheckImportNumber

private:
    void ShowCurrentPort();
    // A pasted text: a whole address fills the four edits; digits go into the edit as usual.
    void PasteInto(QLineEdit* edit);
    int addressIndex(const QObject* edit) const;
    QString keyPrefix_;
    QLineEdit* ip_[4] = {};
    QLineEdit* port_ = nullptr;
};

class TfrmLPTSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLPTSet(QWidget* parent = nullptr);
    void SetPortKeyPrefix(const QString& displayName) { keyPrefix_ = displayName; }
    const QString& PortKeyPrefix() const { return keyPrefix_; }
    void SetDeviceSource(const PortDeviceSource& source) { source_ = source; }
    void InitLanguage();
    // Lists the parallel ports that exist and selects the first.
    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowDeviceNote();
    QString keyPrefix_;
    PortDeviceSource source_;
    QList<PortDevice> devices_;
    QComboBox* list_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* ok_ = nullptr;
};

class TfrmRS232Set : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRS232Set(QWidget* parent = nullptr);
    void SetPortKeyPrefix(const QString& displayName) { keyPrefix_ = displayName; }
    const QString& PortKeyPrefix() const { return keyPrefix_; }
    void SetDeviceSource(const PortDeviceSource& source) { source_ = source; }
    void InitLanguage();
    // Lists the serial devices that exist and restores the remembered choices.
    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    SerialPortFields fields() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowDeviceNote();
    QString keyPrefix_;
    PortDeviceSource source_;
    QList<PortDevice> devices_;
    // The choices kept between showings (each list's change stores its own at once, also when the dialog
    // is then cancelled): the port by its name, since the devices present may change; the others by index.
    QString portName_;
    int baudIndex_ = 6;     // 115200
    int dataBitsIndex_ = 1; // 8
    int parityIndex_ = 0;   // None
    int stopBitsIndex_ = 0; // 1
    int flowIndex_ = 1;     // RTS/CTS
    QComboBox* port_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* dataBits_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QComboBox* flow_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// The three dialogs, created once after the main window and kept until shutdown.
extern QPointer<TfrmNetSet> frmNetSet;
extern QPointer<TfrmLPTSet> frmLPTSet;
extern QPointer<TfrmRS232Set> frmRS232Set;
// Creates the dialogs that do not exist yet, as children of `parent`.
void CreatePortSettingDialogs(QWidget* parent);
void FreePortSettingDialogs();

// The registry key the serial dialog writes its port defaults to.
inline constexpr char kSerialPortsRegistryKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
