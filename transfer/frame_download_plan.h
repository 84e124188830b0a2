// Widget-free rules of the key, font and automatic-template download frames: start commands, names, capacity and list replies.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// ---- Key and font frame ----

// What the key frame downloads. Any kind value other than 2 and 3 means fonts.
enum class KeyDownloadKind { Fonts = 1, PaperKey = 2, RibbonKey = 3 };
KeyDownloadKind KeyDownloadKindOf(int kind);

// The open dialog's filter: "pub file(*.pub)" and "all file(*.*)" for the keys, "*.ttf,*.prtf" for fonts
// (Qt filter syntax).
QString KeyFrameFileFilter(KeyDownloadKind kind);

// The start command of a key download: ESC FS "& V1 do " "rfid_limit_key_download","paper" (or
// "ribbon"),<size>, CR LF, each item followed by a comma. Empty for fonts or a negative size.
QByteArray BuildKeyDownloadCommand(KeyDownloadKind kind, std::int64_t fileSize);

// The printer-side name of a frame's file: "R_" + name for the first storage, "E_" + name otherwise.
QString FramePrinterFileName(const QString& fileName, bool firstStorage);

// ---- Capacity ----

// One capacity query of a frame: the used and free memory as received and as numbers. A reply that is
// not a plain decimal number fitting 63 bits gives no number; the frame then reports the query failed.
struct FrameCapacity {
    QString usedText;
    QString freeText;
    std::optional<std::int64_t> usedBytes;
    std::optional<std::int64_t> freeBytes;
    bool ok() const { return usedBytes.has_value() && freeBytes.has_value(); }
};
// Parses the two replies (empty replies stay unparsed).
FrameCapacity ParseFrameCapacity(const QString& usedReply, const QString& freeReply);
// On the open port: getval "use_capacity" read with one retry after 2000 ms; when it brought something,
// getval "remain_capacity" (one read). Nothing else is touched.
FrameCapacity ReadFrameCapacity();
// The space caption: `format` with its first "{0}" = free and first "{1}" = used, each with thousands
// separators. Empty when the capacity is not ok.
QString FrameSpaceCaption(const QString& format, const FrameCapacity& capacity);

// ---- Start answers ----

// The start handshake of a block transfer on the open port: the reply delay for "DL", then two bytes read
// with at most 2 tries 100 ms apart (with a look for a surplus byte); true for exactly "OK".
bool ReadBlockStartOk();
// Polls for "OK" up to `totalMs` milliseconds: reads of 2 bytes (2 tries, 100 ms) with 50 ms between
// attempts; true on the first exactly "OK".
bool PollReplyOk(int totalMs, int bytes = 2);

// ---- Automatic templates ----

// The longest automatic-template name the printer keeps, in characters.
inline constexpr int MaxAutoTemplateNameLen = 31;

// The printer-side name of an automatic template: unless `keepName`, the chosen name loses its last
// three characters and gets "zpl.prn" (auto.prn -> auto.zpl.prn); a shorter name is kept whole and only
// gets the suffix.
QString AutoTemplatePrinterName(const QString& chosenFileName, bool keepName);

// Why an automatic template may not be sent under its printer-side name.
enum class AutoTemplateNameFault {
    None,
    TooLong,    // longer than MaxAutoTemplateNameLen
    Duplicate,  // already among the names the printer listed (compared without regard to case)
};
AutoTemplateNameFault CheckAutoTemplateName(const QString& printerName, const QStringList& listed,
                                            bool checkDuplicate);

// The names in a getval "autoform" reply: with `byPiece` every non-empty comma-separated piece; otherwise
// one entry, the reply without the four characters before its last four (a reply of fewer than eight
// characters is kept whole). The reply's end (NUL, CR, LF) is dropped first; an empty reply gives none.
QStringList ParseAutoTemplateNames(const QString& reply, bool byPiece);
