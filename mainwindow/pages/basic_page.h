// Basic settings page without widgets: what the reader reads and shows, and what the writer sends.
#pragma once

#include "mainwindow/param_rows.h"
#include "mainwindow/rw_flags.h"
#include "mainwindow/units.h"
#include "mainwindow/window_values.h"
#include "printer/mdlZumoVarLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class TDevPrt;

// ---- What the page shows ----

// One row as its control shows it.
struct BasicRowValue {
    QString text;   // combo: the selected item's caption; edit: its text
    int index = -1; // combo: the selected item, -1 when none; edits: unused
    QString raw;    // the printer's value that filled the control (dots for lengths); empty when none
    // The control holds a value that may be written: it came from a successful read, a loaded file or the
    // user's own choice. A row that was not read, or whose read failed, is never written.
    bool valid = false;
    // Its last read failed or was cut short and nothing was entered since: the control is shown empty, and
    // the write names the row as not sent.
    bool notRead = false;
};

struct BasicPageValues {
    std::array<BasicRowValue, kBasicRowCount> rows{};
    BasicRowValue& operator[](BasicRow row) { return rows[std::size_t(row)]; }
    const BasicRowValue& operator[](BasicRow row) const { return rows[std::size_t(row)]; }
};

// ---- The items of the page's combos ----

// The heat-table adjustments offered by cmbHeatAdj, as decimal texts: every whole number from the first to
// the last. The printer takes and reports the item's text ("heat_adj"), so the reply selects by text.
inline constexpr int kHeatAdjFirst = -10;
inline constexpr int kHeatAdjLast = 10;
QStringList HeatAdjItems();
// The four items of cmbBuzzerVolume in the current language (keys "cmbBuzzerVolume1" to
// "cmbBuzzerVolume4"): item 0 is off, items 1 to 3 the volumes, so the item index is the printer's value.
QStringList BuzzerVolumeItems();

// Fills, in `lists`, the option list behind one combo row of the page by the model application's rule and
// returns the combo's items: the list's captions, and for the print mode of text-command printers the
// print-mode captions (BuildPrintModeArrays must have run). `generation` picks the reprint list (its
// numbered form on generation 1); `sensorMode` is option_lists::ModelMode when a model is applied and
// LanguageMode when the language is. The buzzer and heat-adjustment rows give their fixed items; the
// speed row (PrintSpeedItems) and the edits give no items and change nothing.
// The window's combos and the reader's and writer's caption-to-value mapping both come from here.
QStringList FillBasicRowList(TZumoVarLists& lists, BasicRow row, int generation,
                             int sensorMode = option_lists::ModelMode);
// The values behind the items FillBasicRowList gave last for `row`, position for position: what an item
// stands for whatever the language of its caption. Empty for the rows without a list of their own.
QStringList BasicRowValues(const TZumoVarLists& lists, BasicRow row);

// Everything the reader and the writer depend on, gathered on the UI thread before a read or write
// (Current), so that the reading thread touches no widget and no shared list.
struct BasicPageState {
    RowContext ctx;        // generation, model, AltCmdSet, features
    std::uint8_t zone = 1; // ParamZone of every getkey and setkey
    UnitContext units;     // resolution and unit of the length rows
    bool debugMode = false;
    QString readErrorText;                          // ErrReadDataText (language key "_Err_ReadData")
    std::array<QString, kBasicRowCount> captions{}; // label captions as shown, by row

    // Option lists of TZumoVar, as the model application filled them.
    OptionList ribbonList;
    OptionList zPrintModeList;
    OptionList sensorSelectList;
    OptionList zMediaPowerUpList;
    OptionList zHeadCloseList;
    OptionList protocolList;
    OptionList paperSensorList;
    OptionList reprintAfterErrorList;
    QStringList printModeValues;   // print-mode words of text-command printers
    QStringList printModeCaptions; // their captions, same positions
    QString cutterCaption;         // TZumoVar.GetCutterCaption
    QString peelCaption;           // TZumoVar.GetPeelCaption
    TWindowValues aliases;         // shown names of the emulations ("TSPL" for "TSC")

    // The items of each combo row as the window shows them, in order (empty for edits).
    std::array<QStringList, kBasicRowCount> items{};

    BasicPageState();

