// Tests of the language-file lookup, the loading of the text fields and the shared text provider.
#include "test_lang_fixture.h"

#include "core/lang_text_fields.h"
#include "platform/ini_file.h"

namespace
{

using langtest::LangFolder;

// One row of the path table. `section` is the ini section being asked for, `currentId` the
// language in force, and `expected` the full path the rule must build from them.
struct RuleCase {
    const char* file;
    const char* section;
    const char* currentId;
    const char* expected;
};

TEST(LanguageFileRule, PerLanguageFileOnlyForTheCurrentIdOfTheBaseFile)
{
    // The numbered file is chosen only when three things hold together: the file asked for is the
    // base file, the section equals the current id, and that id is one that has its own file. The
    // 9999 row and the empty row have equal section and id and still fall back to the base file.
    // The folder is only a text prefix here, joined without adding a separator.
    const RuleCase cases[] = {
        {"UtilityLanguage.ini", "2052", "2052", "/p/UtilityLanguage_2052.ini"},
        {"UtilityLanguage.ini", "1046", "1046", "/p/UtilityLanguage_1046.ini"},
        {"UtilityLanguage.ini", "1033", "2052", "/p/UtilityLanguage.ini"}, // not the current id
        {"UtilityLanguage.ini", "Global", "2052", "/p/UtilityLanguage.ini"},
        {"UtilityLanguage.ini", "9999", "9999", "/p/UtilityLanguage.ini"}, // no file of its own
        {"UtilityLanguage.ini", "", "", "/p/UtilityLanguage.ini"},
        {"Other.ini", "2052", "2052", "/p/Other.ini"}, // not the base file
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(LanguageFilePath(QStringLiteral("/p/"), QStringLiteral("UtilityLanguage.ini"),
                                   QLatin1String(c.currentId), QLatin1String(c.file),
                                   QLatin1String(c.section)),
                  QLatin1String(c.expected))
            << c.file << " [" << c.section << "] current " << c.currentId;
    }
}

TEST(LanguageTextFormat, FillsPlacesInOrderAndNeverReadsPastTheArguments)
{
    // Each `%s` takes the next argument, from left to right.
    EXPECT_EQ(
        FormatLanguageText(QStringLiteral("from %s to %s"), {QStringLiteral("0"), QStringLiteral("27")}),
        QStringLiteral("from 0 to 27"));
    // `%%` becomes one percent sign and uses up no argument, so "50" goes to the `%s` in front of
    // it.
    EXPECT_EQ(FormatLanguageText(QStringLiteral("%s%% done"), {QStringLiteral("50")}),
              QStringLiteral("50% done"));
    // A place with no argument left becomes empty text. The blank before it stays, hence "a and "
    // with its trailing blank.
    EXPECT_EQ(FormatLanguageText(QStringLiteral("%s and %s"), {QStringLiteral("a")}),
              QStringLiteral("a and "));
    // A surplus argument is dropped without changing the text.
    EXPECT_EQ(FormatLanguageText(QStringLiteral("none"), {QStringLiteral("a")}), QStringLiteral("none"));
    // Only `%s` and `%%` have a meaning. Other letters after a percent sign, and a lone percent
    // sign at the end, are copied as they stand.
    EXPECT_EQ(FormatLanguageText(QStringLiteral("%d %n %"), {QStringLiteral("a")}),
              QStringLiteral("%d %n %"));
    // Inserted text is not scanned again. A second pass would find the `%s` that came from the
    // argument, have nothing left for it and return an empty text.
    EXPECT_EQ(FormatLanguageText(QStringLiteral("%s"), {QStringLiteral("%s")}), QStringLiteral("%s"));
}

// Sets the three globals the free lookup functions depend on: the folder, the base file name and
// the current id. SetUp runs before each test, so a test may change them without disturbing the
// next one.
class LanguageLookup : public LangFolder
{
protected:
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base class must be called by hand.
        LangFolder::SetUp();
        writeStandardFiles();
        // The folder is used as a plain prefix of file names, so it has to end with a slash, as
        // `exeDir()` does.
        LanguageDir = exeDir();
        LangIniFileName = QStringLiteral("UtilityLanguage.ini");
        CurLanguageId = QStringLiteral("1033");
    }
};

