// Shared machinery of the settings pages after the basic one: rows, shown values, read results, write steps and refusals.
#pragma once

#include "mainwindow/pages/basic_page.h"
#include "printer/PrinterNumKey_CMD_Key.h"

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

// ---- Rows ----

// One row of a page. A row of several edits (an IPv4 address, a MAC address) has `parts` edits named
// after `id` with the numbers 1 to `parts` ("txtIP1" .. "txtIP4"); a row of one control is that control.
struct PageRow {
    std::string_view id{};       // the control's objectName, or the stem of the edits' names
    std::string_view label{};    // objectName of the row's label
    std::string_view captionKey{}; // language key of the label's caption (failure lines and refusals)
    std::string_view flag{};     // objectName of the read/write check box; empty: none
    RowControl kind = RowControl::Edit;
    int parts = 1;
    std::string_view word{};     // text command word with its quotes; empty: none
    std::uint16_t key = 0;       // numbered parameter; 0: none
    NumKeyType keyType = KeyTypeByte;
    std::uint16_t apKey = 0;     // WLAN rows: the access-point parameter (key is the station one)
    bool secret = false;         // a password: masked, never written empty

    // The objectNames of the row's controls.
    QStringList controls() const;
    QString idText() const;
};

// ---- What a page shows ----

// The controls of the other pages as the window shows them, by objectName: an edit's text or a combo's
// selected caption. `valid` holds the ids of rows that may be written: read from the printer, loaded from
// a file or set by the user since. A row that was not read, or whose read failed, is never written.
struct PageValues {
    QMap<QString, QString> text;
    QSet<QString> valid;
    QSet<QString> visible; // controls not hidden
    QSet<QString> enabled; // controls enabled
    QSet<QString> ticked;  // read/write check boxes that are ticked
    QMap<QString, QString> dots; // length rows: the printer's dots that filled the edit, by row id
    QSet<QString> notRead; // rows whose last read failed or was cut short, nothing entered since

    QString of(std::string_view control) const;
    QStringList partsOf(const PageRow& row) const;
    bool isValid(const PageRow& row) const { return valid.contains(row.idText()); }
    bool isTicked(const PageRow& row) const;
    bool isVisible(std::string_view control) const;
    // Due to be written: its box ticked (or none) and its value valid.
    bool isDue(const PageRow& row) const { return isTicked(row) && isValid(row); }
};

// Everything the other pages' readers and writers depend on, taken on the UI thread.
struct PageState {
    RowContext ctx;        // generation, model, AltCmdSet, features
    std::uint8_t zone = 1; // ParamZone
    UnitContext units;     // resolution and unit of the length rows
    bool debugMode = false;
    bool modelInHideList = false; // ModelInHideList of the page adaptation
    QString readErrorText;        // ErrReadDataText
    QMap<QString, QString> captions;   // caption of each row, by row id
    QMap<QString, OptionList> lists;   // option lists by their TZumoVar name ("ParityList", ...)
    QMap<QString, QStringList> items;  // items of each combo, by objectName
    QMap<QString, QStringList> values; // the values behind those items, where a list gives them, by objectName
    bool btSwitchShown = false;        // TZumoVar.IsBtSwitchShown
    bool wlanSwitchShown = false;      // TZumoVar.IsWlanSwitchShown
    QString wlanModeStaValue, wlanModeApValue, wlanModeStaCaption, wlanModeApCaption;
    QString wlanDhcpOnCaption, wlanDhcpOffCaption;
    int dhcpOffItemIndex = 1;          // TZumoVar.DhcpOffItemIndex
    bool codePageRowRead = false;      // TfrmSetTool.CodePageRowRead
    bool codePageRowWrite = false;     // TfrmSetTool.CodePageRowWrite

    bool Numbered() const { return ctx.NumberedValues(); }
    QString CaptionOf(const PageRow& row) const;
    const OptionList& List(const char* name) const;
    QStringList ItemsOf(std::string_view control) const;
};

// Language captions of rows (core::langText of each row's caption key) into `state.captions`.
void LoadPageCaptions(PageState& state, const PageRow* rows, std::size_t count);

// One option list of a page: the name the rows look it up by, its items, and the combo that offers its
// captions (empty: the combo's items come from elsewhere).
struct PageList {
    std::string_view name{};
    OptionList list;
    std::string_view combo{};
};
// Puts each list into `state.lists` and, for those with a combo, its captions into `state.items`.
void AddPageLists(PageState& state, std::initializer_list<PageList> lists);
// The list one of TZumoVarLists' fillers makes.
OptionList FilledList(const TZumoVarLists& lists, void (TZumoVarLists::*fill)(OptionList&) const);