    // The process state: ProtocolGeneration, AltCmdSet, ParamZone, the model and features of `lists`,
    // the unit context, debug mode, the read-error text, the captions, the option lists and the
    // print-mode arrays of `lists`, and the combo items taken from those lists (FillItemsFromLists).
    // The window then replaces `items` with what its combos really hold. UI thread.
    static BasicPageState Current(const TZumoVarLists& lists);
    // Fills the print-mode arrays and every option list of `lists` that the basic page uses, for the
    // protocol generation `generation`, as the model application does (FillBasicRowList of each row).
    static void FillLists(TZumoVarLists& lists, int generation);
    // Captions of the rows from the language (core::langText of each row's caption key).
    void LoadCaptions();
    // Items of the combo rows: the option list's captions of every option-list row, the ribbon and the
    // command language, the print mode (ZPrintModeList when values go by number, else the print-mode
    // captions), the buzzer volumes and the heat adjustments. The speeds keep what they hold (they
    // depend on the resolution, PrintSpeedItems).
    void FillItemsFromLists();

    const OptionList* ListOf(RowOptions options) const;
    const QStringList& ItemsOf(BasicRow row) const { return items[std::size_t(row)]; }
    QString CaptionOf(BasicRow row) const;
};

// ---- Reading ----

// One row of the read in its order: whether the read progress steps for it, whether it is read, and how.
struct BasicReadStep {
    BasicRow row = BasicRow::Ribbon;
    bool counted = false;
    bool attempted = false;
    ParamPath path = ParamPath::Text;
};
// The read in the order of the page: every row, with its gate, counting and path decided. Empty for the
// models of BasicPageSkippedModels.
std::vector<BasicReadStep> PlanBasicRead(const BasicPageState& state);

// A getval reply: the text (NUL bytes dropped) and the bytes received.
struct TextReply {
    QString text;
    int count = 0;
    // The read brought something (a text, or bytes that were all NUL).
    bool received() const { return !text.isEmpty() || count != 0; }
};

// Settings that the device object (TDevPrt) reads and writes by its own choice of path.
enum class DeviceSetting : std::uint8_t {
    BtSwitch,        // GetBtSwitch / SetBtSwitch
    BtSimplePairing, // GetBtSimplePairing / SetBtSimplePairing
    EthSwitch,       // GetEthSwitch / SetEthSwitch
    WlanSwitch,      // GetWlanSwitch / SetWlanSwitch
    WlanKeyRequire,  // GetWlanKeyRequire / SetWlanKeyRequire
};

// How the reader reaches the printer, one exchange at a time; the port is already open.
class ParamReader
{
public:
    virtual ~ParamReader() = default;
    // getval with a quoted word.
    virtual TextReply getVal(std::string_view quotedWord) = 0;
    // getkey of a number parameter (byte, word or dword); the value only when the whole number came.
    virtual std::optional<std::uint32_t> getKeyNumber(std::uint16_t id, NumKeyType type) = 0;

    // The readers of the other pages. A reader that does not offer one reads nothing.
    // getval through GetValTracedRaw: the text, and in `raw` the reply bytes with NUL bytes kept.
    virtual TextReply getValRaw(std::string_view quotedWord, QByteArray& raw)
    {
        raw.clear();
        return getVal(quotedWord);
    }
    // getval through GetValTraced2 (two further reads appended to the reply).
    virtual TextReply getVal2(std::string_view quotedWord) { return getVal(quotedWord); }
    // getkey of a text parameter of `size` bytes: the text (cut at the first NUL) when 1 to `size` bytes came.
    virtual std::optional<QString> getKeyText(std::uint16_t /*id*/, int /*size*/) { return std::nullopt; }
    // getkey of exactly `size` raw bytes (addresses, MAC addresses); nothing for any other count.
    virtual std::optional<QByteArray> getKeyBytes(std::uint16_t /*id*/, int /*size*/) { return std::nullopt; }
    // A setting the device object reads by its own rule; the value text, nothing when its getter failed.
    virtual std::optional<QString> getDevice(DeviceSetting /*which*/) { return std::nullopt; }
};

// The global port: GetValTraced and the getkey routines (zone as given), never opening or closing it.
class PortParamReader final : public ParamReader
{
public:
    // `device`: the device object for the settings it reads itself; null: the one of TZumoVar.
    explicit PortParamReader(std::uint8_t zone, TDevPrt* device = nullptr) : zone_(zone), device_(device) {}
    TextReply getVal(std::string_view quotedWord) override;
    std::optional<std::uint32_t> getKeyNumber(std::uint16_t id, NumKeyType type) override;
    TextReply getValRaw(std::string_view quotedWord, QByteArray& raw) override;
    TextReply getVal2(std::string_view quotedWord) override;
    std::optional<QString> getKeyText(std::uint16_t id, int size) override;
    std::optional<QByteArray> getKeyBytes(std::uint16_t id, int size) override;
    std::optional<QString> getDevice(DeviceSetting which) override;

private:
    std::uint8_t zone_;
    TDevPrt* device_ = nullptr;
};

enum class RowOutcome : std::uint8_t {
    NotRead, // the row's gate kept it from being read (or the page does not apply)
    Read,
    Failed,
};

