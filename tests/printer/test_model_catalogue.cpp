// Tests of the model catalogue: name routines, OEM-to-base table, base-name rule and flag objects.
#include "printer/FTNQm3aClass.h"
#include "printer/known_model_names.h"
#include "printer/mdlConst_PrtName.h"
#include "printer/product_data.h"

#include "platform/folders.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Pairs a routine with its own identifier as text, so that the tests can compare what a routine
// returns with what it is called. Three lists of such pairs cover the plain names, the base models
// and the tagged names. The tests also hold them against the table of known names and the OEM
// table, so a name changed in one place only makes a test fail. The later tests set up a product
// data file or a library hook and check the base-name rule and the model flags under it.
struct NamedRoutine {
    const char* routine;  // the routine's identifier
    QString (*call)();
};

// ModelName_KB_W400 takes a variant and a text. Default arguments don't carry over to a function
// pointer, so this wrapper supplies the plain call.
QString kbW400() { return ModelName_KB_W400(); }

// Text and pointer come from the same token, so an entry can't name one routine and call another.
// The KB_W400 entry is written by hand because it calls the wrapper.
#define ROUTINE(f) NamedRoutine{#f, &f}

const std::vector<NamedRoutine>& modelNameRoutines()
{
    // Built at the first call and shared from then on, so the reference returned stays valid.
    static const std::vector<NamedRoutine> routines = {
        {"ModelName_KB_W400", &kbW400}, ROUTINE(ModelName_QEL621),        ROUTINE(ModelName_QEL231),
        ROUTINE(ModelName_QEL241),      ROUTINE(ModelName_QEL251),        ROUTINE(ModelName_QEL261),
        ROUTINE(ModelName_qF4700C),     ROUTINE(ModelName_QEL271),        ROUTINE(ModelName_QEL281),
        ROUTINE(ModelName_QEL291),      ROUTINE(ModelName_Y543),          ROUTINE(ModelName_Y520),
        ROUTINE(ModelName_KF3M),        ROUTINE(ModelName_Nebrin),        ROUTINE(ModelName_Rusko),
        ROUTINE(ModelName_qB3Y),        ROUTINE(ModelName_qR5K),          ROUTINE(ModelName_qR5Y),
        ROUTINE(ModelName_Pavlin),      ROUTINE(ModelName_qR5C_Plus),     ROUTINE(ModelName_QEL_M211),
        ROUTINE(ModelName_QEL_M221),    ROUTINE(ModelName_QEL_M261),      ROUTINE(ModelName_QEL_M311),
        ROUTINE(ModelName_QEL_M321),    ROUTINE(ModelName_QEL_M361),      ROUTINE(ModelName_QEL_M411),
        ROUTINE(ModelName_QEL_M421),    ROUTINE(ModelName_QEL_M461),      ROUTINE(ModelName_QEL_Y611),
        ROUTINE(ModelName_QEL_Y661),    ROUTINE(ModelName_VYN_AY57),      ROUTINE(ModelName_Hestor_J),
        ROUTINE(ModelName_KU5T),        ROUTINE(ModelName_RW57),          ROUTINE(ModelName_NU5T),
        ROUTINE(ModelName_Hestor),      ROUTINE(ModelName_Z_7300),        ROUTINE(ModelName_VYN_AY523),
        ROUTINE(ModelName_G5q),         ROUTINE(ModelName_Fleto),         ROUTINE(ModelName_qG5),
        ROUTINE(ModelName_G5m),         ROUTINE(ModelName_MDR_931),       ROUTINE(ModelName_Ostel),
        ROUTINE(ModelName_Sembra),      ROUTINE(ModelName_Dorva),         ROUTINE(ModelName_TORMEL),
        ROUTINE(ModelName_qF3700L),     ROUTINE(ModelName_OMBREL_RD3572),
    };
    return routines;
}

