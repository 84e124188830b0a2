// Numbered-parameter frames: getkey/setkey frames and their replies, value encoders, and the routines per type.
#include "printer/PrinterNumKey_CMD_Key.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "printer/mdlPrinterLib_ESC.h"

#include <QLoggingCategory>
#include <algorithm>
#include <atomic>
#include <vector>

Q_LOGGING_CATEGORY(lcNumKey, "printer.numkey")

namespace {

const QByteArray& framePrefix()
{
    static const QByteArray prefix("\x1b\x1c& V1 ", 7);
    return prefix;
}
constexpr char kGetKey[] = "getkey";
constexpr char kSetKey[] = "setkey";
constexpr int kVerbLength = 6;  // bytes of "getkey" / "setkey"

constexpr std::uint32_t kReplyWaitMs = 60;  // between a getkey frame and the read of its reply
constexpr int kReplyLimitMs = 3000;         // a reply arriving in pieces is gathered for at most this long
constexpr int kTextReadMax = 128;           // bytes asked for by one text read
constexpr int kTextBufferLength = 256;      // bytes of the text read buffer
constexpr int kDrainChunk = 256;            // bytes per read while draining
constexpr int kDrainMaxBytes = 4096;        // a drain drops at most this many bytes
constexpr int kDrainMaxMs = 2000;           // and runs at most this long

// Set when an exchange may have left bytes in the input: a read that failed or came short (the rest or a
// late reply may still come), a reply longer than asked, a write that failed half-way. The next getkey
// then also drains with waiting reads; after a clean exchange only what has already arrived is dropped,
// since each waiting read costs the link's first-byte time.
std::atomic<bool> g_inputMayHoldStale{false};
// A getkey got no reply at all: the next one first waits the link's short late-reply time for it.
std::atomic<bool> g_replyMayBeLate{false};

qint64 elapsedSince(std::uint32_t start) { return core::tickDiff(start, core::tickCount()); }

// Before every getkey: drops the input that has already arrived (an unsolicited or second reply after a
// clean exchange), without waiting; after a suspect exchange, or while input is still streaming in, also
// drains with waiting reads. Bounded in bytes and time. LastEscResult is left alone.
void drainStaleInput()
{
    const EscDroppedInput arrived = EscDropArrivedInput();
    if (arrived.bytes > 0)
        qCWarning(lcNumKey) << "dropped" << arrived.bytes << "input bytes that arrived after the last reply";
    const bool suspect = g_inputMayHoldStale.exchange(false);
    const bool late = g_replyMayBeLate.exchange(false);
    if (!suspect && !arrived.cutOff) {
        if (late) {
            const int dropped = EscDropLateReply(kDrainMaxBytes, kDrainMaxMs);
            if (dropped > 0)
                qCWarning(lcNumKey) << "dropped" << dropped << "bytes of a reply that came late";
        }
        return;
    }
    char chunk[kDrainChunk];
    const std::uint32_t start = core::tickCount();
    int dropped = 0;
    for (;;) {
        int count = 0;
        const int result = EscReadData(chunk, kDrainChunk, count);
        if (result != 0 || count <= 0)
            break;
        dropped += count;
        if (dropped >= kDrainMaxBytes || elapsedSince(start) > kDrainMaxMs) {
            g_inputMayHoldStale = true;  // still streaming: try again before the next getkey
            break;
        }
    }
    if (dropped > 0)
        qCWarning(lcNumKey) << "dropped" << dropped << "stale input bytes before a getkey";
}

const char* keyName(std::uint16_t id)
{
    const NumKeyDef* def = FindNumKey(id);
    return def != nullptr ? def->name : "(unlisted key)";
}

// One getkey exchange of a number or raw value of `size` bytes.
struct KeyReply {
    QByteArray bytes;   // `size` bytes; bytes that did not come are 0
    int count = 0;      // bytes received (may be size + 1 when the reply was too long)
    bool failed = false;  // write or read reported an error
    bool opened = true;   // false when the port could not be opened (nothing sent)
    bool exact() const { return !failed && count == bytes.size(); }
    bool tooLong() const { return count > bytes.size(); }
};

bool openIfAsked(bool openPort) { return !openPort || EscOpenPortWithMessage(); }

void closeIfAsked(bool openPort)
{
    if (openPort)
        EscCloseAndDestroy();
}

// Sends the getkey frame and gathers the reply: reads until `size` bytes came, a read brings nothing or
// fails, or kReplyLimitMs have passed. Each read asks for one byte more than missing, so a reply longer
// than the parameter shows up as too long instead of leaving its tail for the next parameter.
KeyReply exchangeKey(bool openPort, std::uint8_t zone, std::uint16_t id, int size)
{
    KeyReply reply;
    reply.bytes = QByteArray(size, '\0');
    if (!openIfAsked(openPort)) {
        reply.opened = false;
        return reply;
    }
    drainStaleInput();
    const int written = EscWriteData(BuildGetKeyFrame(zone, id, static_cast<std::uint8_t>(size)));
    LastEscResult = written;
    if (written != 0) {
        qCWarning(lcNumKey) << "getkey" << keyName(id) << "write failed:" << written << EscResultText(written);
        reply.failed = true;
        g_inputMayHoldStale = true;
        closeIfAsked(openPort);
        return reply;
    }
    core::waitMs(kReplyWaitMs);

    QByteArray gathered(size + 1, '\0');
    const std::uint32_t start = core::tickCount();
    for (int reads = 0; reads <= size; ++reads) {  // every read but the last brings at least one byte
        const int room = size + 1 - reply.count;
        int count = 0;
        const int result = EscReadData(gathered.data() + reply.count, room, count);
        LastEscResult = result;
        count = std::clamp(count, 0, room);
        reply.count += count;
        if (result != 0) {
            reply.failed = true;
            break;
        }
        if (count == 0 || reply.count >= size || elapsedSince(start) > kReplyLimitMs)
            break;
    }
    if (!reply.exact()) {
        // A part or a surplus may be followed by more. No reply at all has already cost its first-byte
        // wait: what comes later is dropped before the next getkey without waiting a second time.
        if (reply.count > 0 || reply.failed)
            g_inputMayHoldStale = true;
        else
            g_replyMayBeLate = true;
        qCWarning(lcNumKey).nospace() << "getkey " << keyName(id) << " (" << id << "): " << reply.count << " of "
                                      << size << " bytes" << (reply.failed ? ", read failed" : "");
    } else {
        reply.bytes = gathered.left(size);
    }
    closeIfAsked(openPort);
    return reply;
}

// Result of the byte, word and dword getters: the count, or -1 for a failed or too long read.
int countResult(const KeyReply& reply)
{
    if (reply.failed || reply.tooLong())
        return -1;
    return reply.count;
}

std::uint32_t littleEndian(const QByteArray& bytes)
{
    std::uint32_t value = 0;
    for (int i = static_cast<int>(bytes.size()) - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

bool refuse(std::uint16_t id, KeyValueError error)
{
    qCWarning(lcNumKey) << "setkey" << keyName(id) << "(" << id << ") not sent:" << KeyValueErrorText(error);
    LastEscResult = ErrKeyValueRefused;
    return true;
}

// Writes one setkey frame; true when the write failed.
bool sendSetKey(std::uint8_t zone, std::uint16_t id, const QByteArray& value)
{
    const QByteArray frame = BuildSetKeyFrame(zone, id, value);
    if (frame.isEmpty())
        return refuse(id, KeyValueError::BadSize);
    const int written = EscWriteData(frame);
    LastEscResult = written;
    if (written != 0) {
        qCWarning(lcNumKey) << "setkey" << keyName(id) << "write failed:" << written << EscResultText(written);
        g_inputMayHoldStale = true;
        return true;
    }
    return false;
}

bool setNumber(std::uint8_t zone, std::uint16_t id, qint64 value, int size, bool allowNegative)
{
    const KeyValueBytes encoded = EncodeKeyNumber(value, size, allowNegative);
    if (!encoded.ok())
        return refuse(id, encoded.error);
    return sendSetKey(zone, id, encoded.bytes);
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString lowerAsciiLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

KeyValueBytes refused(KeyValueError error) { return KeyValueBytes{QByteArray(), error}; }

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// One byte of a MAC address: one or two hexadecimal digits, blanks around ignored.
std::optional<std::uint8_t> parseHexPair(const QString& text, KeyValueError& error)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::all_of(t.begin(), t.end(), isHexDigit)) {
        error = KeyValueError::NotANumber;
        return std::nullopt;
    }
    if (t.size() > 2) {
        error = KeyValueError::OutOfRange;
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(t.toUInt(nullptr, 16));
}

}  // namespace

bool IsKeyOnlyModel(const QString& baseModelName)
{
    // A name holding a comma would match across two members of the list.
    return !baseModelName.isEmpty() && !baseModelName.contains(QLatin1Char(',')) &&
           IsInCommaList(baseModelName, QString::fromLatin1(KeyOnlyModels));
}

// ---- Frames ----

QByteArray NumKeyFrame::toBytes() const
{
    if (isSet && value.size() != size)
        return QByteArray();
    QByteArray out;
    out.reserve(HeadLength + (isSet ? size : 0));
    out += framePrefix();
    out += isSet ? kSetKey : kGetKey;
    out += "\r\n";
    out += static_cast<char>(zone);
    out += static_cast<char>(id & 0xFF);
    out += static_cast<char>(id >> 8);
    out += static_cast<char>(size);
    if (isSet)
        out += value;
    return out;
}

std::optional<NumKeyFrame> NumKeyFrame::parse(const QByteArray& bytes, int* consumed)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (bytes.size() < HeadLength || !bytes.startsWith(framePrefix()))
        return std::nullopt;
    const QByteArray verb = bytes.mid(framePrefix().size(), kVerbLength);
    const int crlfAt = static_cast<int>(framePrefix().size()) + kVerbLength;
    if ((verb != kGetKey && verb != kSetKey) || bytes.mid(crlfAt, 2) != "\r\n")
        return std::nullopt;
    NumKeyFrame frame;
    frame.isSet = verb == kSetKey;
    frame.zone = static_cast<std::uint8_t>(bytes[15]);
    frame.id = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[16]) |
                                          (static_cast<std::uint8_t>(bytes[17]) << 8));
    frame.size = static_cast<std::uint8_t>(bytes[18]);
    int length = HeadLength;
    if (frame.isSet) {
        if (bytes.size() < HeadLength + frame.size)
            return std::nullopt;
        frame.value = bytes.mid(HeadLength, frame.size);
        length += frame.size;
    }
    if (consumed != nullptr)
        *consumed = length;
    return frame;
}