struct BasicReadResult {
    // The values shown before the read, with every row that was read replaced; a failed or skipped row
    // keeps its content and is marked not valid.
    BasicPageValues values;
    std::array<RowOutcome, kBasicRowCount> outcome{};
    // One line per failed row (caption, read-error text, CR LF), in read order.
    QString failedLines;
    int itemsCounted = 0;                        // steps of the read progress taken by this page
    std::optional<std::uint8_t> printModeNumber; // TfrmSetTool.PrintModeNumber when read
    std::optional<std::uint8_t> printModeOption; // TfrmSetTool.PrintModeOption when read
    std::optional<int> buzzerReadOk;             // new TZumoVar.BuzzerReadOk when the buzzer row says so
    bool protocolRead = false;                   // the window updates the density range (UpdateDensityRange)
    bool paperSensorRead = false; // the window runs cmbPaperSensorChange with AutoSensorSelect 0
    QStringList debugLog;         // lines for the debug log, in order
    QString testBoxText;          // debug mode: text for the test box; empty: no box

    // True when every row that was attempted was read.
    bool ok() const { return failedLines.isEmpty(); }
    RowOutcome outcomeOf(BasicRow row) const { return outcome[std::size_t(row)]; }
};

// ReadParaBasic without widgets: walks the rows in order, counts each counted row on `itemsDone`
// (ReadItemsDone, may be null) before reading it, reads it through `reader`, and maps the reply to what
// the control shows. A reply that cannot be understood (not a number where one is needed, no item of the
// list, a short numbered reply) fails its row and changes nothing.
BasicReadResult ReadBasicPage(const BasicPageState& state, const BasicPageValues& shown, ParamReader& reader,
                              std::atomic<std::int32_t>* itemsDone = nullptr);
// The same over the global port (already open).
BasicReadResult ReadBasicPage(const BasicPageState& state, const BasicPageValues& shown,
                              std::atomic<std::int32_t>* itemsDone = nullptr);

// ---- Writing ----

// One command of the write.
struct BasicWriteStep {
    BasicRow row = BasicRow::Ribbon;
    ParamPath path = ParamPath::Text;
    std::string_view word{}; // text path: the quoted word
    QString value;           // text path: the value, sent lower-cased (SetValLower)
    std::uint16_t key = 0;   // numbered path: the parameter
    NumKeyType keyType = KeyTypeByte;
    bool keySigned = false;
    qint64 number = 0; // numbered path: the value, checked to fit the parameter

    // The bytes this step puts on the wire with the given zone (empty when it cannot be built).
    QByteArray frame(std::uint8_t zone) const;
};

// A row that was due to be written but is not, and why (English, for logs and tests).
// Why the planner refused a row.
enum class BasicRefusalCause {
    EmptyValue,      // a value that would go empty
    NotSendable,     // a character that cannot stand between quotes or in the printer code page
    DoesNotFit,      // a number that does not fit its numbered parameter (`key`)
    NotANumber,      // a text that is not a whole number
    NotALength,      // a length that cannot be turned into dots
    NothingSelected, // no item chosen
    NotAnItem,       // a caption that the row's list does not hold
};

struct BasicWriteRefusal {
    BasicRow row = BasicRow::Ribbon;
    BasicRefusalCause cause = BasicRefusalCause::NotSendable;
    std::uint16_t key = 0; // DoesNotFit: the numbered parameter
    QString reason;        // in words, for the log
};

struct BasicWritePlan {
    std::vector<BasicWriteStep> steps;      // in sending order
    std::vector<BasicWriteRefusal> refused; // ticked, valid rows whose value cannot be sent
    std::vector<BasicRow> skipped;          // ticked rows not sent because their read failed, in write order
};

// The write steps of the page in the order of the write-all sequence (ribbon, print mode, maximum
// length, tear-off, power-up, head close, command language, speed, density, reprint after error, heat
// adjustment, paper type, sensor selection, buzzer): only ticked rows (kRwFlags bits) whose value is
// valid, never an empty or unknown value, numbers parsed and range-checked. Empty for the models of
// BasicPageSkippedModels.
BasicWritePlan PlanBasicWrite(const BasicPageState& state, const BasicPageValues& values,
                              const RwTicks& ticks);

// Sends the plan on the global port (already open): SetValLower for text steps, SetKeyByte / SetKeyWord /
// SetKeySmallInt for numbered ones, with the state's zone. Results are not examined, as the write-all
// sequence does not examine them. Returns the plan that was sent.
BasicWritePlan WriteBasicPage(const BasicPageState& state, const BasicPageValues& values,
                              const RwTicks& ticks);

// True unless the model is one of BasicPageSkippedModels.
bool BasicPageApplies(const RowContext& ctx);