// ---- Reading ----

struct PageReadResult {
    QMap<QString, QString> shown; // control -> text or caption to show; only controls that change
    QSet<QString> read;           // rows read: valid from now on
    QSet<QString> failed;         // rows whose read failed: keep their content, no longer valid
    QString failedLines;          // caption + read-error text + CR LF per failed row
    QString note;                 // the DPL and Ethernet notes
    QMap<QString, QString> dots;  // length rows read: the printer's dots, by row id
    QStringList actions;          // change handlers the window runs afterwards ("cmbDHCPChange", ...)
    int counted = 0;
    bool ok = true;

    void Fail(const PageState& state, const PageRow& row);
    void Show(const PageRow& row, const QString& value);
    void ShowParts(const PageRow& row, const QStringList& parts);
    // Shows the value, or fails the row when there is none.
    void ShowOrFail(const PageState& state, const PageRow& row, const std::optional<QString>& value);
    void ShowPartsOrFail(const PageState& state, const PageRow& row, const std::optional<QStringList>& parts);
};

// Counts one progress step on the result and on ReadItemsDone.
void CountItem(PageReadResult& result, std::atomic<std::int32_t>* itemsDone);

// A getval reply as the rows use it: trimmed of blanks and line ends.
QString ReplyText(const TextReply& reply);
// The caption of a combo item equal to `text`, letter case ignored; nothing when no item is.
std::optional<QString> ItemMatching(const QStringList& items, const QString& text);

// Six two-digit hexadecimal parts of "AA:BB:CC:DD:EE:FF"; nothing for any other form.
std::optional<QStringList> MacParts(const QString& text);
// The four octets of a dotted IPv4 text (each 0..255 decimal); nothing for any other form.
std::optional<QStringList> Ipv4Parts(const QString& text);
// The four parts of a dotted text as the pages show them: longer than 6 characters and at least four
// parts when split at "."; nothing otherwise.
std::optional<QStringList> DottedParts(const QString& text);

// A byte parameter's decimal text by number, or the trimmed reply to the row's word by text; nothing when
// the printer does not answer.
std::optional<QString> ReadByteOrWord(ParamReader& reader, const PageRow& row, bool numbered);
// A MAC address: the row's six bytes decoded by number, or the trimmed reply to its word by text.
std::optional<QString> ReadMacText(ParamReader& reader, const PageRow& row, bool numbered);
// An IPv4 address parameter of four bytes as a dotted text, in the byte order of the printer.
std::optional<QString> ReadKeyAddress(const PageState& state, ParamReader& reader, std::uint16_t key);
// A row of the device object shown by the caption of its list; an empty or unknown value fails the row.
void ReadDeviceRow(PageReadResult& result, const PageState& state, ParamReader& reader, const PageRow& row,
                   DeviceSetting device, const char* list, bool ignoreCase);
// An address row shows the four octets of a dotted text; a missing or malformed text fails it.
void ShowAddress(PageReadResult& result, const PageState& state, const PageRow& row,
                 const std::optional<QString>& dotted);
// A MAC address row shows six two-digit hexadecimal parts; a missing or malformed text fails it.
void ShowMac(PageReadResult& result, const PageState& state, const PageRow& row, const std::optional<QString>& text);

// ---- Writing ----

enum class PageStepKind : std::uint8_t {
    SetVal,      // setval word value; lower-cased when `lower`
    SetKeyNumber,// setkey of a byte, word or dword; signed words as two's complement
    SetKeyBytes, // setkey of raw bytes (addresses, MAC addresses)
    SetKeyText,  // setkey of a text field of `size` bytes
    Device,      // the device object's setter
};

struct PageWriteStep {
    QString row{}; // the row id
    PageStepKind kind = PageStepKind::SetVal;
    std::string_view word{};
    QString value{};    // SetVal, SetKeyText, Device: the value
    bool lower = false; // SetVal: SetValLower; SetKeyText: lower-cased
    bool traced = false;// SetVal: SetValTraced
    std::uint16_t key = 0;
    NumKeyType keyType = KeyTypeByte;
    bool keySigned = false;
    qint64 number = 0;
    QByteArray bytes{}; // SetKeyBytes: the raw bytes; SetKeyText: the encoded field
    int size = 0;
    DeviceSetting device = DeviceSetting::BtSwitch;

    // The bytes this step puts on the wire with the given zone; empty for device steps.
    QByteArray frame(std::uint8_t zone) const;
};