TEST_F(LanguageLookup, ReadLanguageTextFollowsTheCurrentId)
{
    const QString base = QStringLiteral("UtilityLanguage.ini");
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("1033"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("Error"));
    // Keys match without regard to case, as in every ini file.
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("1033"), QStringLiteral("_msg_title_error")),
              QStringLiteral("Error"));
    // Another language's section is read from the base file, not from that language's file.
    EXPECT_TRUE(ReadLanguageText(base, QStringLiteral("2052"), QStringLiteral("_MSG_Title_Error")).isEmpty());
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("Global"), QStringLiteral("_Version")),
              QStringLiteral("V9"));
    EXPECT_TRUE(ReadLanguageText(base, QStringLiteral("1033"), QStringLiteral("No_Such_Key")).isEmpty());

    // Setting the global is enough to switch: the next lookup works out the file again from the id
    // it finds there.
    CurLanguageId = QStringLiteral("2052");
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("2052"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("错误"));
    // Now 1033 is not the current id: its section comes from the base file.
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("1033"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("base 1033 error"));

    CurLanguageId = QStringLiteral("9999"); // an id without a file of its own
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("9999"), QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("base 9999 error"));

    // The overload with an output argument must overwrite it even when the key is missing. The old
    // content is there to show that it does not survive.
    QString out = QStringLiteral("old");
    ReadLanguageText(base, QStringLiteral("9999"), QStringLiteral("missing"), out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(LanguageLookup, TheLanguageFilesAreParsedOnceForAllTheirTexts)
{
    // The start-up looks up hundreds of texts: each file is parsed once, not once per text.
    const quint64 before = platform::IniFile::parseCount();
    // The counter only matters as a difference, because other tests in the same process may have
    // raised it already.
    TConstLangVInputs in = inputs();
    in.Arguments = {QStringLiteral("-EN")};
    // Each round builds a new object and loads the shared messages again. If parsed files were not
    // kept between objects, the count would grow with every round.
    for (int round = 0; round < 3; ++round) {
        TConstLangV lang(in);
        LoadCommonMessages();
        EXPECT_EQ(ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_Version")),
                  QStringLiteral("V9"));
        EXPECT_EQ(ReadLanguageText(LangIniFileName, CurLanguageId, QStringLiteral("_MSG_Title_Error")),
                  QStringLiteral("Error"));
    }
    // An upper bound, not an exact count: a file that was already parsed needs no new parse.
    EXPECT_LE(platform::IniFile::parseCount() - before, 2u);  // the base file and the English one

    // A language file changed on disk is read again.
    writeFile(QStringLiteral("UtilityLanguage_1033.ini"), "[1033]\r\n_MSG_Title_Error=Changed\r\n");
    // Nothing tells the lookup about the write. It has to notice the change on disk by itself and
    // drop what it kept.
    EXPECT_EQ(ReadLanguageText(LangIniFileName, CurLanguageId, QStringLiteral("_MSG_Title_Error")),
              QStringLiteral("Changed"));
}

TEST_F(LanguageLookup, MissingLanguageFileGivesEmptyTexts)
{
    // 1033 is still the current id, so the rule still names the deleted file. The text "base 1033
    // error" in the base file must not step in for it.
    QFile::remove(exeDir() + QStringLiteral("UtilityLanguage_1033.ini"));
    EXPECT_TRUE(
        ReadLanguageText(LangIniFileName, CurLanguageId, QStringLiteral("_MSG_Title_Error")).isEmpty());
    // With the whole folder missing, even the [Global] section of the base file gives empty text.
    LanguageDir = exeDir() + QStringLiteral("nowhere/");
    EXPECT_TRUE(
        ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_Version")).isEmpty());
}

TEST_F(LanguageLookup, LoadCommonMessagesFillsTheSharedTexts)
{
    // Filled beforehand so that the check below can tell an emptied text from one that was never
    // touched.
    ErrWriteDataText = QStringLiteral("stale");
    LoadCommonMessages();
    EXPECT_EQ(MsgTitleMessage, QStringLiteral("Message"));
    EXPECT_EQ(MsgTitleError, QStringLiteral("Error"));
    EXPECT_EQ(MsgTitleWarn, QStringLiteral("Warning"));
    EXPECT_EQ(ErrOpenPortText, QStringLiteral("Cannot open"));
    EXPECT_EQ(ErrImageConvertText, QStringLiteral("Cannot convert"));
    EXPECT_TRUE(ErrWriteDataText.isEmpty()); // missing key: emptied, no default

    CurLanguageId = QStringLiteral("2052");
    LoadCommonMessages();
    EXPECT_EQ(MsgTitleError, QStringLiteral("错误"));
    // This text held "Warning" after the first load. The second load must clear it, or texts of
    // two languages would be mixed.
    EXPECT_TRUE(MsgTitleWarn.isEmpty());
}

TEST_F(LanguageLookup, FieldsAreLoadedFromTheCurrentLanguageWithTheirCleanUp)
{
    TConstLangVInputs in = inputs();
    // The argument selects the language, and the id checked below shows which one it stands for.
    in.Arguments = {QStringLiteral("-EN")};
    TConstLangV lang(in);
    EXPECT_EQ(lang.LanguageId, QStringLiteral("1033"));
    // The object keeps the base name here, not the numbered one. The numbered path is worked out
    // at each lookup.
    EXPECT_EQ(lang.LanguageIniName, QStringLiteral("UtilityLanguage.ini"));
    EXPECT_EQ(lang.MSG_Title_Message, QStringLiteral("Message"));
    EXPECT_EQ(lang.MSG_Title_Error, QStringLiteral("Error"));
    EXPECT_EQ(lang.Err_OpenPort, QStringLiteral("Cannot open"));
    // "1 1" keeps a single blank; the tool-bar word loses its markers and padding.
    EXPECT_EQ(lang.Lang_Word_Space, QStringLiteral(" "));
    EXPECT_EQ(lang.btnT_Fonts, QStringLiteral("Fonts"));
    EXPECT_EQ(lang.Lang_Word_Exclamation, QStringLiteral("!"));
    EXPECT_EQ(lang.Lang_Word_Exclamation_2, QStringLiteral("!"));
    EXPECT_EQ(lang.Lang_Velka_00010006_11, QStringLiteral("Bluetooth switch"));
    EXPECT_EQ(lang.Lang_Velka_00010007_11, QStringLiteral("Display language"));
    EXPECT_EQ(lang.Lang_All_00210215_11, QStringLiteral("Preparing"));
    EXPECT_EQ(lang.Lang_All_00210215_11_2, QStringLiteral("Preparing"));
    // Loading leaves the `%s` places unfilled.
    EXPECT_EQ(lang.Lang_All_00210216_20_2, QStringLiteral("Length %s to %s"));
    EXPECT_TRUE(lang.Lang_Word_BreakDown.isEmpty()); // missing key
    EXPECT_EQ(lang.ON, QStringLiteral("ON"));
    EXPECT_EQ(lang.OFF, QStringLiteral("OFF"));
    // Display names come from [Global] of the base file, whatever the language.
    EXPECT_EQ(lang.Lang_Word_CN, QStringLiteral("简体中文"));
    EXPECT_EQ(lang.Lang_Word_EN, QStringLiteral("English"));
    EXPECT_TRUE(lang.Lang_Word_RU.isEmpty());
    EXPECT_EQ(lang.LcidZhCn, QStringLiteral("2052"));
    EXPECT_EQ(lang.LcidPtBr, QStringLiteral("1046"));
    EXPECT_EQ(lang.PortWordEth, QStringLiteral("ETH"));
    // The per-language file holds the texts; the base file's section of the same id is never read.
    EXPECT_EQ(lang.ReadText(QStringLiteral("_Version")), QStringLiteral("per-language version"));
    // The same key gives two answers. ReadText looked in the section of the current language,
    // while this call names [Global] and so goes to the base file.
    EXPECT_EQ(lang.ReadLangString(lang.LanguageIniName, QStringLiteral("Global"), QStringLiteral("_Version")),
              QStringLiteral("V9"));
}

TEST_F(LanguageLookup, DropOnesRemovesEveryOneOnly)
{
    // The quotes keep the outer blanks. Dropping the ones turns `1 x1 1` into " x ", and turns ` 1
    // Fon1ts 1 ` into "  Fonts  ", which is then trimmed to "Fonts". Ones in the middle of a word
    // go as well.
    writeFile(QStringLiteral("UtilityLanguage_1033.ini"),
              "[1033]\nLang_Word_Space=\"1 x1 1\"\nbtnT_Fonts=\" 1 Fon1ts 1 \"\n");
    TConstLangVInputs in = inputs();
    TConstLangV lang(in);
    EXPECT_EQ(lang.Lang_Word_Space, QStringLiteral(" x "));
    EXPECT_EQ(lang.btnT_Fonts, QStringLiteral("Fonts"));
}

// The files store one blank as "1 1" and a tool-bar word as "1  Fonts  1": no lookup, whichever way it
// goes, hands the markers on.
TEST_F(LanguageLookup, EveryLookupRemovesTheBlankMarkers)
{
    const QString base = QStringLiteral("UtilityLanguage.ini");
    const QString space = QStringLiteral("Lang_Word_Space");
    const QString fonts = QStringLiteral("btnT_Fonts");
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("1033"), space), QStringLiteral(" "));
    // A lookup drops the ones but keeps the blanks around the word. Only the loaded field, checked
    // further down, is trimmed too.
    EXPECT_EQ(ReadLanguageText(base, QStringLiteral("1033"), fonts), QStringLiteral("  Fonts  "));
    TConstLangVInputs in = inputs();
    // Creating the shared object also installs the provider behind `core::langText`, which is why
    // both ways can be compared here.
    CreateConstLangV(in);
    ASSERT_NE(ConstLangV, nullptr);
    EXPECT_EQ(ConstLangV->ReadText(space), QStringLiteral(" "));
    EXPECT_EQ(ConstLangV->ReadLangString(base, QStringLiteral("1033"), space), QStringLiteral(" "));
    EXPECT_EQ(ConstLangV->ReadLangStringViaDll(base, QStringLiteral("1033"), space), QStringLiteral(" "));
    EXPECT_EQ(ConstLangV->TextOfKey(space), QStringLiteral(" "));
    EXPECT_EQ(core::langText(space), QStringLiteral(" "));
    EXPECT_EQ(core::langText(fonts), QStringLiteral("  Fonts  "));
    // The field keeps the bare word.
    EXPECT_EQ(ConstLangV->btnT_Fonts, QStringLiteral("Fonts"));
    // Released before the next step, since releasing also leaves `core::langText` without an
    // answer and the following lines need a provider of their own.
    FreeConstLangV();
    // Any other provider's answers get the same treatment.
    core::setLangTextProvider([](const QString&) { return QStringLiteral("1 1"); });
    EXPECT_EQ(core::langText(space), QStringLiteral(" "));
    // Other texts keep their ones: only the marked keys carry markers.
    EXPECT_EQ(core::langText(QStringLiteral("Lang_All_00210216_20")), QStringLiteral("1 1"));
    // The provider is process-wide, so it is taken out again before the test ends.
    core::setLangTextProvider(nullptr);
    // One blank is left on each side, because only the two ones are removed.
    EXPECT_EQ(core::FinishedLangText(QStringLiteral("btnT_System"), QStringLiteral("1 System 1")),
              QStringLiteral(" System "));
    // This key is not marked. Dropping the ones here would turn "V1.1" into "V.".
    EXPECT_EQ(core::FinishedLangText(QStringLiteral("Lang_Word_Version"), QStringLiteral("V1.1")),
              QStringLiteral("V1.1"));
}

