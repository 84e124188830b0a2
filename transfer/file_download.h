// File download of the files and fonts pages: checks, announcement, one unit per tick, cancel, free space.
#pragma once

#include "transfer/transfer_state.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// ---- Types, names and sizes (pure) --------------------------------------------------------------

// What is downloaded; decides the type word, the printer-side name and what the host refreshes after.
enum class DownloadType {
    Bitmaps,  // a picture, converted to a 1-bit bitmap first
    Labels,   // a label template
    AutoForm, // an automatic template
    Fonts,    // a font
};

// The type word as the "download" command carries it, with its double quotes: "bitmaps", "labels",
// "autoform", "fonts".
QByteArrayView DownloadTypeWord(DownloadType type);
// The same word without quotes, as the "file_info" announcement carries it.
QString DownloadTypeName(DownloadType type);

// Largest file the engine sends, in bytes: the transfer state counts bytes in 32-bit signed integers, so
// a file of 2 GiB or more is refused before anything is sent.
inline constexpr std::int64_t MaxDownloadFileBytes = 0x7FFFFFFF;

// Blocks (or packets) of a file: fileSize / blockSize rounded up; 0 for an empty file (whose transfer
// still sends one unit with no data). -1 for a negative size or a block size below 1.
std::int64_t DownBlockCountFor(std::int64_t fileSize, std::int64_t blockSize);

// Widest converted picture the printer takes, in dots: 1248 at 300 dpi, 864 at any other resolution.
int MaxPictureWidthForDpi(int dpi);

// The printer's resolution as a picture download reads it.
struct PictureDpiReading {
    enum class Status {
        Ok,           // `dpi` holds the printer's number, whatever it is
        Unreadable,   // generation 1: the numbered parameter did not come whole (no message)
        NotANumber,   // generation 2: the reply is not a whole number (a silent printer included)
    };
    Status status = Status::Unreadable;
    int dpi = 0; // dots per inch
    QString reply; // generation 2: the reply as received, for the log
};
// A getval "dpi" reply as a number: the text without NUL bytes and surrounding blanks, CR and LF must be
// an optional sign and decimal digits that fit a 32-bit integer; anything else gives nullopt.
std::optional<int> ParseDpiReply(const QString& reply);
// Reads the resolution on the open global port: generation 1 the numbered parameter KeyDpi (2 bytes,
// zone ParamZone); otherwise getval "dpi", read in two passes for the models of CapacityReadsTwice.
PictureDpiReading ReadPictureDpi(int generation, const QString& baseModel);

// What the printer-side name depends on besides the chosen file.
struct PrinterNameRule {
    DownloadType type = DownloadType::Bitmaps;
    int generation = 0;            // 1 = V20, 2 = V10
    QString commandSet;            // templates: the command-set box's text ("ZPL", "DPL", "EPL", "TSPL")
    bool keepTemplateName = false; // the model has "FTNNo_Tmp_FileNameWithPPLStyle__01_IsN"
    QString fontStoragePrefix;     // fonts on generation 2: "R_" (first storage) or "E_" (second)
};

// The name under which the chosen file (name without folder) is stored on the printer. Derived afresh
// from the chosen name on every start, so a second start never stacks a second suffix:
//   pictures: the last three characters give way to "bmp" (logo.png -> logo.bmp; "logo" -> "lbmp");
//   templates and automatic templates on generation 2, unless keepTemplateName: the last three
//     characters give way to the lower-case command set and ".prn" (form.prn -> form.zpl.prn);
//   fonts on generation 2: fontStoragePrefix + the name;
//   everything else: the name unchanged.
// A name shorter than the three characters a rule cuts is kept whole and only gets the suffix.
QString PrinterSideFileName(const QString& chosenFileName, const PrinterNameRule& rule);

// The value of setval "file_info" that announces a generation-1 download (before lower-casing):
// "len:<size>;type:<type>;name:<name>;".
QString FileInfoValue(std::int64_t fileSize, DownloadType type, const QString& printerFileName);

// ---- Free printer memory (the "GetSpace" query) -------------------------------------------------

// The words that ask for used and free memory: generation 1 "used_capacity" and "free_capacity",
// otherwise "use_capacity" and "remain_capacity" (with their quotes, as sent).
struct CapacityWords {
    QByteArrayView used;
    QByteArrayView free;
};
CapacityWords CapacityWordsFor(int generation);

