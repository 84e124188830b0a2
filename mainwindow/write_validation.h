// Writing all settings, without widgets: the input checks, the row values and the ordered write steps.
#pragma once

#include "mainwindow/rw_flags.h"
#include "mainwindow/units.h"
#include "printer/PrinterCMD.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Whether a feature holds for the model in question; empty means the feature catalogue
// (IsFtnEnabled(featureId, model)).
using FeatureCheck = std::function<bool(const QString& featureId)>;

// Language lookup for messages; empty means core::langText.
using LangLookup = std::function<QString(const QString& key)>;

// ======================================================================================================
// The seven input checks (ValidateSettings)
// ======================================================================================================

enum class ValidationCheck {
    None = 0,
    MaxLengthNumber = 1, // "FTNNo_ZdzccdfwType1": txtMaxiMumLen a whole number
    DensityRange = 2,    // txtDensity a whole number in the density range (not DYY-11VK, DYY-11VKC)
    PaperSensorMatch = 3,// "FTNNo_PaperSensor_Check1": sensor selection fits the paper type
    BtPinLength = 4,     // "FTNNo_Bluetooth_0_Pwd": a non-empty PIN has 4 characters
    NetOrWlanSwitch = 5, // "FTNNo_NetOrWifiSwitchOn__Type1": Ethernet and WLAN not both switched on
    WifiPwdLength = 6,   // a non-empty Wi-Fi password has 8 to 20 characters
    WlanApPwdNeeded = 7, // "FTNNo_wlan_key_require_1": access point needs the password-needed choice
};

// What the checks read from the window, as plain values.
struct ValidationInputs {
    QString model;        // base model name (TZumoVar.GetCurPrtName)
    FeatureCheck feature; // empty: the feature catalogue for `model`

    QString maxLenText;   // txtMaxiMumLen
    QString densityText;  // txtDensity
    int densityMin = 0;   // TZumoVar.DensityMin
    int densityMax = 30;  // TZumoVar.DensityMax

    int paperSensorIndex = -1;              // selected item of cmbPaperSensor, -1 none
    int sensorSelectIndex = -1;             // selected item of cmbSensorSelect, -1 none
    int paperSensorGapIndex = -1;           // TZumoVar.PaperSensorGapIndex
    int sensorSelectTransmissiveIndex = -1; // TZumoVar.SensorSelectTransmissiveIndex
    int sensorSelectReflectiveIndex = -1;   // TZumoVar.SensorSelectReflectiveIndex

    QString btPinText; // txtBTPWD

    bool netSwitchVisible = false;  // cmbNetSwitch
    bool wlanSwitchVisible = false; // cmbWSwitch
    QString netSwitchText;          // caption shown by cmbNetSwitch
    QString wlanSwitchText;         // caption shown by cmbWSwitch
    QString netSwitchOnCaption;     // TZumoVar.GetNetSwitchOnCaption
    QString wlanSwitchOnCaption;    // TZumoVar.GetWlanSwitchOnCaption

    QString wifiPwdText;            // txtWPWD
    QString wifiModeText;           // caption shown by cmbWifiMode
    QString wlanModeApCaption;      // TZumoVar.GetWlanModeApCaption
    int wifiApPwdNeededIndex = -1;  // selected item of cmbWifiAP_PwdNeeded, -1 none

    // Controls whose last read failed and that hold nothing entered since: they are shown empty and not
    // written, so the checks of their values do not apply.
    QSet<QString> notRead;

    bool HasFeature(const QString& featureId) const;
    bool IsNotRead(const char* control) const { return notRead.contains(QLatin1String(control)); }
};

// The first failing check.
struct ValidationFailure {
    ValidationCheck check = ValidationCheck::None;
    QString field;      // object name of the control at fault (the window may focus it)
    QString messageKey; // language key of the message
    // Arguments of the "%s" places, in order, as texts. For WlanApPwdNeeded it holds one language KEY
    // whose text replaces the first "{0}" of the message (see ValidationMessage).
    QStringList args;
};