TEST_F(LanguageLookup, SwitchingTheLanguageReloadsEveryField)
{
    TConstLangVInputs in = inputs();
    TConstLangV lang(in);
    ASSERT_EQ(lang.LanguageId, QStringLiteral("1033"));
    // The id is set before the reload, so that LoadAllTexts reads the Chinese file.
    lang.SetLanguageId(QStringLiteral("2052"));
    lang.LoadAllTexts();
    EXPECT_EQ(lang.MSG_Title_Error, QStringLiteral("错误"));
    EXPECT_EQ(lang.Lang_Word_Set, QStringLiteral("设置"));
    EXPECT_TRUE(lang.Err_OpenPort.isEmpty()); // not in the Chinese file: emptied, not kept
    EXPECT_TRUE(lang.Lang_All_00210215_11_2.isEmpty());
    EXPECT_EQ(lang.TextOfKey(QStringLiteral("_MSG_Title_Message")), QStringLiteral("提示"));
}

TEST_F(LanguageLookup, MissingPerLanguageFileEmptiesEveryText)
{
    // Removed before the object is built, because the constructor already loads the texts.
    QFile::remove(exeDir() + QStringLiteral("UtilityLanguage_2052.ini"));
    TConstLangVInputs in = inputs();
    in.Arguments = {QStringLiteral("-CN")};
    TConstLangV lang(in);
    ASSERT_EQ(lang.LanguageId, QStringLiteral("2052"));
    // Walks the field table through its member pointers, so a field added to the table is covered
    // without a change here. `Lang_Word_CN` cannot be in that table, as it must still hold text
    // below.
    for (const LangTextField& f : LangTextFields())
        EXPECT_TRUE((lang.*f.field).isEmpty()) << QString::fromUtf16(f.key).toStdString();
    EXPECT_EQ(lang.Lang_Word_CN, QStringLiteral("简体中文")); // the base file is still there
}

