// Text commands of the printer: the frame, the command vocabulary, builders, the text layer's port operations and reply readers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {
class AnsiCodec;
}

// ---- Frame ----------------------------------------------------------------------------------------

// One text command on the wire: Prefix, one verb, the words, End. No length field, no checksum.
struct TextCommand {
    // ESC FS then "& V1 " (7 bytes).
    static constexpr std::string_view Prefix{"\x1b\x1c& V1 ", 7};
    static constexpr std::string_view VerbDo{"do "};
    static constexpr std::string_view VerbGetVal{"getval "};
    static constexpr std::string_view VerbSetVal{"setval "};
    static constexpr std::string_view End{"\r\n"};
};

// ---- Vocabulary -----------------------------------------------------------------------------------

// The command vocabulary, byte for byte as sent. Order: CR LF; the prefix; the short prefix ESC FS "& V ";
// "END" CR LF; "getval "; "setval "; then the 168 command words, each with its own double quotes (a few
// entries hold several quoted words separated by one blank). Spellings are the printer's own
// ("configguration_page", "mirron"); "lcd_firmware", "lcd_resources" and "media_sensor" occur twice.
inline constexpr std::array<std::string_view, 174> CommandVocabulary = {
    std::string_view{"\r\n"},
    std::string_view{"\x1b\x1c& V1 ", 7},
    std::string_view{"\x1b\x1c& V ", 6},
    std::string_view{"END\r\n"},
    std::string_view{"getval "},
    std::string_view{"setval "},
    R"("calibrate_sensor")", R"("factory_default")", R"("clr_param_zone")", R"("reset_printer")",
    R"("print_test_page")", R"("configguration_page")", R"("tph_test_page")", R"("black_block")",
    R"("dump_text")", R"("dfu")", R"("update_firmware")", R"("graph_sensor")", R"("download")",
    R"("lcd_firmware")", R"("lcd_resources")", R"("lcd_logo_download")", R"("lcd_logo_eraser")",
    R"("delete")", R"("print")", R"("locat_learn")",
    R"("print" "template" "ZC5.prn")", R"("print" "template" "ZS5.prn")",
    R"("print" "template" "ZSF5.prn")", R"("printer_action" "tray")",
    R"("lcd_update" "lcd_firmfile")", R"("lcd_update" "lcd_resources")",
    R"("lcd_firmware")", R"("lcd_resources")", R"("update_lcd_logo")", R"("cutter_test")",
    R"("buzzer_test")", R"("switch_test")", R"("rec_paper_learn")", R"("rec_nopaper_learn")",
    R"("blackmark_learn")", R"("label_learn")", R"("lcd_model")", R"("company")", R"("printer")",
    R"("model")", R"("sw_ether")", R"("sw_com")", R"("printer_status")", R"("media_sensor")",
    R"("com_baud")", R"("com_flow")", R"("com_wordlength")", R"("com_stopbits")", R"("com_parity")",
    R"("bt_baud")", R"("bt_name")", R"("bt_pwd")", R"("bt_mac")", R"("bt_simple_pairing")",
    R"("bt_multiconn")", R"("bt_randomaddr")", R"("bt_svcmask")", R"("bt_switch")", R"("eth_dhcp")",
    R"("eth_ip")", R"("eth_mask")", R"("eth_gateway")", R"("eth_mac")", R"("ethernet_switch")",
    R"("eth_ip_v6")", R"("eth_subnet_length_v6")", R"("eth_gateway_v6")", R"("wlan_ssid")",
    R"("wlan_encry")", R"("wlan_key")", R"("wlan_dhcp")", R"("wlan_ip")", R"("wlan_mask")",
    R"("wlan_gateway")", R"("wlan_mac")", R"("get_wlan_mac")", R"("wlan_mod")", R"("wlan_switch")",
    R"("dpi")", R"("dpl")", R"("heat_adj")", R"("density")", R"("speed")", R"("sw_ribbon")",
    R"("sw_cutter")", R"("sw_peeloff")", R"("pwm")", R"("dis_of_tearoff")", R"("dis_of_thermal")",
    R"("timestamp")", R"("year")", R"("month")", R"("date")", R"("hour")", R"("minute")", R"("second")",
    R"("time_zone")", R"("lcd_language")", R"("lcd_pwd")", R"("darkness")", R"("print_speed")",
    R"("label_width")", R"("control_codes")", R"("column_offset")", R"("row_offset")", R"("soh_code")",
    R"("stx_code")", R"("cr_code")", R"("cntby_code")", R"("control_prefix")", R"("format_prefix")",
    R"("delimiter_char")", R"("label_top")", R"("left_position")", R"("print_width")", R"("buzzer")",
    R"("ppl")", R"("unit")", R"("media_sensor")", R"("paper_width")", R"("paper_height")",
    R"("reference_x")", R"("reference_y")", R"("offset")", R"("shift_x")", R"("shift_y")",
    R"("code_page")", R"("country_code")", R"("cut_no_rewind")", R"("template_offset")", R"("template")",
    R"("print_height")", R"("learned_paper_cnt")", R"("max_length")", R"("print_mode")", R"("version")",
    R"("printer_version")", R"("serial_no")", R"("mileage_reset")", R"("mileage")",
    R"("cutter_cnt_reset")", R"("cutter_cnt")", R"("get_counter cut")", R"("cut_piece")",
    R"("direction")", R"("mirron")", R"("get_counter heat")", R"("reprint_after_error")",
    R"("media_power_up")", R"("head_close")", R"("tear_off")", R"("sensor_select")",
    R"("used_capacity")", R"("free_capacity")", R"("use_capacity")", R"("remain_capacity")",
    R"("fonts")", R"("bitmaps")", R"("labels")", R"("autoform")", R"("autoform_switch")",
    R"("lcd_logo_capacity")", R"("calibration_paper_len")", R"("calibration_gap_len")",
    R"("lcd_mcu_ver")", R"("lcd_osd_ver")", R"("pack_length")", R"("file_info")",
};

