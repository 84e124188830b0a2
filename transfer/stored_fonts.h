// Fonts stored on the printer: the list with its storages, deleting one or all fonts, the printer-side font file name, and the font test label.
#pragma once

#include "transfer/stored_files.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// ---- Storages ----

// Where a font is kept: the first storage (caption "cmbLakeBoart1") or the second ("cmbLakeBoart2").
enum class FontStorage { First = 1, Second = 2 };

// Name prefix of a storage on printers of generation 2: "R_" or "E_".
QString FontStoragePrefix(FontStorage storage);
// Drive of a storage in a label's font name: "R:" or "E:".
QString FontStorageDrive(FontStorage storage);
// Caption of a storage in the user's language (keys "cmbLakeBoart1", "cmbLakeBoart2").
QString FontStorageCaption(FontStorage storage);

// The name a delete carries: prefix + name on generation 2, the name alone otherwise.
QString FontPrinterName(const QString& name, FontStorage storage, int generation);

// ---- The list ----

// One listed font. printerName (the name delete carries) = FontPrinterName(displayName, storage);
// displayName is the list's name column. Fonts whose name has a fault are listed but cannot be deleted
// or used for the test label.
struct StoredFontEntry : StoredFileEntry {
    FontStorage storage = FontStorage::Second;
    bool operator==(const StoredFontEntry&) const = default;
};

struct FontListResult {
    ListReadError error = ListReadError::NotSent;
    QList<StoredFontEntry> entries;
    bool partialDropped = false;  // the printer had more to say than the read could take
    bool ok() const { return error == ListReadError::None; }
};

// Name of the extra row of debug mode (second storage).
inline constexpr char DebugFontName[] = "SIMSUN.TTF";

// Rows of a "fonts" reply: per piece, the first storage when the piece starts with "R", else the second;
// the name is the piece without its first two characters on generation 2, the whole piece otherwise.
// In debug mode one more row follows: second storage, DebugFontName.
FontListResult ParseFontList(const ListReply& reply, const StoredFilesContext& ctx);

// Drains waiting input, then getval "fonts": two reads of at most 128 bytes for KeyOnlyModels, one for
// the others; the command is written once more when its first write fails.
ListReadPlan FontListPlan(const StoredFilesContext& ctx);

// OpenPortIfClosed, the list read, the rows. The port is left open (the free-space query follows).
FontListResult ListFonts(const StoredFilesContext& ctx = StoredFilesContext::Current());

// ---- Deleting ----

// The characters of a reply up to the first byte at or below 32.
QString ReplyTextOf(const QByteArray& reply);
// A delete's reply means success: at least 2 bytes and ReplyTextOf equal to "OK".
bool FontDeleteAccepted(const QByteArray& reply);

// do "delete" "fonts" "<printer name>"; empty when the font cannot be named in a command.
QByteArray BuildFontDeleteCommand(const StoredFontEntry& font);

enum class FontDeleteError {
    None = 0,
    NameRefused,     // the name cannot be sent; nothing was sent, the port was not touched
    PortNotOpen,     // the open failed (its box was shown); nothing was sent
    WriteFailed,     // the command could not be written
    PrinterRefused,  // no reply, a short reply, or a reply other than "OK"
};

// Deletes one font: OpenPortIfClosed, the command, a wait of 800 ms, one read of at most 128 bytes; on
// "OK" a wait of 500 ms before the caller's free-space query. The port is left open for that query.
FontDeleteError DeleteFont(const StoredFontEntry& font,
                           const StoredFilesContext& ctx = StoredFilesContext::Current());

struct FontDeleteAllResult {
    bool portOpened = false;  // false: the open failed, nothing was sent
    QList<int> deleted;       // rows the printer confirmed, from the last to the first
    QList<int> failed;        // rows that stay: refused name, no or wrong reply, not sent (write failure)
    QString failedNames;      // their names joined by "," (last to first), for the message
    bool ok() const { return portOpened && failed.isEmpty(); }
};
// Deletes every font from the last row to the first: the command, one read of at most 128 bytes, and
// when that read fails or brings fewer than 2 bytes one more read. A refused name is not sent; after a
// write failure nothing more is sent. The port is left open for the free-space query.
FontDeleteAllResult DeleteAllFonts(const QList<StoredFontEntry>& fonts,
                                   const StoredFilesContext& ctx = StoredFilesContext::Current());

