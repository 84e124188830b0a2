// Shared helper routines without widgets: ini access, splitting, hex and byte conversions, checks, ids.
#pragma once

#include "platform/ansi_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// ---- Ini files: every call reads or writes the file afresh; a missing file reads as empty. ----

// Value of the key in the section, empty when absent.
QString ReadIniString(const QString& path, const QString& section, const QString& key);
QString LoadIniString(const QString& path, const QString& section, const QString& key);
// Writes the value; false when the file cannot be written (the old file is then left as it was).
bool WriteIniString(const QString& path, const QString& section, const QString& key, const QString& value);
bool SaveIniString(const QString& path, const QString& section, const QString& key, const QString& value);
// Writes into the file `fileName` of the language folder (the program folder). When that folder is the
// program folder and cannot be written, the file goes to the user-data root, where readers of files kept
// "beside the program" look as well.
bool WriteExeDirIniString(const QString& fileName, const QString& section, const QString& key,
                          const QString& value);
// Full path of the file that WriteExeDirIniString writes.
QString ExeDirIniPath(const QString& fileName);
// True when the section holds a key whose name equals `key` exactly (letter case included).
bool IniKeyExists(const QString& path, const QString& section, const QString& key);

// ---- Lists and splitting (separators are one character). ----

// Index of the first item equal to `text` when both are lower-cased (A to Z only), or -1.
int FindItemByText(const QStringList& items, const QString& text);

// The file's lines (CR LF, LF or CR end a line); empty when the file is missing. A read error ends the
// reading and keeps the lines read so far. UTF-8 and UTF-16 files with a byte-order mark and UTF-8 without
// one are read as such; other files are decoded in the ANSI code page. At most kMaxTextFileBytes are read.
inline constexpr qint64 kMaxTextFileBytes = 64ll * 1024 * 1024;
QStringList LoadTextFileLines(const QString& path);

// The pieces of the text: each piece up to the next separator, and the rest after the last separator,
// also when empty ("a," gives "a" and ""; "" gives one empty piece).
QStringList SplitText(const QString& text, QChar separator);
// Clears the list, then adds the pieces as SplitText.
void SplitTextToStrings(const QString& text, QChar separator, QStringList& list);

// ---- Texts, bytes and hexadecimal digits (upper-case). ----