// True for the models whose replies are read in two passes and whose command language is read first:
// qR355 Plus, qR5Y, MV580.
bool CapacityReadsTwice(const QString& baseModel);

// A capacity reply as a number of bytes: the text without NUL bytes and surrounding blanks, CR and LF
// must be decimal digits only and fit 63 bits; anything else (empty, signs, letters) gives nullopt.
std::optional<std::int64_t> ParseCapacity(const QString& reply);

// One capacity query.
struct CapacityReading {
    bool asked = false; // false: the model cannot be asked ("FTNNo_GetSpace_SupportStyle__02_IsN")
    bool pplAsked = false; // the command language was asked for (CapacityReadsTwice models only)
    QString ppl;           // its reply as received (empty when nothing came)
    QString usedText;   // the replies as received
    QString freeText;
    std::optional<std::int64_t> usedBytes; // nullopt: empty or not a number
    std::optional<std::int64_t> freeBytes;
    // Both values known: the query succeeded and may be shown.
    bool ok() const { return usedBytes.has_value() && freeBytes.has_value(); }
};

// Asks the printer on the open global port for its used and free memory and sets FreeCapacity to the
// free bytes, or to unknown when the model cannot be asked, the used reply is empty, or the free reply
// is empty or not a number (never a value left from an earlier query). The free reply is not asked for
// when the used reply is empty. Shows nothing; the window formats and shows the reading.
CapacityReading QueryCapacity(int generation, const QString& baseModel);

// ---- Results ------------------------------------------------------------------------------------

enum class DownloadResult {
    Ok,
    Busy,              // another transfer holds the shared state; nothing was touched
    NothingChosen,     // no file chosen: no message
    NoCommandSet,      // a template without a command set
    FileMissing,       // the chosen file does not exist
    BadFileName,       // the printer-side name holds a character a command cannot carry
    FileTooLarge,      // 2 GiB or more
    NoRoom,            // larger than the printer's free memory
    FileUnreadable,    // the file could not be read whole
    PortNotOpened,     // the open routine showed its own box
    GenerationUnknown, // the printer's protocol generation was not detected
    PictureFailed,     // conversion or width check failed; they showed their own box
    DpiUnreadable,     // generation 1: the printer's resolution did not come (no message)
    DpiNotANumber,     // generation 2: the resolution reply is not a number
    AnnounceRefused,   // "file_info" or "download" not written or not answered "OK"
    WriteFailed,       // a block or packet could not be written
    ReplyWrongLength,  // the acknowledgement did not come whole (or not at all)
    ReplyWrongEcho,    // blocks: echo differs from the frame; packets: head is not 1B 1C 26
    ReplyRefused,      // blocks: status not 0; packets: result byte not 0
    ReplyBadSum,       // blocks: the reply's sum is wrong
    Cancelled,         // the user stopped the transfer
};

// Language key of the message a result shows, nullptr when none is shown (Ok, NothingChosen, Cancelled,
// DpiUnreadable, and the results whose routine showed its own box).
const char* DownloadResultKey(DownloadResult result);
// Language key of that message's title: "_MSG_Title_Warn" for NoRoom, FileTooLarge and Busy, else
// "_MSG_Title_Error"; nullptr when no message is shown.
const char* DownloadResultTitleKey(DownloadResult result);
// English description, for the log.
const char* DownloadResultText(DownloadResult result);
// The box text of a result in the interface language, naming the file it is about ("logo.bmp: ..."); empty
// when no message is shown. A busy port is about no file in particular.
QString DownloadResultMessage(DownloadResult result, const QString& fileName);

// What the host refreshes after a finished download.
enum class FinishAction {
    ListPictures,      // list the stored pictures again
    ListTemplates,     // list the stored templates again
    ListAutoTemplates, // list the automatic templates again
    ListFontsAndSpace, // list the fonts and query the free space again
};
FinishAction FinishActionFor(DownloadType type);

// ---- The session --------------------------------------------------------------------------------

// What the user asked for.
struct FileDownloadRequest {
    DownloadType type = DownloadType::Bitmaps;
    QString chosenPath;        // the chosen file: the files page's path, or the fonts page's path
    QString commandSet;        // templates: the command-set box's text
    QString fontStoragePrefix; // fonts on generation 2: "R_" or "E_"
    float pictureScale = 1.0f; // pictures: the scale box's value (1.0 .. 3.0)
    QString baseModel;         // model for feature checks; empty: the model applied last
};

