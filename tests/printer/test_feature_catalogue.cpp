// Tests of the feature catalogue: table invariants, the feature check and the groups of the product data.
#include "printer/known_model_names.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlGlobalFTN.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/product_data.h"

#include "platform/folders.h"
#include "platform/ini_file.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Widens Latin-1 text, so ids, model names and expected lists can stay plain char tables that also
// print directly in failure messages.
QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

// Members of a comma-framed group, without the framing commas.
QStringList membersOf(const QString& group)
{
    // Cuts one character off each end: ",qR5Y,U570," has 11 characters, mid(1, 9) leaves
    // "qR5Y,U570", and the split gives two members. The group must be framed, or the cut eats
    // letters of a name. A lone "," gives one empty member instead of none, so callers skip it
    // first.
    return group.mid(1, group.size() - 2).split(u',');
}

bool isFramed(const QString& group)
{
    // A lone "," passes because the same character is both first and last. That is the form of a
    // group without members.
    return group.size() >= 1 && group.startsWith(u',') && group.endsWith(u',');
}

// Holds the function rather than its result, so a group is read when a test calls it and not while
// static objects are being initialised.
struct NamedGroup {
    const char* name;
    QString (*group)();
};

// #f turns the function name into text, so the name in a failure message cannot drift from the
// function that is called.
#define GROUP(f) NamedGroup{#f, &f}
// Only functions entered here are covered by the framing and known-name check over these groups; a
// new group function needs its own line.
const NamedGroup kIdlessGroups[] = {
    GROUP(ModelsSpeedTo5At203),   GROUP(ModelsSpeedTo6At203),      GROUP(ModelsSpeedTo7At203),
    GROUP(ModelsSpeedTo8At203),   GROUP(ShownModelsSpeedTo8At203), GROUP(ModelsSpeedTo12At203),
    GROUP(ModelsSpeedTo14At203),  GROUP(ModelsSpeedTo5At300),      GROUP(ModelsSpeedTo6At300),
    GROUP(ShownModelsSpeedTo6At300), GROUP(ModelsSpeedTo8At300),   GROUP(ModelsSpeedTo10At300),
    GROUP(ModelsSpeedTo12At300),  GROUP(ModelsSpeedTo6At600),      GROUP(ModelsHidingTabOtherA),
    GROUP(ModelsHidingDpiRow),    GROUP(ModelsWithCodepageRow),
    GROUP(FtnList_PrintSpeed_WithNoDpi__AA_From0000To0012),
    GROUP(FtnList_DownFontLib__PacketData_Write_After_SleepTime__Time15),
};
#undef GROUP

// Every test starts with the program folder on an empty temporary folder (no product data) and the
// current model empty, and restores both afterwards.
class FeatureCatalogueTest : public ::testing::Test {
protected:
    // The folder override comes before the reload, so that product data is looked for in the
    // temporary folder. If the folder is not valid, the fatal assertion skips the test body, but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::setExeDirOverride(dir_.path());
        ReloadProductData();
        SetFtnCurrentModel(QString());
    }
    // The override is lifted before the reload, so product data read from then on no longer comes
    // from the temporary folder, which still exists at this point.
    void TearDown() override
    {
        SetFtnCurrentModel(QString());
        platform::setExeDirOverride(QString());
        ReloadProductData();
    }
    // Replaces the whole product data file and makes the program read it again, so one test can
    // call this several times. A failing ASSERT leaves only this helper, before the reload; the
    // calling test is marked as failed but goes on.
    void writeProductData(const QByteArray& text)
    {
        QFile f(dir_.filePath(QString::fromLatin1(ProductDataFileName)));
        // WriteOnly truncates an existing file, and without the Text flag zero bytes and line ends
        // reach the disk unchanged, which the damaged-data cases rely on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
        // Closing flushes the buffered bytes; a reload before this could see an incomplete file.
        f.close();
        ReloadProductData();
    }

    // Each test has its own fixture object and therefore its own folder. It is deleted with its
    // contents when the fixture is destroyed, after TearDown.
    QTemporaryDir dir_;
};

// The models every check below is tried with: all known names and a few near misses.
QStringList probeModels()
{
    QStringList models;
    for (const char* known : KnownModelNames())
        models << latin(known);
    // The empty name, a wrong first letter case, the beginning of a longer name and a leading
    // space: these would expose matching that ignores case, accepts parts of names or trims its
    // input.
    models << QString() << QStringLiteral("qr5k") << QStringLiteral("qR5") << QStringLiteral(" qR5K");
    return models;
}

}  // namespace

