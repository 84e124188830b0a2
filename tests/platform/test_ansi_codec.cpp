// Checks the printer code page: exact bytes both ways, refusal of text the code page cannot hold.
#include "platform/ansi_codec.h"
#include "platform_test_util.h"

#include <QLocale>
#include <gtest/gtest.h>

using platform::AnsiCodec;

namespace {

// Drives platform::AnsiCodec with fixed tables of text and bytes. Strict encoding gives either the
// exact bytes or no value, lossy encoding puts a question mark where the code page has no
// character, and decoding puts U+FFFD where bytes have no meaning. The last two tests cover how a
// code page name is chosen, first from a locale name and then from the PRINTER_CODEPAGE variable,
// which is set through EnvScope so that its old value is back when each scope ends.
struct RoundTrip {
    const char* codePage;
    QString text;
    QByteArray bytes;
};

TEST(AnsiCodec, EncodesAndDecodesExactBytes)
{
    // The third CP936 literal is split before the b because a hex escape takes in every hex digit
    // that follows: \xD0b would be read as one escape.
    const RoundTrip cases[] = {
        {"CP1252", QStringLiteral("Café €"), "Caf\xE9 \x80"},
        {"CP1252", QStringLiteral("plain ASCII 123"), "plain ASCII 123"},
        {"CP936", QStringLiteral("中文"), "\xD6\xD0\xCE\xC4"},
        {"CP936", QStringLiteral("A中b"),
         "A\xD6\xD0"
         "b"},
        {"CP950", QStringLiteral("中文"), "\xA4\xA4\xA4\xE5"},
        {"CP932", QStringLiteral("日本"), "\x93\xFA\x96{"},
        {"CP1251", QStringLiteral("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"CP1252", QString(), QByteArray()},
    };
    for (const RoundTrip& c : cases) {
        const AnsiCodec codec(c.codePage);
        const auto bytes = codec.encode(c.text);
        // This has to stop the test, since the next line dereferences the optional.
        ASSERT_TRUE(bytes.has_value()) << c.codePage << " " << c.text.toStdString();
        EXPECT_EQ(*bytes, c.bytes) << c.codePage << " " << c.text.toStdString();
        // Decoding starts from the table's bytes, not from the encoder's output, so two errors
        // that cancel out cannot pass.
        EXPECT_EQ(codec.decode(c.bytes), c.text) << c.codePage;
        EXPECT_TRUE(codec.canEncode(c.text));
    }
}

TEST(AnsiCodec, RefusesTextTheCodePageCannotHold)
{
    const struct {
        const char* codePage;
        QString text;
    } cases[] = {
        {"CP1252", QStringLiteral("中文")},        {"CP1252", QStringLiteral("abc中")},
        {"CP1252", QStringLiteral("Ā")},           {"CP1251", QStringLiteral("café")},
        {"CP936", QStringLiteral("emoji 😀")},      {"CP1252", QString(QChar(0xD800))},  // lone surrogate
        {"NO-SUCH-CODEPAGE", QStringLiteral("a")},
    };
    for (const auto& c : cases) {
        // An unknown name such as NO-SUCH-CODEPAGE is accepted here and shows only later, when
        // even a plain "a" cannot be encoded.
        const AnsiCodec codec(c.codePage);
        EXPECT_FALSE(codec.encode(c.text).has_value()) << c.codePage << " " << c.text.toStdString();
        EXPECT_FALSE(codec.canEncode(c.text));
    }
}

TEST(AnsiCodec, LossyEncodingMarksEachLostCharacter)
{
    EXPECT_EQ(AnsiCodec("CP1252").encodeLossy(QStringLiteral("a中文b€")), QByteArray("a??b\x80"));
    // The emoji is two UTF-16 units but one character, so it gives one question mark, not two.
    EXPECT_EQ(AnsiCodec("CP936").encodeLossy(QStringLiteral("😀中")), QByteArray("?\xD6\xD0"));
}

TEST(AnsiCodec, UndecodableBytesBecomeReplacementCharacters)
{
    EXPECT_EQ(AnsiCodec("CP936").decode("\xD6\xD0\xCE"), QStringLiteral("中\uFFFD"));  // cut-off pair
    EXPECT_EQ(AnsiCodec("CP1252").decode("a\x81z"), QStringLiteral("a\uFFFDz"));       // unassigned byte
    // The length 3 is given because a plain literal would end at the NUL, which must come through
    // as a character.
    EXPECT_EQ(AnsiCodec("CP1252").decode(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

TEST(AnsiCodec, LocaleMapsToWindowsCodePage)
{
    const struct {
        const char* locale;
        const char* codePage;
    } cases[] = {
        {"zh_CN", "CP936"},        {"zh_CN.UTF-8", "CP936"}, {"zh_SG", "CP936"},
        {"zh", "CP936"},           {"zh_TW", "CP950"},       {"zh_HK.UTF-8", "CP950"},
        {"zh-Hant-TW", "CP950"},   {"zh_Hant", "CP950"},     {"ja_JP.UTF-8", "CP932"},
        {"ru_RU", "CP1251"},       {"uk_UA", "CP1251"},      {"bg_BG", "CP1251"},
        {"en_US.UTF-8", "CP1252"}, {"de_DE@euro", "CP1252"}, {"C", "CP1252"},
        {"POSIX", "CP1252"},       {"", "CP1252"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiCodec::codePageForLocale(QString::fromLatin1(c.locale)), QByteArray(c.codePage))
            << c.locale;
}

TEST(AnsiCodec, PrinterCodepageVariableOverridesTheLocale)
{
    {
        // The value is trimmed and put in upper case before use: " cp950 " becomes CP950.
        platform_test::EnvScope env("PRINTER_CODEPAGE", QByteArray(" cp950 "));
        EXPECT_EQ(AnsiCodec::currentSystemCodePage(), QByteArray("CP950"));
    }
    // Called on the spot, so the variable is unset just long enough to read the locale's own
    // answer, which the unknown name below must fall back to.
    const QByteArray fromLocale = [] {
        platform_test::EnvScope env("PRINTER_CODEPAGE", std::nullopt);
        return AnsiCodec::currentSystemCodePage();
    }();
    {
        // An unknown code page is ignored rather than making every text unconvertible.
        platform_test::EnvScope env("PRINTER_CODEPAGE", QByteArray("NO-SUCH-CODEPAGE"));
        EXPECT_EQ(AnsiCodec::currentSystemCodePage(), fromLocale);
    }
    EXPECT_FALSE(fromLocale.isEmpty());
}

}  // namespace
