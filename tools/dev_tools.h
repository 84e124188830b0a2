// Developer windows of the debug mode: the test window with its probes, the string-key commands window and the hex converter.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

// Asks the developer for a text; nullopt when cancelled (then nothing is sent). Tests replace it; an
// empty function restores the input box.
using DevTextAsker =
    std::function<std::optional<QString>(const QString& caption, const QString& prompt, const QString& def)>;
void SetDevTextAsker(DevTextAsker asker);
// Asks through the asker in use (the input box unless a test replaced it).
std::optional<QString> AskDevText(const QString& caption, const QString& prompt, const QString& def);

// The test window (caption "Test"): a log and a menu of probes of the printer link.
class TfrmTestMain : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmTestMain(QWidget* parent = nullptr);
    // One log line with its time stamp, in debug mode only (a log over the limit is emptied first).
    void AddLogLine(const QString& text);
    QStringList LogLines() const { return lines_; }

    void btnMoreClick();
    void btnReadDataEOF_1Click();
    void btnTmp_DelCurClick();
    void mitemCmd_StrKey_GetClick();
    void mitemCmd_StrKey_SetClick();
    void mitemCmd_ShowGFrmCommandsClick();
    void mitemMsgBoxClick();
    void mitemOpenPortTestClick();

    // The fixed USB port of the open-port probe.
    static constexpr char kOpenPortTestPort[] = "USB,Port_#0002.Hub_#0001";
    // The port string the open-port probe uses (tests point it at the simulator).
    QString OpenPortTestPort = QString::fromLatin1(kOpenPortTestPort);

private:
    QStringList lines_;
    QPlainTextEdit* log_ = nullptr;
    QLineEdit* template_ = nullptr;
    QMenu* menu_ = nullptr;
};

// The commands window (caption "Commands"): reads ("R") and writes ("W") the WLAN words by name.
class TfrmFormCommands : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmFormCommands(QWidget* parent = nullptr);
    void LoadKeyCombo();
    static QStringList FillKeyList();
    void btnGetClick();
    void btnSetClick();

private:
    QComboBox* keys_ = nullptr;
    QLineEdit* value_ = nullptr;
};

// The hex converter (caption "MY"): pairs of hexadecimal digits to the characters of those codes.
class TfrmByte2Str : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmByte2Str(QWidget* parent = nullptr);
    void S2DClick();

private:
    QPlainTextEdit* source_ = nullptr;
    QPlainTextEdit* result_ = nullptr;
};

// ---- Single instances, created on first use and freed at shutdown ----
// The test window (created when absent) and its release; both do nothing when there is nothing to do.
TfrmTestMain* CreateTestMainForm();
void FreeTestMainForm();
TfrmTestMain* TestMainForm();
TfrmFormCommands* EnsureCommandsForm();
void FreeCommandsForm();
TfrmFormCommands* CommandsForm();
// The converter, kept by the printer-state object (freed with it); shown without blocking.
TfrmByte2Str* ShowByte2StrForm();
// A line for the test window's log when the window exists.
void AddTestLog(const QString& text);
