// Tests of the clock conversions: the fields, the V20 timestamp in UTC+8 and the V10 values in fixed zones with daylight-saving edges.
#include "tools/rtc_clock_plan.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

// Carries plain clock digits in a QDateTime. UTC has no daylight saving, so even an hour that some
// zone skips, such as 02:30 on a spring change day, can be built here.
QDateTime wall(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The fields as typed, and whether together they make a real date and time.
struct FieldCase {
    const char* name;
    rtc::ClockFields fields;
    bool valid;
};
// Each refused row has one thing wrong, so a failure points at one rule. 2024 is a leap year and
// has February 29, 2023 does not. Leading zeros are accepted, but blanks, signs, letters and a
// fifth digit are not.
const FieldCase kFieldCases[] = {
    {"an ordinary date and time", {"2024", "5", "17", "13", "45", "9"}, true},
    {"leading zeros", {"2024", "05", "07", "03", "04", "09"}, true},
    {"February 29 of a leap year", {"2024", "2", "29", "0", "0", "0"}, true},
    {"February 29 of another year", {"2023", "2", "29", "0", "0", "0"}, false},
    {"April 31", {"2024", "4", "31", "0", "0", "0"}, false},
    {"month 13", {"2024", "13", "1", "0", "0", "0"}, false},
    {"month 0", {"2024", "0", "1", "0", "0", "0"}, false},
    {"day 0", {"2024", "1", "0", "0", "0", "0"}, false},
    {"hour 24", {"2024", "1", "1", "24", "0", "0"}, false},
    {"minute 60", {"2024", "1", "1", "0", "60", "0"}, false},
    {"second 60", {"2024", "1", "1", "0", "0", "60"}, false},
    {"year 0", {"0", "1", "1", "0", "0", "0"}, false},
    {"an empty field", {"2024", "1", "", "0", "0", "0"}, false},
    {"a blank field", {"2024", "1", " ", "0", "0", "0"}, false},
    {"a letter", {"2024", "1a", "1", "0", "0", "0"}, false},
    {"a sign", {"2024", "-1", "1", "0", "0", "0"}, false},
    {"five digits", {"20240", "1", "1", "0", "0", "0"}, false},
};

}  // namespace

TEST(RtcClockPlan, RefusesFieldsThatAreNotADateAndTime)
{
    for (const FieldCase& c : kFieldCases) {
        // Adds the name of the row to each failure message, as the checks in the loop are the same
        // for every row.
        SCOPED_TRACE(c.name);
        QString why;
        const std::optional<QDateTime> t = rtc::ParseClockFields(c.fields, &why);
        EXPECT_EQ(t.has_value(), c.valid);
        // The reason must be filled exactly when the fields are refused, and stay empty when they
        // are accepted.
        EXPECT_EQ(why.isEmpty(), c.valid);
    }
}

