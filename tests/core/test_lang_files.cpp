// Checks of the shipped language files: every key the code uses is present, in English and Chinese alike.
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

namespace
{

const QString kResources = QStringLiteral(PU_SOURCE_DIR "/resources/");
const QString kBase = kResources + QStringLiteral("UtilityLanguage.ini");

struct LanguageFile {
    const char* id;
    QString path() const
    {
        return kResources + QStringLiteral("UtilityLanguage_") + QLatin1String(id) + QStringLiteral(".ini");
    }
};
// The languages whose files must be complete.
const LanguageFile kComplete[] = {{"1033"}, {"2052"}};

// Folders whose sources may look up language keys.
const char* const kSourceFolders[] = {"core", "platform", "printer", "transfer", "tools", "mainwindow"};

// Placeholders the program fills in: "{0}", "{[0]}", "%s" (and "%%").
QStringList placeholders(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(\{\d+\}|\{\[\d+\]\}|%[sd%])"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    std::sort(found.begin(), found.end());
    return found;
}

// The string literals of a C++ source, comments left out.
QStringList stringLiterals(const QString& src)
{
    QStringList out;
    qsizetype i = 0;
    const qsizetype n = src.size();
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
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open + 1);
            i = end < 0 ? n : end + close.size();
        } else if (c == u'\'') {
            ++i;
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
                if (src.at(i) == u'\\' && i + 1 < n) {
                    lit += src.at(i + 1);
                    i += 2;
                    continue;
                }
                lit += src.at(i);
                ++i;
            }
            ++i;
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

struct UsedKey {
    QString key;
    QString where;
};

// Keys found in the sources: literals shaped like keys, and literals handed to the lookup routines.
std::vector<UsedKey> keysUsedBySources()
{
    static const QRegularExpression call(QStringLiteral(
        R"(\b(langText|ReadLanguageText|ReadLangString|ReadLangStringViaDll|GetLangText|TextOfKey|ConstLangV->ReadText)\s*\()"));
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
                static const QRegularExpression otherIni(
                    QStringLiteral(R"("(?!UtilityLanguage\.ini")[^"]*\.ini")"));
                if (args.contains(otherIni))
                    continue; // the same reader used on another ini file
                for (const QString& lit : stringLiterals(args)) {
                    if (!notKey.match(lit).hasMatch())
                        used.push_back({lit, rel + QStringLiteral(" (") + match.captured(1) + u')'});
                }
            }
        }
    }
    return used;
}

TEST(LanguageFiles, EveryTextFieldKeyIsInEveryCompleteLanguage)
{
    for (const LanguageFile& lf : kComplete) {
        const platform::IniFile file(lf.path());
        const QString section = QLatin1String(lf.id);
        for (const LangTextField& f : LangTextFields()) {
            const QString key = QString::fromUtf16(f.key);
            EXPECT_TRUE(file.keyExists(section, key, Qt::CaseSensitive))
                << lf.id << " lacks " << key.toStdString();
            EXPECT_FALSE(file.readString(section, key).isEmpty())
                << lf.id << " has an empty " << key.toStdString();
        }
    }
}

TEST(LanguageFiles, EveryKeyTheSourcesUseIsInEveryCompleteLanguage)
{
    const std::vector<UsedKey> used = keysUsedBySources();
    ASSERT_FALSE(used.empty());
    const QSet<QString> global = globalKeys();
    for (const LanguageFile& lf : kComplete) {
        const platform::IniFile file(lf.path());
        const QStringList keys = file.keys(QLatin1String(lf.id));
        const QSet<QString> present(keys.begin(), keys.end());
        for (const UsedKey& u : used) {
            EXPECT_TRUE(present.contains(u.key) || global.contains(u.key))
                << lf.id << " lacks " << u.key.toStdString() << ", used in " << u.where.toStdString();
        }
    }
}

TEST(LanguageFiles, CompleteLanguagesHaveTheSameKeysAndPlaceholders)
{
    const platform::IniFile en(kComplete[0].path());
    const platform::IniFile zh(kComplete[1].path());
    const QString enId = QLatin1String(kComplete[0].id);
    const QString zhId = QLatin1String(kComplete[1].id);
    ASSERT_EQ(en.sections(), QStringList{enId});
    ASSERT_EQ(zh.sections(), QStringList{zhId});
    const QStringList enKeys = en.keys(enId);
    const QStringList zhKeys = zh.keys(zhId);
    ASSERT_GT(enKeys.size(), 300);
    EXPECT_EQ(QSet<QString>(enKeys.begin(), enKeys.end()), QSet<QString>(zhKeys.begin(), zhKeys.end()));
    EXPECT_EQ(QSet<QString>(enKeys.begin(), enKeys.end()).size(), enKeys.size()) << "a key is written twice";
    for (const QString& key : enKeys) {
        const QString e = en.readString(enId, key);
        const QString z = zh.readString(zhId, key);
        EXPECT_EQ(placeholders(e), placeholders(z))
            << key.toStdString() << ": \"" << e.toStdString() << "\" / \"" << z.toStdString() << '"';
        EXPECT_FALSE(e.contains(QChar::ReplacementCharacter) || z.contains(QChar::ReplacementCharacter))
            << key.toStdString();
    }
}