// "DeleteFontFail" (through the printer-state object's language lookup) with the name or names.
QString FontDeleteFailText(const QString& names);

// ---- The font file of a download ----

struct FontFileNamesResult {
    QString fileName;            // name part of the chosen path
    QString printerName;         // prefix + file name on generation 2, else the file name
    QByteArray printerNameAnsi;  // printerName in the printer code page; empty when it cannot be converted
    QString fullPath;
};
// The names of a font file to download; `firstStorage` when the storage chosen is the first one (the
// second, or none chosen, gives the second storage's prefix).
FontFileNamesResult FontFileNames(const QString& filePath, bool firstStorage, int generation);

// ---- The font test label ----

// The character set chosen for the test label, found by its caption in the character-set list.
enum class FontCharSet {
    NotListed,   // caption not in the list (an empty combo): "^CI28", ANSI bytes
    DoubleByte,  // the list's value equals the double-byte value: "^CI14", ANSI bytes
    Utf8,        // any other listed value: "^CI28", UTF-8 bytes
};
FontCharSet FontCharSetOf(const QString& caption, const OptionList& charSetList,
                          const QString& doubleByteValue);

inline constexpr int FontTestTextMaxChars = 255;  // the test text's length, characters

struct FontTestLabelRequest {
    StoredFontEntry font;
    QString text;                 // the test text
    FontCharSet charSet = FontCharSet::NotListed;
    QString printerPpl;           // the printer's command language word, read for KeyOnlyModels ("tsc", ...)
};

enum class FontLabelFault {
    None = 0,
    FontName,            // the font's name cannot be named (see StoredNameFault)
    TextTooLong,         // more than FontTestTextMaxChars characters
    TextNotInCodePage,   // ANSI bytes asked for, and the code page cannot hold a character of the label
    TextBreaksQuotes,    // the command-language form quotes the text: a '"' or control character in it
};
// The message of a fault in the user's language (keys "msgFontLabel..."); empty for None.
QString FontLabelFaultText(FontLabelFault fault);

struct FontTestLabel {
    QByteArray bytes;   // what is sent; empty when refused
    FontLabelFault fault = FontLabelFault::None;
    bool ok() const { return fault == FontLabelFault::None; }
};

// The label, each line ended by CR LF: "^XA", "^CI14" or "^CI28", the font line, "^FO100,100",
// "^FD" + text + "^FS", "^XZ". Font line: feature "FTNNo_DownloadFonts_0_PrtTestTxt1": "^A@N,50,50," +
// drive + prefix + name; feature "..._PrtTestTxt2", or models qR5K and FD41: drive + name; otherwise
// prefix + name. For KeyOnlyModels whose command language is "tsc" the label is instead "SIZE 100mm,80mm",
// "CLS", TEXT 10,10,"<prefix><name>",0,1,1,"<text>", "PRINT 1,1". UTF-8 bytes for FontCharSet::Utf8,
// else the printer code page.
FontTestLabel BuildFontTestLabel(const FontTestLabelRequest& request, const StoredFilesContext& ctx);

enum class FontTestError {
    None = 0,
    Refused,      // the label was not built (see the fault); nothing was sent
    PortNotOpen,  // the open failed (its box was shown)
    WriteFailed,  // the label could not be written (show ErrWriteDataText)
};
// OpenPortIfClosed, one write of the label (LastEscResult := its result), ClosePort.
FontTestError PrintFontTestLabel(const FontTestLabelRequest& request,
                                 const StoredFilesContext& ctx = StoredFilesContext::Current(),
                                 FontLabelFault* fault = nullptr);