// Why a row that was due to be written is refused; the whole write then stops before the port opens.
enum class PageRefusalCause : std::uint8_t {
    NotSendable,     // a quote, CR, LF or control character, or a character the printer code page lacks
    TooLong,         // longer than its numbered text parameter
    NotANumber,      // not a whole number where one is needed
    OutOfRange,      // a number outside its range
    BadAddress,      // an IPv4 octet outside 0..255 or not a number
    BadIpv6,         // not an IPv6 address
    BadMac,          // not six two-digit hexadecimal parts
    NotAnItem,       // a caption the row's list does not hold
};

struct PageRefusal {
    QString row{};
    QString caption{}; // the row's caption as shown
    PageRefusalCause cause = PageRefusalCause::NotSendable;
    QString detail{}; // in English, for the log
};

// Why a ticked row that its page writes is left out, so that the write's message can name it.
enum class PageSkipCause : std::uint8_t {
    NotRead, // its last read failed or was cut short, and nothing was entered since
    Empty,   // empty: a password, PIN, name or address that is never sent empty
};

struct PageSkip {
    QString row{};
    QString caption{}; // the row's caption as shown
    PageSkipCause cause = PageSkipCause::NotRead;
};

struct PageWritePlan {
    std::vector<PageWriteStep> steps;
    std::vector<PageRefusal> refused;
    std::vector<PageSkip> skipped; // ticked rows the page would write, not sent, in write order
    void Refuse(const PageState& state, const PageRow& row, PageRefusalCause cause, const QString& detail = {});
    // Whether the row is due to be written (values.isDue); a ticked row left out because its read failed
    // is noted in `skipped`. Call it only where the page writes the row for this model and mode.
    bool Due(const PageState& state, const PageValues& values, const PageRow& row);
    // Notes a ticked row that is not sent because it is empty.
    void SkipEmpty(const PageState& state, const PageRow& row);
    // Notes a ticked row that is not sent because the row it depends on (a mode, DHCP) was not read.
    void SkipNotRead(const PageState& state, const PageRow& row);
    void Append(const PageWritePlan& other);
};

// Step builders: each checks the value and adds a step, or a refusal, and returns whether it added a step.
bool AddSetVal(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& value, bool lower,
               bool traced = false, std::string_view word = {});
bool AddSetKeyNumber(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& number,
                     std::uint16_t key = 0, NumKeyType type = KeyTypeByte, bool allowNegative = false);
bool AddSetKeyText(PageWritePlan& plan, const PageState& state, const PageRow& row, const QString& text,
                   bool lower, std::uint16_t key = 0, int size = 32);
bool AddSetKeyAddress(PageWritePlan& plan, const PageState& state, const PageRow& row, const QStringList& octets,
                      std::uint16_t key = 0);
bool AddDevice(PageWritePlan& plan, const PageRow& row, DeviceSetting device, const QString& value);
// A length row: the shown value in dots (the dots read while the edit still shows them), or a refusal.
std::optional<QString> DotsToWrite(PageWritePlan& plan, const PageState& state, const PageValues& values,
                                   const PageRow& row);
// The list value of a combo row's caption, or a refusal when the list lacks the caption (or its value is
// empty).
std::optional<QString> ListValueToWrite(PageWritePlan& plan, const PageState& state, const PageValues& values,
                                        const PageRow& row, const char* list);
// A combo row of a list: by text its value lower-cased under the row's word, by number under its parameter.
void AddListRow(PageWritePlan& plan, const PageState& state, const PageValues& values, const PageRow& row,
                const char* list, bool text);
// An address row of four octet edits, nothing when an edit is empty: by text the dotted address under the
// row's word, by number the four bytes under `key` (0: the row's parameter). Octets outside 0..255 refuse
// the row.
void AddAddressRow(PageWritePlan& plan, const PageState& state, const PageValues& values, const PageRow& row,
                   bool text, std::uint16_t key = 0);
// A length read in dots, shown through CcC; nothing when it is not a number.
std::optional<QString> ShownLength(const PageState& state, const QString& dots);

// The message naming a refused row and the cause (language texts), for the box before anything is sent.
QString PageRefusalMessage(const PageRefusal& refusal);
// One line of the write's result naming a row that was not sent and why (language texts).
QString SkippedRowLine(const QString& caption, PageSkipCause cause);
// The part of the write's result that names every row not sent: a heading and one line per row; empty
// when every row was sent.
QString SkippedRowsText(const QStringList& lines);

// Sends the steps on the global port (already open) with the zone; results are not examined. Returns the
// rows whose command was not written.
// `device` sends the device object's steps; null: the one of TZumoVar.
QStringList SendPageSteps(const PageWritePlan& plan, std::uint8_t zone, TDevPrt* device = nullptr);