QByteArray BuildGetKeyFrame(std::uint8_t zone, std::uint16_t id, std::uint8_t size)
{
    NumKeyFrame frame;
    frame.zone = zone;
    frame.id = id;
    frame.size = size;
    return frame.toBytes();
}

QByteArray BuildSetKeyFrame(std::uint8_t zone, std::uint16_t id, const QByteArray& value)
{
    if (value.isEmpty() || value.size() > 255)
        return QByteArray();
    NumKeyFrame frame;
    frame.isSet = true;
    frame.zone = zone;
    frame.id = id;
    frame.size = static_cast<std::uint8_t>(value.size());
    frame.value = value;
    return frame.toBytes();
}

QByteArray BuildKeyDoFrame(const QByteArray& quotedName)
{
    return framePrefix() + "do " + quotedName + "\r\n";
}

// ---- Replies ----

std::optional<std::uint32_t> ParseKeyNumberReply(const QByteArray& reply, int size)
{
    if ((size != 1 && size != 2 && size != 4) || reply.size() != size)
        return std::nullopt;
    return littleEndian(reply);
}

QString ParseKeyTextReply(const QByteArray& reply, const platform::AnsiCodec& codec)
{
    const qsizetype nul = reply.indexOf('\0');
    return codec.decode(nul >= 0 ? reply.left(nul) : reply);
}