struct ValidationResult {
    std::optional<ValidationFailure> failure; // empty when every check passed
    // The checks trim two edits in place: when set, the window puts the text back into the edit (also
    // when a later check failed). Set only when the check that trims it was reached.
    std::optional<QString> btPinTrimmed;   // txtBTPWD (check 4 ran)
    std::optional<QString> wifiPwdTrimmed; // txtWPWD (check 6 ran)
    bool ok() const { return !failure.has_value(); }
};

// The checks in order; the first failure stops. Nothing here touches the printer: the window shows the
// message in an information box and sends nothing.
ValidationResult ValidateSettings(const ValidationInputs& in);

// Check 7 alone (CheckWlanApPwdNeeded): true when it passes; otherwise false with the message text.
bool CheckWlanApPwdNeeded(const ValidationInputs& in, QString& message, const LangLookup& lang = {});

// The text of a failure's message in the current language.
QString ValidationMessage(const ValidationFailure& failure, const LangLookup& lang = {});

// ======================================================================================================
// Row values, checked and converted before the port is opened
// ======================================================================================================

// What kind of value a settings row sends.
enum class RowKind {
    Text,     // free text sent between quotes or as a text key: no quote, CR, LF, NUL or control
              // character, and it must fit the printer code page
    Choice,   // what the row writer sends for the selected combo item (its option value, or the caption
              // where the writer sends the caption); empty means nothing to send
    Integer,  // a whole number in min..max, sent as its decimal text; empty means nothing to send
    Length,   // a length in the shown unit, sent in dots (LengthToDots), dots in min..max; empty: not sent
    Password, // secret text (Wi-Fi key, Bluetooth PIN): as Text, but an empty one is never written
};

// Where a row's shown value came from.
enum class RowSource {
    NotRead,    // never filled from the printer or a file (page not read for this model, or no read yet)
    ReadFailed, // the last read of the row failed: the control holds an old or design value
    Read,       // filled by the last read
    Loaded,     // filled from a parameter file or the default set
    UserSet,    // typed or chosen by the user since
};

// One settings row offered for writing.
struct RowInput {
    QString flag;  // the row's read/write check box (kRwFlags name), or kCodePageRowFlag
    QString label; // object name of the label whose caption names the row in messages
    RowKind kind = RowKind::Text;
    RowSource source = RowSource::NotRead;
    bool ticked = false; // the read/write check box (TfrmSetTool.CodePageRowWrite for the code page)
    QString text;        // see RowKind
    qint64 min = 0;      // Integer: the number; Length: the dots
    qint64 max = 0;
    QString dotsRead;    // Length: the printer's dots that filled the edit (see LengthToDots)
};

// The code page row is not one of the 64 boxes; its write flag is TfrmSetTool.CodePageRowWrite.
inline constexpr char kCodePageRowFlag[] = "CodePageRowWrite";

// Why a row is not written.
enum class RowSkip {
    NotTicked,
    NotRead,          // RowSource::NotRead
    ReadFailed,       // RowSource::ReadFailed
    EmptyChoice,      // no item, or an item whose value is empty
    EmptyPassword,
    EmptyValue,       // empty number or length
    UnknownRow,       // a flag that belongs to no page
    PageNotWritten,   // its page step does not run for this printer
};

struct PreparedRow {
    QString flag;
    QString label;
    QString value; // what to send: the text, the option value, the decimal number, the dots
};

struct SkippedRow {
    QString flag;
    RowSkip reason;
};

enum class RowFaultKind {
    NotANumber,    // "Lang_Word_ValueNotNumber" (caption)
    OutOfRange,    // "Lang_Word_ValueOutOfRange" (caption, min, max)
    NotSendable,   // "Lang_Word_ValueNotSendable" (caption)
};

// The first row whose value cannot be sent.
struct RowFault {
    QString flag;
    QString label;
    RowFaultKind kind = RowFaultKind::NotANumber;
    QString messageKey;
    QStringList args; // the arguments after the caption (min and max for OutOfRange)
    TextCmdFault textFault = TextCmdFault::None; // NotSendable: why
};