const std::vector<NamedRoutine>& baseModelRoutines()
{
    // The order is part of the test: entry i is compared with row i + 3 of OemToBaseTable, so a
    // new routine has to go in at its row's place.
    static const std::vector<NamedRoutine> routines = {
        ROUTINE(BaseModelOf_QEL621), ROUTINE(BaseModelOf_QEL231), ROUTINE(BaseModelOf_QEL241),
        ROUTINE(BaseModelOf_QEL251), ROUTINE(BaseModelOf_QEL261), ROUTINE(BaseModelOf_qF4700C),
        ROUTINE(BaseModelOf_QEL271), ROUTINE(BaseModelOf_QEL281), ROUTINE(BaseModelOf_QEL291),
        ROUTINE(BaseModelOf_QEL_M211), ROUTINE(BaseModelOf_QEL_M221), ROUTINE(BaseModelOf_QEL_M261),
        ROUTINE(BaseModelOf_QEL_M311), ROUTINE(BaseModelOf_QEL_M321), ROUTINE(BaseModelOf_QEL_M361),
        ROUTINE(BaseModelOf_QEL_M411), ROUTINE(BaseModelOf_QEL_M421), ROUTINE(BaseModelOf_QEL_M461),
        ROUTINE(BaseModelOf_QEL_Y611), ROUTINE(BaseModelOf_QEL_Y661),
    };
    return routines;
}

const std::vector<NamedRoutine>& taggedRoutines()
{
    static const std::vector<NamedRoutine> routines = {
        ROUTINE(TaggedModelName_Ostel),  ROUTINE(TaggedModelName_qR5L),   ROUTINE(TaggedModelName_Dorva),
        ROUTINE(EditionTaggedModelName_Dorva), ROUTINE(TaggedModelName_TORMEL),
        ROUTINE(TaggedModelName_qF3700L), ROUTINE(TaggedModelName_OMBREL_RD3572),
    };
    return routines;
}

#undef ROUTINE

// Identifier part of a name: "_" for a blank or a hyphen.
QString identifierOf(QString name)
{
    // The parameter is a copy, so the caller's name stays as it was. "QEL M211" becomes QEL_M211
    // and "KB-W400" becomes KB_W400. The way back is lost, since both characters end up as an
    // underscore.
    return name.replace(u' ', u'_').replace(u'-', u'_');
}

const QRegularExpression& taggedFront()
{
    // The tag is exactly 32 upper-case hex digits at the start. Group 2 holds the plain name,
    // which may itself contain underscores.
    static const QRegularExpression re(QStringLiteral("^([0-9A-F]{32})_(.+)$"));
    return re;
}

const QRegularExpression& taggedBehind()
{
    // Here the plain name is group 1 and the tag stands in brackets at the very end.
    static const QRegularExpression re(QStringLiteral("^(.+)\\(([0-9A-F]{32})\\)$"));
    return re;
}

// Plain name inside a tagged form, or an empty text when the name is not tagged.
QString plainPartOf(const QString& name)
{
    if (const auto m = taggedFront().match(name); m.hasMatch())
        return m.captured(2);
    if (const auto m = taggedBehind().match(name); m.hasMatch())
        return m.captured(1);
    // A tag in lower case or of the wrong length matches neither pattern and also ends here, so an
    // empty result covers both untagged and badly tagged names.
    return QString();
}