// ---- Values ----

const char* KeyValueErrorText(KeyValueError error)
{
    switch (error) {
    case KeyValueError::None:
        return "no error";
    case KeyValueError::NotANumber:
        return "not a decimal number";
    case KeyValueError::OutOfRange:
        return "number out of range for the parameter's size";
    case KeyValueError::TooLong:
        return "text too long for the parameter";
    case KeyValueError::NotInCodePage:
        return "text has characters the printer code page cannot hold";
    case KeyValueError::ControlCharacter:
        return "text holds a control character";
    case KeyValueError::WrongLength:
        return "wrong number of bytes or octets";
    case KeyValueError::BadSize:
        return "parameter size must be 1 to 255 bytes";
    }
    return "unknown error";
}

std::optional<qint64> ParseKeyNumber(const QString& text)
{
    const QString t = text.trimmed();
    int digitsFrom = 0;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        digitsFrom = 1;
    if (t.size() <= digitsFrom || t.size() - digitsFrom > 18)  // 18 digits fit a qint64 with room
        return std::nullopt;
    for (qsizetype i = digitsFrom; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool KeyNumberFits(qint64 value, int size, bool allowNegative)
{
    if (size != 1 && size != 2 && size != 4)
        return false;
    const int bits = 8 * size;
    if (allowNegative)
        return value >= -(qint64{1} << (bits - 1)) && value < (qint64{1} << (bits - 1));
    return value >= 0 && value < (qint64{1} << bits);
}

KeyValueBytes EncodeKeyNumber(qint64 value, int size, bool allowNegative)
{
    if (size != 1 && size != 2 && size != 4)
        return refused(KeyValueError::BadSize);
    if (!KeyNumberFits(value, size, allowNegative))
        return refused(KeyValueError::OutOfRange);
    const auto bits = static_cast<std::uint64_t>(value);  // two's complement for negative values
    KeyValueBytes out;
    for (int i = 0; i < size; ++i)
        out.bytes.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return out;
}

KeyValueBytes EncodeKeyText(const QString& text, int size, bool lowerCase, const platform::AnsiCodec& codec)
{
    if (size < 1 || size > 255)
        return refused(KeyValueError::BadSize);
    const QString value = lowerCase ? lowerAsciiLetters(text) : text;
    if (hasControlCharacter(value))
        return refused(KeyValueError::ControlCharacter);
    const std::optional<QByteArray> bytes = codec.encode(value);
    if (!bytes)
        return refused(KeyValueError::NotInCodePage);
    if (bytes->size() > size)
        return refused(KeyValueError::TooLong);
    KeyValueBytes out;
    out.bytes = *bytes;
    out.bytes.append(QByteArray(size - bytes->size(), '\0'));
    return out;
}

KeyValueBytes EncodeKeyAddress(const QStringList& octets, bool keyOnlyModel)
{
    if (octets.size() != 4)
        return refused(KeyValueError::WrongLength);
    QByteArray inAddressOrder;
    for (const QString& octet : octets) {
        const std::optional<qint64> n = ParseKeyNumber(octet);
        if (!n || octet.trimmed().startsWith(QLatin1Char('+')))
            return refused(KeyValueError::NotANumber);
        if (*n < 0 || *n > 255)
            return refused(KeyValueError::OutOfRange);
        inAddressOrder.append(static_cast<char>(*n));
    }
    KeyValueBytes out;
    out.bytes = inAddressOrder;
    if (!keyOnlyModel)
        std::reverse(out.bytes.begin(), out.bytes.end());
    return out;
}

KeyValueBytes EncodeKeyAddress(const QString& dotted, bool keyOnlyModel)
{
    return EncodeKeyAddress(dotted.trimmed().split(QLatin1Char('.')), keyOnlyModel);
}

QString DecodeKeyAddress(const QByteArray& bytes, bool keyOnlyModel)
{
    if (bytes.size() != 4)
        return QString();
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        const int at = keyOnlyModel ? i : 3 - i;
        parts << QString::number(static_cast<std::uint8_t>(bytes[at]));
    }
    return parts.join(QLatin1Char('.'));
}

KeyValueBytes EncodeKeyMac(const QStringList& pairs)
{
    if (pairs.size() != 6)
        return refused(KeyValueError::WrongLength);
    KeyValueBytes out;
    for (const QString& pair : pairs) {
        KeyValueError error = KeyValueError::None;
        const std::optional<std::uint8_t> b = parseHexPair(pair, error);
        if (!b)
            return refused(error);
        out.bytes.append(static_cast<char>(*b));
    }
    return out;
}

KeyValueBytes EncodeKeyMac(const QString& text) { return EncodeKeyMac(text.trimmed().split(QLatin1Char(':'))); }

QString DecodeKeyMac(const QByteArray& bytes)
{
    if (bytes.size() != 6)
        return QString();
    return QString::fromLatin1(bytes.toHex(':').toUpper());
}

// ---- Getters ----

namespace {

// One getkey of a fixed-size value: the selector must be the value's type; the reply counts only when it
// has exactly `size` bytes, which `take` turns into the value. Result as the getters give it.
template <typename T, typename Take>
int getKeyValue(int selector, int expectedSelector, int size, int& success, bool openPort, std::uint8_t zone,
                std::uint16_t id, T& value, Take take)
{
    success = 0;
    if (selector != expectedSelector)
        return 0;
    const KeyReply reply = exchangeKey(openPort, zone, id, size);
    if (!reply.opened)
        return 0;
    if (reply.exact()) {
        value = take(reply.bytes);
        success = 1;
    }
    return countResult(reply);
}

}  // namespace

int GetKeyByte(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
               std::uint8_t& value)
{
    value = 0;
    return getKeyValue(selector, KeyTypeByte, 1, success, openPort, zone, id, value,
                       [](const QByteArray& b) { return static_cast<std::uint8_t>(b[0]); });
}

int GetKeyWord(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
               std::uint16_t& value)
{
    value = 0;
    return getKeyValue(selector, KeyTypeWord, 2, success, openPort, zone, id, value,
                       [](const QByteArray& b) { return static_cast<std::uint16_t>(littleEndian(b)); });
}

int OpenAndGetKeyWord(int selector, int& success, bool closeAfter, std::uint8_t zone, std::uint16_t id,
                      std::uint16_t& value)
{
    success = 0;
    value = 0;
    if (selector != KeyTypeWord)
        return 0;
    if (!EscOpenPortWithMessage())
        return 0;
    const int result = GetKeyWord(selector, success, false, zone, id, value);
    closeIfAsked(closeAfter);
    return result;
}

int GetKeyDword(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
                std::uint32_t& value)
{
    value = 0;
    return getKeyValue(selector, KeyTypeDword, 4, success, openPort, zone, id, value,
                       [](const QByteArray& b) { return littleEndian(b); });
}

int GetKeyDwordToBuffer(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
                        QByteArray& bytes)
{
    bytes = QByteArray(4, '\0');
    return getKeyValue(selector, KeyTypeDword, 4, success, openPort, zone, id, bytes,
                       [](const QByteArray& b) { return b; });
}

int GetKeyString(int selector, int& success, bool /*openPort*/, QString& text, int size, std::uint8_t zone,
                 std::uint16_t id)
{
    success = 0;
    text.clear();
    if (selector != KeyTypeText)
        return 0;
    if (size < 1 || size > 255) {
        qCWarning(lcNumKey) << "getkey" << keyName(id) << "not sent: text size" << size << "outside 1..255";
        return 0;
    }
    drainStaleInput();
    const int written = EscWriteData(BuildGetKeyFrame(zone, id, static_cast<std::uint8_t>(size)));
    LastEscResult = written;
    if (written != 0) {
        qCWarning(lcNumKey) << "getkey" << keyName(id) << "write failed:" << written << EscResultText(written);
        g_inputMayHoldStale = true;
        return -1;
    }
    core::waitMs(kReplyWaitMs);
    // One read; at least one byte more than the text may hold, so that an overlong reply is seen whole.
    const int maximum = std::max(kTextReadMax, size + 1);
    std::vector<char> buffer(static_cast<std::size_t>(std::max(kTextBufferLength, maximum)), '\0');
    int count = 0;
    int result = EscReadDataEof(buffer.data(), 0, maximum, 0, static_cast<std::uint8_t>(buffer.size() & 0xFF),
                                      count);
    count = std::clamp(count, 0, maximum);
    // Some printers send a text in two passes, and the second may come after the read's quiet gap. The
    // first pass of a NUL-padded text already holds NULs, so a NUL does not end the reply: a text that
    // stopped short of `size` bytes waits one more quiet gap for its rest. A text of `size` bytes, as
    // printers pad it, is complete and costs nothing more.
    if (result == 0 && count > 0 && count < size) {
        const int room = maximum - count;
        int more = 0;
        result = EscReadDataWithin(buffer.data() + count, room, printer_link::timings().gapMs, more);
        count += std::clamp(more, 0, room);
    }
    LastEscResult = result;
    if (result != 0 || count < 1 || count > size) {
        if (count > 0)
            g_inputMayHoldStale = true;
        else
            g_replyMayBeLate = true;
        qCWarning(lcNumKey).nospace() << "getkey " << keyName(id) << " (" << id << "): text of " << count
                                      << " bytes for " << size << (result != 0 ? ", read failed" : "");
        return (result != 0 || count > size) ? -1 : count;
    }
    text = ParseKeyTextReply(QByteArray(buffer.data(), count));
    success = 1;
    return count;
}

int GetKeyBytes(int selector, int& success, bool openPort, int size, QByteArray& bytes, std::uint8_t zone,
                std::uint16_t id)
{
    success = 0;
    bytes = QByteArray(std::clamp(size, 0, 255), '\0');
    if (selector != KeyTypeBytes)
        return 0;
    if (size < 1 || size > 255) {
        qCWarning(lcNumKey) << "getkey" << keyName(id) << "not sent: size" << size << "outside 1..255";
        return 0;
    }
    const KeyReply reply = exchangeKey(openPort, zone, id, size);
    if (!reply.opened)
        return 0;
    if (reply.exact()) {
        bytes = reply.bytes;
        success = 1;
        return size;
    }
    return (reply.failed || reply.tooLong()) ? -1 : 0;
}

// ---- Setters ----

bool SetKeyByte(int selector, int& success, qint64 value, std::uint8_t zone, std::uint16_t id)
{
    success = 0;
    if (selector != KeyTypeByte)
        return false;
    const bool failed = setNumber(zone, id, value, 1, false);
    success = failed ? 0 : 1;
    return failed;
}

bool SetKeyWord(int selector, qint64 value, std::uint8_t zone, std::uint16_t id)
{
    if (selector != KeyTypeWord)
        return false;
    const NumKeyDef* def = FindNumKey(id);
    return setNumber(zone, id, value, 2, def != nullptr && def->isSigned);
}

bool SetKeySmallInt(int selector, qint64 value, std::uint8_t zone, std::uint16_t id)
{
    if (selector != KeyTypeWord)
        return false;
    return setNumber(zone, id, value, 2, true);
}

bool SetKeyDword(int selector, qint64 value, std::uint8_t zone, std::uint16_t id)
{
    if (selector != KeyTypeDword)
        return false;
    const NumKeyDef* def = FindNumKey(id);
    return setNumber(zone, id, value, 4, def != nullptr && def->isSigned);
}

bool SetKeyDwordBytes(int selector, const QByteArray& bytes, std::uint8_t zone, std::uint16_t id)
{
    if (selector != KeyTypeDword)
        return false;
    if (bytes.size() < 4)
        return refuse(id, KeyValueError::WrongLength);
    return sendSetKey(zone, id, bytes.left(4));
}

bool SetKeyString(int selector, int& success, int size, bool lowerCase, const QString& text, std::uint8_t zone,
                  std::uint16_t id)
{
    success = 0;
    if (selector != KeyTypeText)
        return false;
    const KeyValueBytes encoded = EncodeKeyText(text, size, lowerCase);
    if (!encoded.ok())
        return refuse(id, encoded.error);
    const bool failed = sendSetKey(zone, id, encoded.bytes);
    success = failed ? 0 : 1;
    return failed;
}

bool SetKeyBytes(int selector, int& success, int size, const QByteArray& bytes, std::uint8_t zone,
                 std::uint16_t id)
{
    success = 0;
    if (selector != KeyTypeBytes)
        return false;
    if (size < 1 || size > 255)
        return refuse(id, KeyValueError::BadSize);
    if (bytes.size() != size)
        return refuse(id, KeyValueError::WrongLength);
    const bool failed = sendSetKey(zone, id, bytes);
    success = failed ? 0 : 1;
    return failed;
}

// ---- do frame ----

bool DoKeyCommand(int selector, int& success, bool openPort, const QByteArray& quotedName)
{
    success = 0;
    if (selector != KeyTypeWord)
        return false;
    if (quotedName.isEmpty() ||
        std::any_of(quotedName.begin(), quotedName.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        qCWarning(lcNumKey) << "do frame not sent: bad name" << quotedName.toHex(' ');
        LastEscResult = ErrKeyValueRefused;
        return true;
    }
    if (!openIfAsked(openPort))
        return false;
    const int written = EscWriteData(BuildKeyDoFrame(quotedName));
    LastEscResult = written;
    closeIfAsked(openPort);
    if (written != 0) {
        qCWarning(lcNumKey) << "do" << quotedName << "write failed:" << written << EscResultText(written);
        return true;
    }
    success = 1;
    return false;
}
