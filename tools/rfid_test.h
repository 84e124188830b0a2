// RFID test logic: input checks and bounds, the tag read argument, the tag text, and the exchanges through the device object.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TDevPrt;

inline constexpr int RfidPowerMin = 0;        // RF read and write power
inline constexpr int RfidPowerMax = 27;
inline constexpr int RfidReadLengthMin = 2;   // tag bytes to read, even
inline constexpr int RfidReadLengthMax = 12;
inline constexpr int RfidTagReadMaxBytes = 256;
inline constexpr int RfidTagReadWaitMs = 1000;  // the tag reader's time before the reply is read

// A power as typed (trimmed): an integer 0..27, else nullopt.
std::optional<int> CheckRfidPower(const QString& text);
// A tag read length as typed (trimmed): an even integer 2..12, else nullopt.
std::optional<int> CheckRfidReadLength(const QString& text);

// The four number edits of the frame, for their bounds on leaving them.
enum class RfidEdit { ReadPower, WritePower, PosOffset, ReadLength };
// The text an edit takes when left: empty becomes "0" and nothing else is checked; else the offset is at
// least 0, a power 0..27, the read length 2..12. A text that is not a number stays as it is (the set and
// read buttons refuse it).
QString RfidEditOnExit(RfidEdit edit, const QString& text);

// The value of setval "rfid_wr": "r,h,2,1," + length for the first area item, "r,h,0,2," + length for
// the second; the length as typed.
QString RfidReadArgument(int areaIndex, const QString& lengthText);

// Every byte of the reply that is not 0, one character each.
QString RfidTagText(const QByteArray& reply);
// The label beside the tag: half the text's length when even, empty when odd.
QString RfidInputLengthText(const QString& tagText);

// ---- Exchanges (each opens the port before and closes it after) -------------------------------------------

struct RfidResult {
    bool opened = false;   // the port opened (else the device object showed its box)
    bool ok = false;       // every command was written (and, for reads, a reply came)
    QString text;          // the value or tag text read
};

// do "rfid_calibrate".
RfidResult RfidCalibrate(TDevPrt& dev);
// getval of `word` ("rfid_read_power", ...); ok when a reply came.
RfidResult RfidReadValue(TDevPrt& dev, const QByteArray& word);
// setval of `word` with `value`; ok when the open and the write succeeded.
RfidResult RfidSetValue(TDevPrt& dev, const QByteArray& word, const QString& value);
// setval "rfid_wr" with the argument, the reader's wait, one read of at most 256 bytes that fails when
// nothing comes; ok when the write and the read succeeded.
RfidResult RfidReadTag(TDevPrt& dev, const QString& argument);