// Points the program folder at an empty temporary folder, so no product data file is found unless a test
// writes one; restores everything afterwards.
class ModelCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::setExeDirOverride(dir_.path());
        // The reload has to follow the folder change; otherwise data read from the earlier folder
        // would stay in use.
        ReloadProductData();
    }
    void TearDown() override
    {
        // The hook a test installs may hold references to that test's local variables, so it must
        // not outlive the test.
        SetTransformPrtNameHook({});
        // The folder is switched back before the last reload, and dir_ is deleted only after
        // TearDown, when the fixture object goes.
        platform::setExeDirOverride(QString());
        ReloadProductData();
    }
    void writeProductData(const QByteArray& text)
    {
        QFile f(dir_.filePath(QStringLiteral("ProductData.ini")));
        // If the file can't be opened, only this helper returns, and it does so without a reload.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closing writes out what is still buffered; a reload before it could read an incomplete
        // file.
        f.close();
        ReloadProductData();
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST(ModelCatalogue, ModelNameRoutinesFollowTheNamingRuleAndAreKnown)
{
    // The fixed count notices an entry dropped from the list, which the loop alone would pass
    // over.
    ASSERT_EQ(modelNameRoutines().size(), 50u);
    for (const NamedRoutine& r : modelNameRoutines()) {
        const QString name = r.call();
        // The prefix is 10 characters long, so ModelName_QEL_M211 leaves QEL_M211, and the
        // returned "QEL M211" has to turn into the same text.
        const QString expectedId = QString::fromLatin1(r.routine).mid(int(std::strlen("ModelName_")));
        EXPECT_EQ(identifierOf(name), expectedId) << r.routine << " gives " << name.toStdString();
        EXPECT_TRUE(IsKnownModelName(name)) << r.routine;
        EXPECT_EQ(name, name.trimmed()) << r.routine;
    }
}

TEST(ModelCatalogue, ModelNameRoutinesDefineEachNameOnce)
{
    QSet<QString> seen;
    for (const NamedRoutine& r : modelNameRoutines()) {
        EXPECT_FALSE(seen.contains(r.call())) << r.routine;
        seen.insert(r.call());
    }
}

TEST(ModelCatalogue, NamesWithBlankOrHyphenAreSpelledAsTheModelsAre)
{
    // The identifier check can't tell a blank from a hyphen: "KB W400" would pass it as well. The
    // names that contain either are therefore spelled out here.
    const struct {
        QString got;
        const char* expected;
    } cases[] = {
        {ModelName_KB_W400(), "KB-W400"},       {ModelName_Hestor_J(), "Hestor-J"},
        {ModelName_Z_7300(), "Z-7300"},         {ModelName_MDR_931(), "MDR-931"},
        {ModelName_QEL_M211(), "QEL M211"},     {ModelName_qR5C_Plus(), "qR5C Plus"},
        {ModelName_VYN_AY523(), "VYN AY523"},   {ModelName_OMBREL_RD3572(), "OMBREL RD3572"},
        {ModelName_QEL_Y661(), "QEL Y661"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, QLatin1StringView(c.expected));
}

TEST(ModelCatalogue, KbW400IgnoresItsVariantAndText)
{
    // Variant 2 is the telling one, because the OEM routines return the text passed in for it,
    // while this routine must not.
    for (std::uint8_t variant : {0, 1, 2, 255})
        EXPECT_EQ(ModelName_KB_W400(variant, QStringLiteral("abc")), QStringLiteral("KB-W400"));
}

TEST(ModelCatalogue, TwinsGiveTheSameText)
{
    EXPECT_EQ(EditionModelName_qR5K(), ModelName_qR5K());
    EXPECT_EQ(EditionModelName_qR5Y(), ModelName_qR5Y());
    EXPECT_EQ(EditionModelName_Z_7300(), ModelName_Z_7300());
    EXPECT_EQ(EditionModelName_qG5(), ModelName_qG5());
    EXPECT_EQ(EditionTaggedModelName_Dorva(), TaggedModelName_Dorva());
}

TEST(ModelCatalogue, TaggedRoutinesGiveWellFormedTaggedNamesOfKnownModels)
{
    for (const NamedRoutine& r : taggedRoutines()) {
        const QString name = r.call();
        const QString plain = plainPartOf(name);
        // Fatal, because the checks below make no sense with an empty plain name.
        ASSERT_FALSE(plain.isEmpty()) << r.routine << " gives an untagged " << name.toStdString();
        // The tagged form and the plain name are separate entries in the known names, and both
        // have to be there.
        EXPECT_TRUE(IsKnownModelName(name)) << r.routine;
        EXPECT_TRUE(IsKnownModelName(plain)) << r.routine << " plain part " << plain.toStdString();
        // The routine is named after the plain model it tags.
        EXPECT_TRUE(QString::fromLatin1(r.routine).endsWith(u'_' + identifierOf(plain))) << r.routine;
    }
}

TEST(ModelCatalogue, EveryKnownNameIsPlainOrWellTagged)
{
    // Looser than the two tag patterns on purpose: it takes lower case and matches anywhere. A
    // name with a lower-case tag is thus reported as malformed and does not pass as a plain one.
    const QRegularExpression hex32(QStringLiteral("[0-9A-Fa-f]{32}"));
    std::set<std::string> seen;
    for (const char* known : KnownModelNames()) {
        const QString name = QString::fromLatin1(known);
        // The set holds std::string copies, so texts are compared and not pointers; second is
        // false when the text was already there.
        EXPECT_TRUE(seen.insert(known).second) << "listed twice: " << known;
        EXPECT_FALSE(name.isEmpty());
        EXPECT_EQ(name, name.trimmed()) << known;
        // The product data groups list models between commas, as in ",qM5C,qM3A,", so a name
        // containing a comma could not be told apart there.
        EXPECT_FALSE(name.contains(u',')) << known;
        if (name.contains(hex32)) {
            EXPECT_FALSE(plainPartOf(name).isEmpty()) << "malformed tagged name " << known;
        }
    }
}

TEST(ModelCatalogue, OemTableHoldsItsRowsInOrder)
{
    const std::pair<const char*, const char*> expected[] = {
        {"QEL211", "qM5C"},   {"QEL221", "qM5C"},   {"QEL611", "qH5L"},   {"QEL621", "qH5N"},
        {"QEL231", "qM5N"},   {"QEL241", "qW5C"},   {"QEL251", "qW5N"},   {"QEL261", "qR5C"},
        {"qF4700C", "qR5C"},  {"QEL271", "qR5L"},   {"QEL281", "qR5A"},   {"QEL291", "qR5N"},
        {"QEL M211", "qM5C"}, {"QEL M221", "qM5C"}, {"QEL M261", "qM5N"}, {"QEL M311", "qW5C"},
        {"QEL M321", "qW5C"}, {"QEL M361", "qW5N"}, {"QEL M411", "qR5C"}, {"QEL M421", "qR5C"},
        {"QEL M461", "qR5L"}, {"QEL Y611", "qH5L"}, {"QEL Y661", "qH5N"},
    };
    // Fatal, because the loop uses one index for both tables and would run past the end of a
    // shorter one.
    ASSERT_EQ(std::size(OemToBaseTable), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_STREQ(OemToBaseTable[i].oemName, expected[i].first) << "row " << i + 1;
        EXPECT_STREQ(OemToBaseTable[i].baseModel, expected[i].second) << "row " << i + 1;
    }
}

TEST(ModelCatalogue, OemTableNamesAreKnownAndOemNamesUnique)
{
    std::set<std::string> oemNames;
    for (const OemBaseRow& row : OemToBaseTable) {
        // Only the OEM side has to be unique. Base models repeat: qR5C stands in four rows.
        EXPECT_TRUE(oemNames.insert(row.oemName).second) << row.oemName;
        EXPECT_TRUE(IsKnownModelName(QString::fromLatin1(row.oemName))) << row.oemName;
        EXPECT_TRUE(IsKnownModelName(QString::fromLatin1(row.baseModel))) << row.baseModel;
        // An OEM name is never itself a base model: the mapping is applied once.
        EXPECT_EQ(FindBaseModel(row.baseModel), nullptr) << row.baseModel;
    }
}

TEST(ModelCatalogue, BaseModelRoutinesGiveTheirRowsBaseModel)
{
    ASSERT_EQ(baseModelRoutines().size(), 20u);
    for (std::size_t i = 0; i < baseModelRoutines().size(); ++i) {
        const NamedRoutine& r = baseModelRoutines()[i];
        // The first three rows, QEL211, QEL221 and QEL611, have no routine in the list. Entry 0
        // therefore meets QEL621 at index 3, and entry 19 meets QEL Y661 at index 22, the last
        // row.
        const OemBaseRow& row = OemToBaseTable[i + 3];  // rows 4 to 23
        EXPECT_EQ(QString::fromLatin1(r.routine),
                  QStringLiteral("BaseModelOf_") + identifierOf(QString::fromLatin1(row.oemName)));
        EXPECT_EQ(r.call(), QLatin1StringView(row.baseModel)) << r.routine;
    }
}

TEST(ModelCatalogue, OemModelNameAnswersByVariant)
{
    // Variant 0 gives the OEM name and 2 the caller's text, even an empty one. The other values
    // tried, 1, 3, 7 and 255, give the base model, so an unknown variant falls back to it.
    const struct {
        QString (*routine)(std::uint8_t, const QString&);
        std::uint8_t variant;
        const char* text;
        const char* expected;
    } cases[] = {
        {&OemModelName_QEL611, 0, "abc", "QEL611"}, {&OemModelName_QEL611, 1, "abc", "qH5L"},
        {&OemModelName_QEL611, 7, "abc", "qH5L"},   {&OemModelName_QEL611, 2, "abc", "abc"},
        {&OemModelName_QEL611, 3, "abc", "qH5L"},   {&OemModelName_QEL611, 255, "abc", "qH5L"},
        {&OemModelName_QEL611, 2, "", ""},          {&OemModelName_QEL211, 0, "", "QEL211"},
        {&OemModelName_QEL211, 1, "", "qM5C"},      {&OemModelName_QEL221, 0, "", "QEL221"},
        {&OemModelName_QEL221, 1, "", "qM5C"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.routine(c.variant, QString::fromLatin1(c.text)), QLatin1StringView(c.expected))
            << "variant " << int(c.variant);
    }
}

TEST_F(ModelCatalogueTest, BaseNameWithoutCommandLibrary)
{
    // The lookup is exact: "qel m421" and "QEL M421 " with its trailing blank find no row and come
    // back unchanged, as do the empty name and a tagged one. Both purposes give the same result
    // for each of these names.
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"QEL M421", "qR5C"}, {"qR5C", "qR5C"},         {"qel m421", "qel m421"}, {"qF4700C", "qR5C"},
        {"QEL211", "qM5C"},   {"QEL Y661", "qH5N"},     {"QEL M421 ", "QEL M421 "}, {"", ""},
        {"Hestor-J", "Hestor-J"}, {"qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)",
                                   "qF3700L(5A8D2F6B0E3C9A1D7F4B2E8C6A0D3F9B)"},
    };
    for (const auto& c : cases) {
        for (int purpose : {BaseNameForSelectedModel, BaseNameForComboEntry})
            EXPECT_EQ(GetBaseModelName(QString::fromLatin1(c.name), purpose), QLatin1StringView(c.base))
                << c.name;
    }
    for (const OemBaseRow& row : OemToBaseTable)
        EXPECT_EQ(GetBaseModelName(QString::fromLatin1(row.oemName), 1), QLatin1StringView(row.baseModel));
}

