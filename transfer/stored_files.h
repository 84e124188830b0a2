// Pictures, templates and automatic templates stored on the printer: list reads and parsing, print, delete, delete all, and the automatic-template switch.
#pragma once

#include "printer/mdlZumoVarLists.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>

// Every action here is a pure builder (command bytes, read plan, step plan) plus a thin runner that
// carries it out over the global port through the text layer (printer/PrinterCMD.h). Runners never show
// a box themselves, except the open box of OpenPortIfClosed; they return what happened and the window
// decides what to show.

// ---- Inputs ----

// What the rules depend on, stated explicitly so that each builder is a function of it.
struct StoredFilesContext {
    OptionListInputs in;          // generation (0, 1 = V20, 2 = V10), base model, AltCmdSet, features
    std::uint8_t paramZone = 1;   // zone byte of numbered frames (0 in factory mode)
    bool debugMode = false;       // debug mode chosen at start (the font list's extra row)

    // The program's state now: ProtocolGeneration, the current base model, AltCmdSet, ParamZone,
    // DebugModeChosen; features from the feature catalogue.
    static StoredFilesContext Current();

    int generation() const { return in.generation; }
    const QString& model() const { return in.model; }
    bool HasFeature(const char* featureId) const { return in.HasFeature(QLatin1String(featureId)); }
    // One of ",qR355 Plus,qR5Y,MV580,": their lists are read until the printer stops sending.
    bool KeyOnlyModel() const;
};

// ---- Kinds and names ----

enum class StoredKind { Picture, Template, AutoTemplate, Font };

// The type word of a kind as the commands carry it, with its quotes: "bitmaps", "labels", "autoform",
// "fonts".
QByteArrayView StoredKindWord(StoredKind kind);

// Why a name the printer reported cannot be sent back in a print or delete command.
enum class StoredNameFault {
    None = 0,
    Empty,          // an empty piece (a trailing comma, or a font piece of two characters or fewer)
    Quote,          // a double quote
    ControlChar,    // CR, LF, NUL or another control character
    Comma,          // the printer separates names by commas
    Semicolon,
    PathSeparator,  // '/' or '\'
    NotInCodePage,  // bytes that do not decode in the printer code page, or a character it cannot hold
};

// The fault of a name that a print or delete command would carry between quotes (None when it may be
// sent): not empty; no '"', control character, ',', ';', '/' or '\'; and it converts to the printer code
// page (platform::AnsiCodec::system()) without loss.
StoredNameFault CheckStoredName(const QString& name);
// Readable English text of a fault, for logs and for the window's message.
QString StoredNameFaultText(StoredNameFault fault);

// One stored file as listed. Entries whose name has a fault are listed all the same but cannot be
// printed or deleted: every builder refuses them and nothing is sent.
struct StoredFileEntry {
    QString printerName;   // the name print and delete carry, exactly as the printer reported it
    QString displayName;   // what the list shows
    StoredKind kind = StoredKind::Picture;
    StoredNameFault fault = StoredNameFault::None;

    bool actionable() const { return fault == StoredNameFault::None; }  // may be printed and deleted
    bool operator==(const StoredFileEntry&) const = default;
};

// ---- Reading a list ----

// How a list is read: the getval command, a drain first or not, and how many reads of what size, all
// bounded in bytes and time.
struct ListReadPlan {
    QByteArray command;           // getval <word>, as sent
    bool drainFirst = false;      // drop waiting input with waiting reads before the command
    int reads = 1;                // reads made one after the other; 0 = until a read fails or brings nothing
    int perReadMax = 1023;        // bytes asked for in one read
    int bufferSize = 1024;        // bytes of the read buffer (its low byte goes to the read call)
    int maxBytes = 1023;          // bytes of the whole reply, at most
    int maxMs = 10000;            // milliseconds the reads may take together, at most
    bool rewriteOnWriteFailure = false;  // write the command once more when the first write fails
    bool operator==(const ListReadPlan&) const = default;
};

// What a bounded list read brought.
struct ListReply {
    QByteArray bytes;     // every byte received, NUL bytes included
    bool cutOff = false;  // the reply may go on: a read filled its room, or a bound stopped the reads
};

// Why a list could not be read. A failed read is never an empty list.
enum class ListReadError {
    None = 0,
    NotSent,     // refused or the port could not be opened: nothing was asked
    NoReply,     // nothing came
    Garbage,     // a NUL byte inside the names: not a list of names
    Truncated,   // cut off before the first name was complete
};
QString ListReadErrorText(ListReadError error);

// A reply split into its names, still as bytes.
struct ParsedListReply {
    ListReadError error = ListReadError::None;
    QByteArray body;             // the reply without its end (trailing NUL, CR and LF bytes)
    QList<QByteArray> pieces;    // the names in order; a trailing comma gives an empty last piece
    bool partialDropped = false; // the reply was cut off and its incomplete last name left out
    bool ok() const { return error == ListReadError::None; }
};

