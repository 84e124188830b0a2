// Printer clock: conversions between the dialog's six fields and what each printer generation keeps, and the exchanges.
#include "tools/rtc_clock_plan.h"

#include "printer/PrinterCMD.h"

#include <QLoggingCategory>

// Converts between the dialog's six text fields and the clock values of each printer generation,
// and runs the reads and writes. Generation 1 holds the clock as a single timestamp; the others
// use one word per calendar field, plus a time zone when writing. WriteClock parses and converts
// everything before it opens the port, so refused input causes no traffic. Once the port is open,
// both exchanges reach ClosePortQuiet whatever the outcome. On failure, failedWord holds the
// printer word concerned or, for refused input, the reason.
Q_LOGGING_CATEGORY(lcRtcClock, "tools.rtc")

namespace rtc {
namespace {

// A field of at most 4 decimal digits; nullopt otherwise.
std::optional<int> fieldNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    // Checking each character refuses signs, which toInt would accept: "-5" and "+5" both fail.
    // With at most four digits, toInt cannot overflow.
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return t.toInt();
}

QString twoDigits(int n)
{
    // The width is a minimum: 7 gives "07" and 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The vocabulary words of the six calendar fields, in the dialog's order.
constexpr std::string_view kCalendarWords[6] = {CmdWord("year"), CmdWord("month"), CmdWord("date"),
                                                 CmdWord("hour"), CmdWord("minute"), CmdWord("second")};

QByteArrayView view(std::string_view w)
{
    // The view borrows the characters without copying them, so the word must outlive it.
    return QByteArrayView(w.data(), static_cast<qsizetype>(w.size()));
}

QString unquoted(std::string_view w)
{
    // Drops the first and last character, the quotes of the vocabulary word; the word must
    // therefore have at least two characters.
    return QString::fromLatin1(w.data() + 1, static_cast<qsizetype>(w.size()) - 2);
}

// The word of a ClockWrite with its quotes, as the vocabulary holds it.
QByteArray quoted(const char* word)
{
    return QByteArray("\"") + word + '"';
}

}  // namespace

// Turns the six texts into numbers, then checks the date and then the time. The first failure ends
// the parse and, if `why` is given, puts its reason there.
std::optional<QDateTime> ParseClockFields(const ClockFields& f, QString* why)
{
    const QString* texts[6] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
    static const char* const names[6] = {"year", "month", "day", "hour", "minute", "second"};
    int n[6] = {};
    for (int i = 0; i < 6; ++i) {
        const std::optional<int> v = fieldNumber(*texts[i]);
        if (!v) {
            if (why != nullptr)
                *why = QStringLiteral("%1 is not a number").arg(QLatin1String(names[i]));
            return std::nullopt;
        }
        n[i] = *v;
    }
    const QDate date(n[0], n[1], n[2]);
    // QDate checks the month lengths and leap years: 29 February passes for 2024 and fails for
    // 2023.
    if (n[0] < 1 || !date.isValid()) {
        if (why != nullptr)
            *why = QStringLiteral("no such date");
        return std::nullopt;
    }
    if (!QTime::isValid(n[3], n[4], n[5], 0)) {
        if (why != nullptr)
            *why = QStringLiteral("no such time");
        return std::nullopt;
    }
    // UTC serves only as a carrier for the typed wall time; it has no daylight saving gap that
    // could invalidate or move the fields. V20TimestampFor and V10ValuesFor take just the date and
    // time from it.
    return QDateTime(date, QTime(n[3], n[4], n[5]), QTimeZone::utc());
}

ClockFields FieldsOf(const QDateTime& wall, bool twoDigitTime)
{
    const QDate d = wall.date();
    const QTime t = wall.time();
    ClockFields f;
    f.year = QString::number(d.year());
    f.month = QString::number(d.month());
    f.day = QString::number(d.day());
    f.hour = twoDigitTime ? twoDigits(t.hour()) : QString::number(t.hour());
    f.minute = twoDigitTime ? twoDigits(t.minute()) : QString::number(t.minute());
    f.second = twoDigitTime ? twoDigits(t.second()) : QString::number(t.second());
    return f;
}

std::optional<qint64> ParseV20Timestamp(const QString& reply)
{
    const QString t = reply.trimmed();
    // Ten digits always fit in a qint64, so the number cannot overflow before it is compared with
    // the limit.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const qint64 n = t.toLongLong();
    if (n > kV20MaxTimestamp)
        return std::nullopt;
    return n;
}

QDateTime V20ShownTime(qint64 timestamp)
{
    // V20TimestampFor subtracts the same offset, so a time that is written and read back shows the
    // same fields. The two functions must change together.
    return QDateTime::fromSecsSinceEpoch(timestamp + kV20ShownOffsetSeconds, QTimeZone::utc());
}

std::optional<qint64> V20TimestampFor(const QDateTime& shownWall)
{
    // Only the date and time of the argument count; whatever zone it carries is replaced by UTC.
    const QDateTime asUtc(shownWall.date(), shownWall.time(), QTimeZone::utc());
    const qint64 ts = asUtc.toSecsSinceEpoch() - kV20ShownOffsetSeconds;
    // The range is tested after the offset is subtracted, because the limits apply to the value
    // the printer keeps and not to the time shown.
    if (ts < 0 || ts > kV20MaxTimestamp)
        return std::nullopt;
    return ts;
}

std::optional<V10ClockValues> V10ValuesFor(const QDateTime& wall, bool toUtc, const QTimeZone& zone)
{
    V10ClockValues v;
    QDate d = wall.date();
    QTime t = wall.time();
    if (toUtc) {
        // The zone matters only for a conversion; without one the fields pass through unchanged
        // and an invalid zone is not refused.
        if (!zone.isValid())
            return std::nullopt;
        const QDateTime local(d, t, zone);
        // Qt marks a wall time inside the skipped hour as invalid; a valid one keeps its fields.
        if (!local.isValid() || local.date() != d || local.time() != t)
            return std::nullopt;
        const int offsetSeconds = local.offsetFromUtc();
        const QDateTime utc = local.toUTC();
        // The date is taken from the converted value too, since the conversion can cross midnight:
        // 00:30 on 1 May at UTC+2 becomes 22:30 on 30 April.
        d = utc.date();
        t = utc.time();
        // The value is in minutes, positive west of UTC: UTC+2 has an offset of 7200 seconds and
        // gives -120, UTC-5 gives 300.
        v.timeZone = -offsetSeconds / 60;
    }
    v.year = d.year();
    v.month = d.month();
    v.day = d.day();
    v.hour = t.hour();
    v.minute = t.minute();
    v.second = t.second();
    return v;
}

std::array<ClockWrite, 7> V10ClockWrites(const V10ClockValues& v)
{
    // WriteClock sends the entries in this order. The words stand here without quotes, which
    // quoted() adds before sending.
    return {{{"year", QString::number(v.year)},
             {"month", QString::number(v.month)},
             {"date", QString::number(v.day)},
             {"hour", QString::number(v.hour)},
             {"minute", QString::number(v.minute)},
             {"second", QString::number(v.second)},
             {"time_zone", QString::number(v.timeZone)}}};
}

ClockReadResult ReadClock(int generation)
{
    ClockReadResult r;
    // If the port does not open, the result goes back with no field marked as got, and there is
    // nothing to close.
    if (!EnsurePortOpen())
        return r;
    r.opened = true;
    if (generation == 1) {
        int count = 0;
        const QString reply = GetValTraced(view(CmdWord("timestamp")), &count);
        const std::optional<qint64> ts = count > 0 ? ParseV20Timestamp(reply) : std::nullopt;
        if (ts) {
            r.fields = FieldsOf(V20ShownTime(*ts));
            // One timestamp supplies all six fields, so this branch delivers either all of them or
            // none.
            r.got.fill(true);
            r.complete = true;
        } else {
            r.failedWord = QStringLiteral("timestamp");
            qCWarning(lcRtcClock) << "timestamp reply not understood:" << reply.left(32);
        }
    } else {
        QString* out[6] = {&r.fields.year, &r.fields.month, &r.fields.day,
                           &r.fields.hour, &r.fields.minute, &r.fields.second};
        r.complete = true;
        for (int i = 0; i < 6; ++i) {
            int count = 0;
            const QString reply = GetValTraced(view(kCalendarWords[i]), &count);
            // The byte count decides whether a field was read; the reply text is passed on without
            // a check for digits. The first silent field ends the loop, and the fields before it
            // stay marked as got.
            if (count <= 0) {
                r.complete = false;
                r.failedWord = unquoted(kCalendarWords[i]);
                break;
            }
            *out[i] = reply;
            r.got[std::size_t(i)] = true;
        }
    }
    ClosePortQuiet();
    return r;
}

ClockWriteResult WriteClock(int generation, const ClockFields& fields, bool rtcSetToUtc, const QTimeZone& zone)
{
    ClockWriteResult r;
    QString why;
    const std::optional<QDateTime> wall = ParseClockFields(fields, &why);
    if (!wall) {
        r.failedWord = why;
        return r;
    }
    if (generation == 1) {
        const std::optional<qint64> ts = V20TimestampFor(*wall);
        if (!ts) {
            r.failedWord = QStringLiteral("before 1970 or after 2106");
            return r;
        }
        if (!EnsurePortOpen()) {
            r.status = ClockWriteStatus::OpenFailed;
            return r;
        }
        // A true result from SetValLower or DoCmd means failure. The reset is sent only after the
        // timestamp was written; if the reset itself fails, the timestamp has already gone out.
        if (SetValLower(view(CmdWord("timestamp")), QString::number(*ts))) {
            r.status = ClockWriteStatus::WriteFailed;
            r.failedWord = QStringLiteral("timestamp");
        } else if (DoCmd(view(CmdWord("reset_printer")))) {
            r.status = ClockWriteStatus::WriteFailed;
            r.failedWord = QStringLiteral("reset_printer");
        } else {
            r.status = ClockWriteStatus::Done;
        }
        ClosePortQuiet();
        return r;
    }
    const std::optional<V10ClockValues> values = V10ValuesFor(*wall, rtcSetToUtc, zone);
    if (!values) {
        r.failedWord = QStringLiteral("no such local time");
        return r;
    }
    if (!EnsurePortOpen()) {
        r.status = ClockWriteStatus::OpenFailed;
        return r;
    }
    // Done is assumed first and replaced at the first failed write. The words go out one by one,
    // so a failure at "hour" comes after year, month and date were sent, and the remaining words
    // are skipped.
    r.status = ClockWriteStatus::Done;
    for (const ClockWrite& w : V10ClockWrites(*values)) {
        if (SetValLower(quoted(w.word), w.value)) {
            r.status = ClockWriteStatus::WriteFailed;
            r.failedWord = QLatin1String(w.word);
            break;
        }
    }
    ClosePortQuiet();
    return r;
}

}  // namespace rtc