TEST_F(ModelCatalogueTest, BaseNameTakesTheLibrarysAnswerOnlyWhenOkAndDifferent)
{
    const struct {
        std::uint8_t ok;
        const char* answer;
        const char* base;
    } cases[] = {
        {1, "qR5C", "qR5C"},                                     // ok, same text: stays
        {1, "7E2B5D8F0A1C4E6B9D3F5A7C0E2B4D6F_qR5L", "7E2B5D8F0A1C4E6B9D3F5A7C0E2B4D6F_qR5L"},
        {0, "qR5L", "qR5C"},                                     // not ok: ignored
        {1, "", ""},                                             // ok and empty: replaces
        {255, "qW5C", "qW5C"},                                   // any non-zero byte is ok
    };
    for (const auto& c : cases) {
        QString seen;
        // The lambda holds references to seen and c, which last for one pass only. That works
        // because the hook is called within that same pass, and the next pass or TearDown replaces
        // it.
        SetTransformPrtNameHook([&](const QString& name, QString& transformed) -> std::uint8_t {
            seen = name;
            // The answer is filled in even when ok is 0, so the third row shows that the byte
            // decides and not the text.
            transformed = QString::fromLatin1(c.answer);
            return c.ok;
        });
        // The table first turns "QEL M421" into qR5C, and the library is asked after that. With ok
        // 0 and the answer qR5L the result stays qR5C; with ok 255 and qW5C it becomes qW5C.
        EXPECT_EQ(GetBaseModelName(QStringLiteral("QEL M421"), 1), QLatin1StringView(c.base)) << c.answer;
        EXPECT_EQ(seen, QStringLiteral("qR5C")) << "the library is asked with the OEM row's base model";
    }
}

