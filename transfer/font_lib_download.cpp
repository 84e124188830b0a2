// Quick font-library download (type 1): "font_download_quick", then acknowledged 4 KiB packets, on a worker thread.
#include "font_lib_download.h"

#include "BlockTransferFrame.h"
#include "font_lib_packet.h"
#include "transfer_state.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

// Sends a font-library file to the printer packet by packet and tells a sink how far it has got.
// FontLibType1Run::run checks the file, claims the transfer, opens the port, asks for permission,
// then sends a packet and waits for its acknowledgement before the next one goes out. Once the
// port is open, an early end goes through one lambda that closes it and then reports. The thread
// class copies its public fields into such a run and turns the sink calls into signals, so those
// fields must be set before the thread starts.
Q_LOGGING_CATEGORY(lcFontLib, "transfer.fontlib")

namespace {

QString langText(const char* key)
{
    return ReadLanguageText(LangIniFileName, CurLanguageId, QString::fromLatin1(key));
}

}  // namespace

// Looks up all the texts in one go for the language current at the call, so a language change
// during a run does not alter what that run shows.
FontLibRunTexts FontLibRunTexts::load()
{
    FontLibRunTexts t;
    t.OpenPortSucc = langText("Lang_OpenPortSucc");
    t.OpenPortFail1 = langText("Lang_OpenPortFail1");
    t.PrtIsNotAllow = langText("Lang_PrtIsNotAllowDFontLib");
    t.PrtIsAllow = langText("Lang_PrtIsAllowDFontLib");
    t.ResponseNotRecv = langText("Lang_ResponseOfPrtNotRecv");
    t.WordDownload = langText("Lang_Word_Download");
    t.WordSpace = langText("Lang_Word_Space");
    t.WordSuccess = langText("Lang_Word_Success");
    t.WordFail = langText("Lang_Word_fail");
    t.WordExclamation = langText("Lang_Word_Exclamation");
    t.WordBreakDown = langText("Lang_Word_BreakDown");
    t.ErrFileNotExist = langText("_Err_FileNotExist");
    t.MsgRP = langText("msgRP");
    t.FileEmpty = langText("msgFontLibFileEmpty");
    t.TransferBusy = langText("msgTransferBusy");
    return t;
}

// Gives short English wording for the log, not the translated text for the user. The switch has no
// default, which lets the compiler warn about an enumerator without a case; "?" covers a value
// outside the enum.
const char* FontLibResultText(FontLibResult result)
{
    switch (result) {
    case FontLibResult::Success: return "sent";
    case FontLibResult::FileMissing: return "file missing";
    case FontLibResult::FileEmpty: return "file empty";
    case FontLibResult::FileUnreadable: return "file unreadable";
    case FontLibResult::TransferBusy: return "another transfer holds the port";
    case FontLibResult::PortNotOpened: return "port not opened";
    case FontLibResult::NoAnswer: return "no answer to font_download_quick";
    case FontLibResult::Refused: return "font_download_quick refused twice";
    case FontLibResult::WriteFailed: return "write failed";
    case FontLibResult::ReplyMissing: return "acknowledgement missing";
    case FontLibResult::PacketRejected: return "packet rejected on every send";
    case FontLibResult::Stopped: return "stopped";
    }
    return "?";
}

