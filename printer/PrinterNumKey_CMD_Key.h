// Numbered-parameter frames: getkey/setkey frames and their replies, value encoders, and the routines per type.
#pragma once

#include "platform/ansi_codec.h"
#include "printer/num_key_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Models whose settings always go by numbered parameters; their address values are sent in address order.
inline constexpr char KeyOnlyModels[] = ",qR355 Plus,qR5Y,MV580,";
// True when the base model name, framed by commas, is one of KeyOnlyModels (whole, case-sensitive name).
bool IsKeyOnlyModel(const QString& baseModelName);

// Names of the "do" frame of this module, stored with their double quotes as they are sent.
inline constexpr char KeyCmdSaveParamZone[] = "\"save_param_zone\"";
inline constexpr char KeyCmdUnlockPara[] = "\"unlock_para\"";

// LastEscResult after a setter refused its value before sending anything (no library call was made).
inline constexpr std::int32_t ErrKeyValueRefused = -20;

// ---- Frames (builders return bytes and never write; the parser takes bytes). ----

// getkey: ESC FS "& V1 " "getkey" CR LF, zone, id (u16 little-endian), size: 19 bytes.
// setkey: the same head with "setkey", followed by `size` value bytes.
struct NumKeyFrame {
    static constexpr int HeadLength = 19;  // bytes

    bool isSet = false;       // setkey (true) or getkey (false)
    std::uint8_t zone = 1;    // ParamZone: 1, or 0 in factory mode
    std::uint16_t id = 0;     // parameter id
    std::uint8_t size = 0;    // bytes of the value
    QByteArray value;         // setkey only: exactly `size` bytes

    // The frame's bytes; for setkey the value must hold `size` bytes (else an empty array).
    QByteArray toBytes() const;
    // Decodes one frame from the start of `bytes`. Nothing when the bytes are not a complete frame.
    // `consumed` receives the frame's length.
    static std::optional<NumKeyFrame> parse(const QByteArray& bytes, int* consumed = nullptr);
};

QByteArray BuildGetKeyFrame(std::uint8_t zone, std::uint16_t id, std::uint8_t size);
// Size byte = value length; empty result when the value is empty or longer than 255 bytes.
QByteArray BuildSetKeyFrame(std::uint8_t zone, std::uint16_t id, const QByteArray& value);
// ESC FS "& V1 " "do " name CR LF; the name carries its quotes (KeyCmdSaveParamZone, KeyCmdUnlockPara).
QByteArray BuildKeyDoFrame(const QByteArray& quotedName);

// ---- Replies. A getkey reply is the value's bytes without any frame. ----

// The number in a reply of exactly `size` (1, 2 or 4) bytes, little-endian; nothing for another length.
std::optional<std::uint32_t> ParseKeyNumberReply(const QByteArray& reply, int size);
// The text of a reply: the bytes before the first NUL, decoded from the printer code page.
QString ParseKeyTextReply(const QByteArray& reply,
                          const platform::AnsiCodec& codec = platform::AnsiCodec::system());

// ---- Values. Everything the setters send is checked here first; a refused value is never sent. ----

enum class KeyValueError {
    None,
    NotANumber,        // text that is not a decimal integer
    OutOfRange,        // does not fit the parameter's size (or is negative where the value is unsigned)
    TooLong,           // text longer than the parameter's size in the printer code page
    NotInCodePage,     // a character the printer code page cannot hold
    ControlCharacter,  // CR, LF, NUL, TAB or another control character in a text
    WrongLength,       // raw bytes or octets of the wrong count
    BadSize,           // size outside 1..255 (or not the type's size)
};
// Readable English text for logs and messages.
const char* KeyValueErrorText(KeyValueError error);

struct KeyValueBytes {
    QByteArray bytes;  // the value bytes to send (empty when refused)
    KeyValueError error = KeyValueError::None;
    bool ok() const { return error == KeyValueError::None; }
};

// A decimal integer text (blanks around it ignored, an optional leading '-'); nothing otherwise.
std::optional<qint64> ParseKeyNumber(const QString& text);
// Range of a number of `size` bytes (1, 2 or 4): 0 .. 2^(8 size) - 1, or the two's-complement range
// when negative values are allowed.
bool KeyNumberFits(qint64 value, int size, bool allowNegative);
// The number as `size` bytes little-endian, refused when it does not fit.
KeyValueBytes EncodeKeyNumber(qint64 value, int size, bool allowNegative);
// The text for a text parameter of `size` bytes: lower-cased first when asked (A to Z only), converted to
// the printer code page, zero-padded to `size`. Refused when it holds a control character, cannot be
// converted without loss, or is longer than `size` bytes (never cut).
KeyValueBytes EncodeKeyText(const QString& text, int size, bool lowerCase,
                            const platform::AnsiCodec& codec = platform::AnsiCodec::system());