TEST(FeatureTable, IdsAreUniqueAndPrefixed)
{
    std::set<std::string> ids;
    for (const FeatureEntry& e : FeatureCatalogue()) {
        // Fatal, because building a std::string from a null pointer in the next step is undefined
        // behaviour.
        ASSERT_NE(e.id, nullptr);
        EXPECT_TRUE(ids.insert(e.id).second) << "listed twice: " << e.id;
        EXPECT_TRUE(latin(e.id).startsWith(QStringLiteral("FTNNo_"))) << e.id;
        // Ids are looked up by their exact text, so a stray space at either end would make the
        // entry unreachable under its proper name.
        EXPECT_EQ(latin(e.id).trimmed(), latin(e.id)) << e.id;
    }
    // Pins the size of the table: adding or removing a feature means changing this number too.
    EXPECT_EQ(FeatureCatalogue().size(), 143u);
}

TEST(FeatureTable, BuiltInGroupsAreFramedAndListKnownModelsOnly)
{
    for (const FeatureEntry& e : FeatureCatalogue()) {
        // An entry has exactly one source for its models. Those marked FromProductData must state
        // a productDataModels above zero, those with a built-in group must state zero.
        if (e.group == FromProductData) {
            EXPECT_GT(e.productDataModels, 0) << e.id;
            continue;
        }
        EXPECT_EQ(e.productDataModels, 0) << e.id;
        const QString group = latin(e.group);
        // Fatal, since membersOf would cut real characters from an unframed group and the failures
        // after it would mislead.
        ASSERT_TRUE(isFramed(group)) << e.id << " " << e.group;
        if (group == QStringLiteral(","))
            continue;
        // Starts afresh for each entry: a model may appear in many groups, but only once in any
        // one of them.
        QSet<QString> seen;
        for (const QString& member : membersOf(group)) {
            EXPECT_TRUE(IsKnownModelName(member))
                << e.id << " lists unknown '" << member.toStdString() << "'";
            EXPECT_FALSE(seen.contains(member)) << e.id << " lists twice " << member.toStdString();
            seen.insert(member);
        }
    }
}

TEST(FeatureTable, GroupsWithoutIdAreFramedAndListKnownModelsOnly)
{
    // Same framing and name rules as for the catalogue groups, but repeated members are not looked
    // for here.
    for (const NamedGroup& g : kIdlessGroups) {
        const QString group = g.group();
        ASSERT_TRUE(isFramed(group)) << g.name;
        if (group == QStringLiteral(","))
            continue;
        for (const QString& member : membersOf(group))
            EXPECT_TRUE(IsKnownModelName(member))
                << g.name << " lists unknown '" << member.toStdString() << "'";
    }
}

TEST(FeatureTable, FeatureGroupsReadDirectlyMatchTheirFeatures)
{
    // The exact text is pinned, with order and commas, so a model added to either group has to be
    // added here as well.
    EXPECT_EQ(FtnList_PrintSpeed_WithNoDpi__AA_From0000To0012(), QStringLiteral(",Z-7300,"));
    EXPECT_EQ(FtnList_DownFontLib__PacketData_Write_After_SleepTime__Time15(),
              QStringLiteral(",KV2300L,FB-441q,"));
}

// Compares addresses, so FindFeature must return a pointer into the very table that
// FeatureCatalogue() hands out, not to a copy. If two entries shared an id, at least one of them
// would fail.
TEST(FeatureTable, EveryIdConstantHoldsItsOwnText)
{
    // The table is built from the constants, so an entry found by its text is the constant's entry.
    for (const FeatureEntry& e : FeatureCatalogue())
        EXPECT_EQ(FindFeature(latin(e.id)), &e) << e.id;
    // The loop compares the table only with itself and would accept a misspelt constant, so two
    // ids are written out by hand. EXPECT_STREQ compares the characters, where EXPECT_EQ would
    // compare the pointers.
    EXPECT_STREQ(FTNNo_IsRibbon, "FTNNo_IsRibbon");
    EXPECT_STREQ(FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY,
                 "FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY");
}