// Positions of the entries that are not command words.
enum VocabularyIndex : std::size_t {
    VocCrLf = 0,
    VocPrefix = 1,
    VocShortPrefix = 2,
    VocEndCrLf = 3,
    VocGetVal = 4,
    VocSetVal = 5,
    VocFirstWord = 6,  // first of the 168 command words
};
inline constexpr std::size_t CommandWordCount = 168;
static_assert(CommandVocabulary.size() == VocFirstWord + CommandWordCount);
static_assert(CommandVocabulary.back() == std::string_view{R"("file_info")"}, "every entry is filled");

// The vocabulary entry whose text between its outer quotes is `inner`, at compile time; a word that is
// not in the vocabulary does not compile. Examples: CmdWord("dpi") is the 5 bytes "dpi" with quotes;
// CmdWord("get_counter cut"); CmdWord(R"(print" "template" "ZC5.prn)").
consteval std::string_view CmdWord(std::string_view inner)
{
    for (std::size_t i = VocFirstWord; i < CommandVocabulary.size(); ++i) {
        const std::string_view e = CommandVocabulary[i];
        if (e.size() == inner.size() + 2 && e.front() == '"' && e.back() == '"' &&
            e.substr(1, inner.size()) == inner)
            return e;
    }
    throw "not a word of the command vocabulary";
}

// ---- Checks of what goes between quotes ---------------------------------------------------------

// Why an argument was refused. Nothing is written to the port when any argument is refused.
enum class TextCmdFault {
    None = 0,
    Quote,           // a double quote inside a value
    CarriageReturn,  // CR inside a value
    LineFeed,        // LF inside a value
    Nul,             // NUL inside a value
    ControlChar,     // another control character inside a value
    NotInCodePage,   // the printer's code page cannot hold a character of the value
    BadWord,         // a word argument is not one or more quoted words ("a" or "a" "b")
    BadListItem,     // a list item is empty or holds a comma, blank, stray quote or control character
    BadBuffer,       // the caller's reply buffer is missing or too small
};

// Readable English text of a fault (for logs and for window code that names the field).
QString TextCmdFaultText(TextCmdFault fault);

// The fault of a value that a builder would place between double quotes (None when it is fine): no
// quote, CR, LF, NUL or other control character, and it must convert to the printer code page
// (platform::AnsiCodec::system()) without loss. Windows use this to name the wrong field up front.
TextCmdFault CheckQuotedValue(const QString& value);
// The same without the code-page check: the characters alone (for a value sent in a fixed code page).
TextCmdFault CheckQuotedChars(const QString& value);