TEST(LanguageFiles, ChineseFileIsChinese)
{
    const platform::IniFile zh(kComplete[1].path());
    static const QRegularExpression han(QStringLiteral(R"(\p{Han})"));
    int withHan = 0;
    const QStringList keys = zh.keys(QStringLiteral("2052"));
    for (const QString& key : keys)
        withHan += zh.readString(QStringLiteral("2052"), key).contains(han) ? 1 : 0;
    EXPECT_GT(withHan, keys.size() * 3 / 4);
    EXPECT_EQ(zh.readString(QStringLiteral("2052"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("错误"));
}

TEST(LanguageFiles, BaseFileNamesTheDefaultLanguagesAndModels)
{
    const platform::IniFile base(kBase);
    const QString id =
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("DefaultLanguageID"));
    EXPECT_TRUE(LanguageIdInList(id, QLatin1String(kSupportedLanguageIds))) << id.toStdString();
    EXPECT_TRUE(QFile::exists(kResources + QStringLiteral("UtilityLanguage_") + id + QStringLiteral(".ini")));
    EXPECT_FALSE(
        base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("DefaultLanguageName")).isEmpty());
    for (const char* key : {"Lang_Word_CN", "Lang_Word_EN", "Lang_Word_TW", "Lang_Word_Fy", "Lang_Word_ES",
                            "Lang_Word_RU", "Lang_Word_JP", "Lang_Word_PT", "_PrinterList", "_2_PrinterList",
                            "_AppTitle", "_Version", "AboutName"})
        EXPECT_FALSE(base.readString(QStringLiteral("Global"), QLatin1String(key)).isEmpty()) << key;
    const QStringList models =
        base.readString(QStringLiteral("Global"), QStringLiteral("_PrinterList")).split(u',');
    EXPECT_EQ(models.size(), 44);
    EXPECT_EQ(QSet<QString>(models.begin(), models.end()).size(), models.size());
    const QString second = base.readString(QStringLiteral("Global"), QStringLiteral("_2_PrinterList"));
    EXPECT_TRUE(second.startsWith(u',') && second.endsWith(u',')) << second.toStdString();
    for (const QString& m : second.split(u',', Qt::SkipEmptyParts))
        EXPECT_TRUE(models.contains(m)) << m.toStdString();
}

TEST(LanguageFiles, EveryCompleteLanguageIsOfferedInItsOwnList)
{
    for (const LanguageFile& lf : kComplete) {
        const platform::IniFile file(lf.path());
        const QString section = QLatin1String(lf.id);
        const QStringList ids = file.readString(section, QStringLiteral("LanguageIDList")).split(u',');
        const QStringList names = file.readString(section, QStringLiteral("cbbLanguageList")).split(u',');
        EXPECT_EQ(ids.size(), names.size()) << lf.id;
        for (const LanguageFile& other : kComplete)
            EXPECT_TRUE(ids.contains(QLatin1String(other.id))) << lf.id << " does not offer " << other.id;
        // The base file's list names the same languages.
        const platform::IniFile base(kBase);
        EXPECT_EQ(
            base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("LanguageIDList")).split(u','),
            ids)
            << lf.id;
        EXPECT_EQ(base.readString(QStringLiteral("LanguageCollect"), QStringLiteral("LanguageNameList"))
                      .split(u','),
                  names)
            << lf.id;
        // Only languages that have a file are offered, so a switch never empties the window.
        for (const QString& offered : ids)
            EXPECT_TRUE(QFile::exists(kResources + QStringLiteral("UtilityLanguage_") + offered +
                                      QStringLiteral(".ini")))
                << offered.toStdString();
    }
}

TEST(LanguageFiles, CleanedUpWordsOfTheShippedFiles)
{
    for (const LanguageFile& lf : kComplete) {
        const platform::IniFile file(lf.path());
        const QString section = QLatin1String(lf.id);
        QString space = file.readString(section, QStringLiteral("Lang_Word_Space"));
        EXPECT_EQ(space.remove(u'1'), QStringLiteral(" ")) << lf.id;
        for (const char* key : {"btnT_Config", "btnT_Fonts", "btnT_Files", "btnT_Test", "btnT_CT", "btnT_DFU",
                                "btnT_DownFontLib", "btnT_System"}) {
            QString word = file.readString(section, QLatin1String(key));
            EXPECT_TRUE(word.startsWith(u'1') && word.endsWith(u'1')) << lf.id << ' ' << key;
            EXPECT_FALSE(word.remove(u'1').trimmed().isEmpty()) << lf.id << ' ' << key;
        }
    }
}

TEST(LanguageFiles, SourceScanFindsKeysInCallsAndLiterals)
{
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
