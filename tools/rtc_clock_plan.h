// Printer clock: conversions between the dialog's six fields and what each printer generation keeps, and the exchanges.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

namespace rtc {

// The texts of the six edits (year, month, day, hour, minute, second).
struct ClockFields {
    QString year, month, day, hour, minute, second;
    bool operator==(const ClockFields&) const = default;
};

// A wall-clock date and time as typed, without a zone (kept as a UTC QDateTime only for arithmetic).
// Refused (nullopt) with `why` set: an empty or non-decimal field, a field with more than 4 digits, or
// a date or time that does not exist (February 30, hour 24, second 60).
std::optional<QDateTime> ParseClockFields(const ClockFields& fields, QString* why = nullptr);

// The six edits for a date-time: numbers without leading zeros, or (twoDigitTime) hour, minute and
// second as two digits as the computer-time button fills them.
ClockFields FieldsOf(const QDateTime& wall, bool twoDigitTime = false);

// ---- Generation 1 (V20): "timestamp", whole seconds since 1970-01-01 00:00 UTC ----

// The dialog shows and takes the printer clock in UTC+8, whatever the computer's zone.
inline constexpr qint64 kV20ShownOffsetSeconds = 8 * 3600;
// The largest timestamp the printer keeps (32 bits, seconds).
inline constexpr qint64 kV20MaxTimestamp = 4294967295LL;

// A getval "timestamp" reply: decimal digits (blanks around them ignored), 0..kV20MaxTimestamp.
std::optional<qint64> ParseV20Timestamp(const QString& reply);
// The wall time the dialog shows for a timestamp: UTC + 8 hours.
QDateTime V20ShownTime(qint64 timestamp);
// The timestamp for a shown wall time (minus 8 hours); nullopt when outside 0..kV20MaxTimestamp.
std::optional<qint64> V20TimestampFor(const QDateTime& shownWall);

// ---- Generation 2 (V10): "year" ... "second" and "time_zone" ----

struct V10ClockValues {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int timeZone = 0;  // minutes, UTC - local (-480 for UTC+8); 0 when the printer keeps local time
    bool operator==(const V10ClockValues&) const = default;
};

// What a V10 printer receives for a wall time typed in the dialog. Without `toUtc` (the printer keeps
// the time as typed) the six values are the typed ones and the zone 0. With `toUtc` the wall time is read
// in `zone` with that zone's real offset at that date (daylight saving included) and the values are the
// UTC time, the zone value the bias at that moment. A wall time that the zone skips (the hour the clocks
// jump forward) does not exist and is refused (nullopt); an hour that occurs twice (the clocks go back)
// is taken as its later occurrence, in standard time.
std::optional<V10ClockValues> V10ValuesFor(const QDateTime& wall, bool toUtc, const QTimeZone& zone);

// The seven setval words in the order they are sent, with their decimal texts.
struct ClockWrite {
    const char* word;  // without quotes
    QString value;
};
std::array<ClockWrite, 7> V10ClockWrites(const V10ClockValues& values);

// ---- Exchanges over the text command layer (the global port) ----

struct ClockReadResult {
    bool opened = false;  // the port could be opened (else its box was shown)
    bool complete = false;  // every word was read and understood
    ClockFields fields;     // the fields read; the fields not read stay empty
    std::array<bool, 6> got{};  // which of the six fields were read
    QString failedWord;     // the word whose read failed
};
// Opens the port when needed (EnsurePortOpen), reads the clock and closes (ClosePortQuiet). V20: getval
// "timestamp", shown in UTC+8; a reply that is not a timestamp is a failure and fills nothing. V10:
// getval of the six words, each reply as it came; the first one that brings nothing ends the read.
ClockReadResult ReadClock(int generation);

enum class ClockWriteStatus {
    Done,          // every command was written
    InvalidInput,  // a field or the date-time was refused; nothing was sent
    OpenFailed,    // the port could not be opened (its box was shown); nothing was sent
    WriteFailed,   // a command could not be written; the later ones were not sent
};
struct ClockWriteResult {
    ClockWriteStatus status = ClockWriteStatus::InvalidInput;
    QString failedWord;  // InvalidInput: why; WriteFailed: the word
};
// V20: setval "timestamp" then do "reset_printer". V10: the seven setval words (V10ValuesFor with
// `rtcSetToUtc`). Opens when needed and closes afterwards. Nothing is sent unless every field is valid.
ClockWriteResult WriteClock(int generation, const ClockFields& fields, bool rtcSetToUtc, const QTimeZone& zone);

}  // namespace rtc