// Splits a list reply: names separated by commas, the last piece always kept. The reply may end with
// NUL, CR or LF bytes; a reply of only those is an empty list. No bytes at all is NoReply; a NUL byte
// before the end is Garbage. When the reply was cut off and does not end with one of those bytes, the
// piece after the last comma is incomplete and left out; with no comma at all it is Truncated.
ParsedListReply ParseListReply(const ListReply& reply);

// A listing: the entries in the printer's order, or why there are none.
struct StoredListResult {
    ListReadError error = ListReadError::NotSent;
    QList<StoredFileEntry> entries;
    bool partialDropped = false;  // the printer had more to say than the read could take
    QString replyText;            // the reply without its end, decoded (the automatic templates' whole reply)
    bool ok() const { return error == ListReadError::None; }
};

// The display name of a template piece: the piece itself on generation 1 or with feature
// "FTNNo_Tmp_Find_FileNameWithPPLStyle__01_IsN"; otherwise the piece without the four characters before
// its last four ("form.zpl.prn" shows as "form.prn"). A piece shorter than eight characters is shown whole.
QString TemplateDisplayName(const QString& piece, const StoredFilesContext& ctx);
// The same cut without the conditions (the automatic template's single entry on generation 2).
QString WithoutCommandSetPart(const QString& name);

// Entries of a piece list: printer name = the piece decoded from the printer code page.
StoredListResult ParsePictureList(const ListReply& reply, const StoredFilesContext& ctx);
StoredListResult ParseTemplateList(const ListReply& reply, const StoredFilesContext& ctx);
// With feature "FTNNo_Tmp_AutoTmp_Find_ValueMultiStyle__01_Multi" or on generation 1 one entry per piece;
// otherwise one entry for the whole reply (printed and deleted by the whole reply, shown without the
// command-set part).
StoredListResult ParseAutoTemplateList(const ListReply& reply, const StoredFilesContext& ctx);

// Read plans. Pictures: drain first; models of KeyOnlyModels read until the printer stops (128 bytes a
// read), others one read of at most 1023 bytes. Templates: KeyOnlyModels read until it stops (255 bytes a
// read), others one read of 1023. Automatic templates: one read of 1023.
ListReadPlan PictureListPlan(const StoredFilesContext& ctx);
ListReadPlan TemplateListPlan(const StoredFilesContext& ctx);
ListReadPlan AutoTemplateListPlan();
// Bounds of the reads that go on until the printer stops: bytes and milliseconds.
inline constexpr int ListToEofMaxBytes = 65536;
inline constexpr int ListToEofMaxMs = 10000;

// Carries out a read plan on the open port: drops input that has already arrived (and drains with
// waiting reads when the plan asks), writes the command, waits the reply delay and reads. A cut-off
// reply's rest is drained (bounded) so that it never passes for the next answer. LastEscResult gets the
// results. The port must be open.
ListReply RunListRead(const ListReadPlan& plan);

// ---- Printing and deleting ----

// One step of an action on the printer.
struct StoredStep {
    enum class Op {
        Send,         // do <action> <type> "<name>": `bytes`; `entry` is the index of the entry it is for
        Wait,         // wait `ms` milliseconds
        ReadAndDrop,  // one read of at most `maxBytes` bytes, not examined
        DrainInput,   // drop waiting input (bounded waiting reads)
    };
    Op op = Op::Send;
    QByteArray bytes;   // Send: the command as sent
    QByteArray action;  // Send: "delete" or "print" with quotes
    QByteArray type;    // Send: the kind's type word with quotes
    QString name;       // Send: the name between the last quotes
    int entry = -1;     // Send: index into the entries the plan was made for
    int ms = 0;         // Wait: milliseconds
    int maxBytes = 0;   // ReadAndDrop: bytes
    bool operator==(const StoredStep&) const = default;
};

// The steps of one action, and the entries it leaves out because their names cannot be sent.
struct StoredPlan {
    QList<StoredStep> steps;
    QList<int> refused;  // indexes of entries left out (nothing is sent for them)
    StoredNameFault firstFault = StoredNameFault::None;  // the fault of the first refused entry
    bool sendsAnything() const;
};

// do "print" <type> "<name>" / do "delete" <type> "<name>"; empty bytes when the name is refused.
QByteArray BuildStoredFileCommand(QByteArrayView action, StoredKind kind, const QString& name);

// Print one entry: the command only.
StoredPlan PlanPrint(const StoredFileEntry& entry);
// Delete one entry. Pictures: command, wait 800 ms, one read of at most 128 bytes, drain. Templates:
// command, wait 800 ms, read 128; with feature "FTNNo_Tmp_DelCur_PrtResStyle__01_IsN" also wait 1000 ms
// and read 128. Automatic templates by piece (feature "..._Multi" or generation 1): as templates with
// feature "FTNNo_Tmp_AutoTmp_DelCur_PrtResStyle__01_IsN"; by whole reply: the command only.
StoredPlan PlanDeleteOne(const StoredFileEntry& entry, const StoredFilesContext& ctx);
// Delete every entry in list order. Pictures: the commands back to back, then a drain. Templates: with
// feature "FTNNo_Tmp_DelCur_PrtResStyle__01_IsN" each command is followed by a wait of 1000 ms and a
// read of 128 bytes. Refused entries are left out.
StoredPlan PlanDeleteAll(const QList<StoredFileEntry>& entries, const StoredFilesContext& ctx);

