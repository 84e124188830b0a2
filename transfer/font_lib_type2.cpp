// Font-library download through the command library: the message handler table and the queue pump.
#include "font_lib_type2.h"

#include "core/cmds_library.h"
#include "core/text_provider.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlGlobal.h"
#include "printer/mdlZumoVar.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>

// Runs a font-library download that the command library carries out, and turns the messages it
// queues into calls on a display target. FontLibType2Run::start starts a pump thread and then the
// library task. The pump takes messages from the queue of ZumoVar and hands them one at a time to
// a callback on the receiver's thread. HandleFontLibType2Msg translates one message into target
// calls. Stopping ends the pump first and the task after it.
Q_LOGGING_CATEGORY(lcFontLib2, "transfer.fontlib2")

namespace {

QString langText(const char* key) { return ReadLanguageText(LangIniFileName, CurLanguageId, QString::fromLatin1(key)); }

constexpr char kErrNo[] = "ERRNO:20200718_103601,Msg:";

}  // namespace

FontLibType2Texts FontLibType2Texts::load()
{
    FontLibType2Texts t;
    t.OpenPortSucc = langText("Lang_OpenPortSucc");
    t.OpenPortFail1 = langText("Lang_OpenPortFail1");
    t.WordDownload = langText("Lang_Word_Download");
    t.WordSpace = langText("Lang_Word_Space");
    t.WordSuccess = langText("Lang_Word_Success");
    t.WordFail = langText("Lang_Word_fail");
    t.WordExclamation = langText("Lang_Word_Exclamation");
    t.MsgRP = langText("msgRP");
    t.PkgResponseFail = langText("Lang_All_00210082_21");
    t.PkgReadTimes = langText("Lang_All_00210082_24");
    t.WordPrt = langText("Lang_Word_Prt");
    t.ProgressSizesFmt = langText(kProgressSizesTemplateKey);
    return t;
}

// Cuts the first occurrence of the key out of the text and returns what is left: "CurrPkgIdx:7"
// gives "7". Text in front of the key stays in the value. An absent key gives nullopt, which
// differs from the empty value of a key with nothing after it.
std::optional<QString> FontLibInfoValue(const QString& info, const QString& key)
{
    const qsizetype at = info.indexOf(key);
    if (at < 0)
        return std::nullopt;
    QString value = info;
    value.remove(at, key.size());
    return value;
}

