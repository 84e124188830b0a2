// Editions: the table's invariants, the choice by ToolType and OemCo, and each edition's data.
#include "core/mdlOemClass.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Builds the environment an edition is made from, by default without debug mode and test marker.
// The short language words make the resulting lists easy to read, for example "CN,TW,EN,ES".
TOemEnvironment testEnv(const QString& root, bool debug = false, bool testMarker = false)
{
    TOemEnvironment env;
    env.DebugMode = debug;
    env.RealTestMarker = testMarker;
    env.UserDataRoot = root;
    env.Lang_Word_CN = QStringLiteral("CN");
    env.Lang_Word_TW = QStringLiteral("TW");
    env.Lang_Word_EN = QStringLiteral("EN");
    env.Lang_Word_ES = QStringLiteral("ES");
    env.Lang_Word_RU = QStringLiteral("RU");
    env.Lang_Word_JP = QStringLiteral("JP");
    env.Lang_Word_Fy = QStringLiteral("FR");
    env.Lang_Word_PT = QStringLiteral("PT");
    return env;
}

// Splitting an empty text gives one empty part, so the empty list is handled first and counts as
// 0. Separators such as "--test--" count like any other entry.
int modelCount(const QString& list)
{
    return list.isEmpty() ? 0 : int(list.split(u',').size());
}

// Expected per edition, in the factory's order: class, OemCo, number of models, language ids (empty: none
// of its own), caption style, version, About panel shown, About name, application title.
struct Expected {
    const char* className;
    const char* oemCo;
    // Counted without debug mode and without the test marker, since either can add entries to some
    // editions.
    int models;
    // With an empty text the edition keeps the four default ids and its UseLanguageIdList stays 0.
    // Only the Trinek row does this.
    const char* languageIds;
    int captionStyle;
    const char* version;
    bool aboutPanel;
    const char* aboutName;
    const char* appTitle;
};

// The ids go by position with the language words, here CN, TW, EN, ES and RU.
constexpr char k5[] = "2052,1028,1033,1034,1049";

// The order of the rows is part of the check. The parameterised test picks a row by index, another
// test compares each row with OemEditions() at the same place, and the second model list is
// expected by row number. An edition put in the middle therefore shifts the numbers used further
// down.
const Expected kExpected[] = {
    {"TVelkaVelka", "Velka_Velka", 44, k5, 0, "V1.0.0.43", true, "Velka Utility For Label",
     "Printer Utility"},
    {"TVelkaRK67", "Velka_RK67", 2, k5, 0, "V1.0.0.0", true, "Velka Utility For Label", "Printer Utility"},
    {"TVelkaFactoryIsNVelka", "Velka_FactoryIsN_Velka", 2, k5, 0, "V1.0.0.1", true, "Velka Utility For Label",
     "Printer Utility"},
    {"TVelkaOstel", "Velka_Ostel", 15, k5, 1, "V1.0.0.15", true, "Zumo Utility For Label", "Printer Utility"},
    {"TVelkaDashok", "Velka_DASHOK", 1, k5, 1, "V1.0.0.1", true, "DASHOK Utility For Label",
     "DASHOK Utility"},
    {"TVelkaZumo", "Velka_ZUMO", 12, k5, 0, "V1.0.0.5", false, "Zumo Utility For Label", "Printer Utility"},
    {"TVelkaZumo_Nebrin", "Velka_ZUMO_Nebrin", 0, k5, 0, "V1.0.0.2", false, "Zumo Utility For Label",
     "Printer Utility"},
    {"TVelkaBlamu", "Velka_blamu", 1, k5, 1, "V1.0.0.2", false, "Zumo Utility For Label", "Printer Utility"},
    {"TVelkaProject01", "Velka_PROJECT", 1, k5, 2, "V1.0.0.0", true, "Velka Utility For Label",
     "Printer Utility"},
    {"TVelkaDravo", "Velka_DRAVO", 1, k5, 1, "V1.0.0.3", false, "Velka Utility For Label", "Printer Utility"},
    {"TVelkaTrinek", "Velka_Trinek", 1, "", 1, "V1.0.0.1", false, "Velka Utility", "Printer Utility"},
    {"TVelkaGramsook", "Velka_Gramsook", 1, k5, 1, "V1.0.0.1", false, "Velka Utility For Label",
     "Printer Utility"},
    {"TVelkaVyn", "Velka_VYN", 3, k5, 1, "V1.0.0.3", false, "Velka Utility For Label", "Printer Utility"},
    {"TVelkaQel", "Velka_Qel", 1, k5, 1, "V1.0.0.6", false, "QEL Utility For Label", "Printer Utility"},
    {"TVelkaSorvik", "Velka_Sorvik", 1, k5, 1, "V1.0.0.1", false, "Sorvik Utility For Label",
     "Printer Utility"},
    {"TVelkaToskNeutral", "Velka_TOSK_Neutral", 2, k5, 1, "V1.0.0.4", false, "Printer Utility",
     "Printer Utility"},
    {"TVelkaKelvora", "Velka_KELVORA", 1, k5, 1, "V1.0.0.2", false, "Printer Utility", "Printer Utility"},
    {"TVelkaNeutralPrinter", "Velka_Neutral_OfPrinter", 1, k5, 1, "V1.0.0.0", false, "Printer Utility",
     "Printer Utility"},
    {"TVelkaMorlid", "Velka_MORLID", 1, k5, 0, "V1.0.0.0", false, "Printer Utility", "Printer Utility"},
    {"TVelkaRuq", "Velka_RUQ", 2, k5, 0, "V1.0.0.0", false, "Printer Utility", "Printer Utility"},
    {"TVelkaPX3191", "Velka_PX3191", 1, k5, 0, "V1.0.0.0", false, "Printer Utility",
     "Utility Tool for PX3191"},
    {"TVelkaLumbrest", "Velka_LUMBREST", 1, k5, 0, "V1.0.0.1", true, "Printer Utility",
     "Utility Tool for LUMBREST"},
    {"TVelkaNQ719", "Velka_NQ719", 1, "2052,1028,1033,1034,1049,1046", 0, "V1.0.0.2", false,
     "Printer Utility", "Printer Utility"},
    {"TVelkaWirpal", "Velka_WIRPAL", 1, "2052,1033", 0, "V1.0.0.3", true, "Printer Utility",
     "Printer Utility"},
    {"TVelkaWirpals", "Velka_WIRPALS", 1, "2052,1033", 0, "V1.0.0.1", true, "Printer Utility",
     "Printer Utility"},
    {"TVelkaPomu", "Velka_POMU", 1, "2052,1033,1049", 0, "V1.0.0.0", true, "Printer Utility",
     "Printer Utility"},
    {"TVelkaFleto", "Velka_Fleto", 1, "2052,1033", 0, "V1.0.0.1", true, "Printer Utility", "Printer Utility"},
};

} // namespace