TEST_F(FeatureCatalogueTest, ChecksOfTheCatalogue)
{
    // The expected list is the group of the feature, whether or not the model is in it. The near
    // misses fit matching whole names with their commas: ",qR5," does not occur in ",qR5K,FD41,".
    // A known feature without models yields ",", an unknown id an empty string.
    const struct {
        const char* id;
        const char* model;
        bool holds;
        const char* list;
    } cases[] = {
        // Only the tagged form of qF3700L is listed.
        {"FTNNo_PortType1", "qF3700L", false, ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),"},
        {"FTNNo_PortType1", "qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)", true,
         ",qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B),"},
        {"FTNNo_RfidTest_SupportStyle__01_IsY", "qR5K", true, ",qR5K,FD41,"},
        {"FTNNo_RfidTest_SupportStyle__01_IsY", "FD41", true, ",qR5K,FD41,"},
        {"FTNNo_RfidTest_SupportStyle__01_IsY", "qR5", false, ",qR5K,FD41,"},   // beginning of a name
        {"FTNNo_RfidTest_SupportStyle__01_IsY", "QR5K", false, ",qR5K,FD41,"},  // other case
        {"FTNNo_btnDisplayLang", "qR5L", true,
         ",qM5N,qW5N,qR5L,qR5N,qR5K,Z-6500,Corvane Pro,Telis Pro,FD41,"},
        {"FTNNo_btnDisplayLang", "qR5", false,
         ",qM5N,qW5N,qR5L,qR5N,qR5K,Z-6500,Corvane Pro,Telis Pro,FD41,"},
        {"FTNNo_btnDisplayLang", "Corvane", false,
         ",qM5N,qW5N,qR5L,qR5N,qR5K,Z-6500,Corvane Pro,Telis Pro,FD41,"},
        {"FTNNo_FlowControl_ValuesType1", "Hestor", true,
         ",qH5L,Marden,qH5N,qG5,Hestor,Z-7400,qH5K,qH8N,qH8L,Fleto,BZ-5300,D76,G7q,Fenu,RK67,"},
        {"FTNNo_FlowControl_ValuesType1", "Hestor-J", false,
         ",qH5L,Marden,qH5N,qG5,Hestor,Z-7400,qH5K,qH8N,qH8L,Fleto,BZ-5300,D76,G7q,Fenu,RK67,"},
        {"FTNNo_SpeedType2", "TORMEL", false, ",E9A3D6B0F2C85E17A4D9B3F6C0E28A5D_TORMEL,"},
        {"FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY", "U570", true, ",qR5Y,U570,"},
        {"FTNNo_tabComSet2_0", "", false, ","},
        {"FTNNo_WifiMacAddr_SupportStyle__02_IsN", "U570", true, ",U570,"},
        {"FTNNo_WifiMacAddr_SupportStyle__02_IsN", "qR5Y", false, ",U570,"},
        // Not in the catalogue: false and an empty list.
        {"FTNNo_NoSuchFeature", "qR5K", false, ""},
        {"ftnno_rfidtest_supportstyle__01_isy", "qR5K", false, ""},
        {"FTNNo_RfidTest_SupportStyle__01_IsY ", "qR5K", false, ""},
        {"", "", false, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a check which leaves the output untouched fails, above all for
        // unknown ids, where the list has to be cleared.
        QString list = QStringLiteral("left over");
        EXPECT_EQ(IsFeatureForModel(latin(c.id), latin(c.model), &list), c.holds) << c.id << " / " << c.model;
        EXPECT_EQ(list, latin(c.list)) << c.id << " / " << c.model;
        EXPECT_EQ(IsFtnEnabled(latin(c.id), latin(c.model)), c.holds) << c.id << " / " << c.model;
    }
}

TEST_F(FeatureCatalogueTest, RibbonCheckNeverHandsOutItsList)
{
    for (const QString& model : probeModels()) {
        QString list = QStringLiteral("left over");
        // The answer is ignored here; only the cleared list matters. Other features hand out their
        // group, or "," when it has no members.
        IsFeatureForModel(latin(FTNNo_IsRibbon), model, &list);
        EXPECT_TRUE(list.isEmpty()) << model.toStdString();
    }
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_IsRibbon), QStringLiteral("qM3A")));
}

TEST_F(FeatureCatalogueTest, RibbonCheckUsesTheProductDataGroup)
{
    writeProductData("[FeatureGroups]\nFTNNo_IsRibbon=,qM3A,qR5C,\n");
    QString list = QStringLiteral("left over");
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_IsRibbon), QStringLiteral("qM3A"), &list));
    // The model was found in the group, yet the list stays empty, so callers cannot use the list
    // to tell whether this feature holds.
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_IsRibbon), QStringLiteral("qR5C")));
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_IsRibbon), QStringLiteral("qR5A")));
}

