// Raw command page logic: the hexadecimal text form of raw commands, the hexadecimal view of replies and texts, the bounds of the read length and interval, and the send and read exchanges.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// ---- Hexadecimal text (input side) --------------------------------------------------------------------------

// Why a hexadecimal text was refused.
enum class HexTextFault {
    None = 0,
    NotHex,     // a piece holds a character other than 0-9, A-F, a-f (an upper-case "0X" included)
    TooLarge,   // a piece's value is above FF: it would not fit the one byte it stands for
};

struct HexTextParse {
    QByteArray bytes;                       // one byte per piece, in order; empty when refused
    HexTextFault fault = HexTextFault::None;
    QString piece;                          // the first refused piece
    bool ok() const { return fault == HexTextFault::None; }
};

// Parses hexadecimal text: every "0x" (lower-case x only) is removed; CR, LF and "," become blanks; the
// text is split at blanks and empty pieces are dropped; each piece is a hexadecimal number (either case, any
// number of digits) whose value, at most FF, is its byte ("A" gives 0A, "0A0" A0, "0041" 41). A piece
// above FF is refused rather than cut to its low 8 bits. An empty text gives no bytes and no fault.
HexTextParse ParseHexText(const QString& text);

// Language key of a fault's explanation (shown under "Command Error!").
const char* HexTextFaultKey(HexTextFault fault);

// ---- Hexadecimal views (output side) ------------------------------------------------------------------------

// Each byte as two upper-case hexadecimal digits followed by one blank ("0A FF ").
QString BytesToHexText(const QByteArray& bytes);

// Which bytes a page's text stands for: the system ANSI code page, or UTF-8 (load method "1").
enum class RawTextEncoding { Ansi, Utf8 };

// The page text as the bytes sent in text mode; nullopt when a character does not exist in the ANSI code
// page, or has no UTF-8 form (a lone surrogate): it would be sent as another character.
std::optional<QByteArray> EncodeRawText(const QString& text, RawTextEncoding encoding);
QString DecodeRawText(const QByteArray& bytes, RawTextEncoding encoding);

// The page text switched to hexadecimal: the bytes of the text in `encoding` as BytesToHexText; nullopt
// when the text does not convert.
std::optional<QString> TextToHexView(const QString& text, RawTextEncoding encoding);
// The page text switched back: the pieces as bytes, decoded in `encoding`; nullopt when the hexadecimal
// text is refused (with the fault in `parse`) or the bytes are no text of the encoding (`parse` without a
// fault): the text would not turn back into the same bytes.
std::optional<QString> HexViewToText(const QString& hex, RawTextEncoding encoding, HexTextParse* parse = nullptr);

// ---- Bounds ---------------------------------------------------------------------------------------------------

inline constexpr int RawReadLengthMin = 1;    // bytes
inline constexpr int RawReadLengthMax = 256;  // bytes
inline constexpr int RawIntervalMinMs = 100;  // milliseconds between cyclic sends

// The read length of the edit's text, clamped to 1..256; nullopt when the text is not a whole number.
std::optional<int> ClampedReadLength(const QString& text);
// The interval of the edit's text, at least 100 ms (an empty edit counts as 0); nullopt when the text is
// not a whole number.
std::optional<int> ClampedIntervalMs(const QString& text);

// ---- Exchanges over the global port ---------------------------------------------------------------------------

// The read after a one-shot send: the wait after a write ("DL"), then one read of `length` bytes.
// Returns the bytes read (empty when none came); LastEscResult receives the read's result.
QByteArray ReadRawReply(int length);

// One write of the buffer on the open port; true when every byte was written (LastEscResult = result).
bool WriteRaw(const QByteArray& bytes);

// One tick of the cyclic send. `count` grows only when the write succeeded; after a failed write with
// `reconnect` the port is closed quietly and reopened without a box, so that the next tick writes on a
// fresh connection. With `readLength` > 0 the reply of a written tick is read and returned.
struct RawTickResult {
    bool written = false;
    QByteArray reply;
};
RawTickResult RawCyclicTick(const QByteArray& buffer, bool reconnect, int readLength, qint64& count);

// btnReadData: OpenPortIfClosed, timed read of `length` bytes (100 ms, 2 tries), ClosePort. nullopt when
// the port did not open.
std::optional<QByteArray> ReadRawPending(int length);

// The getval test of the developer menu: getval <name> (a quoted word) written on the open port without
// the wait after a write (LastEscResult = the write's result), then reads of up to 1024 bytes one right
// after the other, at most eleven, ending at the first that brings nothing (a silent printer costs one
// read, not eleven). Returns every byte read.
QByteArray TestGetVal(QByteArrayView name);
inline constexpr int TestGetValReads = 11;
inline constexpr int TestGetValReadBytes = 1024;