// What an action did.
enum class StoredActionError {
    None = 0,
    PortNotOpen,   // the open failed (its box was shown); nothing was sent
    NameRefused,   // every entry asked for has a name that cannot be sent; nothing was sent
    WriteFailed,   // a command could not be written; the steps after it were not carried out
};
struct StoredActionResult {
    StoredActionError error = StoredActionError::None;
    QList<int> done;      // entries whose command was written (to be removed from the list)
    QList<int> refused;   // entries left out for their names (they stay listed)
    QList<int> notDone;   // entries whose command was not written because of an error (they stay listed)
    StoredNameFault firstFault = StoredNameFault::None;
    bool ok() const { return error == StoredActionError::None; }
};

// Carries out a plan: OpenPortIfClosed (when it fails: PortNotOpen), the steps, then ClosePort. The
// commands go through DoCmdArgs; the first write that fails ends the plan. A plan that would send
// nothing because every entry was refused sends nothing and does not open the port.
StoredActionResult RunStoredPlan(const StoredPlan& plan, int entryCount);

// The runners of the three lists: OpenPortIfClosed, read, parse, ClosePort (the port is left open when
// the open failed, since it was never opened).
StoredListResult ListPictures(const StoredFilesContext& ctx = StoredFilesContext::Current());
StoredListResult ListTemplates(const StoredFilesContext& ctx = StoredFilesContext::Current());

// ---- Automatic templates and the mode switch ----

enum class AutoformMode { Unknown, Off, On };

// Whether the mode goes by the numbered parameter KeyAutoformSwitch (generation 1, KeyOnlyModels, U570,
// AltCmdSet 1) or by getval/setval "autoform_switch".
bool AutoformUsesKey(const StoredFilesContext& ctx);
// Text reply of getval "autoform_switch": "on" (its end of NUL, CR and LF bytes aside) is On; any other
// reply Off; no reply Unknown.
AutoformMode ParseAutoformSwitchReply(const QByteArray& reply);
// KeyAutoformSwitch: On exactly when the value in decimal equals the on value ("1").
AutoformMode AutoformModeFromKey(std::uint8_t value, const StoredFilesContext& ctx);

// Reads the mode on the open port (GetValTraced or GetKeyByte); Unknown when the read fails.
AutoformMode ReadAutoformMode(const StoredFilesContext& ctx);

// The automatic templates and the mode, as one listing.
struct AutoTemplateListing {
    StoredListResult list;
    AutoformMode mode = AutoformMode::Unknown;  // not read when the list could not be read or was empty
    // The printer answered with an empty list (only the end of a text): nothing else happens, the list
    // shown and the mode shown stay as they are.
    bool emptyReply() const { return list.ok() && list.replyText.isEmpty() && list.entries.isEmpty(); }
};
// OpenPortIfClosed, getval "autoform" (one read of 1023), the mode unless the reply was empty, ClosePort.
AutoTemplateListing ListAutoTemplates(const StoredFilesContext& ctx = StoredFilesContext::Current());

// The switch from the mode shown now to the other one, step by step.
struct AutoformSwitchPlan {
    bool unlock = false;       // numbered do "unlock_para" first (generation 1 or feature, and factory mode)
    bool numbered = false;     // KeyAutoformSwitch (SetKeyByte) rather than setval "autoform_switch"
    QString value;             // "1"/"0" on numbered printers, else "on"/"off"
    bool save = false;         // numbered do "save_param_zone" after (generation 1 or feature)
    bool drainAfter = false;   // feature "FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY"
    AutoformMode newMode = AutoformMode::Unknown;
    QByteArray bytes;          // every frame in the order sent
};
// From the mode shown now (On gives Off; Off and Unknown give On).
AutoformSwitchPlan PlanAutoformSwitch(AutoformMode shown, const StoredFilesContext& ctx);

struct AutoformSwitchResult {
    bool written = false;                        // the switch frame was written
    bool portOpened = false;                     // false: the open failed, nothing was sent
    AutoformMode mode = AutoformMode::Unknown;   // the mode to show: the new one when written
};
// OpenPortIfClosed, the plan's frames through the numbered and text layers, ClosePort.
AutoformSwitchResult SwitchAutoform(AutoformMode shown,
                                    const StoredFilesContext& ctx = StoredFilesContext::Current());

// ---- Texts for the window ----

// "msgStoredNameRefused" with the name: the name cannot be printed or deleted.
QString StoredNameRefusedText(const QString& name);
// "msgStoredListReadFail": the printer's list could not be read.
QString StoredListReadFailText();