// An IPv4 address from its four octet texts (decimal 0..255 each) or from dotted text, as the 4 raw bytes
// the printer keeps: in address order for KeyOnlyModels, reversed (last octet first) for all others.
KeyValueBytes EncodeKeyAddress(const QStringList& octets, bool keyOnlyModel);
KeyValueBytes EncodeKeyAddress(const QString& dotted, bool keyOnlyModel);
// Dotted text of 4 raw address bytes in the printer's order; empty unless exactly 4 bytes.
QString DecodeKeyAddress(const QByteArray& bytes, bool keyOnlyModel);
// A MAC address from six hexadecimal pairs (or "AA:BB:CC:DD:EE:FF"), in display order.
KeyValueBytes EncodeKeyMac(const QStringList& pairs);
KeyValueBytes EncodeKeyMac(const QString& text);
// Six upper-case hexadecimal pairs joined by ":"; empty unless exactly 6 bytes.
QString DecodeKeyMac(const QByteArray& bytes);

// ---- Routines over the global port. ----
//
// Each takes the type selector of its value type first (NumKeyType) and does nothing (result 0, success
// 0, nothing sent) when given another. Every write and read stores its library result in LastEscResult;
// a refused value stores ErrKeyValueRefused. `success` is 1 on success, else 0.
//
// Getters: with `openPort` set they open PortSetting first (EscOpenPortWithMessage, error box on
// failure, result 0) and close the port afterwards; the printer object is kept. Then: the getkey frame,
// a 60 ms wait, and a read bounded in bytes and time. A reply split into pieces is gathered; a reply of
// the wrong length fails the parameter (success 0) and is never turned into a value. Before every frame
// the input that has already arrived is dropped without waiting; when an earlier reply failed or came
// with extra bytes, the input is also drained with waiting reads (bounded). So a late or unsolicited
// reply cannot become this parameter's value. Out values are 0 (empty) unless success is 1.
// Result: the bytes received; -1 when the read failed or more bytes came than the parameter holds.

int GetKeyByte(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
               std::uint8_t& value);
int GetKeyWord(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
               std::uint16_t& value);
// As GetKeyWord, but always opens the port first (EscOpenPortWithMessage; result 0 when that fails);
// `closeAfter` asks for the close.
int OpenAndGetKeyWord(int selector, int& success, bool closeAfter, std::uint8_t zone, std::uint16_t id,
                      std::uint16_t& value);
int GetKeyDword(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
                std::uint32_t& value);
// The four bytes as received (4 bytes, zeros unless success).
int GetKeyDwordToBuffer(int selector, int& success, bool openPort, std::uint8_t zone, std::uint16_t id,
                        QByteArray& bytes);
// Text parameter of `size` bytes (32). Never opens or closes the port (the flag is ignored). Success only
// when the read succeeded with 1 to `size` bytes; the text is cut at the first NUL and decoded from the
// printer code page (empty unless success). Result: bytes received, -1 when the read failed or too many.
int GetKeyString(int selector, int& success, bool openPort, QString& text, int size, std::uint8_t zone,
                 std::uint16_t id);
// Raw value of `size` bytes (4 for addresses, 6 for MAC addresses). Result: `size` when exactly that
// many came (success 1); 0 for fewer; -1 when the read failed or more came. `bytes` holds `size` bytes.
int GetKeyBytes(int selector, int& success, bool openPort, int size, QByteArray& bytes, std::uint8_t zone,
                std::uint16_t id);

// Setters never open or close the port: one setkey frame, no wait, no reply. They return false when
// written and true when not (write failed, or the value was refused before anything was sent).
// Numbers are range-checked, never wrapped: a byte takes 0..255, a word 0..65535 (or -32768..32767 for a
// signed parameter of NumKeyTable), a small integer -32768..32767, a dword 0..4294967295.

bool SetKeyByte(int selector, int& success, qint64 value, std::uint8_t zone, std::uint16_t id);
bool SetKeyWord(int selector, qint64 value, std::uint8_t zone, std::uint16_t id);
bool SetKeySmallInt(int selector, qint64 value, std::uint8_t zone, std::uint16_t id);
bool SetKeyDword(int selector, qint64 value, std::uint8_t zone, std::uint16_t id);
// The first 4 bytes of `bytes` (refused when fewer).
bool SetKeyDwordBytes(int selector, const QByteArray& bytes, std::uint8_t zone, std::uint16_t id);
// Text as a `size`-byte field (EncodeKeyText): refused when too long, not convertible or with control
// characters.
bool SetKeyString(int selector, int& success, int size, bool lowerCase, const QString& text, std::uint8_t zone,
                  std::uint16_t id);
// Exactly `size` raw bytes in the order given (EncodeKeyAddress, EncodeKeyMac build them).
bool SetKeyBytes(int selector, int& success, int size, const QByteArray& bytes, std::uint8_t zone,
                 std::uint16_t id);

// Sends the do frame (selector KeyTypeWord) with a quoted name (KeyCmdSaveParamZone, KeyCmdUnlockPara),
// opening and closing the port when asked. Returns true only when the write failed; false when written
// (success 1) and also when the port could not be opened (success 0, nothing sent).
bool DoKeyCommand(int selector, int& success, bool openPort, const QByteArray& quotedName);