// Goes through the real table and checks the form of each identity, then that none occurs twice.
TEST(EditionTable, HasTwentySevenEditionsWithUniqueWellFormedIdentities)
{
    ASSERT_EQ(OemEditions().size(), 27u);
    // Exactly 32 hexadecimal digits, with capital letters only and no dashes or braces.
    const QRegularExpression guid(QStringLiteral("^[0-9A-F]{32}$"));
    // Only letters and digits are allowed, because the project code becomes a folder name in
    // UserDataDir. VKVELKA0101, for example, has 11 characters and fits the range of 9 to 15.
    const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{9,15}$"));
    QSet<QString> guids, codes, ids, classes;
    for (const OemEditionData& e : OemEditions()) {
        const QString g = QString::fromLatin1(e.editionGuid);
        const QString c = QString::fromLatin1(e.projectCode);
        EXPECT_TRUE(guid.match(g).hasMatch()) << e.className;
        EXPECT_TRUE(code.match(c).hasMatch()) << e.className;
        guids.insert(g);
        codes.insert(c);
        ids.insert(QString::fromLatin1(e.oemCo));
        classes.insert(QString::fromLatin1(e.className));
        const QString second = QString::fromLatin1(e.secondPrinterList);
        // A list that is not empty needs a comma at both ends, so that the first and last model
        // also stand between two commas.
        EXPECT_TRUE(second.isEmpty() || (second.startsWith(u',') && second.endsWith(u','))) << e.className;
        // Two commas in a row would give an empty model name when the list is split.
        EXPECT_FALSE(QString::fromUtf8(e.printerList).contains(QStringLiteral(",,"))) << e.className;
    }
    // A set keeps equal values once, so a size of 27 means that all 27 are different.
    EXPECT_EQ(guids.size(), 27);
    EXPECT_EQ(codes.size(), 27);
    EXPECT_EQ(ids.size(), 27);
    EXPECT_EQ(classes.size(), 27);
}

// The parameter is the index of a row in kExpected. Each run gets a new fixture and with it an
// empty folder of its own, so a folder made for one edition cannot hide a failure in another.
class EditionChoiceTest : public ::testing::TestWithParam<int>
{
protected:
    QTemporaryDir tmp;
};

