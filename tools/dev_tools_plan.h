// Developer tools without widgets: the hex-pair converter, the test window's log rules, the string-key table and the probes on the global port.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace devtools {

// ---- Hex converter ----

// The trimmed text walked character by character: blanks are skipped, every two other characters are
// one hexadecimal number appended as the character of that code; an odd last character is dropped.
// nullopt when a pair is not hexadecimal (badPair receives it).
std::optional<QString> HexPairsToText(const QString& text, QString* badPair = nullptr);

// ---- Test window log ----

// Most lines the log holds; a line added to a fuller log first empties it.
inline constexpr int kTestLogMaxLines = 1000;
// "yyyy-mm-dd hh:nn:ss.zzz" + ":" + text.
QString TestLogLine(const QDateTime& when, const QString& text);
// Adds one line under the size rule; outside debug mode nothing is added. True when added.
bool AppendTestLog(QStringList& lines, const QString& line, bool debugMode);

// ---- String keys of the commands window ----

struct StrKey {
    const char* word;         // the command word with its quote marks, as sent
    const char* description;  // what the combo shows
};
// In the order the combo lists them.
inline constexpr StrKey kStrKeys[] = {
    {.word = "\"wlan_ssid\"", .description = "WIFI名称"},
    {.word = "\"wlan_key\"", .description = "WIFI密码"},
    {.word = "\"wlan_mod\"", .description = "WIFI - 工作模式 (R:AP,STA)(W:ap,sta)"},
    {.word = "\"wlan_dhcp\"", .description = "WIFI - 自动获取IP (R:ON,OFF)(W:on,off)"},
    {.word = "\"wlan_ip\"", .description = "WIFI - IP地址"},
    {.word = "\"wlan_mask\"", .description = "WIFI - 子网掩码"},
    {.word = "\"wlan_gateway\"", .description = "WIFI - 默认网关"},
    {.word = "\"wlan_mac\"", .description = "WIFI - MAC地址"},
    {.word = "\"wlan_switch\"", .description = "WIFI - WIFI开关"},
};
// The word of a description; nullopt when no entry has it.
std::optional<QByteArray> StrKeyWord(const QString& description);

// A command word typed by the developer ("wlan_ssid" or "\"wlan_ssid\""): letters, digits and
// underscores only, returned with its quote marks; nullopt for anything else (nothing is sent then).
std::optional<QByteArray> TypedCommandWord(const QString& typed);

// ---- Probes on the global port ----

// What a reply shows: the text, masked for a password word.
QString ShownReply(const QByteArray& word, const QString& reply);

struct GetResult {
    bool opened = false;
    QString reply;
};
// EnsurePortOpen; getval of `word`; ClosePortQuiet at the end in any case.
GetResult GetWord(const QByteArray& word);

// The outcome of a probe that writes.
enum class SetStatus { Done, OpenFailed, Refused, WriteFailed };
// EnsurePortOpen (stop when it fails); setval `word` `value`; with `thenReset` do "reset_printer";
// ClosePortQuiet at the end. Done only when every write went out.
SetStatus SetWord(const QByteArray& word, const QString& value, bool thenReset);

// OpenPortIfClosed; one EscReadDataEof of up to 128 bytes (LastEscResult := its result, the bytes
// dropped); ClosePort. Returns the bytes read (-1 when the port did not open).
int ReadDataEofProbe();
// OpenPortIfClosed (stop when it fails); do "delete" "labels" "<name>"; 1000 ms; one read of up to 128
// bytes, dropped; ClosePort. Refused when the name cannot be carried (nothing is sent then).
SetStatus DeleteTemplateProbe(const QString& name);
// EscOpenPort of `portString`; getval "version" (two read passes for the numbered-only models); when a
// reply came, EscClosePort. Returns the reply.
QString OpenPortTest(const QString& portString, const QString& model);

}  // namespace devtools