FontLibResult FontLibType1Run::run(TDevPrt& dev, FontLibProgressSink& sink,
                                   const std::function<bool()>& stopped) const
{
    const auto log = [&](const QString& line) { sink.setControlProperty(OpInfo.PropLogAdd, {line}); };
    const auto logAppend = [&](const QString& text) { sink.setControlProperty(OpInfo.PropLogAppend, {text}); };
    const QString path = FileName.trimmed();

    // A directory passes exists() but not isFile(), so it ends here too. This exit comes before
    // the report lambda exists: it shows the progress text but adds no log line.
    if (!QFileInfo::exists(path) || !QFileInfo(path).isFile()) {
        sink.setProgressInfoVisible(true);
        sink.setControlProperty(OpInfo.PropProgressVisible, {OpInfo.ValueTrue});
        sink.showProgressInfo(Texts.ErrFileNotExist);
        return FontLibResult::FileMissing;
    }
    // A stop seen this early returns without any report, because nothing has been shown or opened
    // yet.
    if (stopped())
        return FontLibResult::Stopped;

    QElapsedTimer clock;
    clock.start();
    bool portOpened = false;
    QString errorText;

    // The report ends every run after the file check, early ends included.
    const auto report = [&](FontLibResult r) {
        // Success has a fixed sentence. A failure uses errorText when a step has set it, and
        // otherwise the general "download failed" sentence built from the single words.
        QString text;
        if (r == FontLibResult::Success)
            text = core::JoinWords({Texts.WordDownload, Texts.WordSpace, Texts.WordSuccess, Texts.WordExclamation});
        else if (!errorText.isEmpty())
            text = errorText;
        else
            text = core::JoinWords({Texts.WordDownload, Texts.WordSpace, Texts.WordFail, Texts.WordExclamation});
        // The extra message is added only for a failure after the port was opened. A busy transfer
        // or a closed port does not get it, and neither does a stop.
        if (portOpened && r != FontLibResult::Success && r != FontLibResult::Stopped)
            text = core::JoinWords({text, Texts.WordSpace, Texts.MsgRP});
        // Integer division drops the fraction: 12900 ms is shown as "(12S)".
        if (DebugMode)
            text += QStringLiteral("(%1S)").arg(clock.elapsed() / 1000);
        sink.showProgressInfo(text);
        log(text);
        // The bar is hidden on success only; after a failure it stays at the position reached.
        if (r == FontLibResult::Success)
            sink.setControlProperty(OpInfo.PropProgressVisible, {OpInfo.ValueFalse});
        qCInfo(lcFontLib) << "font library" << path << ":" << FontLibResultText(r) << "after" << clock.elapsed()
                          << "ms";
        return r;
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return report(FontLibResult::FileUnreadable);
    const qint64 size = file.size();
    sink.setProgressInfoVisible(true);
    sink.showProgressInfo(QString());
    sink.setControlProperty(OpInfo.PropProgressVisible, {OpInfo.ValueTrue});
    // The maximum is the index of the last packet, not the number of packets, because the position
    // is later set to the index. A file of 10000 bytes gives 10000 / 4096 = 2, and its three
    // packets have the indexes 0, 1 and 2.
    sink.setProgressMax(static_cast<int>(std::min<qint64>(size / FontLibPacket::DataBytes, INT32_MAX)));
    sink.setProgressPosition(0);
    if (size <= 0) {
        // An empty file would go out as one packet of 0 bytes and replace the printer's library with nothing.
        errorText = Texts.FileEmpty;
        return report(FontLibResult::FileEmpty);
    }

    // One transfer at a time: the claim keeps the other downloads and the start-up connection off the port.
    std::optional<DownTransferClaim> claim = DownTransferClaim::tryClaim("font library");
    // The claim is a local of run, so it lives until run returns. By then closeAndReport or the
    // final ClosePort has already run, and the port is closed before the claim ends.
    if (!claim) {
        errorText = Texts.TransferBusy;
        return report(FontLibResult::TransferBusy);
    }

    QString openError;
    if (dev.OpenPortGetError(openError, true) != 1) {
        log(Texts.OpenPortFail1);
        errorText = Texts.OpenPortFail1;
        return report(FontLibResult::PortNotOpened);
    }
    portOpened = true;
    log(Texts.OpenPortSucc);
    // For use only once the port is open. The port is closed before the report, so the sink hears
    // of the end when the port is no longer in use.
    const auto closeAndReport = [&](FontLibResult r) {
        dev.ClosePort(true);
        return report(r);
    };

    // Permission: "OK" to do "font_download_quick". Two refusals end the run.
    bool allowed = false;
    // The two kinds of bad answer differ: no bytes at all end the run at once, while one or two
    // bytes other than "OK" count as a refusal and lead to another try.
    for (int attempt = 0; attempt < RequestTries && !allowed; ++attempt) {
        if (stopped())
            return closeAndReport(FontLibResult::Stopped);
        // Input left from an earlier exchange would pass for the answer.
        (void)EscDropArrivedInput();
        if (!dev.DoCmd(dev.WordFontDownloadQuick, true))
            return closeAndReport(FontLibResult::WriteFailed);
        // The printer gets this fixed time to answer, since the read below is made once per try
        // and is not repeated when it comes back empty.
        core::waitMs(RequestReplyWaitMs);
        char answer[2] = {0, 0};
        int count = 0;
        if (dev.ReadData(answer, 2, count) != 0 || count <= 0)
            return closeAndReport(FontLibResult::NoAnswer);
        if (count == 2 && answer[0] == 'O' && answer[1] == 'K') {
            // Whatever follows the "OK" (a line end, a status byte) would spoil the first acknowledgement.
            const EscDroppedInput dropped = EscDropArrivedInput();
            if (dropped.bytes > 0)
                qCInfo(lcFontLib) << "dropped" << dropped.bytes << "bytes after OK";
            log(Texts.PrtIsAllow);
            allowed = true;
        } else {
            (void)EscDropArrivedInput();
            log(Texts.PrtIsNotAllow);
        }
    }
    if (!allowed)
        return closeAndReport(FontLibResult::Refused);

    // At least 1 here, because an empty file has already been turned away. The loop below
    // therefore always has a last packet.
    const qint64 packets = FontLibPacket::packetCount(size);
    if (packets > 50)
        sink.setProgressPosition(static_cast<int>(packets / 50));

    const PrinterHandle handle = dev.PrinterHandle();
    bool lastAccepted = false;
    for (qint64 j = 0; j < packets; ++j) {
        if (stopped())
            return closeAndReport(FontLibResult::Stopped);
        const QByteArray data = file.read(FontLibPacket::DataBytes);
        // Each packet must hold exactly the bytes that the size taken at the start promises. With
        // 10000 bytes, packet 2 must have 10000 - 8192 = 1808; with 8192 bytes, packet 2 must have
        // 0, which a read at the end of the file gives. Any other length means a failed read or a
        // file that changed meanwhile, and sending it would shift or cut the library.
        if (data.size() != std::min<qint64>(FontLibPacket::DataBytes, size - j * FontLibPacket::DataBytes)) {
            log(Texts.WordBreakDown + QLatin1Char(' ') + file.errorString() + QStringLiteral(" (ERRNO:20190926_094201)"));
            return closeAndReport(FontLibResult::FileUnreadable);
        }
        // The optional can be dereferenced without a test: build refuses only data longer than
        // DataBytes, and the read above asks for no more than that.
        const QByteArray packet = *FontLibPacket::build(static_cast<std::uint32_t>(j), data);
        const bool last = j == packets - 1;
        bool accepted = false;
        // A rejected packet is sent again with the same bytes and the same index, so the file is
        // not read a second time. Only a rejection leads to a resend; a failed write or a missing
        // acknowledgement ends the run.
        for (int send = 0; send < SendsPerPacket && !accepted; ++send) {
            if (stopped())
                return closeAndReport(FontLibResult::Stopped);
            QElapsedTimer ioClock;
            ioClock.start();
            if (dev.WriteData(packet, false) != 0)
                return closeAndReport(FontLibResult::WriteFailed);
            const qint64 writeMs = ioClock.restart();
            // A negative setting is raised to 0, since the conversion to unsigned would otherwise
            // make it a wait of weeks.
            core::waitMs(static_cast<std::uint32_t>(std::max(0, WriteSleepMs)));

            // The zero fill matters: bytes 10 and 11 are tested below, and while both are zero the
            // end of the acknowledgement counts as not arrived.
            QByteArray reply(BlockTransferAck::Size, '\0');
            int have = 0;
            int shortReads = 0;
            // An acknowledgement may arrive in pieces, so each read continues where the last one
            // ended.
            while (have < BlockTransferAck::Size) {
                int count = 0;
                const int r = dev.ReadData(reply.data() + have, BlockTransferAck::Size - have, count);
                // A read error is logged and then treated as a read of 0 bytes, so it uses up one
                // of the tries instead of ending the run.
                if (r != 0) {
                    log(Texts.WordBreakDown + QLatin1Char(' ') + EscResultText(r) +
                        QStringLiteral(" (ERRNO:20190926_101401)"));
                    count = 0;
                }
                have += std::max(0, count);
                if (have >= BlockTransferAck::Size)
                    break;
                if (reply[10] != 0 || reply[11] != 0)
                    break;
                ++shortReads;
                // With ReplyRetryCount 5, the first four short reads are followed by waits of 20,
                // 40, 60 and 80 ms, 200 ms in all, and the fifth gives up. A count of 0 or less
                // still allows one read, because the test comes after it.
                if (shortReads >= ReplyRetryCount)
                    break;
                core::waitMs(static_cast<std::uint32_t>(ReplyStepMs * shortReads));
                log(Texts.ResponseNotRecv);
            }
            logAppend(QStringLiteral("."));
            if (have < BlockTransferAck::Size && reply[10] == 0 && reply[11] == 0)
                return closeAndReport(FontLibResult::ReplyMissing);

            // One byte more than the acknowledgement makes a wrong length; the last packet's reply may
            // carry trailing bytes, which are dropped.
            char more[LastReplyBytes];
            int extra = 0;
            // For any packet but the last, one more byte is enough to prove the reply too long.
            // The last one may take up to 256 - 12 = 244 bytes more, which do not count against
            // it. Without a handle this test is skipped and extra stays 0.
            if (handle != nullptr)
                (void)ReadPendingData(handle, more, last ? LastReplyBytes - BlockTransferAck::Size : 1, &extra);
            const bool tooLong = !last && extra > 0;
            // Only the bytes that really arrived are passed on, so the zero fill cannot pass for
            // part of the acknowledgement.
            const BlockAckCheck check = BlockTransferAck::check(reply.left(have), packet);
            accepted = !tooLong && check == BlockAckCheck::Accepted;
            if (DebugMode)
                log(QStringLiteral("packet %1/%2 write %3 ms read %4 ms bytes %5")
                        .arg(j + 1)
                        .arg(packets)
                        .arg(writeMs)
                        .arg(ioClock.elapsed())
                        .arg(packet.size()));
            // The rest of a bad reply is thrown away before the next send, or it would be read as
            // the start of the next acknowledgement.
            if (!accepted) {
                qCWarning(lcFontLib) << "packet" << j << "send" << send + 1 << "not accepted:"
                                     << (tooLong ? "reply too long" : BlockAckCheckText(check));
                (void)EscDropArrivedInput(255, EscDropArrivedMaxMs);
            }
        }
        if (!accepted)
            return closeAndReport(FontLibResult::PacketRejected);
        sink.setProgressPosition(static_cast<int>(std::min<qint64>(j, INT32_MAX)));
        lastAccepted = last;
    }
    file.close();
    // A failed close is only logged: every packet has been acknowledged by now, so the result
    // stays a success.
    if (!dev.ClosePort(true))
        qCWarning(lcFontLib) << "closing the port after the font library failed";
    return report(lastAccepted ? FontLibResult::Success : FontLibResult::PacketRejected);
}

// ---- Worker thread ----

namespace {

// Lets run work without knowing about threads. The signals are emitted on the worker thread, so a
// receiver that lives in another thread gets them queued under Qt's default connection type.
class SignalSink : public FontLibProgressSink {
public:
    explicit SignalSink(TDownFontLibType1Thread* thread) : t_(thread) {}
    void showProgressInfo(const QString& text) override { emit t_->OnShowProgressInfo(text); }
    void setProgressInfoVisible(bool visible) override { emit t_->OnSetProgressInfoVisible(visible); }
    void setProgressPosition(int position) override { emit t_->OnSetProgressPosition(position); }
    void setProgressMax(int maximum) override { emit t_->OnSetProgressMax(maximum); }
    void setControlProperty(const QString& name, const QStringList& values) override
    {
        emit t_->OnSetControlProperty(name, values);
    }

private:
    TDownFontLibType1Thread* t_;
};

}  // namespace

TDownFontLibType1Thread::TDownFontLibType1Thread(TDevPrt* dev, QObject* parent) : QThread(parent), dev_(dev) {}

// The wait must come before the members go, because run still reads stop_ and emits signals of
// this object. It lasts until the run reaches its next stop check.
TDownFontLibType1Thread::~TDownFontLibType1Thread()
{
    requestStop();
    wait();
}

// Without a device nothing is run and result_ keeps its initial value, Stopped. The stop test
// accepts both requestStop and Qt's own interruption request; stop_ is not cleared here, so an
// earlier request also holds for a later start.
void TDownFontLibType1Thread::run()
{
    if (dev_ == nullptr)
        return;
    FontLibType1Run r;
    r.FileName = FileName;
    r.WriteSleepMs = WriteSleepMs;
    r.ReplyRetryCount = ReplyRetryCount;
    r.DebugMode = DebugMode;
    r.OpInfo = OpInfo;
    r.Texts = LangTexts;
    SignalSink sink(this);
    result_ = r.run(*dev_, sink, [this] { return stop_.load() || isInterruptionRequested(); });
}

#include "moc_font_lib_download.cpp"