TEST(RtcClockPlan, FillsTheFieldsAsNumbersOrWithTwoDigitTimes)
{
    // Every field after the year is below ten, so padding would show anywhere. With the second
    // argument true only hour, minute and second get it: "07", but month "3".
    const QDateTime t = wall(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(rtc::FieldsOf(t), (rtc::ClockFields{"2024", "3", "5", "7", "8", "9"}));
    EXPECT_EQ(rtc::FieldsOf(t, true), (rtc::ClockFields{"2024", "3", "5", "07", "08", "09"}));
}

namespace {

// A count of seconds since 1970 in UTC, with the clock digits it stands for eight hours ahead.
struct TimestampCase {
    const char* name;
    qint64 timestamp;
    QDateTime shown;  // in UTC+8
};
// The digits shown are the count plus 28800 seconds. For example 1704124800 is 16:00 UTC on
// January 1, and eight hours more make it 00:00 on January 2. The first and last rows are the two
// ends of the range, 0 and 2^32 - 1.
const TimestampCase kTimestampCases[] = {
    {"the start of the count shows 08:00", 0, wall(1970, 1, 1, 8, 0, 0)},
    {"2024-01-01 08:00 in UTC+8 is midnight UTC", 1704067200, wall(2024, 1, 1, 8, 0, 0)},
    {"the day changes at 16:00 UTC", 1704124800, wall(2024, 1, 2, 0, 0, 0)},
    {"a leap day", 1709164800, wall(2024, 2, 29, 8, 0, 0)},
    {"the largest 32-bit count", 4294967295LL, wall(2106, 2, 7, 14, 28, 15)},
};

}  // namespace

TEST(RtcClockPlan, V20ShowsAndTakesTheTimestampInUtcPlus8)
{
    for (const TimestampCase& c : kTimestampCases) {
        SCOPED_TRACE(c.name);
        // QDateTime compares moments, not digits. The result must therefore carry its UTC+8 digits
        // labelled as UTC, as wall() does; the same digits in a real UTC+8 zone would compare as
        // eight hours off.
        EXPECT_EQ(rtc::V20ShownTime(c.timestamp), c.shown);
        EXPECT_EQ(rtc::V20TimestampFor(c.shown), std::optional<qint64>(c.timestamp));
    }
}

TEST(RtcClockPlan, V20RefusesTimesOutsideTheTimestampRange)
{
    // One second past each end: 07:59:59 would give -1, and 14:28:16 would give 4294967296, which
    // no longer fits 32 bits.
    EXPECT_FALSE(rtc::V20TimestampFor(wall(1970, 1, 1, 7, 59, 59)));
    EXPECT_FALSE(rtc::V20TimestampFor(wall(2106, 2, 7, 14, 28, 16)));
}

TEST(RtcClockPlan, V20TimestampRepliesAreDecimalDigitsOnly)
{
    EXPECT_EQ(rtc::ParseV20Timestamp(QStringLiteral("1700000000")), std::optional<qint64>(1700000000));
    // Blanks and the line end around the digits are dropped.
    EXPECT_EQ(rtc::ParseV20Timestamp(QStringLiteral(" 42\r\n")), std::optional<qint64>(42));
    // "1e9" and "0x10" are numbers to some parsers, but here only plain decimal digits count.
    // 4294967296 is all digits and is refused for being one too large.
    for (const char* bad : {"", "abc", "-1", "12a", "4294967296", "1e9", "0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(rtc::ParseV20Timestamp(QString::fromLatin1(bad)));
    }
}

namespace {

// The typed digits are meant in the named zone, although wall() labels them UTC. An empty result
// means that the zone has no such time on that day.
struct ZoneCase {
    const char* name;
    const char* zone;
    QDateTime typed;
    std::optional<rtc::V10ClockValues> sent;
};
// The first six values are the time in UTC. The last is the minutes to add to local time to reach
// UTC, so it is negative east of it: Berlin in summer turns 12:00 into 10:00 with -120, New York
// turns 20:00 into 00:00 of the next day with 240. In Berlin's repeated hour 02:30 happens at
// 00:30 and at 01:30 UTC; the later one, in standard time, is taken.
const ZoneCase kZoneCases[] = {
    {"UTC+8 at noon", "Asia/Shanghai", wall(2024, 6, 1, 12, 0, 0), rtc::V10ClockValues{2024, 6, 1, 4, 0, 0, -480}},
    {"UTC+8 just after midnight goes back a day and a year", "Asia/Shanghai", wall(2024, 1, 1, 0, 30, 0),
     rtc::V10ClockValues{2023, 12, 31, 16, 30, 0, -480}},
    {"Berlin in winter", "Europe/Berlin", wall(2024, 1, 15, 12, 0, 0), rtc::V10ClockValues{2024, 1, 15, 11, 0, 0, -60}},
    {"Berlin in summer", "Europe/Berlin", wall(2024, 7, 15, 12, 0, 0), rtc::V10ClockValues{2024, 7, 15, 10, 0, 0, -120}},
    {"Berlin, the last second before the clocks go forward", "Europe/Berlin", wall(2024, 3, 31, 1, 59, 59),
     rtc::V10ClockValues{2024, 3, 31, 0, 59, 59, -60}},
    {"Berlin, the skipped hour does not exist", "Europe/Berlin", wall(2024, 3, 31, 2, 30, 0), std::nullopt},
    {"Berlin, the first second after the clocks go forward", "Europe/Berlin", wall(2024, 3, 31, 3, 0, 0),
     rtc::V10ClockValues{2024, 3, 31, 1, 0, 0, -120}},
    {"Berlin, the repeated hour is taken in standard time", "Europe/Berlin", wall(2024, 10, 27, 2, 30, 0),
     rtc::V10ClockValues{2024, 10, 27, 1, 30, 0, -60}},
    {"Berlin, after the clocks went back", "Europe/Berlin", wall(2024, 10, 27, 3, 0, 0),
     rtc::V10ClockValues{2024, 10, 27, 2, 0, 0, -60}},
    {"New York, the skipped hour does not exist", "America/New_York", wall(2024, 3, 10, 2, 30, 0), std::nullopt},
    {"New York in summer, west of UTC", "America/New_York", wall(2024, 7, 4, 20, 0, 0),
     rtc::V10ClockValues{2024, 7, 5, 0, 0, 0, 240}},
    {"New York, the repeated hour is taken in standard time", "America/New_York", wall(2024, 11, 3, 1, 30, 0),
     rtc::V10ClockValues{2024, 11, 3, 6, 30, 0, 300}},
    {"India, a half-hour offset", "Asia/Kolkata", wall(2024, 5, 1, 10, 0, 0), rtc::V10ClockValues{2024, 5, 1, 4, 30, 0, -330}},
};

}  // namespace

TEST(RtcClockPlan, V10WithTheUtcFeatureUsesTheZonesRealOffsetAtThatDate)
{
    for (const ZoneCase& c : kZoneCases) {
        SCOPED_TRACE(c.name);
        const QTimeZone zone(c.zone);
        // The zone comes from the time zone data of the machine. Where that is missing, the test
        // stops here instead of reporting wrong clock values.
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(rtc::V10ValuesFor(c.typed, true, zone), c.sent);
    }
}

TEST(RtcClockPlan, V10WithoutTheFeatureSendsTheTimeAsTypedAndZoneZero)
{
    const QTimeZone zone("Europe/Berlin");
    // Even the hour the zone skips: the printer keeps the time as typed.
    EXPECT_EQ(rtc::V10ValuesFor(wall(2024, 3, 31, 2, 30, 0), false, zone),
              (rtc::V10ClockValues{2024, 3, 31, 2, 30, 0, 0}));
}

TEST(RtcClockPlan, V10WordsGoInTheirOrderWithDecimalTexts)
{
    // The minute and second are single digits, to show that the texts are not padded, and the zone
    // is negative, to show that its sign is kept.
    const auto writes = rtc::V10ClockWrites(rtc::V10ClockValues{2024, 6, 1, 4, 5, 6, -480});
    const char* words[] = {"year", "month", "date", "hour", "minute", "second", "time_zone"};
    const char* values[] = {"2024", "6", "1", "4", "5", "6", "-480"};
    for (int i = 0; i < 7; ++i) {
        // The word is a C string, so its characters have to be compared; a plain comparison would
        // look at the pointers.
        EXPECT_STREQ(writes[std::size_t(i)].word, words[i]);
        EXPECT_EQ(writes[std::size_t(i)].value, QLatin1String(values[i]));
    }
}