TEST_F(ModelCatalogueTest, MissingLibraryReportsNotOk)
{
    SetTransformPrtNameHook({});
    // Old text in the output shows that the call clears it even though no library answers.
    QString transformed = QStringLiteral("left over");
    EXPECT_EQ(TransformPrtName(QStringLiteral("qR5C"), transformed), 0);
    EXPECT_TRUE(transformed.isEmpty());
}

TEST_F(ModelCatalogueTest, NewQm3aObjectHasNeitherRibbonNorScreen)
{
    // Constructing the object is enough to set its model and flags; no other call is made. With no
    // product data file both flags are 0.
    const TFTNQm3a series;
    EXPECT_EQ(series.GetModel(), QStringLiteral("qM3A"));
    EXPECT_EQ(series.IsRibbon, 0);
    EXPECT_EQ(series.IsScreenFile, 0);
}

TEST_F(ModelCatalogueTest, Qm3aFlagsFollowTheProductDataGroups)
{
    // The file has to be in place before the object is made, since the flags are worked out then.
    // The name counts only between its commas: ",qM3A," occurs in the first group but not in
    // ",qM3AX,".
    writeProductData("[FeatureGroups]\nFTNNo_IsRibbon=,qM5C,qM3A,\nFTNNo_IsScreenFile=,qM3AX,\n");
    const TFTNQm3a series;
    EXPECT_EQ(series.IsRibbon, 1);
    EXPECT_EQ(series.IsScreenFile, 0) << "a longer name that starts with qM3A is another model";
}

