// The font each language file names is installed and draws every character of that language's texts, so
// that no caption shows empty boxes.
#include "language_files.h"

#include "platform/ini_file.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class LanguageFont : public testing::TestWithParam<std::string>
{
};

// Characters of `text` that `font` has no glyph for (blanks and control characters left out).
QString missingGlyphs(const QFont& font, const QString& text)
{
    // The font file itself, without the fallback fonts that would hide a gap.
    const QRawFont raw = QRawFont::fromFont(font);
    QString missing;
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x21 || missing.contains(QString::fromUcs4(&c, 1)))
            continue;
        if (!raw.supportsCharacter(c))
            missing += QString::fromUcs4(&c, 1);
    }
    return missing;
}

} // namespace

TEST_P(LanguageFont, TheNamedFontIsInstalledAndDrawsEveryText)
{
    const QString id = QString::fromStdString(GetParam());
    const platform::IniFile file(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + id +
                                 QStringLiteral(".ini"));
    const QString family = file.readString(id, QStringLiteral("_FontName"));
    ASSERT_FALSE(family.isEmpty());
    ASSERT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString() << " is not installed";
    const QFont font(family, 9);
    ASSERT_EQ(QFontInfo(font).family(), family);
    // The names of the other languages in the language list are drawn with the fonts of those languages.
    const QString ownList = QStringLiteral("cbbLanguageList");
    for (const QString& key : file.keys(id)) {
        if (key == ownList) {
            QString list = file.readString(id, key);
            for (const std::string& other : languagesWithAFile()) {
                const QString otherId = QString::fromStdString(other);
                const QString otherFamily =
                    platform::IniFile(QStringLiteral(PU_SOURCE_DIR "/resources/UtilityLanguage_") + otherId +
                                      QStringLiteral(".ini"))
                        .readString(otherId, QStringLiteral("_FontName"));
                list = missingGlyphs(QFont(otherFamily, 9), list);
            }
            EXPECT_TRUE(list.isEmpty()) << "no language's font draws " << list.toStdString();
            continue;
        }
        const QString missing = missingGlyphs(font, file.readString(id, key));
        EXPECT_TRUE(missing.isEmpty()) << key.toStdString() << ": " << family.toStdString() << " lacks "
                                       << missing.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFont, testing::ValuesIn(languagesWithAFile()),
                         [](const testing::TestParamInfo<std::string>& info) { return "Language_" + info.param; });
