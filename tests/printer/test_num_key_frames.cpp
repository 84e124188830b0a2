// Tests of the numbered-parameter frames without a printer: exact frame bytes, the id table, value encoders.
#include "printer/PrinterNumKey_CMD_Key.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

// fromHex skips characters that are not hex digits, so a mistyped literal gives shorter or shifted
// bytes instead of an error.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

std::string dump(const QByteArray& bytes) { return bytes.toHex(' ').toUpper().toStdString(); }

// Compares bytes and shows both sides as hex when they differ.
::testing::AssertionResult sameBytes(const QByteArray& actual, const QByteArray& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n  actual:   [" << dump(actual) << "]\n  expected: [" << dump(expected)
                                         << "]";
}

TEST(NumKeyFrame, BuildsTheGetkeyFrameOfPrintSpeedInZoneOne)
{
    // The head is 15 bytes of prefix, verb and CR LF, then zone 01, id 202 low byte first as CA
    // 00, and the size asked for, 02. That makes 19 bytes with no value after them.
    EXPECT_TRUE(sameBytes(BuildGetKeyFrame(1, KeyPrintSpeed, 2),
                          hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 CA 00 02")));
}

TEST(NumKeyFrame, BuildsTheSetkeyFrameOfDensityInFactoryZone)
{
    // A refused number gives empty bytes, and BuildSetKeyFrame would then return an empty frame,
    // so the encoding is asserted first.
    const KeyValueBytes value = EncodeKeyNumber(10, 1, false);
    ASSERT_TRUE(value.ok());
    // Same layout as getkey up to the size byte: zone 00, id 203 as CB 00, size 01, and then the
    // value itself, 10 as 0A.
    EXPECT_TRUE(sameBytes(BuildSetKeyFrame(0, KeyDensity, value.bytes),
                          hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 00 CB 00 01 0A")));
}

TEST(NumKeyFrame, BuildsFramesOfEveryValueTypeAtTheirLengths)
{
    // frameLength is the 19 byte head plus the value: 1 gives 20, 2 gives 21, 4 gives 23, a padded
    // text of 32 gives 51 and a MAC of 6 gives 25.
    struct Case {
        const char* what;
        QByteArray value;
        int frameLength;
    };
    const Case cases[] = {
        {"byte", EncodeKeyNumber(1, 1, false).bytes, 20},
        {"word", EncodeKeyNumber(0x1234, 2, false).bytes, 21},
        {"dword", EncodeKeyNumber(115200, 4, false).bytes, 23},
        {"text", EncodeKeyText(QStringLiteral("abc"), 32, false).bytes, 51},
        {"mac", EncodeKeyMac(QStringLiteral("00:11:22:33:44:55")).bytes, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One id takes values of five lengths here, so the builder derives the size from the value
        // and does not check it against the id.
        const QByteArray frame = BuildSetKeyFrame(1, 300, c.value);
        EXPECT_EQ(frame.size(), c.frameLength);
        // Byte 18 is the size, the last byte of the head. The cast through uint8_t keeps a size
        // above 127 from turning negative where char is signed.
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(frame[18])), c.frameLength - NumKeyFrame::HeadLength);
        EXPECT_TRUE(sameBytes(frame.mid(19), c.value));
    }
    // Numbers travel low byte first: 0x1234 is 34 12, and 115200, which is 0x0001C200, is 00 C2 01
    // 00.
    EXPECT_TRUE(sameBytes(EncodeKeyNumber(0x1234, 2, false).bytes, hex("34 12")));
    EXPECT_TRUE(sameBytes(EncodeKeyNumber(115200, 4, false).bytes, hex("00 C2 01 00")));
}

TEST(NumKeyFrame, ParsesWhatItBuildsAndRefusesIncompleteFrames)
{
    // 80 25 00 00 is 0x2580, or 9600, in four bytes, so the whole frame is 19 + 4 = 23 bytes.
    const QByteArray set = BuildSetKeyFrame(0, KeyComBaud, hex("80 25 00 00"));
    int used = 0;
    // Bytes after the frame do not disturb the parse. used tells where the frame ends, so a reader
    // of a stream can go on from there, here at the first byte of "tail".
    const std::optional<NumKeyFrame> parsed = NumKeyFrame::parse(set + "tail", &used);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isSet);
    EXPECT_EQ(parsed->zone, 0);
    EXPECT_EQ(parsed->id, KeyComBaud);
    EXPECT_EQ(parsed->size, 4);
    EXPECT_TRUE(sameBytes(parsed->value, hex("80 25 00 00")));
    EXPECT_EQ(used, 23);
    // Parsing and building must be inverse, or a frame that was read and written again would
    // change.
    EXPECT_TRUE(sameBytes(parsed->toBytes(), set));

    const std::optional<NumKeyFrame> get = NumKeyFrame::parse(BuildGetKeyFrame(1, KeyDpi, 2), &used);
    ASSERT_TRUE(get);
    EXPECT_FALSE(get->isSet);
    EXPECT_EQ(get->id, 253);
    // A getkey ends with its head. Its size of 2 is what it asks for, not bytes that follow, so
    // the parser must not wait for a value.
    EXPECT_EQ(used, 19);

    // The full frame is 23 bytes, so 22 lack the last value byte, and 18 below lack the size byte
    // that ends the head.
    EXPECT_FALSE(NumKeyFrame::parse(set.left(22)));        // value cut short
    EXPECT_FALSE(NumKeyFrame::parse(set.left(18)));        // head cut short
    QByteArray badVerb = set;
    // Index 7 is the first letter of the verb, so "setkey" becomes "xetkey" while the length and
    // the rest stay valid.
    badVerb[7] = 'x';
    EXPECT_FALSE(NumKeyFrame::parse(badVerb));
    // The zeros after the CR LF bring this do command to 24 bytes, more than a 19 byte head, so it
    // is refused for its verb and not for being short.
    EXPECT_FALSE(NumKeyFrame::parse(QByteArray("\x1b\x1c& V1 do \"dfu\"\r\n0000000")));
}

TEST(NumKeyFrame, RefusesToBuildSetkeyFramesWithoutAFittingValue)
{
    // A setkey without a value is refused, and so is one of 256 bytes, because the single size
    // byte ends at 255. An empty array is the sign of refusal.
    EXPECT_TRUE(BuildSetKeyFrame(1, KeyDensity, QByteArray()).isEmpty());
    EXPECT_TRUE(BuildSetKeyFrame(1, KeyDensity, QByteArray(256, 'a')).isEmpty());
    // toBytes compares size with the value: 2 is announced but one byte is held. Sent like that,
    // the printer would take the next byte on the line as part of the value.
    NumKeyFrame mismatched;
    mismatched.isSet = true;
    mismatched.size = 2;
    mismatched.value = hex("01");
    EXPECT_TRUE(mismatched.toBytes().isEmpty());
}

TEST(NumKeyFrame, BuildsTheZoneDoFrames)
{
    // A do frame has the quoted command name and CR LF, with no zone, id or size, so its length
    // varies with the name.
    EXPECT_TRUE(sameBytes(BuildKeyDoFrame(KeyCmdSaveParamZone),
                          QByteArray("\x1b\x1c& V1 do \"save_param_zone\"\r\n")));
    EXPECT_TRUE(sameBytes(BuildKeyDoFrame(KeyCmdUnlockPara), QByteArray("\x1b\x1c& V1 do \"unlock_para\"\r\n")));
}

// ---- The id table ----

TEST(NumKeyTable, HoldsTheSeventySixParametersOrderedById)
{
    EXPECT_EQ(NumKeyCount, 76);
    // Neighbours may be equal, since some parameters share an id, hence less-or-equal. The loop
    // starts at 1 because it looks back one entry.
    for (int i = 1; i < NumKeyCount; ++i)
        EXPECT_LE(NumKeyTable[i - 1].id, NumKeyTable[i].id) << NumKeyTable[i].name;
}

TEST(NumKeyTable, HasUniqueNamesAndSharesAnIdOnlyWhereThePrintersDo)
{
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // shows up with its name.
    std::set<std::string> names;
    std::map<std::uint16_t, int> perId;
    for (const NumKeyDef& def : NumKeyTable) {
        EXPECT_TRUE(names.insert(def.name).second) << def.name;
        ++perId[def.id];
    }
    for (const auto& [id, count] : perId) {
        // Id 434 stands in the table three times and the others once, so the 76 entries cover 74
        // different ids.
        EXPECT_EQ(count, id == 434 ? 3 : 1) << id;
    }
    // Three constants name one number here, so code that has just the id cannot tell which of the
    // names was meant.
    EXPECT_EQ(KeySensorSelect, KeyPrintModeOptionA);
    EXPECT_EQ(KeySensorSelect, KeyPrintModeOptionA2);
}

TEST(NumKeyTable, GivesEachTypeItsSize)
{
    for (const NumKeyDef& def : NumKeyTable) {
        SCOPED_TRACE(def.name);
        switch (def.type) {
        case KeyTypeByte:
        case KeyTypeWord:
        case KeyTypeDword:
            // Numeric types have one fixed width, so the table's size must agree with the one
            // NumKeyTypeSize derives from the type.
            EXPECT_EQ(def.size, NumKeyTypeSize(def.type));
            break;
        case KeyTypeText:
            EXPECT_EQ(def.size, 32);
            break;
        case KeyTypeBytes:
            // The raw type has no width of its own: addresses take 4 bytes and MACs 6, and the
            // size column has to say which.
            EXPECT_TRUE(def.size == 4 || def.size == 6);
            break;
        default:
            ADD_FAILURE() << "unknown type";
        }
        if (def.isSigned) {
            // Signed parameters are limited to two bytes.
            EXPECT_EQ(def.type, KeyTypeWord);
        }
        // Ids are compared, not names or entries, because a lookup of the shared id 434 can return
        // just one of its three entries.
        EXPECT_EQ(FindNumKey(def.id)->id, def.id);
    }
}

TEST(NumKeyTable, MatchesTheKnownIdsAndForms)
{
    // id comes from the constant and expected is the plain number, so renumbering a constant by
    // accident fails here even if table and constant still agree.
    struct Row {
        std::uint16_t id;
        std::uint16_t expected;
        NumKeyType type;
        int size;
    };
    const Row rows[] = {
        {KeySerialNo, 1, KeyTypeText, 32},       {KeyModelName, 8, KeyTypeText, 32},
        {KeyEthIp, 101, KeyTypeBytes, 4},        {KeyBtMac, 107, KeyTypeBytes, 6},
        {KeyComBaud, 108, KeyTypeDword, 4},      {KeyWlanApMask, 155, KeyTypeBytes, 4},
        {KeyPrintSpeed, 202, KeyTypeWord, 2},    {KeyDensity, 203, KeyTypeByte, 1},
        {KeyDpi, 253, KeyTypeWord, 2},           {KeyHeadFactory, 258, KeyTypeText, 32},
        {KeyCodePage, 322, KeyTypeWord, 2},      {KeyDplCntbyCode, 464, KeyTypeByte, 1},
        {KeySelfTestPageInfo, 474, KeyTypeDword, 4},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.id, r.expected);
        const NumKeyDef* def = FindNumKey(r.id);
        ASSERT_NE(def, nullptr) << r.expected;
        EXPECT_EQ(def->type, r.type) << def->name;
        EXPECT_EQ(def->size, r.size) << def->name;
    }
    // An id outside the table gives a null pointer, which callers must check before using the
    // entry.
    EXPECT_EQ(FindNumKey(12345), nullptr);
}

// ---- Values ----

TEST(NumKeyValues, ParsesDecimalNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<qint64> value;
    };
    // Blanks around the number and a leading sign are accepted, but not a blank inside, a fraction
    // or a hex prefix. Twenty nines exceed the largest qint64, 9223372036854775807, and must be
    // refused rather than clipped.
    const Case cases[] = {
        {"12", 12},      {" 7 ", 7},     {"-3", -3},       {"+5", 5},         {"0", 0},
        {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt}, {"abc", std::nullopt},
        {"1.5", std::nullopt}, {"0x10", std::nullopt}, {"12a", std::nullopt}, {"1 2", std::nullopt},
        {"99999999999999999999", std::nullopt}, {"\xd9\xa3", std::nullopt},  // Arabic-Indic three
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseKeyNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumKeyValues, RefusesNumbersThatDoNotFitInsteadOfWrapping)
{
    struct Case {
        qint64 value;
        int size;
        bool allowNegative;
        bool fits;
    };
    // Without a sign two bytes hold 0 to 65535, with one -32768 to 32767, so 40000 fits the first
    // and not the second. A width of 3 is refused even for the value 1, since no number type has
    // it.
    const Case cases[] = {
        {255, 1, false, true},           {256, 1, false, false},         {-1, 1, false, false},
        {65535, 2, false, true},         {65536, 2, false, false},       {-1, 2, false, false},
        {-32768, 2, true, true},         {32767, 2, true, true},         {-32769, 2, true, false},
        {40000, 2, true, false},         {4294967295LL, 4, false, true}, {4294967296LL, 4, false, false},
        {-1, 4, false, false},           {1, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.size);
        // The check and the encoder are tried on the same values so that they cannot drift apart.
        EXPECT_EQ(KeyNumberFits(c.value, c.size, c.allowNegative), c.fits);
        const KeyValueBytes encoded = EncodeKeyNumber(c.value, c.size, c.allowNegative);
        EXPECT_EQ(encoded.ok(), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(encoded.bytes.isEmpty());
        }
    }
    // -15 in 16 bits is 0xFFF1 in two's complement, sent low byte first.
    EXPECT_TRUE(sameBytes(EncodeKeyNumber(-15, 2, true).bytes, hex("F1 FF")));
}

TEST(NumKeyValues, PadsShortTextsWithZerosToTheParameterSize)
{
    const KeyValueBytes five = EncodeKeyText(QStringLiteral("Hello"), 32, false);
    ASSERT_TRUE(five.ok());
    EXPECT_TRUE(sameBytes(five.bytes, QByteArray("Hello") + QByteArray(27, '\0')));
    // A text may fill the parameter completely; no room is kept for a closing NUL.
    EXPECT_TRUE(EncodeKeyText(QString(32, QLatin1Char('x')), 32, false).ok());
    // Lower-casing touches the ASCII letters but leaves Ä as C4, where ä would be E4. The five
    // bytes are padded with three zeros to 8, and the expected array needs its explicit length
    // because it contains NULs.
    EXPECT_TRUE(sameBytes(EncodeKeyText(QStringLiteral("AbZ-Ä"), 8, true, platform::AnsiCodec("CP1252")).bytes,
                          QByteArray("abz-\xC4\0\0\0", 8)));
    // An empty text is a valid value of zeros, not an error.
    EXPECT_TRUE(sameBytes(EncodeKeyText(QString(), 4, false).bytes, QByteArray(4, '\0')));
}

TEST(NumKeyValues, RefusesTextsThatAreTooLongUnconvertibleOrHoldControlCharacters)
{
    // Naming the code pages makes the expected bytes independent of the default codec.
    const platform::AnsiCodec cp1252("CP1252");
    const platform::AnsiCodec cp936("CP936");
    struct Case {
        const char* what;
        QString text;
        const platform::AnsiCodec* codec;
        KeyValueError error;
    };
    const QString sixteenHan = QString(16, QChar(0x4E2D));  // 32 bytes in CP936
    // One letter and sixteen two-byte characters make 33 bytes. Cutting them at 32 would leave
    // half a character, so the text is refused as a whole.
    const Case cases[] = {
        {"40 characters", QString(40, QLatin1Char('a')), &cp1252, KeyValueError::TooLong},
        {"33 bytes ending inside a character", QStringLiteral("a") + sixteenHan, &cp936, KeyValueError::TooLong},
        {"Han in CP1252", QStringLiteral("\u4E2D"), &cp1252, KeyValueError::NotInCodePage},
        {"emoji", QStringLiteral("ok\U0001F600"), &cp936, KeyValueError::NotInCodePage},
        {"CR LF", QStringLiteral("a\r\nb"), &cp1252, KeyValueError::ControlCharacter},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), &cp1252, KeyValueError::ControlCharacter},
        {"TAB", QStringLiteral("a\tb"), &cp1252, KeyValueError::ControlCharacter},
        {"DEL", QStringLiteral("a\x7f"), &cp1252, KeyValueError::ControlCharacter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyValueBytes encoded = EncodeKeyText(c.text, 32, false, *c.codec);
        EXPECT_EQ(encoded.error, c.error);
        EXPECT_TRUE(encoded.bytes.isEmpty());
    }
    // The limit counts encoded bytes, not characters: these 16 characters use exactly 32.
    EXPECT_TRUE(EncodeKeyText(sixteenHan, 32, false, cp936).ok());
    // The size has to lie within 1 to 255, the range the frame's size byte can carry for a setkey.
    EXPECT_EQ(EncodeKeyText(QStringLiteral("a"), 0, false).error, KeyValueError::BadSize);
    EXPECT_EQ(EncodeKeyText(QStringLiteral("a"), 256, false).error, KeyValueError::BadSize);
}

TEST(NumKeyValues, PutsAddressBytesInThePrintersOrder)
{
    // Outside KeyOnlyModels the last octet comes first; the KeyOnlyModels keep address order.
    EXPECT_TRUE(sameBytes(EncodeKeyAddress(QStringLiteral("192.168.0.33"), false).bytes, hex("21 00 A8 C0")));
    EXPECT_TRUE(sameBytes(EncodeKeyAddress(QStringLiteral("192.168.0.33"), true).bytes, hex("C0 A8 00 21")));
    // The list form takes the four octets as separate fields and ignores blanks around them, as in
    // " 168". 51 is 0x33.
    EXPECT_TRUE(sameBytes(
        EncodeKeyAddress(QStringList{QStringLiteral("192"), QStringLiteral(" 168"), QStringLiteral("0"), QStringLiteral("51")}, false).bytes,
        hex("33 00 A8 C0")));
    EXPECT_EQ(DecodeKeyAddress(hex("33 00 A8 C0"), false), QStringLiteral("192.168.0.51"));
    EXPECT_EQ(DecodeKeyAddress(hex("C0 A8 00 33"), true), QStringLiteral("192.168.0.51"));
    // Three bytes are not an address, so the result is empty instead of a partly filled one.
    EXPECT_EQ(DecodeKeyAddress(hex("C0 A8 00"), true), QString());
}

TEST(NumKeyValues, RefusesAddressesThatAreNotFourOctets)
{
    struct Case {
        const char* text;
        KeyValueError error;
    };
    // The count of parts is told apart from bad parts: "192.168..1" has four, one of them empty,
    // and is not a number. A minus makes an octet out of range, while a plus is not accepted as
    // part of a number.
    const Case cases[] = {
        {"192.168.0.300", KeyValueError::OutOfRange}, {"192.168.0.-1", KeyValueError::OutOfRange},
        {"192.168.0", KeyValueError::WrongLength},    {"1.2.3.4.5", KeyValueError::WrongLength},
        {"192.168.a.1", KeyValueError::NotANumber},   {"192.168..1", KeyValueError::NotANumber},
        {"192.168.+1.1", KeyValueError::NotANumber},  {"", KeyValueError::WrongLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The byte order must not change which input is refused or why.
        for (bool group : {false, true}) {
            const KeyValueBytes encoded = EncodeKeyAddress(QString::fromLatin1(c.text), group);
            EXPECT_EQ(encoded.error, c.error);
            EXPECT_TRUE(encoded.bytes.isEmpty());
        }
    }
}

TEST(NumKeyValues, EncodesMacAddressesInDisplayOrder)
{
    EXPECT_TRUE(sameBytes(EncodeKeyMac(QStringLiteral("00:1a:2B:3c:4D:ff")).bytes, hex("00 1A 2B 3C 4D FF")));
    // A part may have one digit: "F" becomes 0F. MAC bytes keep the written order, unlike the
    // addresses above.
    EXPECT_TRUE(sameBytes(EncodeKeyMac(QStringList{"0", "1", "2", "3", "4", "F"}).bytes, hex("00 01 02 03 04 0F")));
    EXPECT_EQ(DecodeKeyMac(hex("00 1A 2B 3C 4D FF")), QStringLiteral("00:1A:2B:3C:4D:FF"));
    EXPECT_EQ(DecodeKeyMac(hex("00 1A 2B 3C 4D")), QString());
    EXPECT_EQ(EncodeKeyMac(QStringLiteral("00:11:22:33:44")).error, KeyValueError::WrongLength);
    EXPECT_EQ(EncodeKeyMac(QStringLiteral("00:11:22:33:44:GG")).error, KeyValueError::NotANumber);
    // Parts are read as hex, so 100 is 256 and just exceeds a byte.
    EXPECT_EQ(EncodeKeyMac(QStringLiteral("00:11:22:33:44:100")).error, KeyValueError::OutOfRange);
    // The double colon still gives six parts, the fifth of them empty, so the error is about the
    // number and not the length.
    EXPECT_EQ(EncodeKeyMac(QStringLiteral("00:11:22:33::55")).error, KeyValueError::NotANumber);
}

TEST(NumKeyReplies, ReadsNumbersOnlyFromRepliesOfTheirExactSize)
{
    EXPECT_EQ(ParseKeyNumberReply(hex("CA 00"), 2), 202u);
    EXPECT_EQ(ParseKeyNumberReply(hex("00 C2 01 00"), 4), 115200u);
    EXPECT_EQ(ParseKeyNumberReply(hex("0A"), 1), 10u);
    // A byte too few or too many gives no value. Filling up or cutting the reply could pass off a
    // damaged reply as a real number.
    EXPECT_EQ(ParseKeyNumberReply(hex("CA"), 2), std::nullopt);
    EXPECT_EQ(ParseKeyNumberReply(hex("CA 00 00"), 2), std::nullopt);
    EXPECT_EQ(ParseKeyNumberReply(QByteArray(), 1), std::nullopt);
}

TEST(NumKeyReplies, CutsTextRepliesAtTheFirstNul)
{
    // The explicit length 5 keeps the NUL and "CD" in the input; without it the array would end at
    // "AB" and test nothing.
    EXPECT_EQ(ParseKeyTextReply(QByteArray("AB\0CD", 5)), QStringLiteral("AB"));
    EXPECT_EQ(ParseKeyTextReply(QByteArray(32, '\0')), QString());
    EXPECT_EQ(ParseKeyTextReply(QByteArray("SIM-BT")), QStringLiteral("SIM-BT"));
    EXPECT_EQ(ParseKeyTextReply(QByteArray("\xD6\xD0", 2), platform::AnsiCodec("CP936")), QStringLiteral("\u4E2D"));
}

TEST(NumKeyModels, KnowsTheThreeKeyOnlyModelsByWholeName)
{
    for (const char* m : {"qR355 Plus", "qR5Y", "MV580"})
        EXPECT_TRUE(IsKeyOnlyModel(QString::fromLatin1(m))) << m;
    // The comparison is exact: case, a trailing blank, a shorter name or a list of two names makes
    // it fail.
    for (const char* m : {"qR355", "MV58", "mv580", "qR5Y ", "", "qR5Y,MV580"})
        EXPECT_FALSE(IsKeyOnlyModel(QString::fromLatin1(m))) << m;
}

}  // namespace