TEST_F(FeatureCatalogueTest, EmptyGroupsHoldNoModelNotEvenTheEmptyName)
{
    int emptyGroups = 0;
    for (const FeatureEntry& e : FeatureCatalogue()) {
        // FeatureModelGroup gives the group in effect, so product-data entries count as empty here
        // as well as built-in ones.
        if (FeatureModelGroup(e) != QStringLiteral(","))
            continue;
        ++emptyGroups;
        for (const QString& model : probeModels())
            EXPECT_FALSE(IsFeatureForModel(latin(e.id), model)) << e.id << " / " << model.toStdString();
    }
    // Without product data the built-in empty groups and every product-data group are empty.
    EXPECT_GT(emptyGroups, 43);
}

TEST_F(FeatureCatalogueTest, CheckBeforeTheFirstModelApplicationTestsTheEmptyName)
{
    // The doubled comma is the point: an empty name between its two commas is ",,", which occurs
    // in ",qM5C,,qR5C,". This feature therefore holds while no model is set, and the loop shows
    // that no other entry does.
    writeProductData("[FeatureGroups]\nFTNNo_BlType__ContainsCutter_Roll=,qM5C,,qR5C,\n");
    ASSERT_TRUE(FtnCurrentModel().isEmpty());
    for (const FeatureEntry& e : FeatureCatalogue()) {
        const bool expected = latin(e.id) == QLatin1StringView(FTNNo_BlType__ContainsCutter_Roll);
        EXPECT_EQ(IsFeature(latin(e.id)), expected) << e.id;
    }
}

TEST_F(FeatureCatalogueTest, IsFeatureAnswersForTheCurrentModel)
{
    // IsFeature takes no model and answers for the one set last, so the same id changes its answer
    // below as the current model changes.
    SetFtnCurrentModel(QStringLiteral("U570"));
    QString list;
    EXPECT_TRUE(IsFeature(latin(FTNNo_DO_unlock_para__01_IsY), &list));
    EXPECT_EQ(list, QStringLiteral(",qR5Y,U570,"));
    EXPECT_FALSE(IsFeature(latin(FTNNo_RfidTest_SupportStyle__01_IsY)));
    SetFtnCurrentModel(QStringLiteral("qR5K"));
    EXPECT_TRUE(IsFeature(latin(FTNNo_RfidTest_SupportStyle__01_IsY)));
    SetFtnCurrentModel(QString());
    EXPECT_FALSE(IsFeature(latin(FTNNo_RfidTest_SupportStyle__01_IsY)));
}

TEST_F(FeatureCatalogueTest, ProductDataGroupIsReadFromTheFileBesideTheProgram)
{
    // Three cases in one file: a filled key, a key with an empty value, which counts as a group
    // without members, and a key under another section, which must be ignored.
    writeProductData("; product data\n[FeatureGroups]\nFTNNo_HLCD=,qM5C,qR5C,\n"
                     "FTNNo_CutTest=\n[Other]\nFTNNo_Wmqyl=,qR5C,\n");
    QString list;
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qR5C"), &list));
    EXPECT_EQ(list, QStringLiteral(",qM5C,qR5C,"));
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qW5C")));
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_CutTest), QStringLiteral("qR5C"), &list));
    // The variable still held ",qM5C,qR5C," from the check above, so this also shows that a
    // negative answer overwrites the list.
    EXPECT_EQ(list, QStringLiteral(","));
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_Wmqyl), QStringLiteral("qR5C")))
        << "only its own section counts";
}

TEST_F(FeatureCatalogueTest, ProductDataNeverOverridesABuiltInGroup)
{
    // The file names two features of the catalogue and one id that is not in it. None of the three
    // may start to hold for qM5C, and the first must keep its built-in list.
    writeProductData("[FeatureGroups]\nFTNNo_RfidTest_SupportStyle__01_IsY=,qM5C,\n"
                     "FTNNo_PaperWidth_1=,qM5C,\nFTNNo_NoSuchFeature=,qM5C,\n");
    QString list;
    EXPECT_FALSE(
        IsFeatureForModel(latin(FTNNo_RfidTest_SupportStyle__01_IsY), QStringLiteral("qM5C"), &list));
    EXPECT_EQ(list, QStringLiteral(",qR5K,FD41,"));
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_RfidTest_SupportStyle__01_IsY), QStringLiteral("qR5K")));
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_PaperWidth_1), QStringLiteral("qM5C")));
    EXPECT_FALSE(IsFeatureForModel(QStringLiteral("FTNNo_NoSuchFeature"), QStringLiteral("qM5C"), &list));
    EXPECT_TRUE(list.isEmpty()) << "the file adds no feature ids";
}