// Messages whose Kind is not 1 are ignored. A bad number skips only the call that needed it, and
// the rest of the message still takes effect. The first such error is logged and returned; an
// empty string means there was none.
QString HandleFontLibType2Msg(const TTypCEDMsg& msg, const FontLibType2Texts& t, FontLibType2Target& target)
{
    if (msg.Kind != 1)
        return QString();
    QString error;
    // A decimal integer, or the error noted and nullopt.
    const auto number = [&](const QString& key, const QString& value) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        if (!ok) {
            if (error.isEmpty())
                error = QLatin1String(kErrNo) + QStringLiteral("the value of %1 is not a number: \"%2\"").arg(key, value);
            return std::nullopt;
        }
        return n;
    };
    // Limits a 64-bit value to the range of int, so a huge number ends at the limit instead of
    // wrapping to a wrong sign.
    const auto toInt = [](qint64 n) { return static_cast<int>(std::clamp<qint64>(n, INT32_MIN, INT32_MAX)); };
    const QString success = core::JoinWords({t.WordDownload, t.WordSpace, t.WordSuccess, t.WordExclamation});

    switch (msg.SubKind) {
    case 1:
        target.setProgressText(msg.Text);
        break;
    case 2: {
        // The index counts from 0 and the bar shows packets done, so index 0 moves it to 1.
        if (const auto v = FontLibInfoValue(msg.Info2, QStringLiteral("CurrPkgIdx:")))
            if (const auto n = number(QStringLiteral("CurrPkgIdx:"), *v))
                target.setBarPosition(toInt(*n + 1));
        const auto total = FontLibInfoValue(msg.Info3, QStringLiteral("TotalSize:"));
        const auto downed = FontLibInfoValue(msg.Info4, QStringLiteral("DownedSizeNum:"));
        // The text needs both sizes, so it is left as it was when either is absent or not a
        // number.
        if (total && downed) {
            const auto tn = number(QStringLiteral("TotalSize:"), *total);
            const auto dn = number(QStringLiteral("DownedSizeNum:"), *downed);
            if (tn && dn)
                // The bytes sent fill the first three places, the file's size the last three.
                target.setProgressText(TZumoVar::FormatProgressSizes(t.ProgressSizesFmt, *dn, *tn));
        }
        break;
    }
    case 3: {
        // The keys are tested one by one, not as alternatives, so an absent key leaves its part of
        // the display unchanged. Only the exact value "1" means visible; anything else hides.
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("LblPInfo.Visible:")))
            target.setProgressTextVisible(*v == QLatin1String("1"));
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("proA.Visible:")))
            target.setBarVisible(*v == QLatin1String("1"));
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("proA.Position:")))
            if (const auto n = number(QStringLiteral("proA.Position:"), *v))
                target.setBarPosition(toInt(*n));
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("proA.Max:")))
            if (const auto n = number(QStringLiteral("proA.Max:"), *v))
                target.setBarMax(toInt(*n));
        break;
    }
    case 4: {
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("OpenPortState:")))
            target.setProgressText(*v == QLatin1String("1") ? t.OpenPortSucc : t.OpenPortFail1);
        // Any value but "1" is shown as a failure, with the extra message at its end. The download
        // is finished in both cases.
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("DownResState:"))) {
            target.finishDownload();
            target.setProgressText(*v == QLatin1String("1")
                                       ? success
                                       : core::JoinWords({t.WordDownload, t.WordSpace, t.WordFail,
                                                          t.WordExclamation, t.WordSpace, t.MsgRP}));
            target.resetDownloadCaption();
        }
        // "DownResState_2:" holds "DownResState:" only after its first character, so the row above never
        // takes it: "DownResState:" is looked for as a whole key.
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("DownResState_2:"))) {
            if (*v == QLatin1String("1")) {
                // A message without the seconds still gives the success text, which then ends in
                // "(s)"; with 12 it ends in "(12s)".
                const QString seconds = FontLibInfoValue(msg.Info2, QStringLiteral("Res_DownSeconds:")).value_or(QString());
                const QString text = success + QLatin1Char('(') + seconds + QStringLiteral("s)");
                target.setFinalMessage(text);
                target.setProgressText(text);
            }
        }
        // finishDownload is called for any value, but the caption and the timer follow only on
        // "1". It may be the second call for one download, as the "DownResState:" row makes it
        // too.
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("ThdFinished:"))) {
            target.finishDownload();
            if (*v == QLatin1String("1")) {
                target.resetDownloadCaption();
                target.startFinalMessageTimer();
            }
        }
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("DownPkgResponseState:")))
            if (*v == QLatin1String("0"))
                target.setProgressText(t.PkgResponseFail);
        if (const auto v = FontLibInfoValue(msg.Info1, QStringLiteral("DownPkgResponseReadTimeNum:"))) {
            QString text = t.PkgReadTimes;
            text.replace(QStringLiteral("{0}"), t.WordPrt);
            text.replace(QStringLiteral("{1}"), *v);
            target.setProgressText(text);
        }
        break;
    }
    default:
        break;
    }
    if (!error.isEmpty())
        qCWarning(lcFontLib2) << error;
    return error;
}

// ---- Pump ----

TDownFontLibType2_font_download_PgThread::TDownFontLibType2_font_download_PgThread(
    QObject* receiver, std::function<void(const TTypCEDMsg&)> onMessage)
    : receiver_(receiver), onMessage_(std::move(onMessage))
{
}

// The pump must have ended before the members go, because a delivered call uses onMessage_ through
// this object.
TDownFontLibType2_font_download_PgThread::~TDownFontLibType2_font_download_PgThread() { stopAndWait(); }