// A built command, or the argument that was refused.
struct BuiltTextCommand {
    QByteArray bytes;                        // the command as sent; empty when refused
    TextCmdFault fault = TextCmdFault::None;
    QString argument;                        // name of the refused argument ("name", "value", "arg", "a", "b", "c")
    bool ok() const { return fault == TextCmdFault::None; }
    // "<argument>: <fault text>", empty when ok.
    QString errorText() const;
};

// The refusal of the last text command this thread tried to send (ok() when the last one was built).
// Windows read it after a failed routine to tell the user which field is wrong.
BuiltTextCommand LastTextCommandRefusal();

// True for the words whose values are secrets ("wlan_key", "bt_pwd", with or without quotes); trace
// lines never show their values or replies.
bool IsSecretWord(QByteArrayView name);

// ---- Builders (return the bytes; nothing is sent) ------------------------------------------------
// `name`, `action`, `a`, `b`: quoted words as in CommandVocabulary (the caller's own quoted words are
// checked the same way). `value`, `arg`, `c` of BuildDoCmdArgs: bare texts that the builder quotes,
// converted to the printer code page.

// prefix + "getval " + name + CR LF
BuiltTextCommand BuildGetValCmd(QByteArrayView name);
// prefix + "getval " + name + " " + arg in double quotes + CR LF
BuiltTextCommand BuildGetValArgCmd(QByteArrayView name, const QString& arg);
// prefix + "do " + action + CR LF
BuiltTextCommand BuildDoCmd(QByteArrayView action);
// prefix + "do " + action + " " + arg in double quotes + CR LF
BuiltTextCommand BuildDoCmdArg(QByteArrayView action, const QString& arg);
// prefix + "do " + a + " " + b + " " + c in double quotes + CR LF
BuiltTextCommand BuildDoCmdArgs(QByteArrayView a, QByteArrayView b, const QString& c);
// prefix + "do " + a + "," + b + "," + c + "," + CR LF (a comma after the last item too). Each item is
// a quoted word or a bare token (a decimal size) without blanks, commas or quotes.
BuiltTextCommand BuildDoCmdList(QByteArrayView a, QByteArrayView b, QByteArrayView c);
// prefix + "setval " + name + " " + value in double quotes + CR LF; lowerCase turns A-Z of the value
// into a-z (nothing else changes; the name stays as it is). The value goes out in the printer code page,
// or in `codec` when one is given (a value the printer only understands in one code page).
BuiltTextCommand BuildSetValCmd(QByteArrayView name, const QString& value, bool lowerCase = false,
                                const platform::AnsiCodec* codec = nullptr);

// ---- Port operations of the text layer (PortSetting, PortIsOpen, LastEscResult in core/mdlGlobal.h) ----

// Opens PortSetting unconditionally; LastEscResult := the result. Failure: error box (MsgTitleError,
// ErrOpenPortText) and false. PortIsOpen is not changed.
bool OpenPort();
// True at once when PortIsOpen is set; otherwise OpenPort, and on success PortIsOpen := -1.
bool EnsurePortOpen();
bool OpenPortIfClosed();  // the same as EnsurePortOpen
// As EnsurePortOpen; on failure errorText := ErrOpenPortText and the box only when showBox; errorText is
// emptied otherwise.
bool TryOpenPort(QString& errorText, bool showBox);
// When PortIsOpen is set: close; on success PortIsOpen := 0, on failure the box "close error" and the
// flag stays set.
void ClosePort();
// When PortIsOpen is set: (PortSetting exactly "ETH": wait 1000 ms) close, result ignored; PortIsOpen := 0.
void ClosePortQuiet();
// Close (result ignored), then LastEscResult := open of PortSetting. No box; PortIsOpen unchanged.
void ReopenPort();
// ReopenPort for callers that go on using the port: when the open fails the port is really closed, so
// PortIsOpen := 0 and false (no box).
bool ReopenPortChecked();
// Reads and returns the input that has already arrived on the port, one character per byte (NUL
// included), without waiting for more: at most PendingMaxBytes bytes and PendingMaxMs milliseconds of
// input that keeps streaming in (then the next reply read waits the rest out). LastEscResult is not changed.
QString ReadPending();
inline constexpr int PendingMaxBytes = 4096;
inline constexpr int PendingMaxMs = 2000;
// Drops the input that has already arrived, without waiting; only when a reply may still be on its way (an
// earlier read was cut short) or input keeps arriving does it go on as DiscardReplyInProgress. At most
// maxBytes bytes and maxMs milliseconds. Returns the bytes dropped. LastEscResult is not changed.
int DiscardPendingInput(int maxBytes, int maxMs);
// Drops a reply that is known to be still arriving: reads (each waiting the link's first-byte time) until
// a read fails or brings nothing, at most maxBytes bytes and maxMs milliseconds. Returns the bytes dropped.
int DiscardReplyInProgress(int maxBytes, int maxMs);
// Milliseconds to wait after a write, by the first three characters of a port string: "NET" 250 ms,
// "LPT" 300 ms, else tag "DL" 20 ms, else 50 ms. Shared with the device object's own port string.
int ReplyDelayMs(const QString& portString, const QString& tag = QString());
// The wait after a write on PortSetting. Returns the milliseconds asked for.
int WaitReplyDelay(const QString& tag = QString());