TEST_F(FeatureCatalogueTest, WithoutProductDataEveryProductDataFeatureHoldsForNoModel)
{
    for (const FeatureEntry& e : FeatureCatalogue()) {
        // Built-in groups are left out because they keep answering when there is no file.
        if (e.group != FromProductData)
            continue;
        for (const QString& model : probeModels())
            EXPECT_FALSE(IsFeatureForModel(latin(e.id), model)) << e.id << " / " << model.toStdString();
    }
    EXPECT_TRUE(IdentityFormModelList().isEmpty());
}

TEST_F(FeatureCatalogueTest, ProductDataIsReadAgainAfterReload)
{
    writeProductData("[FeatureGroups]\nFTNNo_HLCD=,qM5C,\n");
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C")));
    // The second file replaces the first entirely. qM5C must be forgotten, not merged with qR5C.
    writeProductData("[FeatureGroups]\nFTNNo_HLCD=,qR5C,\n");
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C")));
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qR5C")));
}

TEST_F(FeatureCatalogueTest, DamagedProductDataCrashesNothingAndHoldsForNoModel)
{
    QByteArray garbage;
    // Repeatable noise: since 131 is odd, each run of 256 bytes contains every byte value once,
    // starting 7, 138, 13. The 4096 bytes make 16 such runs.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 131 + 7) & 0xFF));
    QByteArray huge("[FeatureGroups]\nFTNNo_HLCD=,qM5C,\n");
    // The entry at the top is valid and would match qM5C. The padding pushes the file over
    // ProductDataMaxFileSize by the length of that text, so a negative answer shows that the
    // contents are not used at all.
    huge.append(QByteArray(int(ProductDataMaxFileSize), ';'));
    // The cases with zero bytes pass their length explicitly, because QByteArray would otherwise
    // stop at the first zero.
    const QByteArray cases[] = {
        garbage,
        QByteArray("[FeatureGroups]\nFTNNo_HLCD ,qM5C,\n"),  // no equals sign
        QByteArray("\0\0\0[FeatureGroups]\0FTNNo_HLCD\0=,qM5\0C,\n", 40),
        QByteArray("\xFF\xFE[\0F\0", 6),  // UTF-16 cut in the middle
        huge,
    };
    for (const QByteArray& text : cases) {
        writeProductData(text);
        EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C")))
            << text.left(40).toHex().toStdString();
        EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_HLCD), QString()));
        QString list;
        IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C"), &list);
        // Even after unreadable input the list must keep its framing, so code that takes it apart
        // needs no special case for a damaged file.
        EXPECT_TRUE(isFramed(list)) << list.toStdString();
        (void)IdentityFormModelList();
    }
}

TEST_F(FeatureCatalogueTest, ProductDataFolderInsteadOfFileIsIgnored)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QString::fromLatin1(ProductDataFileName)));
    // The folder is made without writeProductData, so the reload that the helper normally does has
    // to be called here.
    ReloadProductData();
    EXPECT_FALSE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C")));
}

TEST_F(FeatureCatalogueTest, UnframedProductDataGroupIsFramed)
{
    // Outer commas are added and blanks around an item removed, while the blank inside "NQ719
    // PLUS" belongs to the name and stays.
    writeProductData("[FeatureGroups]\nFTNNo_HLCD=qM5C, NQ719 PLUS ,qR5C\n");
    QString list;
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("qM5C"), &list));
    EXPECT_EQ(list, QStringLiteral(",qM5C,NQ719 PLUS,qR5C,"));
    EXPECT_TRUE(IsFeatureForModel(latin(FTNNo_HLCD), QStringLiteral("NQ719 PLUS")));
}

TEST_F(FeatureCatalogueTest, IdentityFormModelsComeFromTheProductData)
{
    // Unlike a feature group, this list has no framing commas and drops empty items: ",qM5C,qR5C,"
    // becomes "qM5C,qR5C", and "," becomes an empty string.
    const struct {
        const char* value;
        const char* list;
    } cases[] = {
        {"qM5C,qR5C,FD41", "qM5C,qR5C,FD41"},
        {",qM5C,qR5C,", "qM5C,qR5C"},
        {"qM5C, NQ719 PLUS,,qR5C", "qM5C,NQ719 PLUS,qR5C"},
        {"", ""},
        {",", ""},
    };
    for (const auto& c : cases) {
        writeProductData(QByteArray("[FeatureGroups]\nIdentityFormModelList=") + c.value + "\n");
        EXPECT_EQ(IdentityFormModelList(), latin(c.list)) << c.value;
    }
}

