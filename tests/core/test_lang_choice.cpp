// Tests of the interface-language choice at start: command-line switch, system language, debug mode.
#include "test_lang_fixture.h"

#include <QCoreApplication>

namespace
{

using langtest::LangFolder;

// One row: the arguments without the program name, and the language id as decimal text. An empty
// id means that no switch was found.
struct SwitchCase {
    QStringList arguments;
    const char* expected;
};

TEST(LanguageCommandLine, OnlyAnExactSwitchInTheFirstArgumentCounts)
{
    // The ids are Windows language ids. Further arguments after a valid switch do no harm, but a
    // switch in second place, an added blank or an extra letter gives no match.
    const SwitchCase cases[] = {
        {{QStringLiteral("-CN")}, "2052"},
        {{QStringLiteral("-EN")}, "1033"},
        {{QStringLiteral("-TW")}, "1028"},
        {{QStringLiteral("-JP")}, "1041"},
        {{QStringLiteral("-RU")}, "1049"},
        {{QStringLiteral("-PT")}, "1046"},
        {{QStringLiteral("-ES")}, "1034"},
        {{QStringLiteral("-EN"), QStringLiteral("-Factory")}, "1033"},
        {{QStringLiteral("-en")}, ""},                             // letter case matters
        {{QStringLiteral("-Factory"), QStringLiteral("-EN")}, ""}, // second argument ignored
        {{QStringLiteral("x"), QStringLiteral("-CN")}, ""},
        {{QStringLiteral(" -EN")}, ""},
        {{QStringLiteral("-ENG")}, ""},
        {{}, ""},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(LanguageIdFromCommandLine(c.arguments), QLatin1String(c.expected))
            << c.arguments.join(u' ').toStdString();
}

TEST(SystemLanguageMapping, SpanishVariantsPortugalAndChineseRegionsAreFolded)
{
    // Every Spanish variant: primary language 0x0A with sublanguages 1 to 20.
    for (std::uint32_t sub = 1; sub <= 20; ++sub)
        EXPECT_EQ(MapSystemLanguageId((sub << 10) | 0x0A), 1034u) << sub;
    EXPECT_EQ(MapSystemLanguageId(0x080A), 1034u);                           // Mexico
    EXPECT_EQ(MapSystemLanguageId(0x500A), 1034u);                           // Puerto Rico, the last one
    EXPECT_EQ(MapSystemLanguageId((21u << 10) | 0x0A), (21u << 10) | 0x0Au); // beyond the twenty
    EXPECT_EQ(MapSystemLanguageId(0x000A), 0x000Au); // neutral Spanish, no sublanguage
    // Portugal is folded into Brazilian Portuguese, and Hong Kong and Macau into the traditional
    // Chinese of Taiwan.
    EXPECT_EQ(MapSystemLanguageId(2070), 1046u);
    EXPECT_EQ(MapSystemLanguageId(3076), 1028u);
    EXPECT_EQ(MapSystemLanguageId(5124), 1028u);
    // Other ids pass unchanged. 1049 does too, although it is not in the supported list: mapping
    // and the support check are separate steps.
    EXPECT_EQ(MapSystemLanguageId(2052), 2052u);
    EXPECT_EQ(MapSystemLanguageId(1028), 1028u);
    EXPECT_EQ(MapSystemLanguageId(1049), 1049u);
    EXPECT_EQ(MapSystemLanguageId(1033), 1033u);
}

TEST(SupportedLanguageList, WholeIdsOnly)
{
    const QString list = QLatin1String(kSupportedLanguageIds);
    EXPECT_TRUE(LanguageIdInList(QStringLiteral("2052"), list));
    EXPECT_TRUE(LanguageIdInList(QStringLiteral("1034"), list));
    EXPECT_FALSE(LanguageIdInList(QStringLiteral("1049"), list));
    EXPECT_FALSE(LanguageIdInList(QStringLiteral("0"), list));
    // "20" is a part of 2052, and "52,1" reaches across a separator. A plain substring search
    // could accept both, so whole entries have to be compared.
    EXPECT_FALSE(LanguageIdInList(QStringLiteral("20"), list));
    EXPECT_FALSE(LanguageIdInList(QStringLiteral("52,1"), list));
    EXPECT_FALSE(LanguageIdInList(QString(), list));
}

class LanguageChoice : public LangFolder
{
protected:
    void SetUp() override
    {
        // The override replaces the base method, so it has to call it itself, before any file is
        // written.
        LangFolder::SetUp();
        writeStandardFiles();
    }
};

// One choice with all its inputs given, so the result does not depend on the real command line or
// system language.
struct ChoiceCase {
    const char* name;
    QStringList arguments;
    std::uint32_t systemId;
    bool debug;
    const char* expectedId;
};

TEST_F(LanguageChoice, SwitchSystemLanguageDebugModeAndDefault)
{
    // Debug mode wins, then the switch, then the mapped system language. An id outside the
    // supported list becomes the default 2052: -JP gives 1041 and then 2052, not the system's
    // 1033. Portugal takes two steps, 2070 to 1046 and then to 2052.
    const ChoiceCase cases[] = {
        {"switch -EN", {QStringLiteral("-EN")}, 2052, false, "1033"},
        {"switch -TW", {QStringLiteral("-TW")}, 1033, false, "1028"},
        {"switch -JP is unsupported", {QStringLiteral("-JP")}, 1033, false, "2052"},
        {"switch -RU is unsupported", {QStringLiteral("-RU")}, 1033, false, "2052"},
        {"switch as second argument", {QStringLiteral("x"), QStringLiteral("-EN")}, 1034, false, "1034"},
        {"system Spanish (Mexico)", {}, 0x080A, false, "1034"},
        {"system Chinese (Hong Kong)", {}, 3076, false, "1028"},
        {"system Portuguese (Portugal)", {}, 2070, false, "2052"},
        {"system French", {}, 1036, false, "2052"},
        {"system id 0", {}, 0, false, "2052"},
        {"system id 20", {}, 20, false, "2052"},
        {"debug mode", {}, 1033, true, "2052"},
        {"debug mode beats a switch", {QStringLiteral("-EN")}, 1033, true, "2052"},
    };
    for (const ChoiceCase& c : cases) {
        TConstLangVInputs in = inputs();
        in.Arguments = c.arguments;
        in.SystemLanguageId = c.systemId;
        in.DebugMode = c.debug;
        TConstLangV lang(in);
        EXPECT_EQ(lang.LanguageId, QLatin1String(c.expectedId)) << c.name;
        // The constructor makes the whole choice, so both fields agree without a further call.
        EXPECT_EQ(lang.ResolvedLanguageId, lang.LanguageId) << c.name;
    }
}

TEST_F(LanguageChoice, ReplacedIdTakesTheDefaultName)
{
    TConstLangVInputs in = inputs();
    in.Arguments = {QStringLiteral("-JP")};
    TConstLangV lang(in);
    // The id from the switch is kept as it was given, even though the language in use has been
    // replaced.
    EXPECT_EQ(lang.CmdLineLanguageId, QStringLiteral("1041"));
    EXPECT_EQ(lang.LanguageId, QStringLiteral("2052"));
    EXPECT_EQ(lang.LanguageName, QStringLiteral("Default Chinese"));
    // The texts are those of the default language.
    EXPECT_EQ(lang.MSG_Title_Error, QStringLiteral("错误"));
}

TEST_F(LanguageChoice, DebugModeEndsWithChineseAndTheDefaultName)
{
    // The default in the file is set to English to tell two sources apart: debug mode fixes the id
    // at 2052 itself, while the name still comes from the file.
    writeFile(QStringLiteral("UtilityLanguage.ini"),
              "[LanguageCollect]\nDefaultLanguageID=1033\nDefaultLanguageName=Default English\n");
    TConstLangVInputs in = inputs();
    in.DebugMode = true;
    TConstLangV lang(in);
    EXPECT_EQ(lang.LanguageId, QStringLiteral("2052"));
    EXPECT_EQ(lang.LanguageName, QStringLiteral("Default English"));
}

TEST_F(LanguageChoice, SupportedIdKeepsTheSystemName)
{
    TConstLangVInputs in = inputs();
    in.Arguments = {QStringLiteral("-CN")};
    // A system language other than the switch's shows which of them supplies the name.
    in.SystemLanguageId = 1033;
    TConstLangV lang(in);
    EXPECT_EQ(lang.LanguageId, QStringLiteral("2052"));
    // The name is that of the system language, also when the id came from the command line.
    EXPECT_TRUE(lang.LanguageName.startsWith(QStringLiteral("English"))) << lang.LanguageName.toStdString();
}

TEST_F(LanguageChoice, ChoiceIsMadeOnce)
{
    TConstLangVInputs in = inputs();
    in.Arguments = {QStringLiteral("-EN")};
    TConstLangV lang(in);
    // SetLanguageId changes the language in use, but ResolveLanguage goes on returning the choice
    // made in the constructor.
    lang.SetLanguageId(QStringLiteral("2052"));
    QString id;
    QString name;
    lang.ResolveLanguage(id, name);
    EXPECT_EQ(id, QStringLiteral("1033"));
    EXPECT_EQ(lang.GetCmdLineLanguage(), QStringLiteral("1033"));
    EXPECT_EQ(lang.LanguageId, QStringLiteral("2052")); // the switch itself is not undone
}

TEST_F(LanguageChoice, MissingBaseFileGivesAnEmptyIdAndNoTexts)
{
    QFile::remove(exeDir() + QStringLiteral("UtilityLanguage.ini"));
    TConstLangVInputs in = inputs();
    // 1049 is not supported, so the default is needed, and that is read from the removed file. The
    // id stays empty, and construction still succeeds.
    in.SystemLanguageId = 1049;
    TConstLangV lang(in);
    EXPECT_TRUE(lang.LanguageId.isEmpty());
    EXPECT_TRUE(lang.MSG_Title_Error.isEmpty());
    EXPECT_TRUE(lang.Lang_Word_CN.isEmpty());
}

TEST(LanguageInputs, ProcessArgumentsWithoutTheProgramName)
{
    const TConstLangVInputs in = CollectConstLangVInputs();
    // Without the program name, the first entry is the first real argument, which is where the
    // switch is looked for.
    EXPECT_EQ(in.Arguments, QCoreApplication::arguments().mid(1));
    // File names are appended directly to this folder, so the slash is required.
    EXPECT_TRUE(in.ExeDir.endsWith(QLatin1Char('/')));
    EXPECT_NE(in.SystemLanguageId, 0u);
}

} // namespace