// Creates the edition of one row and compares it with the expected data, then with the switches
// common to the table's editions, and last with the identity and folder it was given.
TEST_P(EditionChoiceTest, EachOemCoChoosesItsEditionWithItsData)
{
    const Expected& x = kExpected[GetParam()];
    auto edition = CreateEdition(QStringLiteral("Velka"), QString::fromLatin1(x.oemCo), testEnv(tmp.path()));
    // Stops here on a null result, because everything below reads through the pointer.
    ASSERT_NE(edition, nullptr);
    EXPECT_EQ(edition->EditionClassName(), QString::fromLatin1(x.className));
    EXPECT_EQ(edition->ToolType, QStringLiteral("Velka"));
    EXPECT_EQ(edition->OemCo, QString::fromLatin1(x.oemCo));
    EXPECT_EQ(modelCount(edition->PrinterList), x.models);
    EXPECT_EQ(edition->GetPrinterList(), edition->PrinterList);
    EXPECT_EQ(edition->CaptionStyle, x.captionStyle);
    EXPECT_EQ(edition->Version, QString::fromLatin1(x.version));
    EXPECT_EQ(edition->ShowAboutPanel, x.aboutPanel ? 1 : 0);
    EXPECT_EQ(edition->AboutName, QString::fromLatin1(x.aboutName));
    EXPECT_EQ(edition->AppTitle, QString::fromLatin1(x.appTitle));
    // Switches every edition sets.
    EXPECT_EQ(edition->UsePrinterList, 1);
    EXPECT_EQ(edition->PrinterListSet, 1);
    EXPECT_EQ(edition->UseLanguageList, 1);
    EXPECT_EQ(edition->UseSecondPrinterList, 1);
    EXPECT_EQ(edition->UseVersion, 1);
    EXPECT_EQ(edition->AboutPanelMode, 1);
    EXPECT_EQ(edition->AboutNameSource, 1);
    EXPECT_EQ(edition->AppTitleSource, 1);
    EXPECT_EQ(edition->CheckPrinterList, 0);
    EXPECT_EQ(edition->CheckLanguageList, 0);
    // Language ids and names go one for one.
    const QString ids = QString::fromLatin1(x.languageIds);
    // An edition without ids of its own must report so through the switch and still offer the
    // default ids.
    if (ids.isEmpty()) {
        EXPECT_EQ(edition->UseLanguageIdList, 0);
        EXPECT_EQ(edition->LanguageIdList, QStringLiteral("2052,1028,1033,1034"));
    } else {
        EXPECT_EQ(edition->UseLanguageIdList, 1);
        EXPECT_EQ(edition->LanguageIdList, ids);
    }
    // Names and ids are matched by position, so lists of different length would pair a name with
    // the wrong id.
    EXPECT_EQ(edition->LanguageList.split(u',').size(), edition->LanguageIdList.split(u',').size());
    // Setup gave it its identity and its folder.
    const OemEditionData* data = FindEdition(QStringLiteral("Velka"), QString::fromLatin1(x.oemCo));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(edition->EditionGuid, QString::fromLatin1(data->editionGuid));
    EXPECT_EQ(edition->ProjectCode, QString::fromLatin1(data->projectCode));
    // The path is built from the root, the project code and a fixed ending. For Velka_Velka it is
    // the root followed by /VKVELKA0101/OcUserData/.
    EXPECT_EQ(edition->UserDataDir,
              tmp.path() + u'/' + edition->ProjectCode + QStringLiteral("/OcUserData/"));
    // The test makes no folder itself, so this shows that CreateEdition does.
    EXPECT_TRUE(QFileInfo(edition->UserDataDir).isDir());
    // Only the Trinek edition asks for the alternative main window.
    EXPECT_EQ(edition->UseSetTool2, QString::fromLatin1(x.className) == u"TVelkaTrinek" ? 1 : 0);
}

// The end of Range is not included, so this runs rows 0 to 26. It must grow together with the
// table, or new rows are not tried.
INSTANTIATE_TEST_SUITE_P(AllEditions, EditionChoiceTest, ::testing::Range(0, 27));

TEST(EditionChoice, TheTableAndTheExpectationsListTheSameEditionsInOrder)
{
    // The sizes must agree before the loop, which uses one index for both tables.
    ASSERT_EQ(std::size(kExpected), OemEditions().size());
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        // STREQ compares the characters, where a plain comparison would compare the two pointers.
        EXPECT_STREQ(OemEditions()[i].className, kExpected[i].className);
        EXPECT_STREQ(OemEditions()[i].oemCo, kExpected[i].oemCo);
    }
}