TEST(ProductData, GroupValuesAreNormalised)
{
    // A well-formed value comes back unchanged, except that an empty one becomes ",". Note the
    // difference between ",", which has no item, and ",,", which has one empty item.
    const struct {
        const char* value;
        const char* group;
        bool wellFormed;
    } cases[] = {
        {"", ",", true},
        {",", ",", true},
        {",,", ",,", true},  // one empty item: holds for the empty name only
        {",qM5C,", ",qM5C,", true},
        {",qM5C,,qR5C,", ",qM5C,,qR5C,", true},
        {"qM5C", ",qM5C,", false},
        {",qM5C", ",qM5C,", false},
        {"qM5C,", ",qM5C,", false},
        {", qM5C ,NQ719 PLUS,", ",qM5C,NQ719 PLUS,", false},
        {"  ", ",", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if the function never
        // sets it.
        bool wellFormed = !c.wellFormed;
        EXPECT_EQ(NormaliseModelGroup(latin(c.value), &wellFormed), latin(c.group)) << '"' << c.value << '"';
        EXPECT_EQ(wellFormed, c.wellFormed) << '"' << c.value << '"';
    }
}

TEST(ProductData, ShippedFileListsEveryProductDataFeature)
{
    const platform::IniFile ini(QStringLiteral(PU_SOURCE_DIR "/resources/ProductData.ini"));
    const QString section = latin(ProductDataGroupsSection);
    ASSERT_TRUE(QFile::exists(ini.path()));

    // The comparison with the keys of the file includes their order: product-data features as in
    // the catalogue, then the identity form key last. A missing, extra or moved key fails.
    QStringList expected;
    for (const FeatureEntry& e : FeatureCatalogue()) {
        if (e.group == FromProductData)
            expected << latin(e.id);
    }
    expected << latin(ProductDataIdentityFormKey);
    EXPECT_EQ(ini.keys(section), expected) << "one key per product-data feature, no key of a built-in group";

    // Values are empty (the feature holds for no model) or well-formed lists of known models.
    for (const QString& key : expected) {
        ASSERT_TRUE(ini.keyExists(section, key, Qt::CaseSensitive)) << key.toStdString();
        const QString value = ini.readString(section, key);
        if (value.isEmpty())
            continue;
        bool wellFormed = false;
        // The identity form value is a plain list and is split as it stands. The other values are
        // framed groups, so they need the other normaliser and lose their outer commas before the
        // split.
        const bool identity = key == QLatin1StringView(ProductDataIdentityFormKey);
        const QString normalised = identity ? NormaliseModelList(value, &wellFormed)
                                            : NormaliseModelGroup(value, &wellFormed);
        EXPECT_TRUE(wellFormed) << key.toStdString();
        const QStringList members = identity ? normalised.split(u',') : membersOf(normalised);
        for (const QString& member : members)
            EXPECT_TRUE(IsKnownModelName(member))
                << key.toStdString() << " lists unknown '" << member.toStdString() << "'";
    }
}

TEST_F(FeatureCatalogueTest, ShippedEmptyEntriesHoldForNoModel)
{
    const QString shipped = QStringLiteral(PU_SOURCE_DIR "/resources/ProductData.ini");
    // QFile::copy does not overwrite, which works here because the temporary folder starts empty.
    // The program reads the copy, while the test reads the shipped file itself to find the empty
    // entries.
    ASSERT_TRUE(QFile::copy(shipped, dir_.filePath(QString::fromLatin1(ProductDataFileName))));
    ReloadProductData();
    const platform::IniFile ini(shipped);
    int emptyEntries = 0;
    for (const FeatureEntry& e : FeatureCatalogue()) {
        if (e.group != FromProductData ||
            !ini.readString(latin(ProductDataGroupsSection), latin(e.id)).isEmpty())
            continue;
        ++emptyEntries;
        QString list;
        for (const QString& model : probeModels())
            EXPECT_FALSE(IsFeatureForModel(latin(e.id), model, &list))
                << e.id << " / " << model.toStdString();
        // The ribbon feature is left out because its check clears the list instead of returning
        // ",".
        if (latin(e.id) != QLatin1StringView(FTNNo_IsRibbon)) {
            EXPECT_EQ(list, QStringLiteral(",")) << e.id;
        }
    }
    // The count is only reported, so filling in more product data does not make this test fail.
    qInfo("%d product-data features are shipped empty", emptyEntries);
}