// Returns only when the thread has ended. On the receiver's thread a plain wait could hang: the
// pump may be blocked until this very thread runs its queued call. Events are therefore processed
// between waits of 5 ms, without user input, so that no click starts something new meanwhile. A
// message already queued can still be delivered during this time.
void TDownFontLibType2_font_download_PgThread::stopAndWait()
{
    StopFlag = true;
    requestInterruption();
    if (!isRunning())
        return;
    const bool onReceiverThread = receiver_ != nullptr && QThread::currentThread() == receiver_->thread();
    while (!wait(5)) {
        if (onReceiverThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TDownFontLibType2_font_download_PgThread::run()
{
    QPointer<QObject> receiver(receiver_);
    while (!IsStopped()) {
        // The queue is polled, and the pause keeps the loop from taking a whole processor core
        // while it is empty.
        QThread::msleep(1);
        if (ZumoVar == nullptr)
            continue;
        QList<TTypCEDMsg> msgs = ZumoVar->TakeMsgs();
        for (TTypCEDMsg& msg : msgs) {
            // Tested before each message, since the receiver may go or a stop may come while a
            // batch is being delivered. The rest of the batch is then dropped.
            if (IsStopped() || receiver.isNull())
                break;
            // Set before the copy is made, so the copy that the callback gets is marked too.
            msg.Handled = true;
            const TTypCEDMsg CurMsg = msg;
            // The call blocks until the callback returns, which keeps the messages in order and
            // stops the pump from running ahead of the display. The receiver must live in another
            // thread with a running event loop, or the pump would wait forever.
            QMetaObject::invokeMethod(
                receiver.data(), [this, CurMsg] { onMessage_(CurMsg); }, Qt::BlockingQueuedConnection);
        }
    }
}

// ---- Start and stop ----

FontLibType2Run::StartResult FontLibType2Run::start(const QString& fileName,
                                                   std::function<void(const TTypCEDMsg&)> onMessage)
{
    // A pump or task left from an earlier run never outlives a new start.
    stop();
    // The earlier run has been stopped by now, so it is over even when one of the checks below
    // refuses the new one.
    TCmdsLibrary& cmds = CmdsLibrary();
    if (!cmds.isLoaded() || cmds.Cmds_PrtDown_FontLib_font_download == nullptr)
        return StartResult::NoLibrary;
    const QString name = fileName.trimmed();
    if (!TCmdsLibrary::AcceptsText(name)) {
        qCWarning(lcFontLib2) << "font library file name refused:" << name.size() << "characters";
        return StartResult::NameRefused;
    }
    if (ZumoVar != nullptr)
        ZumoVar->ClearMsgQueue();  // messages of an earlier task describe nothing of this one
    // The pump starts before the task, so the task's first messages already find a reader. The
    // queue has to be cleared before that, or old messages could be delivered as new ones.
    pump_ = std::make_unique<TDownFontLibType2_font_download_PgThread>(receiver_, std::move(onMessage));
    pump_->start();
    QString outText;
    QString taskId;
    const std::uint8_t r = cmds.PrtDownFontLibFontDownload(name, outText, taskId);
    // Stored before the result is looked at, because stop() needs the id to end a task whose start
    // was refused.
    taskId_ = taskId;
    if (r == 0) {
        qCWarning(lcFontLib2) << "font library task not started:" << outText;
        stop();  // the pump and whatever task id came back
        return StartResult::StartRefused;
    }
    qCInfo(lcFontLib2) << "font library task" << taskId << "started:" << r << outText;
    return StartResult::Started;
}

// The pump ends first, so messages queued while the task is being stopped no longer reach the
// callback through it. Both parts are emptied afterwards, which makes a second call, or a call
// before any start, do nothing.
void FontLibType2Run::stop()
{
    if (pump_) {
        pump_->stopAndWait();
        pump_.reset();
    }
    if (!taskId_.isEmpty()) {
        CmdsLibrary().PrtDownFontLibFontDownloadStop(taskId_);
        taskId_.clear();
    }
}

#include "moc_font_lib_type2.cpp"
