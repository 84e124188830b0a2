// Checks of the shipped language files: every language offered has a complete, translated file with the keys
// and placeholders of English.
#include "core/lang_text_fields.h"
#include "core/mdlConstLangVar.h"
#include "platform/ini_file.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace
{

// Checks the language ini files in the resources folder against each other, against the base
// file's language list and against the program's own sources. The helpers first settle which
// languages to test: idsOffered and idsWithAFile feed completeLanguages, whose first entry,
// English, is the reference for the comparisons. For the source check, keysUsedBySources reads the
// .cpp and .h files as plain text and picks out key names with stringLiterals and looksLikeKey.
// The tests write nothing and each opens the files it needs again, so they can run in any order.
// PU_SOURCE_DIR has to be a string literal supplied by the build, because it is joined to other
// literals.
const QString kResources = QStringLiteral(PU_SOURCE_DIR "/resources/");
const QString kBase = kResources + QStringLiteral("UtilityLanguage.ini");

// Only the id is stored and the path is derived from it, so id "1033" gives
// UtilityLanguage_1033.ini in the resources. Nothing here checks that the file exists.
struct LanguageFile {
    QString id;
    QString path() const
    {
        return kResources + QStringLiteral("UtilityLanguage_") + id + QStringLiteral(".ini");
    }
};

// Ids of the shipped language files ("UtilityLanguage_<id>.ini" in the resources).
QStringList idsWithAFile()
{
    // The wildcard below accepts any text after the underscore; this pattern keeps only names
    // whose id is made of digits and captures that id.
    static const QRegularExpression name(QStringLiteral(R"(^UtilityLanguage_(\d+)\.ini$)"));
    QStringList ids;
    for (const QString& file :
         QDir(kResources).entryList({QStringLiteral("UtilityLanguage_*.ini")}, QDir::Files)) {
        const auto m = name.match(file);
        if (m.hasMatch())
            ids << m.captured(1);
    }
    return ids;
}

// The ids the base file's language list offers, in its order.
QStringList idsOffered()
{
    // Empty parts are dropped, so a missing or empty list gives no ids rather than one empty id.
    return platform::IniFile(kBase)
        .readString(QStringLiteral("LanguageCollect"), QStringLiteral("LanguageIDList"))
        .split(u',', Qt::SkipEmptyParts);
}

// The languages whose files must be complete: every language offered and every language file shipped,
// English first (the others are compared with it).
std::vector<LanguageFile> completeLanguages()
{
    // English must stay at index 0, because tests take languages[0] as the reference. Both ids are
    // present even if the base file offers neither, so the result never has fewer than two
    // entries.
    QStringList ids{QStringLiteral("1033"), QStringLiteral("2052")};
    // The contains() check keeps each id once, at its first place. An offered list of
    // "2052,1033,1028" therefore gives 1033, 2052, 1028, followed by shipped files that are not in
    // the list.
    for (const QString& id : idsOffered() + idsWithAFile())
        if (!ids.contains(id))
            ids << id;
    std::vector<LanguageFile> out;
    for (const QString& id : ids)
        out.push_back({id});
    return out;
}

// The [Global] key holding the display name of each language id.
const char* nameKeyOf(const QString& id)
{
    // A newly offered language needs a pair here. An id without one gives nullptr, which the
    // caller must check before making a string of it.
    static const std::pair<const char*, const char*> keys[] = {
        {"2052", "Lang_Word_CN"}, {"1033", "Lang_Word_EN"}, {"1028", "Lang_Word_TW"},
        {"1034", "Lang_Word_ES"}, {"1049", "Lang_Word_RU"}, {"1046", "Lang_Word_PT"},
        {"1041", "Lang_Word_JP"}, {"1036", "Lang_Word_Fy"},
    };
    for (const auto& [lid, key] : keys)
        if (id == QLatin1String(lid))
            return key;
    return nullptr;
}

// Folders whose sources may look up language keys.
const char* const kSourceFolders[] = {"core", "platform", "printer", "transfer", "tools", "mainwindow"};

// Placeholders the program fills in: "{0}", "{[0]}", "%s", "%d", "%1" (and "%%").
QStringList placeholders(const QString& text)
{
    // Matches are taken left to right without overlap, so "%%" is consumed as one item and its
    // second percent sign cannot start another placeholder.
    static const QRegularExpression re(QStringLiteral(R"(\{\d+\}|\{\[\d+\]\}|%[sd%1-9])"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // Sorting lets a translation change the word order: "%1 of %2" and "%2 / %1" both give {"%1",
    // "%2"}. Repeats are kept, so "Length %s to %s" needs two "%s" in every language.
    std::sort(found.begin(), found.end());
    return found;
}

// The string literals of a C++ source, comments left out.
QStringList stringLiterals(const QString& src)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = src.size();
    // One pass over the text, in which each branch consumes a whole token. Comments and character
    // literals have to be recognised as well, since a quote inside them would otherwise open a
    // string and shift every literal after it.
    while (i < n) {
        const QChar c = src.at(i);
        if (c == u'/' && i + 1 < n && src.at(i + 1) == u'/') {
            while (i < n && src.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src.at(i + 1) == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && i + 2 < n && src.at(i + 1) == u'"') {
            // Raw literal R"delim( ... )delim": skipped, keys are never written so.
            const qsizetype open = src.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            // The closing mark is built from the delimiter between the quote and the parenthesis:
            // for R"x(a)x" it is )x", and with no delimiter it is just )". Quotes inside the raw
            // text therefore do not end it.
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open + 1);
            i = end < 0 ? n : end + close.size();
        } else if (c == u'\'') {
            ++i;
            // A backslash skips the character after it too, so '\'' ends at its third quote and
            // not at the escaped one.
            while (i < n && src.at(i) != u'\'') {
                if (src.at(i) == u'\\')
                    ++i;
                ++i;
            }
            ++i;
        } else if (c == u'"') {
            QString lit;
            ++i;
            while (i < n && src.at(i) != u'"') {
                // An escaped character is added without its backslash, so \" becomes a plain quote
                // and does not end the literal. Other escapes are not translated: \n gives the
                // letter n, which does not matter for key names.
                if (src.at(i) == u'\\' && i + 1 < n) {
                    lit += src.at(i + 1);
                    i += 2;
                    continue;
                }
                lit += src.at(i);
                ++i;
            }
            ++i;
            // Each quoted piece is its own entry; adjacent literals that the compiler would join
            // stay separate here.
            out << lit;
        } else {
            ++i;
        }
    }
    return out;
}

// A literal of this shape is a language key wherever it appears.
bool looksLikeKey(const QString& lit)
{
    // The anchors make the whole literal match. A "Lang_" key must end in a letter or digit, so a
    // prefix such as "Lang_All_", to which code adds the rest, is not taken for a key. After "msg"
    // come two to four capitals or "ASCIIFileName", so "msgSRP" passes and "msgBox" does not.
    static const QRegularExpression re(QStringLiteral(
        R"(^(Lang_[A-Za-z0-9_]*[A-Za-z0-9]|_MSG_Title_[A-Za-z]+|_Err_[A-Za-z_]+|_E_[A-Z]+|msg([A-Z]{2,4}|ASCIIFileName)|)"
        R"(m(DS|NID|NoSP)|PState[0-9]+|Form(DownloadFont|CommandTest|Screen|RTC|COM|ETH|LPT|About|AdvC)_[A-Za-z0-9_]+)$)"));
    return re.match(lit).hasMatch();
}

// Keys of the base file's [Global] section: language names and edition texts, not per-language texts.
QSet<QString> globalKeys()
{
    const QStringList keys = platform::IniFile(kBase).keys(QStringLiteral("Global"));
    return QSet<QString>(keys.begin(), keys.end());
}

// The second member serves the failure message only: the path relative to the source folder,
// followed by the routine's name in parentheses when the key came from a lookup call.
struct UsedKey {
    QString key;
    QString where;
};

// Keys found in the sources: literals shaped like keys, and literals handed to the lookup routines.
std::vector<UsedKey> keysUsedBySources()
{
    // The match ends just after the opening parenthesis, which is why the argument scan below
    // starts at depth 1.
    static const QRegularExpression call(QStringLiteral(
        R"(\b(langText|ReadLanguageText|ReadLangString|ReadLangStringViaDll|GetLangText|TextOfKey|ConstLangV->ReadText)\s*\()"));
    // Other literals that turn up as lookup arguments: empty defaults, language ids as section
    // names, the two named sections and ini file names.
    static const QRegularExpression notKey(QStringLiteral(R"(^(|[0-9]+|Global|LanguageCollect|.*\.ini)$)"));
    std::vector<UsedKey> used;
    for (const char* folder : kSourceFolders) {
        QDirIterator it(QStringLiteral(PU_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString src = QString::fromUtf8(f.readAll());
            const QString rel = path.mid(QStringLiteral(PU_SOURCE_DIR "/").size());
            // First pass: literals with the shape of a key count wherever they stand, for example
            // in a table that is read far from the lookup call.
            for (const QString& lit : stringLiterals(src)) {
                if (looksLikeKey(lit))
                    used.push_back({lit, rel});
            }
            // Literal arguments of a lookup call (up to its closing parenthesis).
            for (auto m = call.globalMatch(src); m.hasNext();) {
                const auto match = m.next();
                qsizetype i = match.capturedEnd();
                int depth = 1;
                const qsizetype start = i;
                // Nested calls raise the depth, so the scan ends at the parenthesis that closes
                // the lookup itself. For langText(QStringLiteral("Lang_A")) the depth goes 1, 2,
                // 1, 0. The end of the text stops it as well.
                while (i < src.size() && depth > 0) {
                    if (src.at(i) == u'(')
                        ++depth;
                    else if (src.at(i) == u')')
                        --depth;
                    ++i;
                }
                const QString args = src.mid(start, i - start);
                if (args.contains(QStringLiteral("\"Global\"")))
                    continue; // [Global] keys are checked against the base file below
                // The lookahead lets the base file's name through, so calls that name
                // UtilityLanguage.ini are still examined, while one naming "Option.ini" is left
                // out.
                static const QRegularExpression otherIni(
                    QStringLiteral(R"("(?!UtilityLanguage\.ini")[^"]*\.ini")"));
                if (args.contains(otherIni))
                    continue; // the same reader used on another ini file
                // Second pass: inside a lookup call any remaining literal counts as a key,
                // whatever its shape. A key that also has the usual shape is recorded twice, which
                // only repeats the same check.
                for (const QString& lit : stringLiterals(args)) {
                    if (!notKey.match(lit).hasMatch())
                        used.push_back({lit, rel + QStringLiteral(" (") + match.captured(1) + u')'});
                }
            }
        }
    }
    return used;
}

// Goes through the table that fills the text fields, so a key added to LangTextFields() must be
// added to every language file as well.
TEST(LanguageFiles, EveryTextFieldKeyIsInEveryCompleteLanguage)
{
    for (const LanguageFile& lf : completeLanguages()) {
        const platform::IniFile file(lf.path());
        for (const LangTextField& f : LangTextFields()) {
            const QString key = QString::fromUtf16(f.key);
            // The case-sensitive check makes a key that differs from the table only in its
            // capitals count as missing.
            EXPECT_TRUE(file.keyExists(lf.id, key, Qt::CaseSensitive))
                << lf.id.toStdString() << " lacks " << key.toStdString();
            EXPECT_FALSE(file.readString(lf.id, key).isEmpty())
                << lf.id.toStdString() << " has an empty " << key.toStdString();
        }
    }
}

TEST(LanguageFiles, EveryKeyTheSourcesUseIsInEveryCompleteLanguage)
{
    const std::vector<UsedKey> used = keysUsedBySources();
    // Without this, a scan that found nothing, for instance because of a wrong source path, would
    // leave the loops below with nothing to check and the test would pass.
    ASSERT_FALSE(used.empty());
    const QSet<QString> global = globalKeys();
    for (const LanguageFile& lf : completeLanguages()) {
        const platform::IniFile file(lf.path());
        const QStringList keys = file.keys(lf.id);
        const QSet<QString> present(keys.begin(), keys.end());
        for (const UsedKey& u : used) {
            // Keys of the base file's [Global] section are accepted too, because names such as
            // Lang_Word_EN have the shape of a language key but live there.
            EXPECT_TRUE(present.contains(u.key) || global.contains(u.key))
                << lf.id.toStdString() << " lacks " << u.key.toStdString() << ", used in "
                << u.where.toStdString();
        }
    }
}

TEST(LanguageFiles, CompleteLanguagesHaveTheSameKeysAndPlaceholders)
{
    const std::vector<LanguageFile> languages = completeLanguages();
    ASSERT_GE(languages.size(), 2u);
    const platform::IniFile en(languages[0].path());
    const QString enId = languages[0].id;
    // Each file may hold one section only, named after its own id. ASSERT stops the test here, as
    // the key comparison below would mean nothing with another layout.
    ASSERT_EQ(en.sections(), QStringList{enId});
    const QStringList enKeys = en.keys(enId);
    // A floor against a file that was read only in part; otherwise a short English key list would
    // make the comparisons below nearly empty.
    ASSERT_GT(enKeys.size(), 300);
    EXPECT_EQ(QSet<QString>(enKeys.begin(), enKeys.end()).size(), enKeys.size()) << "a key is written twice";
    // English is in this loop too. Its comparison with itself holds trivially, but the checks for
    // blank texts and undecodable characters below apply to it as well.
    for (const LanguageFile& lf : languages) {
        const std::string id = lf.id.toStdString();
        const platform::IniFile other(lf.path());
        ASSERT_EQ(other.sections(), QStringList{lf.id}) << id;
        const QStringList keys = other.keys(lf.id);
        // A set drops repeats, so equal sizes mean that the list of keys holds none.
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
            << id << ": a key is written twice";
        // The difference is taken in both directions: keys only English has, then keys only this
        // file has. Both must be empty, so a key is added to or removed from all files together.
        const QSet<QString> missing =
            QSet<QString>(enKeys.begin(), enKeys.end()) - QSet<QString>(keys.begin(), keys.end());
        const QSet<QString> extra =
            QSet<QString>(keys.begin(), keys.end()) - QSet<QString>(enKeys.begin(), enKeys.end());
        EXPECT_TRUE(missing.isEmpty())
            << id << " lacks " << QStringList(missing.values()).join(u' ').toStdString();
        EXPECT_TRUE(extra.isEmpty()) << id << " has keys English lacks: "
                                     << QStringList(extra.values()).join(u' ').toStdString();
        for (const QString& key : enKeys) {
            const QString e = en.readString(enId, key);
            const QString t = other.readString(lf.id, key);
            EXPECT_EQ(placeholders(e), placeholders(t))
                << id << ' ' << key.toStdString() << ": \"" << e.toStdString() << "\" / \"" << t.toStdString()
                << '"';
            EXPECT_FALSE(t.trimmed().isEmpty()) << id << ' ' << key.toStdString() << " is blank";
            // U+FFFD is what a UTF-8 decoder puts in place of invalid bytes, so finding it points
            // to a file saved in another encoding.
            EXPECT_FALSE(t.contains(QChar::ReplacementCharacter)) << id << ' ' << key.toStdString();
        }
    }
}

// Each language file is written in its language: most texts in its script, and most of them not the
// English text left untranslated.
TEST(LanguageFiles, EveryLanguageFileIsTranslated)
{
    struct Script {
        const char* id;
        const char* pattern; // a character every text of that language but the shared terms holds
    };
    // Only languages whose script differs from the Latin one can be checked this way. Those
    // without an entry here get only the comparison with the English texts.
    const Script scripts[] = {
        {"2052", R"(\p{Han})"},
        {"1028", R"(\p{Han})"},
        {"1049", R"(\p{Cyrillic})"},
        {"1041", R"([\p{Han}\p{Hiragana}\p{Katakana}])"},
    };
    const std::vector<LanguageFile> languages = completeLanguages();
    const platform::IniFile en(languages[0].path());
    const QStringList enKeys = en.keys(languages[0].id);
    for (const LanguageFile& lf : languages) {
        if (lf.id == languages[0].id)
            continue;
        const platform::IniFile file(lf.path());
        int sameAsEnglish = 0;
        // Some equal texts are expected, such as product terms and numbers, so they are counted
        // and not forbidden.
        for (const QString& key : enKeys)
            sameAsEnglish += file.readString(lf.id, key) == en.readString(languages[0].id, key) ? 1 : 0;
        // With 400 keys, fewer than 80 texts may equal the English ones. An empty key list fails
        // too, since 0 is not less than 0.
        EXPECT_LT(sameAsEnglish, enKeys.size() / 5) << lf.id.toStdString() << ": texts still in English";
        for (const Script& s : scripts) {
            if (lf.id != QLatin1String(s.id))
                continue;
            const QRegularExpression re(QString::fromUtf8(s.pattern));
            int inScript = 0;
            for (const QString& key : enKeys)
                inScript += file.readString(lf.id, key).contains(re) ? 1 : 0;
            // Multiplying before dividing keeps the integer rounding small: with 400 keys, more
            // than 300 texts must contain a character of the script.
            EXPECT_GT(inScript, enKeys.size() * 3 / 4) << lf.id.toStdString();
        }
    }
}

TEST(LanguageFiles, ChineseFileIsChinese)
{
    const platform::IniFile zh(LanguageFile{QStringLiteral("2052")}.path());
    static const QRegularExpression han(QStringLiteral(R"(\p{Han})"));
    int withHan = 0;
    // Counts over this file's own keys and not those of English. A file that yields no keys fails
    // the limit below, because 0 is not greater than 0.
    const QStringList keys = zh.keys(QStringLiteral("2052"));
    for (const QString& key : keys)
        withHan += zh.readString(QStringLiteral("2052"), key).contains(han) ? 1 : 0;
    EXPECT_GT(withHan, keys.size() * 3 / 4);
    EXPECT_EQ(zh.readString(QStringLiteral("2052"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("错误"));
}

// Traditional Chinese is written in traditional characters: none of the simplified forms of the
// words the interface uses most.
TEST(LanguageFiles, TraditionalChineseFileHoldsNoSimplifiedCharacters)
{
    const LanguageFile tw{QStringLiteral("1028")};
    if (!QFile::exists(tw.path()))
        GTEST_SKIP() << "no Traditional Chinese file";
    // A set of single characters, not a text: each is searched for on its own, so the order is of
    // no importance and a new character can be added anywhere.
    const QString simplified =
        QStringLiteral("设这为数据认页钮选择错误开关读写纸带连网络态时间删载显库码传称应复调试");
    const platform::IniFile file(tw.path());
    for (const QString& key : file.keys(tw.id)) {
        const QString text = file.readString(tw.id, key);
        for (const QChar c : simplified)
            EXPECT_FALSE(text.contains(c)) << key.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(file.readString(tw.id, QStringLiteral("_MSG_Title_Error")), QStringLiteral("錯誤"));
}

// The interface font of each language is one the installation provides (DejaVu Sans from
// fonts-dejavu-core, WenQuanYi Micro Hei from fonts-wqy-microhei), and one with the glyphs of the
// language: Chinese and Japanese texts need WenQuanYi Micro Hei.
TEST(LanguageFiles, EveryLanguageNamesAnInstalledFontWithItsGlyphs)
{
    static const QRegularExpression cjk(QStringLiteral(R"([\p{Han}\p{Hiragana}\p{Katakana}])"));
    for (const LanguageFile& lf : completeLanguages()) {
        const platform::IniFile file(lf.path());
        const QString font = file.readString(lf.id, QStringLiteral("_FontName"));
        EXPECT_TRUE(font == u"DejaVu Sans" || font == u"WenQuanYi Micro Hei")
            << lf.id.toStdString() << ": " << font.toStdString();
        // One short text decides for the whole file whether the language needs Chinese or Japanese
        // glyphs.
        const bool needsCjk = file.readString(lf.id, QStringLiteral("_MSG_Title_Error")).contains(cjk);
        // Comparing two truth values checks both directions: a language with such glyphs must name
        // WenQuanYi Micro Hei, and one without them must not.
        EXPECT_EQ(font == u"WenQuanYi Micro Hei", needsCjk)
            << lf.id.toStdString() << ": " << font.toStdString();
        bool ok = false;
        // toInt() gives 0 for text that is no number, so the limit alone rejects an unreadable
        // size.
        EXPECT_GT(file.readString(lf.id, QStringLiteral("_FontSize")).toInt(&ok), 0) << lf.id.toStdString();
        // Zero is allowed as a charset, so here the value cannot reveal a failed conversion and
        // the ok flag, set anew by this call, is checked instead.
        file.readString(lf.id, QStringLiteral("_FontCharset")).toInt(&ok);
        EXPECT_TRUE(ok) << lf.id.toStdString();
    }
}

TEST(LanguageFiles, BaseFileNamesTheDefaultLanguagesAndModels)
{
    const platform::IniFile base(kBase);
    const QString id =
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("DefaultLanguageID"));
    // The default id must be in the program's own list of supported ids and, by the next check,
    // have a language file.
    EXPECT_TRUE(LanguageIdInList(id, QLatin1String(kSupportedLanguageIds))) << id.toStdString();
    EXPECT_TRUE(QFile::exists(kResources + QStringLiteral("UtilityLanguage_") + id + QStringLiteral(".ini")));
    EXPECT_FALSE(
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("DefaultLanguageName")).isEmpty());
    for (const char* key : {"Lang_Word_CN", "Lang_Word_EN", "Lang_Word_TW", "Lang_Word_Fy", "Lang_Word_ES",
                            "Lang_Word_RU", "Lang_Word_JP", "Lang_Word_PT", "_PrinterList", "_2_PrinterList",
                            "_AppTitle", "_Version", "AboutName"})
        EXPECT_FALSE(base.readString(QStringLiteral("Global"), QLatin1String(key)).isEmpty()) << key;
    // Empty parts are kept here, so a stray comma would add an empty model and upset the count
    // below.
    const QStringList models =
        base.readString(QStringLiteral("Global"), QStringLiteral("_PrinterList")).split(u',');
    // An exact count: adding or removing a model in the base file means changing this number too.
    EXPECT_EQ(models.size(), 44);
    EXPECT_EQ(QSet<QString>(models.begin(), models.end()).size(), models.size());
    const QString second = base.readString(QStringLiteral("Global"), QStringLiteral("_2_PrinterList"));
    // With a comma at both ends every name stands between two commas, so a search for ",A," finds
    // a whole name at the start or end of the list as well. The split below drops the two empty
    // ends.
    EXPECT_TRUE(second.startsWith(u',') && second.endsWith(u',')) << second.toStdString();
    for (const QString& m : second.split(u',', Qt::SkipEmptyParts))
        EXPECT_TRUE(models.contains(m)) << m.toStdString();
}

TEST(LanguageFiles, EveryCompleteLanguageIsOfferedInItsOwnList)
{
    const platform::IniFile base(kBase);
    const QStringList baseIds =
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("LanguageIDList")).split(u',');
    const QStringList baseNames =
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("LanguageNameList")).split(u',');
    // Ids and names belong together by position. The loop below indexes both lists with one
    // counter, so unequal lengths must end the test here.
    ASSERT_EQ(baseIds.size(), baseNames.size());
    // Each offered language: a file of its own that the lookup finds, and its own name from [Global].
    for (qsizetype i = 0; i < baseIds.size(); ++i) {
        const std::string id = baseIds[i].toStdString();
        EXPECT_TRUE(QFile::exists(LanguageFile{baseIds[i]}.path())) << id;
        EXPECT_TRUE(IsLanguageIdWithFile(baseIds[i])) << id;
        const char* nameKey = nameKeyOf(baseIds[i]);
        // This has to be an ASSERT, because the next line builds a string from the pointer. It
        // fails for an offered language that nameKeyOf does not know.
        ASSERT_NE(nameKey, nullptr) << id;
        EXPECT_EQ(baseNames[i], base.readString(QStringLiteral("Global"), QLatin1String(nameKey))) << id;
    }
    EXPECT_EQ(QSet<QString>(baseIds.begin(), baseIds.end()).size(), baseIds.size())
        << "an id is listed twice";
    // Every shipped language file is offered.
    for (const QString& id : idsWithAFile())
        EXPECT_TRUE(baseIds.contains(id)) << "UtilityLanguage_" << id.toStdString() << ".ini is not offered";
    // Every file offers the same list as the base file, so a switch never empties or reorders the box.
    for (const LanguageFile& lf : completeLanguages()) {
        const platform::IniFile file(lf.path());
        const QStringList ids = file.readString(lf.id, QStringLiteral("LanguageIDList")).split(u',');
        const QStringList names = file.readString(lf.id, QStringLiteral("cbbLanguageList")).split(u',');
        // Lists compare entry by entry, so the same ids in another order fail as well.
        EXPECT_EQ(ids, baseIds) << lf.id.toStdString();
        EXPECT_EQ(names, baseNames) << lf.id.toStdString();
    }
}

TEST(LanguageFiles, CleanedUpWordsOfTheShippedFiles)
{
    for (const LanguageFile& lf : completeLanguages()) {
        const platform::IniFile file(lf.path());
        const std::string id = lf.id.toStdString();
        QString space = file.readString(lf.id, QStringLiteral("Lang_Word_Space"));
        // These texts carry the digit 1 at their edges: "1 1" with its digits removed must leave
        // exactly one blank.
        EXPECT_EQ(space.remove(u'1'), QStringLiteral(" ")) << id;
        for (const char* key : {"btnT_Config", "btnT_Fonts", "btnT_Files", "btnT_Test", "btnT_CT", "btnT_DFU",
                                "btnT_DownFontLib", "btnT_System"}) {
            QString word = file.readString(lf.id, QLatin1String(key));
            // The marks are checked before the next line removes them, since remove() changes the
            // word itself. "1  Fonts  1" passes both checks; "1  1" fails the second, as nothing
            // is left after trimming.
            EXPECT_TRUE(word.startsWith(u'1') && word.endsWith(u'1')) << id << ' ' << key;
            EXPECT_FALSE(word.remove(u'1').trimmed().isEmpty()) << id << ' ' << key;
        }
    }
}

// Japanese sets half-width letters and digits against kana and kanji without a blank ("16進", "Webサイト",
// "IPアドレス"); a blank stays only beside a placeholder, which the program fills with its own text.
TEST(LanguageFiles, JapaneseTextsHaveNoBlankBetweenLatinAndJapanese)
{
    const LanguageFile ja{QStringLiteral("1041")};
    const platform::IniFile file(ja.path());
    // The first half finds a Latin letter, digit or closing parenthesis, a blank and a Japanese
    // character; the second half finds the reverse order. The lookbehinds drop hits that are the
    // end of a placeholder: "Web サイト" matches at "b サ", but in "%s を" the s follows a percent sign
    // and does not.
    static const QRegularExpression stray(QStringLiteral(
        R"((?<![%{}])(?<!%\d)(?<!\{\d)[A-Za-z0-9)] [\p{Han}\p{Hiragana}\p{Katakana}]|[\p{Han}\p{Hiragana}\p{Katakana}] [A-Za-z0-9(](?![sd}\d]))"));
    for (const QString& key : file.keys(ja.id)) {
        const QString text = file.readString(ja.id, key);
        // A hit is three characters long and is judged with its surroundings: the six characters
        // examined below are two before it, the hit and one after. A hit at 10 gives positions 8
        // to 13; near the start of the text the window begins at 0.
        const auto m = stray.match(text);
        // A placeholder ("%s", "%1", "{0}") keeps the blanks beside it.
        if (m.hasMatch() && !text.mid(std::max<qsizetype>(0, m.capturedStart() - 2), 6).contains(
                                QRegularExpression(QStringLiteral(R"(%[sd\d]|\{\d\})"))))
            ADD_FAILURE() << key.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(file.readString(ja.id, QStringLiteral("FormCommandTest_rdoHex")), QStringLiteral("16進"));
}

// Tests the scanner itself, because a scanner that overlooked literals would make the check of the
// sources pass with fewer keys.
TEST(LanguageFiles, SourceScanFindsKeysInCallsAndLiterals)
{
    // Covers a line comment, a block comment, a literal inside nested calls, an escaped quote and
    // a quote as character literal. Only the two real strings may come out, in source order.
    const QStringList lits =
        stringLiterals(QStringLiteral("// \"Lang_InComment\"\n/* \"Lang_InBlock\" */ x = "
                                      "langText(QStringLiteral(\"Lang_A\")); y = u\"a\\\"b\"; c = '\"';"));
    EXPECT_EQ(lits, (QStringList{QStringLiteral("Lang_A"), QStringLiteral("a\"b")}));
    EXPECT_TRUE(looksLikeKey(QStringLiteral("Lang_Word_Set")));
    EXPECT_TRUE(looksLikeKey(QStringLiteral("FormRTC_btnClose")));
    EXPECT_FALSE(looksLikeKey(QStringLiteral("Lang_All_")));
    EXPECT_FALSE(looksLikeKey(QStringLiteral("LangInit")));
    EXPECT_FALSE(looksLikeKey(QStringLiteral("_LastPrt")));
    EXPECT_TRUE(looksLikeKey(QStringLiteral("msgSRP")));
    EXPECT_FALSE(looksLikeKey(QStringLiteral("msgBox")));
}

} // namespace