struct RowPreparation {
    std::optional<RowFault> fault; // set: refuse the whole write, send nothing
    std::vector<PreparedRow> rows; // the rows to write, in the order given
    std::vector<SkippedRow> skipped;
};

// Gates every row (ticked, filled from the printer, a file or the user, a value to send) and checks and
// converts the value of each row that passes; the first row that cannot be sent is the fault. Run after
// ValidateSettings and before the port is opened.
RowPreparation PrepareRows(const std::vector<RowInput>& rows, const UnitContext& units);

// The message of a row fault: its text with the caption of the row's label first.
QString RowFaultMessage(const RowFault& fault, const QString& labelCaption, const LangLookup& lang = {});

// ======================================================================================================
// The write steps (WriteAllSettings)
// ======================================================================================================

enum class WriteStep {
    Validate = 1,        // ValidateSettings and PrepareRows; stop on a failure
    OpenPort,            // OpenPortIfClosed; stop on a failure
    DetectGeneration,    // ProtocolGeneration := DetectProtocolGeneration; 0: error box, close, stop
    UnlockParamZone,     // do "unlock_para" (numbered do frame, port already open)
    BasicPage,
    SecondPage,          // WriteParaPage2
    ZplPage,             // WriteParaZpl
    DplPage,             // WriteParaDpl
    CommPage,            // WriteParaComm
    BtPage,              // WriteParaBt
    EthPage,             // WriteParaEth (Ethernet and IPv6 rows)
    WlanPage,            // WriteParaWlan
    CodePage,            // WriteParaCodePage
    SaveParamZone,       // do "save_param_zone"
    DropPendingInput,    // ReadPending
    SaveDefaultSettings, // the selected model's default set, under its display name
    ResetPrinter,        // do "reset_printer" (DoCmdAndClose)
    DiscardReply,        // DiscardReply
    ClosePort,           // ClosePort
    SuccessMessage,      // SuccessMessageText in the message dialog
};
inline constexpr int kWriteStepCount = 20;

// A readable name per step, for the debug log.
const char* WriteStepName(WriteStep step);

// What the step conditions depend on, read after the generation was detected.
struct WritePlanInputs {
    int generation = 0;      // ProtocolGeneration as just detected: 0 none, 1, 2
    QString model;           // base model name
    FeatureCheck feature;    // empty: the feature catalogue for `model`
    std::uint8_t paramZone = 1;       // ParamZone: 0 in factory mode
    bool productionLineShown = false; // Button9 visible (factory mode)

    bool HasFeature(const QString& featureId) const;
};

struct PlannedStep {
    WriteStep step;
    std::vector<PreparedRow> rows; // page steps: the rows to write, in order
};

struct WritePlan {
    std::vector<PlannedStep> steps;   // the steps that run, in order
    std::vector<SkippedRow> skipped;  // prepared rows whose page step does not run
    bool generationFailed = false;    // generation 0: error box, close the port, nothing is written
};

// The steps that run, in order, each page step with its rows. `rows` are PrepareRows's rows; each goes
// to the step of its page (kRwFlags page, kCodePageRowFlag to the code page), in the order given. The
// conditions of single rows within a page (a model that does not take a row, a path that needs another
// row's value) stay with that page's writer. With generation 0 the plan ends with closing the port after
// the detection, and no row is written.
WritePlan PlanWrite(const WritePlanInputs& in, const std::vector<PreparedRow>& rows);

// The page step of a row's flag; nullopt for a flag of no page.
std::optional<WriteStep> PageStepOfFlag(const QString& flag);

// Language keys of the success message, in order (joined by CR LF): "msgSSC" alone when the feature
// "FTNNo_SetSuccTipType1" holds, else "msgSSC" and "msgSRP".
QStringList SuccessMessageKeys(const WritePlanInputs& in);
QString SuccessMessageText(const WritePlanInputs& in, const LangLookup& lang = {});