TEST_F(LanguageLookup, TextProviderFollowsTheSingleton)
{
    // No object exists yet, and the provider must answer with empty text instead of failing.
    EXPECT_TRUE(core::langText(QStringLiteral("_MSG_Title_Error")).isEmpty());
    TConstLangVInputs in = inputs();
    CreateConstLangV(in);
    ASSERT_NE(ConstLangV, nullptr);
    TConstLangV* first = ConstLangV;
    CreateConstLangV(in); // a second creation keeps the first object
    EXPECT_EQ(ConstLangV, first);
    EXPECT_EQ(core::langText(QStringLiteral("_MSG_Title_Error")), QStringLiteral("Error"));
    // LoadAllTexts is not called here: the provider's answer must change with the id alone.
    ConstLangV->SetLanguageId(QStringLiteral("2052"));
    EXPECT_EQ(core::langText(QStringLiteral("_MSG_Title_Error")), QStringLiteral("错误"));
    // A provider kept by some other code outlives the object safely.
    FreeConstLangV();
    EXPECT_EQ(ConstLangV, nullptr);
    EXPECT_TRUE(core::langText(QStringLiteral("_MSG_Title_Error")).isEmpty());
    FreeConstLangV(); // a second release does nothing
}

TEST_F(LanguageLookup, ProviderCopyStaysValidAfterRelease)
{
    TConstLangVInputs in = inputs();
    CreateConstLangV(in);
    // The returned function must not depend on the object's lifetime. One that kept only a pointer
    // to the object would read freed memory in the call below. `core::langText` goes empty after
    // release, but this copy goes on answering.
    const std::function<QString(const QString&)> kept = ConstLangV->MakeTextProvider();
    FreeConstLangV();
    EXPECT_EQ(kept(QStringLiteral("_MSG_Title_Error")), QStringLiteral("Error"));
}

TEST_F(LanguageLookup, DamagedFilesGiveEmptyTextsWithoutHarm)
{
    static const char kJunk[] = "\xff\xfe\x00[1033\n=\n\x00\x01 garbage = = =\n[";
    // The length is passed explicitly because the data contains zero bytes, at which a plain C
    // string would end. The subtraction leaves out the terminating zero.
    QByteArray junk(kJunk, sizeof(kJunk) - 1);
    // Continues the unclosed "[" with a very long line that has no line end.
    junk.append(QByteArray(100000, 'x'));
    writeFile(QStringLiteral("UtilityLanguage_1033.ini"), junk);
    // The section header lacks its closing bracket and the key has no value, so no default
    // language can be read from it. The object must still settle on 1033.
    writeFile(QStringLiteral("UtilityLanguage.ini"), QByteArray("[LanguageCollect\nDefaultLanguageID"));
    TConstLangVInputs in = inputs();
    TConstLangV lang(in);
    EXPECT_EQ(lang.LanguageId, QStringLiteral("1033"));
    EXPECT_TRUE(lang.MSG_Title_Error.isEmpty());
}

} // namespace
