// Hidden debug mode (marker files, the start-up decision) and the daily debug log file.
#include "core/debug_log.h"

#include "core/mdlGlobal.h"
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <mutex>

// Decides from marker files or from the answer stored at start-up whether tracing is on, and
// appends masked, time-stamped lines to one file per day. DebugLog is the gated way in: it tests
// the mode, takes LogLock and passes the debug base folder to AppendDebugLogLine, which takes no
// lock itself. One clock reading there yields both the file name and the stamp of the line, and
// tests can replace that clock. Failures end as warnings in the log category, not as exceptions.
Q_LOGGING_CATEGORY(lcDebugLog, "core.debuglog")

namespace
{

std::mutex g_clockMutex;
std::function<QDateTime()> g_clock;

QString withSlash(QString dir)
{
    // An empty folder stays empty: adding the slash would turn a relative path into one below the
    // root.
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

} // namespace

QString DebugMarkerDir()
{
    return withSlash(platform::mapWindowsPath(QString::fromLatin1(kDebugMarkerDirWin)));
}
QString FirstMarkerPath()
{
    return platform::mapWindowsPath(QString::fromLatin1(kFirstMarkerWin));
}
QString SecondMarkerPath()
{
    return platform::exeDir() + QString::fromLatin1(kSecondMarkerName);
}
QString RealTestMarkerPath()
{
    return platform::mapWindowsPath(QString::fromLatin1(kRealTestMarkerWin));
}

QString DebugModeBaseDir()
{
    return DebugMarkerDir() + QStringLiteral("Base_Velka_") + QString::fromLatin1(kDebugStamp) + u'/';
}

bool DebugMarkerExists()
{
    return QFileInfo::exists(FirstMarkerPath());
}

bool IsDebugMode()
{
    // The stored answer outranks the markers: once the question was asked, creating or deleting
    // marker files no longer changes the result.
    if (DebugModeAsked != 0)
        return DebugModeChosen != 0;
    return DebugMarkerExists() && QFileInfo::exists(SecondMarkerPath());
}

bool RealTestMarkerExists()
{
    return QFileInfo::exists(RealTestMarkerPath());
}

QString GetRealTestTag()
{
    return QStringLiteral("(TEST_DBGF1OFREALISY)");
}

void setDebugLogClock(std::function<QDateTime()> clock)
{
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

QDateTime debugLogNow()
{
    // The clock is copied under the lock and called after its release, so a clock function that
    // itself calls setDebugLogClock cannot deadlock.
    std::function<QDateTime()> clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

QString DebugLogFileName(const QString& baseDir, const QDateTime& now)
{
    return withSlash(baseDir) + QStringLiteral("Log/DebugLog/logfile") +
           now.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

QByteArray FormatDebugLogLine(const QDateTime& now, const QString& text)
{
    const QString line =
        now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + u':' + MaskSecrets(text) + u'\n';
    return line.toUtf8();
}

QString MaskSecrets(const QString& text)
{
    // Name (optionally quoted), a separator (blanks, '=', ':' or ','), then a quoted or bare value.
    // "\b" after the name keeps "wlan_key_require" and the like unmasked.
    static const QRegularExpression re(
        QStringLiteral(R"((\b(?:wlan_key|bt_pwd)\b"?+)([ \t]*[=:,]?[ \t]*)("[^"\r\n]*"?|[^\s",;]+))"));
    // Copies the text between the values and puts a mask in place of each value, so names and
    // separators survive: "wlan_key: abc, x" becomes "wlan_key: ***, x".
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A name without a separator after it is part of something else; left as it is.
        if (m.capturedLength(2) == 0)
            continue;
        out += QStringView(text).mid(last, m.capturedStart(3) - last);
        // A quoted value gets both quotes back, even when the closing one is absent from the text.
        out += m.captured(3).startsWith(u'"') ? QStringLiteral("\"***\"") : QStringLiteral("***");
        last = m.capturedEnd(3);
    }
    out += QStringView(text).mid(last);
    return out;
}

bool AppendDebugLogLine(const QString& baseDir, const QString& text) noexcept
{
    // The function is noexcept, so an exception that left it would end the program; both handlers
    // below turn it into a warning and false.
    try {
        // Read once for the name and the stamp: a line written around midnight lands in the file
        // of the day it shows.
        const QDateTime now = debugLogNow();
        const QString fileName = DebugLogFileName(baseDir, now);
        const QString folder = QFileInfo(fileName).absolutePath();
        if (!QDir().mkpath(folder)) {
            qCWarning(lcDebugLog) << "cannot create the debug log folder" << folder;
            return false;
        }
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            qCWarning(lcDebugLog) << "cannot open the debug log" << fileName << file.errorString();
            return false;
        }
        const QByteArray line = FormatDebugLogLine(now, text);
        // One write call per line, so appends of other processes never split a line.
        if (file.write(line) != line.size()) {
            qCWarning(lcDebugLog) << "cannot write the debug log" << fileName << file.errorString();
            return false;
        }
        file.close();
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcDebugLog) << "debug log write failed:" << e.what();
    } catch (...) {
        qCWarning(lcDebugLog) << "debug log write failed";
    }
    return false;
}

void DebugLog(const QString& text) noexcept
{
    try {
        // Tested before the lock is taken, so with the mode off callers never wait for LogLock.
        if (!IsDebugMode())
            return;
        std::lock_guard lock(LogLock);
        AppendDebugLogLine(DebugModeBaseDir(), text);
    } catch (...) {
        qCWarning(lcDebugLog) << "debug log write failed";
    }
}