// The parts of a start that belong to the host window. Each may be left empty.
struct FileDownloadHooks {
    // The protocol generation of the printer on the open port (1 = V20, 2 = V10, 0 = not detected).
    // Empty: ProtocolGeneration as it stands.
    std::function<int()> detectGeneration;
    // Pictures: the printer's resolution, read the way the generation needs. Empty: ReadPictureDpi.
    std::function<PictureDpiReading(int generation)> readDpi;
    // The free-space query (the window's, which also shows the values). Empty: QueryCapacity. The size
    // check uses the reading's free bytes, and is skipped when they are unknown.
    std::function<CapacityReading(int generation)> queryCapacity;
    // The printer-side name of the chosen file (name without folder) on a generation. Empty:
    // PrinterSideFileName with the request's rule.
    std::function<QString(const QString& chosenFileName, int generation)> printerName;
    // Generation 2: writes the start command on the open port and reads the printer's answer; true when
    // it answered "OK". Empty: do "download" <type> "<name>" and the start handshake.
    std::function<bool(const DownTransferState& state)> sendStart;
};

// One download from the files or fonts page. Runs on the UI thread: start() checks, connects and
// announces; the host's timer calls step() until the state is no longer Running; cancel() stops it.
// Only one download of the whole program runs at a time: start() takes the process-wide claim first and
// is refused (Busy) without touching the port or the shared state while anyone else holds it.
//
// Port: start() opens it (OpenPortIfClosed) and closes it on any failure after opening (ClosePort);
// a failed unit closes it too; cancel() closes it quietly. When the last unit is accepted the port is
// left open for the host's finishing actions (FinishActionFor), and the host closes it.
class FileDownloadSession
{
public:
    enum class State {
        Idle,     // nothing started, a start refused before the port was opened, or cancelled
        Running,  // announced: call step()
        Finished, // every unit accepted; the port is still open
        Stopped,  // a failure after the port was opened; the port is closed
    };
    // Progress in units of the bar: done and maximum (the maximum is at least 1, done at most it).
    struct Progress {
        int done = 0;
        int maximum = 1;
    };

    explicit FileDownloadSession(FileDownloadHooks hooks = {});
    // A running transfer is cancelled (port closed quietly, claim given back).
    ~FileDownloadSession();
    FileDownloadSession(const FileDownloadSession&) = delete;
    FileDownloadSession& operator=(const FileDownloadSession&) = delete;

    // Checks the request, connects, converts a picture, queries the free memory, checks the size, reads
    // the file and announces it. Ok: the state is Running. A start while this session or any other
    // transfer runs gives Busy and changes nothing.
    DownloadResult start(const FileDownloadRequest& request);
    // Sends one block (V10) or packet (V20), reads and checks its acknowledgement whatever result the
    // read reports, and updates the progress. After the last unit: a wait of 1000 ms, then Finished.
    // Any failure: the port is closed, the state is Stopped and result() tells why; nothing is resent.
    // Does nothing unless Running.
    DownloadResult step();
    // Running: nothing more is sent, the port is closed quietly, the claim is given back, the state is
    // Idle with the result Cancelled; true. Stopped: back to Idle (the next press starts afresh); false.
    bool cancel();

    State state() const { return state_; }
    bool running() const { return state_ == State::Running; }
    DownloadResult result() const { return result_; }
    // DownloadResultKey(result()).
    const char* messageKey() const { return DownloadResultKey(result_); }

    Progress progress() const;
    // The progress template ("ProgressInfo") with "{0}" = done and "{1}" = maximum.
    QString progressText() const;

    int generation() const { return generation_; }
    DownloadType type() const { return request_.type; }
    QString printerFileName() const { return printerFileName_; }
    qint64 fileSize() const { return fileSize_; }

private:
    DownloadResult refuse(DownloadResult result); // a start refused before the port was opened
    DownloadResult stop(DownloadResult result);   // closes the port, gives the claim back: Stopped
    DownloadResult announce(DownTransferState& s);
    DownloadResult finish();
    DownloadResult cancelNow();
    void rememberProgress();

    FileDownloadHooks hooks_;
    FileDownloadRequest request_;
    QString model_;
    std::optional<DownTransferClaim> claim_;
    State state_ = State::Idle;
    DownloadResult result_ = DownloadResult::Ok;
    int generation_ = 0;
    QString printerFileName_;
    qint64 fileSize_ = 0;
    Progress lastProgress_;
    QString progressFmt_;
    bool inStep_ = false;
    bool cancelAsked_ = false;
};