// ---- Commands without a reply: true means the command was NOT written (refused, port not open,
// ---- or the write failed) ----

bool DoCmd(QByteArrayView action);          // opens first (EnsurePortOpen)
bool DoCmdAndClose(QByteArrayView action);  // as DoCmd, then ClosePortQuiet
bool DoCmdArg(QByteArrayView action, const QString& arg);                      // opens first
bool DoCmdArgs(QByteArrayView a, QByteArrayView b, const QString& c);          // opens first
bool SetVal(QByteArrayView name, const QString& value);        // port must be open
bool SetValTraced(QByteArrayView name, const QString& value);  // as SetVal, with a trace line
bool SetValLower(QByteArrayView name, const QString& value);   // value lower-cased (A-Z only)
// SetValLower, then the wait and one read of up to n bytes into buffer. -1 when refused, not written or
// the read failed; else the count received. `codec` as for BuildSetValCmd.
int SetValLowerRead(QByteArrayView name, const QString& value, void* buffer, int n,
                    const platform::AnsiCodec* codec = nullptr);

// ---- Getval readers. Text results hold one character per received byte with NUL bytes dropped
// ---- (Latin-1 mapping); count receives the bytes received (0 when refused or nothing came) ----

// One read of at most 128 bytes; text emptied when the read fails.
QString GetVal(QByteArrayView name);
// As GetVal, returning the count; a failed write is written once more when EnsurePortOpen succeeds.
QString GetValTraced(QByteArrayView name, int* count = nullptr);
// As GetValTraced with two reads appended; count = the second read's count; text kept on a failed read.
QString GetValTraced2(QByteArrayView name, int* count = nullptr);
// As GetValTraced; raw receives the reply bytes with NUL bytes kept (a trailing NUL dropped).
QString GetValTracedRaw(QByteArrayView name, int* count = nullptr, QByteArray* raw = nullptr);
// One read of at most 1023 bytes; text kept.
QString GetValLarge(QByteArrayView name);
// Reads of at most 128 (GetValToEof) or 255 (GetValToEof255) bytes, appended, until a read fails or
// brings nothing, at most ToEofMaxBytes bytes and ToEofMaxMs milliseconds; text kept.
QString GetValToEof(QByteArrayView name);
QString GetValToEof255(QByteArrayView name);
inline constexpr int ToEofMaxBytes = 65536;
inline constexpr int ToEofMaxMs = 10000;
// One read of at most 255 bytes; when it fails or brings nothing, wait 2000 ms and read once more.
QString GetValWithRetry(QByteArrayView name);
// As GetValWithRetry with a first read of at most max(size, 256) bytes (size capped at 65536).
QString GetValWithRetryLen(QByteArrayView name, int size);

// Byte readers into the caller's buffer. Each opens first (EnsurePortOpen; 0 when that fails) and
// returns the bytes received, -1 when the read failed or the command was refused.
// getval name "arg": one read of at most max bytes, then ClosePortQuiet.
int GetValArgToBuffer(QByteArrayView name, const QString& arg, void* buffer, int max);
// One read of exactly 5 bytes (the "printer_status" reply); bufferSize must be at least 5.
int GetVal5Bytes(QByteArrayView name, void* buffer, int bufferSize = 5);
// One read of n bytes ("pack_length", "file_info", capacity replies).
int GetValToBuffer(QByteArrayView name, void* buffer, int n);
