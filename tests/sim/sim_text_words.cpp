// Printer side of the text command layer: the named words a fresh printer answers and the setval replies.
#include "sim_text_words.h"

#include "sim_store.h"

namespace sim {
namespace {

using namespace std::string_view_literals;

// Words in the order of the command vocabulary. Values are what a simple printer of each generation
// answers; tests change them with PrinterSimulator::setWord. Lists are comma-separated; on generation 2
// font pieces carry a two-character storage prefix and template names the command set before ".prn".
constexpr TextWordSeed kTextWordSeeds[] = {
    {.word = "lcd_model", .gen1 = "LCD-A", .gen2 = "LCD-A"},
    // The printer variables of the intelligent-variable page; a fresh printer holds "0" in each.
    {.word = "V00", .gen1 = "0", .gen2 = "0"},
    {.word = "V01", .gen1 = "0", .gen2 = "0"},
    {.word = "V02", .gen1 = "0", .gen2 = "0"},
    {.word = "V03", .gen1 = "0", .gen2 = "0"},
    {.word = "V04", .gen1 = "0", .gen2 = "0"},
    {.word = "company", .gen1 = "SIMCO", .gen2 = "SIMCO"},
    {.word = "printer", .gen1 = "SIM PRINTER", .gen2 = "SIM PRINTER"},
    {.word = "sw_ether", .gen1 = "on", .gen2 = "on"},
    {.word = "sw_com", .gen1 = "on", .gen2 = "on"},
    // Five status bytes; a condition is present when its bit is 0, so all ones is a ready printer.
    {.word = "printer_status", .gen1 = "\xFF\xFF\xFF\xFF\xFF"sv, .gen2 = "\xFF\xFF\xFF\xFF\xFF"sv},
    {.word = "media_sensor", .gen1 = "gap", .gen2 = "gap"},
    {.word = "com_baud", .gen1 = "9600", .gen2 = "9600"},
    {.word = "com_flow", .gen1 = "none", .gen2 = "none"},
    {.word = "com_wordlength", .gen1 = "8", .gen2 = "8"},
    {.word = "com_stopbits", .gen1 = "1", .gen2 = "1"},
    {.word = "com_parity", .gen1 = "none", .gen2 = "none"},
    {.word = "bt_name", .gen1 = "SIM-BT", .gen2 = "SIM-BT"},
    {.word = "bt_pwd", .gen1 = "0000", .gen2 = "0000"},
    {.word = "bt_mac", .gen1 = "00:11:22:33:44:66", .gen2 = "00:11:22:33:44:66"},
    {.word = "bt_simple_pairing", .gen1 = "enable", .gen2 = "enable"},
    {.word = "bt_multiconn", .gen1 = "disable", .gen2 = "disable"},
    {.word = "bt_randomaddr", .gen1 = "disable", .gen2 = "disable"},
    {.word = "eth_dhcp", .gen1 = "off", .gen2 = "off"},
    {.word = "eth_ip", .gen1 = "192.168.0.33", .gen2 = "192.168.0.33"},
    {.word = "eth_mask", .gen1 = "255.255.255.0", .gen2 = "255.255.255.0"},
    {.word = "eth_gateway", .gen1 = "192.168.0.1", .gen2 = "192.168.0.1"},
    {.word = "eth_mac", .gen1 = "00:11:22:33:44:55", .gen2 = "00:11:22:33:44:55"},
    {.word = "eth_ip_v6", .gen1 = "fe80::211:22ff:fe33:4455", .gen2 = "fe80::211:22ff:fe33:4455"},
    {.word = "eth_subnet_length_v6", .gen1 = "64", .gen2 = "64"},
    {.word = "eth_gateway_v6", .gen1 = "fe80::1", .gen2 = "fe80::1"},
    {.word = "wlan_ssid", .gen1 = "SIMNET", .gen2 = "SIMNET"},
    {.word = "wlan_key", .gen1 = "12345678", .gen2 = "12345678"},
    {.word = "wlan_dhcp", .gen1 = "on", .gen2 = "on"},
    {.word = "wlan_ip", .gen1 = "192.168.1.50", .gen2 = "192.168.1.50"},
    {.word = "wlan_mask", .gen1 = "255.255.255.0", .gen2 = "255.255.255.0"},
    {.word = "wlan_gateway", .gen1 = "192.168.1.1", .gen2 = "192.168.1.1"},
    {.word = "wlan_mac", .gen1 = "00:11:22:33:44:77", .gen2 = "00:11:22:33:44:77"},
    {.word = "wlan_mod", .gen1 = "sta", .gen2 = "sta"},
    {.word = "wlan_switch", .gen1 = "on", .gen2 = "on"},
    {.word = "heat_adj", .gen1 = "0", .gen2 = "0"},
    {.word = "sw_ribbon", .gen1 = "off", .gen2 = "off"},
    {.word = "timestamp", .gen1 = "1700000000", .gen2 = "1700000000"},
    {.word = "year", .gen1 = "2024", .gen2 = "2024"},
    {.word = "month", .gen1 = "1", .gen2 = "1"},
    {.word = "date", .gen1 = "15", .gen2 = "15"},
    {.word = "hour", .gen1 = "12", .gen2 = "12"},
    {.word = "minute", .gen1 = "30", .gen2 = "30"},
    {.word = "second", .gen1 = "0", .gen2 = "0"},
    {.word = "time_zone", .gen1 = "8", .gen2 = "8"},
    {.word = "label_width", .gen1 = "800", .gen2 = "800"},
    {.word = "control_codes", .gen1 = "standard", .gen2 = "standard"},
    {.word = "column_offset", .gen1 = "0", .gen2 = "0"},
    {.word = "row_offset", .gen1 = "0", .gen2 = "0"},
    {.word = "soh_code", .gen1 = "01", .gen2 = "01"},
    {.word = "stx_code", .gen1 = "02", .gen2 = "02"},
    {.word = "cr_code", .gen1 = "0D", .gen2 = "0D"},
    {.word = "cntby_code", .gen1 = "5E", .gen2 = "5E"},
    {.word = "control_prefix", .gen1 = "~", .gen2 = "~"},
    {.word = "format_prefix", .gen1 = "^", .gen2 = "^"},
    {.word = "delimiter_char", .gen1 = ",", .gen2 = ","},
    {.word = "print_width", .gen1 = "832", .gen2 = "832"},
    {.word = "buzzer", .gen1 = "on", .gen2 = "on"},
    {.word = "ppl", .gen1 = "zpl", .gen2 = "zpl"},
    {.word = "code_page", .gen1 = "38", .gen2 = "38"},
    {.word = "cut_no_rewind", .gen1 = "off", .gen2 = "off"},
    {.word = "template_offset", .gen1 = "0", .gen2 = "0"},
    {.word = "template", .gen1 = "0", .gen2 = "0"},
    {.word = "print_height", .gen1 = "1200", .gen2 = "1200"},
    {.word = "learned_paper_cnt", .gen1 = "3", .gen2 = "3"},
    {.word = "max_length", .gen1 = "2000", .gen2 = "2000"},
    {.word = "print_mode", .gen1 = "tear", .gen2 = "tear"},
    {.word = "mileage", .gen1 = "3456", .gen2 = "3456"},
    {.word = "cutter_cnt", .gen1 = "12", .gen2 = "12"},
    {.word = "get_counter cut", .gen1 = "12", .gen2 = "12"},
    {.word = "get_counter heat", .gen1 = "3456", .gen2 = "3456"},
    {.word = "reprint_after_error", .gen1 = "on", .gen2 = "on"},
    {.word = "media_power_up", .gen1 = "feed", .gen2 = "feed"},
    {.word = "head_close", .gen1 = "feed", .gen2 = "feed"},
    {.word = "tear_off", .gen1 = "0", .gen2 = "0"},
    {.word = "sensor_select", .gen1 = "auto", .gen2 = "auto"},
    {.word = "used_capacity", .gen1 = "1024", .gen2 = "1024"},
    {.word = "free_capacity", .gen1 = "1047552", .gen2 = "1047552"},
    {.word = "use_capacity", .gen1 = "1024", .gen2 = "1024"},
    {.word = "remain_capacity", .gen1 = "1047552", .gen2 = "1047552"},
    {.word = "fonts", .gen1 = "RARIAL.TTF,EMYFONT.TTF", .gen2 = "R_ARIAL.TTF,E_MYFONT.TTF"},
    {.word = "bitmaps", .gen1 = "logo.bmp", .gen2 = "logo.bmp"},
    {.word = "labels", .gen1 = "form.prn", .gen2 = "form.zpl.prn"},
    {.word = "autoform", .gen1 = "auto.prn", .gen2 = "auto.zpl.prn"},
    {.word = "autoform_switch", .gen1 = "on", .gen2 = "on"},
    // Bytes free for a screen logo, u32 little-endian (65536); asked with the logo id as argument.
    {.word = "lcd_logo_capacity", .gen1 = "\x00\x00\x01\x00"sv, .gen2 = "\x00\x00\x01\x00"sv},
    {.word = "calibration_paper_len", .gen1 = "240", .gen2 = "240"},
    {.word = "calibration_gap_len", .gen1 = "24", .gen2 = "24"},
    // Packet size of framed transfers, u32 little-endian (8192); only generation 1 uses framed packets.
    {.word = "pack_length", .gen1 = "\x00\x20\x00\x00"sv, .gen2 = {}},
};

// Acknowledgement of a "file_info" announcement: "OK" and a status byte.
constexpr std::string_view kFileInfoAck = "OK\x00"sv;

// Takes the length from the view instead of looking for a terminating NUL. The "pack_length" value
// 00 20 00 00 starts with a NUL and would otherwise come out empty; "lcd_logo_capacity" and the
// "file_info" reply also hold NUL bytes. The bytes are copied, so the result does not depend on
// the view's storage.
QByteArray bytesOf(std::string_view v) { return QByteArray(v.data(), static_cast<qsizetype>(v.size())); }

}  // namespace

// Fills gaps only: a word the store already holds keeps its value. The ModelStore constructor
// relies on this, calling it after its own general seeds and seedBasicRows, so rows from those win
// over equal words in this table. Moving the call earlier would change which value a fresh printer
// answers. It reads the generation and the model name, both of which the constructor sets before
// its body runs.
void seedTextWords(ModelStore& store)
{
    for (const TextWordSeed& seed : kTextWordSeeds) {
        // Only generation 1 selects gen1; any other number gets gen2, the same split the
        // ModelStore constructor makes for its own seeds. For "fonts" that means
        // "RARIAL.TTF,EMYFONT.TTF" on generation 1 and "R_ARIAL.TTF,E_MYFONT.TTF" on generation 2.
        const std::string_view value = store.generation() == 1 ? seed.gen1 : seed.gen2;
        const QByteArray word = bytesOf(seed.word);
        // A null data pointer marks a word this generation does not know, as gen2 of "pack_length"
        // does with {}. The word is then left out, so a getval of it stays unanswered unless
        // another seed adds it. Testing for an empty view instead would also drop a row that
        // deliberately holds "", whose pointer is not null. The second test asks whether the word
        // exists, not what it holds, so an existing empty value is kept too.
        if (value.data() == nullptr || store.word(word))
            continue;
        // setWord overwrites without asking, which is why the test above has to come first. It
        // also bypasses ServiceWordRules, so seeds are neither checked nor recorded as refused,
        // and seeding "timestamp" does not move the calendar words: those come from their own
        // rows.
        store.setWord(word, bytesOf(value));
    }
    // The model name differs per store, so it cannot be a table row, but it follows the same rule
    // of keeping an existing word. toLatin1 cannot represent characters outside Latin-1, so a
    // model name that has them would not be answered unchanged.
    if (!store.word("model"))
        store.setWord("model", store.model().toLatin1());
}

// Decides only the reply and never touches the store. answerSetVal calls it after the write step
// whether or not takeSetVal accepted the value, so a refused "file_info" is still acknowledged. A
// test that needs to see a refusal has to read the word back or look at refused().
std::optional<QByteArray> answerTextSetVal(const Unit& unit)
{
    // The empty test must come first, because first() requires a non-empty list. The value is not
    // looked at: a "file_info" without one is acknowledged as well, although answerSetVal stores
    // nothing when there are fewer than two words. The reply is three bytes, 4F 4B 00.
    if (!unit.words.isEmpty() && unit.words.first() == "file_info")
        return bytesOf(kFileInfoAck);
    // nullopt means the printer sends nothing, which is the normal outcome of a setval. An empty
    // QByteArray here would be a reply that is present but has no bytes, a different result for
    // callers of ModelStore::handle.
    return std::nullopt;
}

}  // namespace sim
