// End-to-end tests of the file download against the printer simulator, for both protocol generations.
#include "../printer/sim_link_fixture.h"
#include "../shipped_language.h"
#include "bytes_assert.h"

#include "printer_sim.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/picture_convert.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "platform/printer_link.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/file_download.h"
#include "transfer/transfer_state.h"

#include <gtest/gtest.h>

#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace
{

using sim::AckFault;
using sim::ReceivedFile;
using transfer_test::sameBytes;

// Bytes that hold the command prefix, a block magic and a packet command, so that a printer that looked
// for commands inside file data would tear the file apart.
QByteArray sampleFile(int size)
{
    // The traps mix a text command, four raw magic bytes and a second command, so one sample
    // tempts both a parser that looks for the prefix and one that looks for a block start.
    const QByteArray traps = sim::commandPrefix() + "getval \"dpi\"\r\n" + QByteArray::fromHex("DDCCBBAA") +
                             sim::commandPrefix() + "do \"file\"\r\n";
    QByteArray file;
    // Each pass adds one byte, (i * 37 + 11) modulo 256, and a full trap after passes 0, 101, 202
    // and so on. 37 is odd, so the pattern runs through all 256 byte values before it repeats.
    // Size 0 skips the loop and gives an empty array.
    for (int i = 0; file.size() < size; ++i) {
        file.append(static_cast<char>(i * 37 + 11));
        // Pass 0 already adds a trap, so the trap bytes begin at offset 1 and even the 10-byte
        // samples contain the start of a command.
        if (i % 101 == 0)
            file.append(traps);
    }
    // A trap is added whole and may run past the wanted size. The exact cut matters because tests
    // compare lengths and unit counts, such as 1023 against 1024.
    file.truncate(size);
    return file;
}

// Reads four bytes, lowest first, by starting at the highest: 00 04 00 00 gives 0x400 = 1024. The
// cast to std::uint8_t keeps a byte of 0x80 or more from being sign-extended over the bytes
// already gathered. The caller must make sure that bytes at to at + 3 exist.
std::uint32_t le32(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
    return v;
}

PictureDpiReading dpiReading(PictureDpiReading::Status status, int dpi)
{
    PictureDpiReading r;
    r.status = status;
    r.dpi = dpi;
    return r;
}

// Gives the full form on the wire, prefix and line end included, so that it can be compared byte
// for byte with the raw bytes the simulator logged.
QByteArray command(const QByteArray& body)
{
    return sim::commandPrefix() + body + "\r\n";
}

// The simulator for the test's generation (1 = V20, 2 = V10), short link limits, instant waits, a
// temporary folder for files and the converted picture.
class DownloadSim : public ::testing::TestWithParam<int>
{
protected:
    // The order matters: the link settings and a cleared transfer state come first, and
    // PortSetting is read from the simulator only once it has started. ASSERT_TRUE and ASSERT_EQ
    // end the setup at once, so no test body runs against a printer that did not start.
    void SetUp() override
    {
        settings_.emplace(&boxes);
        ResetDownTransferState();
        english.emplace();
        sim = std::make_unique<sim::PrinterSimulator>(QStringLiteral("YD912"), generation());
        ASSERT_TRUE(sim->start(0));
        ASSERT_EQ(EscCreatePrinter(QStringLiteral("YD912")), 0);
        PortSetting = sim->portString();
        ProtocolGeneration = generation();
        ASSERT_TRUE(dir.isValid());
        ConvertBmpFile = dir.filePath(QStringLiteral("CBT.bmp"));
        if (generation() == 1)
            sim->setWord("pack_length", QByteArray("\x00\x04\x00\x00", 4)); // 1024 bytes per packet
    }

    void TearDown() override
    {
        // The host side lets go of the port before the simulator stops. The link settings go last
        // because they were set first and the steps in between still work under them.
        ClosePortQuiet();
        (void)DiscardPendingInput(1, 1); // with the port closed: forgets any "reply pending" note
        EscDestroyPrinter();
        sim->stop();
        english.reset();
        ResetDownTransferState();
        settings_.reset();
    }

    int generation() const { return GetParam(); }
    bool packets() const { return generation() == 1; }
    QByteArray freeWord() const { return packets() ? "free_capacity" : "remain_capacity"; }
    QByteArray usedWord() const { return packets() ? "used_capacity" : "use_capacity"; }

    // The name may be reused within a test, because Truncate replaces the old content. The file is
    // closed by its destructor on return, so the bytes are on disk before a session opens the
    // path. The helper returns a value, which rules out ASSERT here; a failed open is reported and
    // the path is still returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    // A request that is valid for every type used here. The command set shows up in V10 template
    // names (form.zpl.prn) and the prefix in V10 font names (R_MyFont.TTF). Tests of bad input
    // overwrite single fields.
    static FileDownloadRequest request(DownloadType type, const QString& path)
    {
        FileDownloadRequest r;
        r.type = type;
        r.chosenPath = path;
        r.commandSet = QStringLiteral("ZPL");
        r.fontStoragePrefix = QStringLiteral("R_");
        r.baseModel = QStringLiteral("YD912");
        return r;
    }

    // Steps until the session stops running; the host's timer does the same.
    static DownloadResult runToEnd(FileDownloadSession& session)
    {
        // The bound turns a session that never ends into a failed expectation instead of a hanging
        // test run. The step results can be dropped because result() holds the final one.
        for (int guard = 0; session.running() && guard < 100000; ++guard)
            (void)session.step();
        return session.result();
    }

    // Closes the port as the host does after its finishing actions and waits for the printer to see it.
    void closeAndSettle()
    {
        ClosePort();
        // Tests read lastFile() after this point: on V10 the file ends with the connection, so
        // before the close the receiver may still count it as unfinished.
        EXPECT_TRUE(sim->waitIdle(4000));
    }

    QList<ReceivedFile> files()
    {
        QList<ReceivedFile> out;
        // The receiver is reached only inside the callback, so the list is copied out and the test
        // works on its own copy afterwards.
        sim->withTransfers([&](sim::TransferReceiver& r) { out = r.files(); });
        return out;
    }
    ReceivedFile lastFile()
    {
        const QList<ReceivedFile> all = files();
        // An empty list gives a default record, so a test in which nothing arrived fails in its
        // comparisons instead of crashing in last().
        return all.isEmpty() ? ReceivedFile{} : all.last();
    }
    void setFaults(const sim::TransferFaults& faults)
    {
        // Replaces the whole fault set, so faults do not add up between calls, and passing {}
        // turns them all off.
        sim->withTransfers([&](sim::TransferReceiver& r) { r.faults = faults; });
    }

    // Block numbers (V10) or packet offsets (V20) of every unit the printer received, in order.
    QList<std::uint32_t> unitKeys() const
    {
        // Only binary units count; text commands are skipped. A block carries its number in bytes
        // 4 to 7 and a packet its file offset in bytes 18 to 21, both lowest byte first. For a
        // 3000-byte file V20 therefore gives 0, 1024, 2048.
        QList<std::uint32_t> keys;
        for (const sim::LoggedUnit& u : sim->log()) {
            if (u.unit.kind != sim::UnitKind::Binary)
                continue;
            keys.append(u.unit.verb == "block" ? le32(u.unit.raw, 4) : le32(u.unit.raw, 18));
        }
        return keys;
    }
    // Equal neighbours fail as well, so a unit sent twice is caught: 0, 1024, 1024 gives false. A
    // list of none or one passes, which is why callers also check the number of keys.
    static bool strictlyRising(const QList<std::uint32_t>& keys)
    {
        for (qsizetype i = 1; i < keys.size(); ++i) {
            if (keys[i] <= keys[i - 1])
                return false;
        }
        return true;
    }

    // True when a command of the printer's announcement ("download" or "file_info") was received.
    bool announced() const
    {
        // Looks through the whole log since the last clearLog(), so a test that starts several
        // downloads must clear it in between. value(0) gives an empty array for a command without
        // words, which matches neither name.
        for (const sim::LoggedUnit& u : sim->commands()) {
            const QByteArray first = u.unit.words.value(0);
            if (first == "download" || first == "file_info")
                return true;
        }
        return false;
    }

    // Joins the verb and the first word, as in "getval free_capacity", so a test can ask with
    // contains() whether a certain query was sent.
    QList<QByteArray> commandWords() const
    {
        QList<QByteArray> out;
        for (const sim::LoggedUnit& u : sim->commands())
            out.append(u.unit.verb + ' ' + u.unit.words.value(0));
        return out;
    }

    std::unique_ptr<sim::PrinterSimulator> sim;
    std::optional<ShippedLanguage> english;
    core::RecordingDialogService boxes;
    QTemporaryDir dir;

private:
    // Holds a pointer to boxes. It is declared after boxes and so destroyed before it, even if
    // TearDown did not reset it.
    std::optional<FastLinkSettings> settings_;
};

// Becomes the suffix of the test name, so a failure shows at once which protocol generation it
// belongs to.
std::string generationName(const ::testing::TestParamInfo<int>& info)
{
    return info.param == 1 ? "V20" : "V10";
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, DownloadSim, ::testing::Values(1, 2), generationName);

// ---- Whole downloads ------------------------------------------------------------------------------

TEST_P(DownloadSim, SendsEveryFileSizeWholeAndInOrder)
{
    // The sizes sit on both sides of the 1024-byte limit: 1024 still fits one unit, 1025 needs a
    // second for its last byte, and 5000 gives four full units and one of 904 bytes.
    struct Case {
        int size;
        int units; // blocks or packets of 1024 bytes; an empty file still sends one
    };
    const Case cases[] = {{0, 1}, {1023, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {5000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        // The simulator serves all sizes in turn. Without this, unitKeys() would also return the
        // units of the earlier files and the count and order checks would fail.
        sim->clearLog();
        const QByteArray source = sampleFile(c.size);
        const QString path = writeFile(QStringLiteral("form.prn"), source);
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
        // A successful start claims the transfer and announces the file but sends no data yet, so
        // the total is known while done is still 0. Units go out only in step().
        EXPECT_TRUE(DownTransferRunning());
        EXPECT_EQ(session.progress().maximum, c.units);
        EXPECT_EQ(session.progress().done, 0);
        EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
        EXPECT_EQ(session.state(), FileDownloadSession::State::Finished);
        EXPECT_FALSE(DownTransferRunning());
        EXPECT_EQ(session.progress().done, c.units);
        EXPECT_EQ(session.progress().maximum, c.units);
        // The text counts units of 1 KB, not bytes, so the empty file also ends at "1 KB / 1 KB".
        EXPECT_EQ(session.progressText(), QStringLiteral("%1 KB / %1 KB").arg(c.units));
        // PortIsOpen is -1 while the port is open and 0 when it is closed. A finished download
        // releases its claim but keeps the port, unlike a stopped or cancelled one, so the host
        // must close it.
        EXPECT_EQ(PortIsOpen.load(), -1) << "left open for the finishing actions";
        closeAndSettle();

        const ReceivedFile got = lastFile();
        EXPECT_EQ(got.state, ReceivedFile::State::Complete);
        EXPECT_TRUE(sameBytes(got.data, source));
        EXPECT_EQ(got.unitsAccepted, c.units);
        EXPECT_EQ(got.unitsRefused, 0);
        EXPECT_TRUE(got.notes.isEmpty()) << got.notes.join('\n').toStdString();
        EXPECT_EQ(got.type, QByteArray("labels"));
        // V10 puts the command set in lower case before the extension; V20 sends the plain name.
        EXPECT_EQ(got.name, packets() ? QByteArray("form.prn") : QByteArray("form.zpl.prn"));
        const QList<std::uint32_t> keys = unitKeys();
        EXPECT_EQ(keys.size(), c.units);
        EXPECT_TRUE(strictlyRising(keys));
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// The name has mixed case because the generations differ there: V20 lowers it in the announcement
// only, so printerFileName() still returns MyFont.TTF, while V10 keeps the case and adds the
// storage prefix.
TEST_P(DownloadSim, AnnouncesTheFileTheWayTheGenerationExpects)
{
    const QString path = writeFile(QStringLiteral("MyFont.TTF"), sampleFile(1234));
    FileDownloadSession session;
    ASSERT_EQ(session.start(request(DownloadType::Fonts, path)), DownloadResult::Ok);
    QByteArray expected;
    if (packets())
        expected = command("setval \"file_info\" \"len:1234;type:fonts;name:myfont.ttf;\"");
    else
        expected = command("do \"download\" \"fonts\" \"R_MyFont.TTF\"");
    // Stays empty when no announcement was logged, so the comparison below then fails. The log can
    // be read here because start() returns only after the printer has answered.
    QByteArray announcement;
    for (const sim::LoggedUnit& u : sim->commands()) {
        if (u.unit.words.value(0) == "download" || u.unit.words.value(0) == "file_info")
            announcement = u.unit.raw;
    }
    EXPECT_TRUE(sameBytes(announcement, expected));
    EXPECT_EQ(session.printerFileName(),
              packets() ? QStringLiteral("MyFont.TTF") : QStringLiteral("R_MyFont.TTF"));
    EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
    closeAndSettle();
    EXPECT_EQ(lastFile().type, QByteArray("fonts"));
    EXPECT_EQ(lastFile().name, packets() ? QByteArray("myfont.ttf") : QByteArray("R_MyFont.TTF"));
    if (packets()) {
        // Checked for V20 alone, since the V10 command carries no length.
        EXPECT_EQ(lastFile().announcedSize, 1234);
    }
}

// Guards against a name that is kept and extended from start to start: the second V10 run would
// then send something like form.zpl.zpl.prn.
TEST_P(DownloadSim, DerivesTheNameAfreshOnEveryStart)
{
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(300));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
        EXPECT_EQ(session.printerFileName(),
                  packets() ? QStringLiteral("form.prn") : QStringLiteral("form.zpl.prn"));
        EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
        closeAndSettle();
        EXPECT_EQ(lastFile().name, packets() ? QByteArray("form.prn") : QByteArray("form.zpl.prn"));
    }
}

TEST_P(DownloadSim, SendsAConvertedPictureUnderItsBitmapName)
{
    picture::Bitmap1 bitmap;
    bitmap.width = 40;
    bitmap.height = 8;
    // Bitmap rows are padded to a multiple of four bytes: 40 dots need 5 bytes and take 8, so 8
    // rows make 64 bytes.
    bitmap.stride = 8;
    bitmap.bits.assign(static_cast<std::size_t>(bitmap.stride * bitmap.height), 0xA5);
    const QString path = writeFile(QStringLiteral("pic.bmp"), picture::EncodeBmp1Bit(bitmap));
    FileDownloadHooks hooks;
    // The hook supplies the resolution itself, so the test does not depend on how the simulator
    // answers that query.
    hooks.readDpi = [](int) { return dpiReading(PictureDpiReading::Status::Ok, 203); };
    FileDownloadSession session(hooks);
    ASSERT_EQ(session.start(request(DownloadType::Bitmaps, path)), DownloadResult::Ok);
    EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
    closeAndSettle();
    QFile converted(ConvertBmpFile);
    ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
    const ReceivedFile got = lastFile();
    // The printer must get the content of the converted file, not of the source picture, but under
    // the source's name pic.bmp and not under CBT.bmp.
    EXPECT_TRUE(sameBytes(got.data, converted.readAll()));
    EXPECT_EQ(got.type, QByteArray("bitmaps"));
    EXPECT_EQ(got.name, QByteArray("pic.bmp"));
}

TEST_P(DownloadSim, RefusesAPictureTooWideForThePrinterBeforeAnnouncingIt)
{
    picture::Bitmap1 bitmap;
    bitmap.width = 865; // one dot more than 203 dpi allows
    bitmap.height = 2;
    // 865 dots need 109 bytes, padded to 112. The encoded file is valid, so the width is the only
    // reason to refuse it.
    bitmap.stride = 112;
    bitmap.bits.assign(static_cast<std::size_t>(bitmap.stride * bitmap.height), 0xFF);
    const QString path = writeFile(QStringLiteral("wide.bmp"), picture::EncodeBmp1Bit(bitmap));
    FileDownloadHooks hooks;
    hooks.readDpi = [](int) { return dpiReading(PictureDpiReading::Status::Ok, 203); };
    FileDownloadSession session(hooks);
    EXPECT_EQ(session.start(request(DownloadType::Bitmaps, path)), DownloadResult::PictureFailed);
    EXPECT_EQ(boxes.boxes().size(), 1) << "the width check shows its own box";
    EXPECT_FALSE(announced());
    EXPECT_EQ(PortIsOpen.load(), 0);

    // Without the resolution nothing is sent either: an unreadable numbered parameter ends the start
    // without a message, a reply that is not a number with the communication message.
    bitmap.width = 40;
    bitmap.stride = 8;
    // The height is still 2 from the wide picture, so 2 rows of 8 bytes make 16. At 40 dots the
    // width check has nothing to object to, which leaves the failed reading as the cause.
    bitmap.bits.assign(16, 0xFF);
    const QString small = writeFile(QStringLiteral("p.bmp"), picture::EncodeBmp1Bit(bitmap));
    for (const auto status : {PictureDpiReading::Status::Unreadable, PictureDpiReading::Status::NotANumber}) {
        // Drops the box of the width check above, which would otherwise count against these
        // sessions.
        boxes.clear();
        FileDownloadHooks blindHooks;
        blindHooks.readDpi = [status](int) { return dpiReading(status, 0); };
        FileDownloadSession blind(blindHooks);
        const bool silent = status == PictureDpiReading::Status::Unreadable;
        EXPECT_EQ(blind.start(request(DownloadType::Bitmaps, small)),
                  silent ? DownloadResult::DpiUnreadable : DownloadResult::DpiNotANumber);
        if (silent)
            EXPECT_EQ(blind.messageKey(), nullptr);
        else
            EXPECT_STREQ(blind.messageKey(), "FormDownloadFont_ErrIO");
        EXPECT_TRUE(boxes.boxes().isEmpty()) << "the session itself shows nothing";
        EXPECT_FALSE(announced());
        EXPECT_EQ(PortIsOpen.load(), 0);
    }
}

// The resolution comes from the printer: the numbered parameter on V20, getval "dpi" on V10. Any number
// is taken; 300 allows 1248 dots, anything else 864.
TEST_P(DownloadSim, ReadsTheResolutionTheWayTheGenerationNeeds)
{
    struct Case {
        int dpi;
        int widest; // dots
    };
    for (const Case c : {Case{203, 864}, Case{300, 1248}, Case{600, 864}, Case{250, 864}}) {
        if (packets()) {
            QByteArray value;
            // V20 expects the number in binary, low byte first: 300 is 0x012C and becomes 2C 01.
            // V10 gets the same value as decimal text.
            value.append(static_cast<char>(c.dpi & 0xFF));
            value.append(static_cast<char>(c.dpi >> 8));
            sim->setKey(KeyDpi, sim::KeyValue{.kind = sim::ValueKind::Number, .bytes = value});
        } else {
            sim->setWord("dpi", QByteArray::number(c.dpi));
        }
        // No session is involved here, so the test opens the port itself. It also closes it in
        // each round before checking the values.
        ASSERT_TRUE(OpenPortIfClosed());
        const PictureDpiReading r = ReadPictureDpi(generation(), QStringLiteral("qM5C"));
        closeAndSettle();
        EXPECT_EQ(r.status, PictureDpiReading::Status::Ok) << c.dpi;
        EXPECT_EQ(r.dpi, c.dpi);
        EXPECT_EQ(MaxPictureWidthForDpi(r.dpi), c.widest);
    }
}


// ---- Refusals before anything is sent --------------------------------------------------------------

TEST_P(DownloadSim, RefusesBadRequestsWithoutTouchingThePort)
{
    // These checks need only the request and the disk, so the session stays Idle and takes no
    // claim. The connection count after the loop covers all cases together.
    struct Case {
        const char* what;
        DownloadType type;
        const char* fileName; // nullptr: no file chosen; "": a path that does not exist
        const char* commandSet;
        const char* prefix;
        DownloadResult result;
    };
    // The command set and the storage prefix can become part of the printer's file name, so a bad
    // character in them gives the same result as one in the name. The font cases leave the command
    // set empty and still reach the name check, as only templates need one.
    const Case cases[] = {
        {"nothing chosen", DownloadType::Labels, nullptr, "ZPL", "", DownloadResult::NothingChosen},
        {"missing file", DownloadType::Labels, "", "ZPL", "", DownloadResult::FileMissing},
        {"template without command set", DownloadType::Labels, "form.prn", "", "",
         DownloadResult::NoCommandSet},
        {"double quote", DownloadType::Labels, "a\"b.prn", "ZPL", "", DownloadResult::BadFileName},
        {"comma", DownloadType::AutoForm, "a,b.prn", "ZPL", "", DownloadResult::BadFileName},
        {"semicolon", DownloadType::Fonts, "a;b.ttf", "", "R_", DownloadResult::BadFileName},
        {"backslash", DownloadType::Fonts, "a\\b.ttf", "", "R_", DownloadResult::BadFileName},
        {"blank", DownloadType::Labels, "a b.prn", "ZPL", "", DownloadResult::BadFileName},
        {"control character", DownloadType::Labels, "a\tb.prn", "ZPL", "", DownloadResult::BadFileName},
        {"not ASCII", DownloadType::Labels, "\xC3\xA4.prn", "ZPL", "", DownloadResult::BadFileName},
        {"bad command set", DownloadType::Labels, "form.prn", "Z\"PL", "", DownloadResult::BadFileName},
        {"bad storage prefix", DownloadType::Fonts, "f.ttf", "", "R;", DownloadResult::BadFileName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path;
        // Files with odd names are really written, so BadFileName cannot be mistaken for a missing
        // file. Only gone.prn is left out on purpose.
        if (c.fileName != nullptr)
            path = *c.fileName == '\0' ? dir.filePath(QStringLiteral("gone.prn"))
                                       : writeFile(QString::fromUtf8(c.fileName), sampleFile(10));
        FileDownloadRequest r = request(c.type, path);
        r.commandSet = QString::fromLatin1(c.commandSet);
        r.fontStoragePrefix = QString::fromLatin1(c.prefix);
        FileDownloadSession session;
        EXPECT_EQ(session.start(r), c.result);
        EXPECT_EQ(session.state(), FileDownloadSession::State::Idle);
        EXPECT_FALSE(DownTransferRunning());
    }
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(DownloadSim, RefusesAFileOfTwoGibibytesBeforeAnythingIsSent)
{
    const QString path = dir.filePath(QStringLiteral("huge.prn"));
    {
        // The inner block closes the file before the session looks at it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxDownloadFileBytes + 1)); // sparse: costs no disk space
    }
    FileDownloadSession session;
    EXPECT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::FileTooLarge);
    EXPECT_STREQ(session.messageKey(), "_E_MRS");
    // No connection at all shows that the size on disk is checked before the port is opened, and
    // so without asking for the free memory.
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

TEST_P(DownloadSim, StopsWhenTheGenerationIsNotDetected)
{
    FileDownloadHooks hooks;
    // A generation of 0 means that detection failed. The session then ends as Stopped with a
    // message, not as Idle like a refused request, and it leaves the port closed and the claim
    // free.
    hooks.detectGeneration = [] { return 0; };
    FileDownloadSession session(hooks);
    EXPECT_EQ(
        session.start(request(DownloadType::Labels, writeFile(QStringLiteral("form.prn"), sampleFile(10)))),
        DownloadResult::GenerationUnknown);
    EXPECT_STREQ(session.messageKey(), "FormDownloadFont_ErrIO");
    EXPECT_EQ(session.state(), FileDownloadSession::State::Stopped);
    EXPECT_FALSE(announced());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

// The announcement reaches the printer and is turned down, so exactly that command is logged and
// not one of the three data units.
TEST_P(DownloadSim, StopsWhenThePrinterRefusesTheAnnouncement)
{
    setFaults(sim::TransferFaults{.refuseStart = true});
    FileDownloadSession session;
    EXPECT_EQ(
        session.start(request(DownloadType::Labels, writeFile(QStringLiteral("form.prn"), sampleFile(3000)))),
        DownloadResult::AnnounceRefused);
    EXPECT_STREQ(session.messageKey(), "FormDownloadFont_ErrIO");
    EXPECT_TRUE(announced());
    EXPECT_TRUE(unitKeys().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
    // The next press takes the cancel path: back to idle, nothing sent.
    EXPECT_FALSE(session.cancel());
    // cancel() returned false because nothing was running, yet it still takes the session from
    // Stopped back to Idle.
    EXPECT_EQ(session.state(), FileDownloadSession::State::Idle);
}

TEST_P(DownloadSim, RefusesAStartAnswerLongerThanItsSize)
{
    // "OK" with one byte more: that byte would otherwise be read as the first unit's acknowledgement.
    setFaults(sim::TransferFaults{.longStart = true});
    FileDownloadSession session;
    EXPECT_EQ(
        session.start(request(DownloadType::Labels, writeFile(QStringLiteral("form.prn"), sampleFile(3000)))),
        DownloadResult::AnnounceRefused);
    EXPECT_TRUE(announced());
    EXPECT_TRUE(unitKeys().isEmpty());
    EXPECT_FALSE(DownTransferRunning());
}

// ---- Free memory ----------------------------------------------------------------------------------

TEST_P(DownloadSim, ChecksTheSizeAgainstTheFreeMemoryOnEveryStart)
{
    // The limit is inclusive: 100 bytes fit into 100 free bytes but not into 99. The second start
    // must ask again, because the 100 remembered from the first would let the file pass.
    const QByteArray source = sampleFile(100);
    const QString path = writeFile(QStringLiteral("form.prn"), source);

    sim->setWord(freeWord(), "100"); // exactly as large: accepted
    FileDownloadSession first;
    ASSERT_EQ(first.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
    EXPECT_EQ(FreeCapacity.value(), 100);
    EXPECT_EQ(runToEnd(first), DownloadResult::Ok);
    closeAndSettle();

    // The first download did announce its file, so its log has to go before announced() can say
    // anything about the second.
    sim->clearLog();
    sim->setWord(freeWord(), "99"); // one byte short: refused before the announcement
    FileDownloadSession second;
    EXPECT_EQ(second.start(request(DownloadType::Labels, path)), DownloadResult::NoRoom);
    EXPECT_STREQ(second.messageKey(), "_E_MRS");
    EXPECT_STREQ(DownloadResultTitleKey(second.result()), "_MSG_Title_Warn");
    EXPECT_EQ(FreeCapacity.value(), 99);
    EXPECT_FALSE(announced());
    EXPECT_TRUE(unitKeys().isEmpty());
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

// The refused start leaves a known free size of 100 behind. The later starts get no usable value
// and must forget it, or the 200-byte file would be refused again.
TEST_P(DownloadSim, SkipsTheSizeCheckWhenTheFreeMemoryIsUnknown)
{
    const QByteArray source = sampleFile(200);
    const QString path = writeFile(QStringLiteral("form.prn"), source);
    sim->setWord(freeWord(), "100");
    {
        FileDownloadSession refused;
        ASSERT_EQ(refused.start(request(DownloadType::Labels, path)), DownloadResult::NoRoom);
        EXPECT_TRUE(sim->waitIdle(4000));
    }
    struct Case {
        const char* what;
        QByteArray usedReply;
        QByteArray freeReply;
    };
    // In the last case the printer would answer 100, too little for the file. The start still
    // succeeds because free memory is not asked for once the used-memory query has failed.
    const Case cases[] = {
        {"free memory not answered", "1024", ""},
        {"free memory not a number", "1024", "lots"},
        {"used memory not answered", "", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearLog();
        sim->setWord(usedWord(), c.usedReply);
        sim->setWord(freeWord(), c.freeReply);
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok)
            << "an earlier value of 100 bytes must not refuse the file";
        EXPECT_FALSE(FreeCapacity.known());
        EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
        closeAndSettle();
        EXPECT_TRUE(sameBytes(lastFile().data, source));
        if (c.usedReply.isEmpty()) {
            EXPECT_FALSE(commandWords().contains("getval " + freeWord()))
                << "free memory asked after no used reply";
        }
    }
}

// When the host supplies its own query, the session calls it once per start with the detected
// generation and does not ask the printer. 499 free bytes for 500 bytes of file show that its
// answer is really used.
TEST_P(DownloadSim, UsesTheHostsCapacityQuery)
{
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(500));
    int asked = 0;
    FileDownloadHooks hooks;
    hooks.queryCapacity = [&](int generation) {
        ++asked;
        EXPECT_EQ(generation, GetParam());
        CapacityReading r;
        r.asked = true;
        r.usedBytes = 0;
        r.freeBytes = 499;
        return r;
    };
    FileDownloadSession session(hooks);
    EXPECT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::NoRoom);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(commandWords().contains("getval " + freeWord()));
}

// ---- Faults during the transfer ---------------------------------------------------------------------

TEST_P(DownloadSim, StopsCleanlyOnEveryFaultWithoutResendingAUnit)
{
    // Units count from 0, so a fault at unit 1 hits the second of three. Units 0 and 1 are
    // therefore logged, and a third key would mean that the session had resent or carried on.
    struct Case {
        AckFault fault;
        int splitGapMs;
        int generations; // bit 0: V20, bit 1: V10
        DownloadResult result;
        const char* key;
        int unitsSent; // the fault hits unit 1
    };
    const Case cases[] = {
        {AckFault::BadStatus, 0, 3, DownloadResult::ReplyRefused, "FormDownloadFont_ErrIO", 2},
        {AckFault::BadSum, 0, 2, DownloadResult::ReplyBadSum, "_Err_CheckSum", 2},
        {AckFault::WrongEcho, 0, 3, DownloadResult::ReplyWrongEcho, "FormDownloadFont_ErrIO", 2},
        {AckFault::Short, 0, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
        {AckFault::Split, 1500, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
        {AckFault::NoReply, 0, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
        {AckFault::Drop, 0, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
        // A longer reply is the wrong length at its own unit; its surplus never answers the next unit.
        {AckFault::Long, 0, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
        {AckFault::Doubled, 0, 3, DownloadResult::ReplyWrongLength, "FormDownloadFont_ErrIO", 2},
    };
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(3000));
    for (const Case& c : cases) {
        // The mask is 1 for V20, 2 for V10 and 3 for both. BadSum has 2, so it is skipped on V20,
        // where 2 & 1 is 0.
        if ((c.generations & (1 << (generation() - 1))) == 0)
            continue;
        SCOPED_TRACE(sim::ackFaultName(c.fault));
        // The printer may still be busy with the previous case, such as a late second piece.
        // Clearing the log before it is idle could leave old entries in the new count.
        ASSERT_TRUE(sim->waitIdle(4000));
        sim->clearLog();
        setFaults(sim::TransferFaults{.fault = c.fault,
                                      .atUnit = 1,
                                      .shortBytes = packets() ? 7 : 11,
                                      .splitAt = 4,
                                      .splitGapMs = c.splitGapMs});
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
        EXPECT_EQ(runToEnd(session), c.result);
        EXPECT_STREQ(session.messageKey(), c.key);
        EXPECT_EQ(session.state(), FileDownloadSession::State::Stopped);
        EXPECT_EQ(PortIsOpen.load(), 0);
        EXPECT_FALSE(DownTransferRunning());
        // Nothing more goes out after the stop.
        EXPECT_EQ(session.step(), c.result);
        const QList<std::uint32_t> keys = unitKeys();
        EXPECT_EQ(keys.size(), c.unitsSent);
        EXPECT_TRUE(strictlyRising(keys));
        setFaults({});
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// An acknowledgement must be judged on all the bytes that arrive within the wait, not on the first
// read: here the second piece follows the first four bytes after 100 ms.
TEST_P(DownloadSim, GathersAnAcknowledgementThatComesInTwoPieces)
{
    const QByteArray source = sampleFile(3000);
    const QString path = writeFile(QStringLiteral("form.prn"), source);
    setFaults(sim::TransferFaults{.fault = AckFault::Split, .splitAt = 4, .splitGapMs = 100});
    FileDownloadSession session;
    ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
    EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
    closeAndSettle();
    EXPECT_TRUE(sameBytes(lastFile().data, source));
}

// ---- Cancel and the one-transfer rule ---------------------------------------------------------------

TEST_P(DownloadSim, CancelSendsNothingMore)
{
    // 5000 bytes make five units, so after two steps three are left that a cancel must hold back.
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(5000));
    FileDownloadSession session;
    ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
    ASSERT_EQ(session.step(), DownloadResult::Ok);
    ASSERT_EQ(session.step(), DownloadResult::Ok);
    EXPECT_EQ(session.progress().done, 2);
    EXPECT_EQ(session.progressText(), QStringLiteral("2 KB / 5 KB"));

    // cancel() returns true only when it ends a running transfer; the repeated call below returns
    // false. It closes the port itself, so no closeAndSettle() is needed, and later steps just
    // return Cancelled.
    EXPECT_TRUE(session.cancel());
    EXPECT_EQ(session.state(), FileDownloadSession::State::Idle);
    EXPECT_EQ(session.result(), DownloadResult::Cancelled);
    EXPECT_EQ(session.messageKey(), nullptr);
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_EQ(session.step(), DownloadResult::Cancelled);
    EXPECT_FALSE(session.cancel());
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_EQ(unitKeys().size(), 2);
    // A block printer has no announced size and takes the end of the connection as the end of the file;
    // a packet printer knows the file is short.
    if (packets()) {
        EXPECT_EQ(lastFile().state, ReceivedFile::State::Abandoned);
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(DownloadSim, CancelDuringAStepLetsTheUnitOnTheWireFinish)
{
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(5000));
    FileDownloadSession session;
    ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
    // The wait before an acknowledgement is read lets the window's events run: a cancel may come in there.
    bool asked = false;
    // The recorder is called from inside step(), so the cancel arrives while a unit is on its way.
    // It must not cut the exchange short: the step reads the acknowledgement, counts the unit as
    // done and only then reports Cancelled.
    core::setWaitRecorder([&](std::uint32_t) {
        if (!asked)
            asked = session.cancel();
    });
    EXPECT_EQ(session.step(), DownloadResult::Cancelled);
    // The recorder refers to asked and session, which are local to this test. Left in place it
    // would be called after both are gone.
    core::setWaitRecorder({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(session.state(), FileDownloadSession::State::Idle);
    EXPECT_EQ(session.progress().done, 1) << "the unit's acknowledgement was still read";
    EXPECT_EQ(session.step(), DownloadResult::Cancelled);
    EXPECT_EQ(unitKeys().size(), 1);
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_FALSE(DownTransferRunning());
}

// The destructor does the work of a cancel: leaving the inner block in the middle of a transfer
// closes the port and gives up the claim, so another page can start.
TEST_P(DownloadSim, AHostThatGoesAwayLeavesNeitherPortNorClaimBehind)
{
    const QString path = writeFile(QStringLiteral("form.prn"), sampleFile(5000));
    {
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
        ASSERT_EQ(session.step(), DownloadResult::Ok);
    }
    EXPECT_FALSE(DownTransferRunning());
    EXPECT_EQ(PortIsOpen.load(), 0);
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_EQ(unitKeys().size(), 1);
}

TEST_P(DownloadSim, RefusesASecondStartWhileOneRuns)
{
    const QByteArray source = sampleFile(3000);
    const QString path = writeFile(QStringLiteral("form.prn"), source);
    const QString other = writeFile(QStringLiteral("MyFont.ttf"), sampleFile(50));
    FileDownloadSession running;
    ASSERT_EQ(running.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
    ASSERT_EQ(running.step(), DownloadResult::Ok);
    // Taken after the first unit has been exchanged, so that any command or connection caused by
    // the refused starts shows up as a difference.
    const int commandsBefore = static_cast<int>(sim->commands().size());
    const int connectionsBefore = sim->connectionsAccepted();

    FileDownloadSession second;
    EXPECT_EQ(second.start(request(DownloadType::Fonts, other)), DownloadResult::Busy);
    EXPECT_STREQ(second.messageKey(), "Lang_Word_Waiting");
    EXPECT_EQ(second.state(), FileDownloadSession::State::Idle);
    // A start on the running session itself is refused too, and only by its return value: state
    // and result stay as they were, so the transfer can go on.
    EXPECT_EQ(running.start(request(DownloadType::Fonts, other)), DownloadResult::Busy);
    EXPECT_TRUE(running.running());
    EXPECT_EQ(running.result(), DownloadResult::Ok);
    EXPECT_EQ(static_cast<int>(sim->commands().size()), commandsBefore);
    EXPECT_EQ(sim->connectionsAccepted(), connectionsBefore);
    EXPECT_EQ(PortIsOpen.load(), -1);

    // The running transfer goes on untouched.
    EXPECT_EQ(runToEnd(running), DownloadResult::Ok);
    closeAndSettle();
    EXPECT_TRUE(sameBytes(lastFile().data, source));
    EXPECT_EQ(lastFile().name, packets() ? QByteArray("form.prn") : QByteArray("form.zpl.prn"));

    // Afterwards the second page may start.
    EXPECT_EQ(second.start(request(DownloadType::Fonts, other)), DownloadResult::Ok);
}

TEST_P(DownloadSim, RefusesAStartWhileAnotherKindOfTransferHoldsTheState)
{
    // The claim lives in this variable until the test body ends, so the shared state belongs to
    // the other transfer throughout. The marker text shows that a refused start writes nothing
    // into it.
    std::optional<DownTransferClaim> firmware = DownTransferClaim::tryClaim("firmware");
    ASSERT_TRUE(firmware);
    firmware->state().DownFileData = "firmware image";
    FileDownloadSession session;
    EXPECT_EQ(
        session.start(request(DownloadType::Labels, writeFile(QStringLiteral("form.prn"), sampleFile(10)))),
        DownloadResult::Busy);
    EXPECT_EQ(sim->connectionsAccepted(), 0);
    EXPECT_EQ(PortIsOpen.load(), 0);
    EXPECT_EQ(firmware->state().DownFileData, QByteArray("firmware image"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// ---- Packet size (V20 only) ----------------------------------------------------------------------------

class PacketSizeSim : public DownloadSim
{
};
INSTANTIATE_TEST_SUITE_P(V20Only, PacketSizeSim, ::testing::Values(1), generationName);

TEST_P(PacketSizeSim, TakesThePacketSizeFromPackLengthOnlyWhenItIsUsable)
{
    struct Case {
        const char* what;
        QByteArray reply;
        int packetBytes;
    };
    // The value counts only as four bytes, lowest first, in the range 1 to 2^31 - 1. 00 10 00 00
    // is 4096, while the same first two bytes alone are rejected. 00 00 00 80 is 2^31, one more
    // than a signed 32-bit number holds. Each unusable reply falls back to 1024.
    const Case cases[] = {
        {"4096", QByteArray("\x00\x10\x00\x00", 4), 4096},
        {"two bytes only", QByteArray("\x00\x10", 2), 1024},
        {"zero", QByteArray("\x00\x00\x00\x00", 4), 1024},
        {"above 2^31 - 1", QByteArray("\x00\x00\x00\x80", 4), 1024},
        {"no reply", QByteArray(), 1024},
    };
    const QByteArray source = sampleFile(5000);
    const QString path = writeFile(QStringLiteral("form.prn"), source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearLog();
        // Replaces the 1024 that SetUp stored, so that the fallback is really tested and not the
        // fixture's own value.
        sim->setWord("pack_length", c.reply);
        FileDownloadSession session;
        ASSERT_EQ(session.start(request(DownloadType::Labels, path)), DownloadResult::Ok);
        // Division rounded up: (5000 + 4095) / 4096 = 2 packets, and (5000 + 1023) / 1024 = 5.
        EXPECT_EQ(session.progress().maximum, (5000 + c.packetBytes - 1) / c.packetBytes);
        EXPECT_EQ(runToEnd(session), DownloadResult::Ok);
        closeAndSettle();
        EXPECT_TRUE(sameBytes(lastFile().data, source));
        // The offsets prove the size used on the wire, not just the count shown to the user: 0 and
        // 4096 for the large packets, and 0, 1024, 2048, 3072 and 4096 for the fallback.
        QList<std::uint32_t> expectedOffsets;
        for (int offset = 0; offset < 5000; offset += c.packetBytes)
            expectedOffsets.append(static_cast<std::uint32_t>(offset));
        EXPECT_EQ(unitKeys(), expectedOffsets);
    }
}

} // namespace
