// The first singleton of the run: helpers that need no language texts (boxes, URL coding, buffers, time).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

class QWidget;

// Flags of TGlobalFunc::ReplaceText; none replaces the first occurrence, comparing letter case.
enum TReplaceFlag : unsigned {
    rfNone = 0,
    rfReplaceAll = 1,
    rfIgnoreCase = 2,
};

class TGlobalFunc {
public:
    // Takes the colours from the application palette (fixed defaults when no GUI application runs yet).
    TGlobalFunc();
    ~TGlobalFunc();
    TGlobalFunc(const TGlobalFunc&) = delete;
    TGlobalFunc& operator=(const TGlobalFunc&) = delete;

    QColor WindowColor;    // background of editable fields
    QColor ReadOnlyColor;  // background of read-only fields (the button face)

    // Adds the pieces of the text (as SplitText) to the list without clearing it.
    void SplitInto(const QString& text, QChar separator, QStringList& list) const;

    // One character per byte (code = byte value) for the n bytes from `start`, zero bytes skipped.
    // False (and `out` empty) when the range does not lie inside the array.
    bool BytesToTextSkipZeros(QByteArrayView bytes, qsizetype n, qsizetype start, QString& out) const;

    // Write the value least significant byte first at `position`; false (buffer untouched) when the
    // bytes would not fit inside the buffer.
    bool PutInt32LE(std::int32_t value, QByteArray& buffer, qsizetype position) const;
    bool PutInt16LE(std::int16_t value, QByteArray& buffer, qsizetype position) const;
    bool PutInt32LE(std::int32_t value, std::span<std::uint8_t> buffer, qsizetype position) const;
    bool PutInt16LE(std::int16_t value, std::span<std::uint8_t> buffer, qsizetype position) const;

    // Text up to the first zero of a UTF-16 buffer of `capacity` characters (all of it when none).
    QString PCharToText(const char16_t* buffer, qsizetype capacity) const;
    // Copies the text and its terminating zero into a buffer of `capacity` characters; false (buffer
    // untouched) when it does not fit.
    bool CopyToBuffer(const QString& text, char16_t* buffer, qsizetype capacity) const;

    // UTF-8 bytes of the text: A-Z, a-z, 0-9 and ! $ ' ( ) * - . @ _ stay, a blank becomes "+", every
    // other byte "%" and two lower-case hex digits. `errorText` is cleared (encoding cannot fail).
    QString UrlEncodeUtf8(const QString& text, QString& errorText) const;
    // The reverse, decoded as UTF-8. On a malformed "%" sequence or invalid UTF-8 the result is the
    // unchanged input and `errorText` says why; otherwise `errorText` is cleared.
    QString UrlDecodeUtf8(const QString& text, QString& errorText) const;

    // The text with the first occurrence of the pattern replaced (letter case counts).
    QString ReplaceFirst(const QString& text, const QString& pattern, const QString& newText) const;
    // Replace with TReplaceFlag flags (all occurrences, ignoring case).
    QString ReplaceText(const QString& text, const QString& pattern, unsigned flags,
                        const QString& newText) const;

    // The local wall-clock date-time as UTC, with the system zone's real offset at that moment
    // (daylight saving included). `biasMinutes` = UTC - local in minutes (-480 for UTC+8).
    QDateTime LocalToUtc(const QDateTime& local, std::int32_t& biasMinutes) const;
    // The user-data root ($LOCALAPPDATA when set, else the XDG data folder), no trailing separator.
    QString GetLocalAppDataDir() const;
    QDateTime GetNow() const;

    // Read-only look and behaviour for a line edit, text edit or spin box.
    void MakeEditReadOnly(QWidget* edit) const;
    // Input box; the text entered, or `def` when cancelled.
    QString AskText(const QString& caption, const QString& prompt, const QString& def) const;
    // Information box with the caption "Info".
    void ShowInfo(const QString& text) const;
    // OK/Cancel question with the caption "Warn", Cancel the default; true when OK.
    bool AskOkCancel(const QString& text) const;
    // Opens a web address (http, https, mailto) or a local file with the desktop's default program;
    // anything else is refused. The result is not reported to the user.
    void ShellOpen(const QString& target) const;

    // Trivial accessors: the program's way of initialising output places.
    void SetByte(std::uint8_t& out, std::uint8_t value) const { out = value; }
    void SetFlag(bool& out, bool value) const { out = value; }
    void SetInt(std::int32_t& out, std::int32_t value) const { out = value; }
    void SetText(QString& out, const QString& value) const { out = value; }
};

// The singleton, empty before CreateGlobalFunc and after FreeGlobalFunc.
extern TGlobalFunc* GlobalFunc;
// Creates it when not yet there.
void CreateGlobalFunc();
// Empties the reference, then frees the object; nothing when empty.
void FreeGlobalFunc();