// Two ids lead to the same edition, although only Velka_Trinek stands in the table.
TEST(EditionChoice, KbW400SelectsTheTrinekEditionAndTheAlternativeMainWindow)
{
    QTemporaryDir tmp;
    for (const char* id : {"Velka_KB_W400", "Velka_Trinek"}) {
        auto edition = CreateEdition(QStringLiteral("Velka"), QString::fromLatin1(id), testEnv(tmp.path()));
        EXPECT_EQ(edition->EditionClassName(), QStringLiteral("TVelkaTrinek")) << id;
        EXPECT_EQ(edition->UseSetTool2, 1) << id;
        // OemCo keeps the id it was asked for, so Velka_KB_W400 is not replaced by the name in the
        // table.
        EXPECT_EQ(edition->OemCo, QString::fromLatin1(id));
        EXPECT_EQ(edition->PrinterList, QStringLiteral("KB-W400"));
    }
}

// A pair that matches no edition still gives a usable object of the base class, without identity,
// models or folder.
TEST(EditionChoice, AnythingElseGivesTheBaseEditionWithItsDefaults)
{
    QTemporaryDir tmp;
    // Matching is exact. A different case, one space at the end or an empty text is enough to
    // miss, and a valid OemCo does not help when the tool type is wrong.
    const std::pair<const char*, const char*> cases[] = {
        {"Velka", "velka_velka"},
        {"Velka", "Velka_Unknown"},
        {"Velka", ""},
        {"", ""},
        {"Other", "Velka_Velka"},
        {"velka", "Velka_Velka"},
        {"Velka ", "Velka_Velka"},
        {"Velka", "Velka_Velka "},
    };
    for (const auto& [toolType, oemCo] : cases) {
        auto edition =
            CreateEdition(QString::fromLatin1(toolType), QString::fromLatin1(oemCo), testEnv(tmp.path()));
        EXPECT_EQ(edition->EditionClassName(), QStringLiteral("TOemClass")) << toolType << "/" << oemCo;
        // The texts are kept as given, with their spaces and case, even though they chose no
        // edition.
        EXPECT_EQ(edition->ToolType, QString::fromLatin1(toolType));
        EXPECT_EQ(edition->OemCo, QString::fromLatin1(oemCo));
        EXPECT_TRUE(edition->GetPrinterList().isEmpty());
        EXPECT_TRUE(edition->EditionGuid.isEmpty());
        EXPECT_TRUE(edition->ProjectCode.isEmpty());
        EXPECT_TRUE(edition->UserDataDir.isEmpty());
        EXPECT_EQ(edition->UsePrinterList, 0);
        EXPECT_EQ(edition->UseSetTool2, 0);
        // The base edition has 2 here and in AboutNameSource, where the editions of the table have
        // 1.
        EXPECT_EQ(edition->AboutPanelMode, 2);
        EXPECT_EQ(edition->ShowAboutPanel, 1);
        EXPECT_EQ(edition->ShowLogo, 1);
        EXPECT_EQ(edition->LogoFile, QStringLiteral("zumo.png"));
        EXPECT_EQ(edition->LanguageIdList, QStringLiteral("2052,1028,1033,1034"));
        EXPECT_EQ(edition->LanguageList, QStringLiteral("CN,TW,EN,ES"));
        EXPECT_EQ(edition->AboutNameSource, 2);
    }
    // All cases share one root, so a single look at the end shows that none of them created
    // anything in it.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// The test marker and debug mode each add models, but only to editions that have such extras.
TEST(EditionChoice, TestModelsAndDebugModelsAreAddedOnlyWhenAsked)
{
    QTemporaryDir tmp;
    auto ostel = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Ostel"), testEnv(tmp.path()));
    EXPECT_EQ(modelCount(ostel->PrinterList), 15);
    auto ostelTest = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Ostel"),
                                   testEnv(tmp.path(), false, true));
    // The marker adds four entries after Fleto, with "--test--" counted as one of them: 15 + 4 =
    // 19.
    EXPECT_EQ(modelCount(ostelTest->PrinterList), 19);
    EXPECT_TRUE(ostelTest->PrinterList.endsWith(
        QStringLiteral(",Fleto,--test--,qM3N,B4F1C7E2A9D05B38E6C1F4A7D2B90E5C_Dorva,qW5N")));

    auto trinekDebug =
        CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Trinek"), testEnv(tmp.path(), true));
    // Debug mode adds one model to the single regular one.
    EXPECT_EQ(trinekDebug->PrinterList, QStringLiteral("KB-W400,qH5J"));
    auto velkaDebug =
        CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"), testEnv(tmp.path(), true));
    // This edition has no debug extras, so the count stays at 44 as in its row.
    EXPECT_EQ(modelCount(velkaDebug->PrinterList), 44);
}