// Appends, for each UTF-16 character, its code as at least two hex digits and a blank.
void TextToHexDump(const QString& text, QString& inout);
// The text's bytes in the ANSI code page. False (and `out` unchanged) for an empty text or a text with a
// character the code page cannot hold.
bool TextToBytes(const QString& text, QByteArray& out,
                 const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// Appends every byte as two hex digits and a blank.
void BytesToHexText(QByteArrayView bytes, QString& inout);
// The same for the first n bytes; false (and nothing appended) when n is negative or exceeds the array.
bool BytesToHexTextN(QByteArrayView bytes, qsizetype n, QString& inout);
// Appends one character per byte (code = byte value), stopping at the first byte of value 32 or less.
void BytesToTextUntilControl(QByteArrayView bytes, QString& inout);

// Largest file ReadFileToBytes accepts: 256 MiB (firmware images are a few megabytes).
inline constexpr qint64 kMaxReadFileBytes = 256ll * 1024 * 1024;
// The whole file. False with a readable reason in `error` (when given) for a missing or unreadable file or
// one larger than kMaxReadFileBytes; `out` is then left unchanged.
bool ReadFileToBytes(const QString& path, QByteArray& out, QString* error = nullptr);

// Trimmed, upper-cased text read as hex digits from the left; a character other than 0-9 and A-F counts
// as digit 0 and keeps its place; wraps at 32 bits; empty text gives 0.
std::int32_t HexTextToInt(const QString& text);
// Value of one hexadecimal digit (either case), or -1 for any other character.
int HexDigitValue(QChar c);
// The hexadecimal number of the text (1 to 8 significant digits, no blanks or sign; values from 0x80000000
// come back negative as 32-bit two's complement). Nothing when the text is not such a number.
std::optional<std::int32_t> HexToInt(const QString& text);
// At least two hex digits; negative values as their 32-bit two's complement.
QString IntToHex2(std::int64_t value);

// The text in the ANSI code page; nothing when a character has no form there.
std::optional<QByteArray> TextToAnsi(const QString& text,
                                     const platform::AnsiCodec& codec = platform::AnsiCodec::system());
QString AnsiToText(QByteArrayView ansi, const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// Bytes of the text in the ANSI code page (a character without a form there counts as one byte, '?').
qsizetype AnsiLength(const QString& text, const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// When the ANSI form has at most length + 1 bytes and the buffer holds length + 1 bytes: zero-fills
// length + 1 bytes of the buffer, copies the bytes (no terminating zero when they fill it) and returns
// true. Otherwise (too long, not convertible, buffer too small, negative length) false, buffer untouched.
bool TextToAnsiBuffer(const QString& text, std::span<char> buffer, qsizetype length,
                      const platform::AnsiCodec& codec = platform::AnsiCodec::system());
bool TextToAnsiBuffer(const QString& text, QByteArray& buffer, qsizetype length,
                      const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// Text of the first `count` ANSI bytes of the buffer (count is limited to the buffer).
QString AnsiBufferToText(QByteArrayView buffer, qsizetype count,
                         const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// Copies the bytes of an ANSI text.
void AnsiTextToBytes(QByteArrayView ansi, QByteArray& out);
// The ANSI bytes of the text, one character per byte (code = byte value), every CR and LF left out.
QString TextDropLineBreaks(const QString& text,
                           const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// A name held as Latin-1 characters (control, key and word names) as a QString.
inline QString Latin1Text(std::string_view text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The text with `pad` appended until it is at least minLength characters long; an empty pad returns the
// text unchanged.
QString PadRight(const QString& text, qsizetype minLength, const QString& pad);

// The text with its first `pattern` replaced by `value`; unchanged when it holds none or the pattern is
// empty. Fills the first "{0}" of a language text.
QString ReplaceFirst(QString text, QStringView pattern, const QString& value);

// ---- Checks, lists, identifiers and formatting. ----

// True when "," + item + "," occurs in the comma-framed list (letter case counts).
bool IsInCommaList(const QString& item, const QString& list);
// As IsInCommaList, also handing back the list and the item.
bool FindInCommaList(const QString& item, const QString& list, QString& outList, QString& outItem);
// True for code 8 and for codes 32 to 127.
bool IsPrintableAsciiOrBackspace(QChar c);
// Empty when the name may be sent to the printer as a file name, else the language text
// "msgASCIIFileName". Refused: blank, '"', ',', ';', '/', '\', control characters and codes above 0x7E.
QString CheckAsciiFileName(const QString& fileName);
// True for a character that CheckAsciiFileName refuses.
bool IsRefusedFileNameChar(QChar c);
// The decimal integer text with the thousands separators of the current locale (1234567 gives
// "1,234,567" in English). Failures are reported only through `errorText` (see the .cpp for the rules).
QString FormatThousands(const QString& decimalText, QString& errorText);
// A new GUID as 32 upper-case hex digits, without braces and dashes.
QString NewGuidHex32();
// Id from the local time (seconds since 1990 in a month-of-31-days calendar) plus a random 0..999998;
// never repeats nor goes backwards within a run.
std::int64_t TimeBasedRandomId();

// ---- Files. ----

// Creates or replaces the file (atomically) with the text and a line end, UTF-8. False on failure.
bool WriteTextFile(const QString& path, const QString& text);
// Creates an empty file when none exists; true when the file exists afterwards.
bool CreateEmptyFileIfMissing(const QString& path);

// ---- Trivial accessors: the program's way of initialising its output places. ----

inline void AssignText(QString& out, const QString& value) { out = value; }
inline void SetInt(std::int32_t& out, std::int32_t value) { out = value; }
inline void SetByte(std::uint8_t& out, std::uint8_t value) { out = value; }
inline std::uint8_t ToByte(std::uint8_t value) { return value; }
inline std::int32_t ToInteger(std::int32_t value) { return value; }