namespace {

class CountingSeries : public TFTNClass {
public:
    void UpdateFlags() override
    {
        // The base version still has to run after the count, because it is what sets the flags. A
        // call from the base constructor would not be counted, as virtual calls made there don't
        // reach a derived class.
        ++updates;
        TFTNClass::UpdateFlags();
    }
    int updates = 0;
};

}  // namespace

TEST_F(ModelCatalogueTest, FlagsDescribeNoModelUntilOneIsSet)
{
    writeProductData("[FeatureGroups]\nFTNNo_IsRibbon=,qR5C,\nFTNNo_IsScreenFile=,qR5K,\n");
    CountingSeries series;
    EXPECT_TRUE(series.GetModel().isEmpty());
    // Both flags are 1 while the model is empty, so they say nothing about a printer before
    // SetModel has been called.
    EXPECT_EQ(series.IsRibbon, 1);
    EXPECT_EQ(series.IsScreenFile, 1);
    series.SetModel(QStringLiteral("qR5C"));
    EXPECT_EQ(series.updates, 1) << "SetModel recomputes through the virtual slot";
    EXPECT_EQ(series.IsRibbon, 1);
    EXPECT_EQ(series.IsScreenFile, 0);
    // The second model reverses both flags, which shows that each update also writes the 0 and
    // does not just add a 1.
    series.SetModel(QStringLiteral("qR5K"));
    EXPECT_EQ(series.IsRibbon, 0);
    EXPECT_EQ(series.IsScreenFile, 1);
}