// The names are picked by id, not by taking the first few: 2052,1033,1049 gives CN,EN,RU and
// leaves out TW and ES. Trinek has no ids of its own and shows the four default names.
TEST(EditionChoice, LanguageNamesFollowTheIdsAndCarryRemarksOnlyInDebugMode)
{
    QTemporaryDir tmp;
    auto pomu = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_POMU"), testEnv(tmp.path()));
    EXPECT_EQ(pomu->LanguageList, QStringLiteral("CN,EN,RU"));
    auto nq = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_NQ719"), testEnv(tmp.path()));
    EXPECT_EQ(nq->LanguageList, QStringLiteral("CN,TW,EN,ES,RU,PT"));
    auto trinek = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Trinek"), testEnv(tmp.path()));
    EXPECT_EQ(trinek->LanguageList, QStringLiteral("CN,TW,EN,ES"));
    auto pomuDebug =
        CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_POMU"), testEnv(tmp.path(), true));
    // In debug mode each name is followed by a Chinese remark in brackets, while the order stays
    // the same.
    EXPECT_EQ(pomuDebug->LanguageList, QStringLiteral("CN(简体中文),EN(英文),RU(俄文)"));
}

// First checks the second model list of every edition, then the logo, caption and firm name
// settings of three chosen ones.
TEST(EditionChoice, SecondModelListAndWindowSwitchesFollowTheTable)
{
    QTemporaryDir tmp;
    const QString brand = QStringLiteral(",qM3A,qM3N,qW3A,qW3N,");
    for (std::size_t i = 0; i < std::size(kExpected); ++i) {
        auto e = CreateEdition(QStringLiteral("Velka"), QString::fromLatin1(kExpected[i].oemCo),
                               testEnv(tmp.path()));
        // Editions are counted from 1 here. Number 8 is TVelkaBlamu and 19 is TVelkaMorlid, so the
        // list is empty for ten editions and holds the four brand models for the other 17.
        const int number = int(i) + 1;
        const bool empty = number == 8 || number >= 19;
        EXPECT_EQ(e->SecondPrinterList, empty ? QString() : brand) << kExpected[i].className;
    }
    auto dravo = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_DRAVO"), testEnv(tmp.path()));
    EXPECT_EQ(dravo->LogoFile, QStringLiteral("LGPic.png"));
    EXPECT_EQ(dravo->ClearLogoOnError, 1);
    EXPECT_EQ(dravo->ShowCompanyIntro, 0);
    EXPECT_EQ(dravo->ShowAboutButton, 0);
    EXPECT_FALSE(dravo->FirmName.isEmpty());
    auto kelvora =
        CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_KELVORA"), testEnv(tmp.path()));
    EXPECT_EQ(kelvora->CaptionFromLanguage, 1);
    EXPECT_FALSE(kelvora->FirmName.isEmpty());
    EXPECT_EQ(kelvora->LogoFile, QStringLiteral("ImagePic.png"));
    auto velka = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"), testEnv(tmp.path()));
    EXPECT_EQ(velka->LogoFile, QStringLiteral("zumo.png"));
    EXPECT_EQ(velka->CaptionFromLanguage, 0);
    EXPECT_TRUE(velka->FirmName.isEmpty());
}

// Creating the edition must succeed even when its folder cannot be made.
TEST(EditionChoice, AnEditionFolderThatCannotBeMadeKeepsThePath)
{
    QTemporaryDir tmp;
    // This will be an ordinary file, so using it as the root makes it impossible to create folders
    // below it.
    const QString blocked = tmp.path() + QStringLiteral("/file");
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    auto e = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"), testEnv(blocked));
    // The path is still filled in as usual, so a filled UserDataDir does not prove that the folder
    // exists.
    EXPECT_EQ(e->UserDataDir, blocked + QStringLiteral("/VKVELKA0101/OcUserData/"));
    EXPECT_FALSE(QFileInfo(e->UserDataDir).isDir());
    // An unusable root never puts the folder at the file-system root.
    auto r = CreateEdition(QStringLiteral("Velka"), QStringLiteral("Velka_Velka"), testEnv(QString()));
    // Joining the parts to an empty root would give /VKVELKA0101/OcUserData/, so the path is left
    // empty instead.
    EXPECT_TRUE(r->UserDataDir.isEmpty());
}
