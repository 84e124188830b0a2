// The whole page adaptation per model: the reviewed table of every known model, and the rows and tabs it must get right.
#include "mainwindow/page_adaptation.h"

#include "printer/known_model_names.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlConst_PrtName.h"
#include "printer/mdlZumoFuncFTN.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace
{

// The reviewed table: one line per model, generation and mode.
const QString kGoldenPath = QStringLiteral(PU_SOURCE_DIR "/tests/mainwindow/golden/page_adaptation.txt");
// The edition's second printer list as the language file gives it.
const QString kSecondPrinterList = QStringLiteral(",qM3A,qM3N,qW3A,qW3N,");

// The commas on both sides make this a comparison of whole names: "qR355" is searched as ",qR355,"
// and is not found in ",qR355 Plus,". The list must therefore begin and end with a comma, or its
// first or last name is missed.
bool inList(const QString& model, const char* list)
{
    return QString::fromLatin1(list).contains(u',' + model + u',');
}

// The inputs the window takes for a model of the catalogue: the base name of the display name, the
// catalogue's features, and the switch rows as the printer-state object decides them.
AdaptationInputs inputsFor(const QString& display, int generation, bool factory)
{
    AdaptationInputs in;
    in.display = display;
    // Features and model lists are asked with the base name, while the display name is passed on
    // unchanged in its own field.
    in.ctx.model = GetBaseModelName(display, BaseNameForSelectedModel);
    in.ctx.generation = generation;
    const QString base = in.ctx.model;
    // This lambda leaves the function inside the returned inputs, so it holds a copy of the base
    // name. The one further down may hold a reference because it is used only before the return.
    in.ctx.feature = [base](const QString& id) { return IsFtnEnabled(id, base); };
    in.factoryMode = factory;
    in.secondPrinterList = kSecondPrinterList;
    const auto feature = [&base](const char* id) { return IsFtnEnabled(QLatin1String(id), base); };
    in.wlanSwitchShown = factory && (feature(FTNNo_wlan_Switch_1) || inList(base, ",qR355 Plus,DYY-11VK,DYY-11VKC,MV580,"));
    in.netSwitchShown = factory && (feature(FTNNo_eth_Switch_1) || inList(base, ",qR355 Plus,DYY-11VK,DYY-11VKC,MV580,"));
    // The Bluetooth list is shorter than the other two: for DYY-11VK and DYY-11VKC only the
    // feature can bring up this switch. Outside factory mode none of the three is shown.
    in.btSwitchShown = factory && (feature(FTNNo_Bluetooth_0_Switch_1) || inList(base, ",qR355 Plus,MV580,"));
    return in;
}

QStringList planTable()
{
    QStringList lines;
    // Each name gives four lines in a fixed order: generation 1 normal, generation 1 factory, then
    // the same for generation 2. The table is compared line by line, so changing the order of the
    // loops or of the names makes it differ although no plan has changed.
    for (const char* name : KnownModelNames()) {
        for (const int generation : {1, 2}) {
            for (const bool factory : {false, true}) {
                const AdaptationInputs in = inputsFor(QString::fromLatin1(name), generation, factory);
                lines << QStringLiteral("%1 | g%2 | %3 | %4")
                             .arg(QString::fromLatin1(name), QString::number(generation),
                                  factory ? QStringLiteral("factory") : QStringLiteral("normal"),
                                  DescribeAdaptation(PlanPageAdaptation(in)));
            }
        }
    }
    return lines;
}

TEST(PageAdaptationPlan, EveryModelGenerationAndModeMatchesTheReviewedTable)
{
    const QStringList lines = planTable();
    // With the variable set, the table is replaced by the current plans and then read back, so
    // that run compares the plans with themselves. The new file has to be looked through by a
    // person before it counts as reviewed.
    if (qEnvironmentVariableIsSet("PU_WRITE_GOLDEN")) {
        // The file object ends with this block, which writes out its buffer and closes it before
        // the table is opened again for reading.
        QFile out(kGoldenPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write((lines.join(u'\n') + u'\n').toUtf8());
    }
    QFile in(kGoldenPath);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the reviewed table is missing: " << kGoldenPath.toStdString();
    // The table ends with a line break, which would give one empty entry at the end. Skipping
    // empty parts keeps the count equal to the number of plans.
    const QStringList golden = QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The loop uses one index for both lists, so the test has to stop here when their lengths
    // differ.
    ASSERT_EQ(golden.size(), lines.size()) << "models, generations or modes changed";
    int differences = 0;
    // Reporting ends after ten differences, as a change to a shared rule can alter a great many
    // lines at once.
    for (qsizetype i = 0; i < lines.size() && differences < 10; ++i) {
        if (lines[i] != golden[i]) {
            ++differences;
            ADD_FAILURE() << "now:      " << lines[i].toStdString() << "\nreviewed: " << golden[i].toStdString();
        }
    }
}

// Display name and model are the same here and the features come only from the argument. Factory
// mode, debug mode and the second printer list keep their defaults, so a test sets just the one it
// is about.
AdaptationInputs plainInputs(const QString& model, int generation, const QSet<QString>& features = {})
{
    AdaptationInputs in;
    in.display = model;
    in.ctx.model = model;
    in.ctx.generation = generation;
    in.ctx.feature = [features](const QString& id) { return features.contains(id); };
    return in;
}

QStringList rowTops(const PageAdaptationPlan& plan)
{
    QStringList out;
    // A row is named by its third control, followed by its top position, as in "cmbPrintMode@10".
    // value(2) gives an empty name for a row with fewer controls instead of reading past the end.
    for (const SecondPageRow& row : plan.secondPageRows)
        out << QStringLiteral("%1@%2").arg(row.controls.value(2)).arg(row.top);
    return out;
}

TEST(PageAdaptationPlan, Dyy11vkcOnGenerationOneHasEightSecondPageRowsWithTheirBoxesHidden)
{
    const PageAdaptationPlan plan = PlanPageAdaptation(plainInputs(QStringLiteral("DYY-11VKC"), 1));
    // The eight rows stand 25 apart from 10 on, so the last is at 10 + 7 * 25 = 185. A row that is
    // left out or added moves all those below it.
    EXPECT_EQ(rowTops(plan), (QStringList{"cmbPrintMode@10", "cmbRiband@35", "txtl2Density@60", "txt2BuzzerVolume@85",
                                          "txt2HorizontalOffset@110", "txt2VerticalOffset@135",
                                          "cmbDetectionSwitch@160", "txt2PrintHeight@185"}));
    for (const SecondPageRow& row : plan.secondPageRows) {
        EXPECT_EQ(plan.Visible(row.controls[0]), false) << row.controls[0].toStdString();
        // Control 0 is the row's box, which must be hidden, so the loop over the controls that
        // must be shown starts at 1.
        for (qsizetype i = 1; i < row.controls.size(); ++i)
            EXPECT_EQ(plan.Visible(row.controls[i]), true) << row.controls[i].toStdString();
    }
    EXPECT_EQ(plan.Visible(QStringLiteral("page2BtnHeight")), true);
    EXPECT_EQ(plan.Visible(QStringLiteral("tabComSet")), false);
    EXPECT_EQ(plan.Visible(QStringLiteral("tabComSet2")), true);
    EXPECT_EQ(plan.Visible(QStringLiteral("btnT_Fonts")), false);
}

TEST(PageAdaptationPlan, Qr5aRowsDependOnTheGeneration)
{
    const PageAdaptationPlan gen1 = PlanPageAdaptation(plainInputs(QStringLiteral("qR5A"), 1));
    EXPECT_EQ(rowTops(gen1), (QStringList{"txt2PageWidth@10", "cmbCutterRetreat@35", "txt2HeatTime@60"}));
    const PageAdaptationPlan gen2 = PlanPageAdaptation(plainInputs(QStringLiteral("qR5A"), 2));
    // On generation 2 the rows for page width and heat time drop out, and the cutter row moves up
    // from 35 to 10 rather than leaving a gap.
    EXPECT_EQ(rowTops(gen2), (QStringList{"cmbCutterRetreat@10"}));
    EXPECT_EQ(gen2.Visible(QStringLiteral("txt2PageWidth")), false);
    // The label widths of the ZPL and DPL pages are not on V20 printers.
    EXPECT_EQ(gen1.Visible(QStringLiteral("txtZPrintWidth")), false);
    EXPECT_EQ(gen1.Visible(QStringLiteral("txtDLabelWidth")), false);
    EXPECT_EQ(gen2.Visible(QStringLiteral("txtDLabelWidth")), true);
}

TEST(PageAdaptationPlan, AModelOfTheSecondPrinterListHidesTheZplAndDplPages)
{
    AdaptationInputs in = plainInputs(QStringLiteral("qM3A"), 2);
    in.secondPrinterList = kSecondPrinterList;
    const PageAdaptationPlan plan = PlanPageAdaptation(in);
    EXPECT_TRUE(plan.modelInHideList);
    EXPECT_EQ(plan.Visible(QStringLiteral("tabZPL")), false);
    EXPECT_EQ(plan.Visible(QStringLiteral("tabDPL")), false);
    // The same inputs are planned again with an empty list. Both pages come back, which shows that
    // the list hides them and not the model name.
    in.secondPrinterList.clear();
    const PageAdaptationPlan other = PlanPageAdaptation(in);
    EXPECT_EQ(other.Visible(QStringLiteral("tabZPL")), true);
    EXPECT_EQ(other.Visible(QStringLiteral("tabDPL")), true);
}

TEST(PageAdaptationPlan, TheRawCommandPageDisappearsOnlyWithoutAModel)
{
    EXPECT_EQ(PlanPageAdaptation(plainInputs(QString(), 2)).Visible(QStringLiteral("btnT_CT")), false);
    // DYY-11VK has no basic tab, so this shows that even a model with a reduced set of pages keeps
    // the raw command page.
    EXPECT_EQ(PlanPageAdaptation(plainInputs(QStringLiteral("DYY-11VK"), 2)).Visible(QStringLiteral("btnT_CT")), true);
}

TEST(PageAdaptationPlan, TheMoreButtonIsAlwaysShownInDebugMode)
{
    for (const char* model : {"DYY-11VK", "qM5C"}) {
        for (const bool factory : {false, true}) {
            AdaptationInputs in = plainInputs(QLatin1String(model), 2);
            in.factoryMode = factory;
            in.debugMode = true;
            EXPECT_EQ(PlanPageAdaptation(in).Visible(QStringLiteral("btnMore")), true) << model << factory;
        }
    }
    // The counterpart to the loop: the same model in factory mode without debug mode does not show
    // the button, so for it debug mode makes the difference.
    AdaptationInputs dyy = plainInputs(QStringLiteral("DYY-11VK"), 2);
    dyy.factoryMode = true;
    EXPECT_EQ(PlanPageAdaptation(dyy).Visible(QStringLiteral("btnMore")), false);
}

TEST(PageAdaptationPlan, TheReprintRowNeedsItsFeature)
{
    EXPECT_EQ(PlanPageAdaptation(plainInputs(QStringLiteral("qM5C"), 2)).Visible(QStringLiteral("cmbReprintAfterError")),
              false);
    // Only the feature set differs from the plan above, so the row appears because of that
    // feature.
    const PageAdaptationPlan with = PlanPageAdaptation(
        plainInputs(QStringLiteral("qM5C"), 2, {QLatin1String(FTNNo_ReprintAfterError_SupportStyle__01_IsY)}));
    EXPECT_EQ(with.Visible(QStringLiteral("cmbReprintAfterError")), true);
}

TEST(PageAdaptationPlan, TheSerialFeatureDecidesTheStopBitsAfterTheHideList)
{
    AdaptationInputs in = plainInputs(QStringLiteral("qM3A"), 2);
    in.secondPrinterList = kSecondPrinterList;
    EXPECT_EQ(PlanPageAdaptation(in).Visible(QStringLiteral("cbbStopBits")), false); // step 18 wins over 11
    // Replaces the feature function so that a single feature answers true. Model and hide list
    // stay as they were, which shows the feature bringing back a control that was hidden a moment
    // ago.
    in.ctx.feature = [](const QString& id) { return id == QLatin1String(FTNNo_DataBits); };
    EXPECT_EQ(PlanPageAdaptation(in).Visible(QStringLiteral("cbbStopBits")), true);
}

TEST(PageAdaptationPlan, KeyOnlyModelsShowTheCodePageRowAtTheTopAndNoDpiRow)
{
    // The three models cover the three layouts: qR5Y has the code page row at the top, U570 has it
    // but not at the top, and qM5C has the resolution row instead. The first two have no
    // resolution row.
    const PageAdaptationPlan plan = PlanPageAdaptation(plainInputs(QStringLiteral("qR5Y"), 2));
    EXPECT_FALSE(plan.otherRows.dpiRowVisible);
    EXPECT_TRUE(plan.otherRows.codePageRow);
    EXPECT_TRUE(plan.otherRows.codePageAtTop);
    const PageAdaptationPlan u570 = PlanPageAdaptation(plainInputs(QStringLiteral("U570"), 2));
    EXPECT_FALSE(u570.otherRows.dpiRowVisible);
    EXPECT_TRUE(u570.otherRows.codePageRow);
    EXPECT_FALSE(u570.otherRows.codePageAtTop);
    const PageAdaptationPlan plain = PlanPageAdaptation(plainInputs(QStringLiteral("qM5C"), 2));
    EXPECT_TRUE(plain.otherRows.dpiRowVisible && plain.otherRows.dpiRowRead);
    EXPECT_FALSE(plain.otherRows.codePageRow);
}

TEST(PageAdaptationPlan, TheDefaultSetIsLoadedOnlyInFactoryModeAndAskedForInDebugMode)
{
    AdaptationInputs in = plainInputs(QStringLiteral("qM5C"), 2);
    EXPECT_FALSE(PlanPageAdaptation(in).Has(AdaptAction::LoadDefaultSettings));
    in.factoryMode = true;
    EXPECT_TRUE(PlanPageAdaptation(in).Has(AdaptAction::LoadDefaultSettings));
    in.debugMode = true;
    // Asking takes the place of loading. Both actions in one plan would load the defaults before
    // or despite the user's answer, so the next line checks that the direct one is gone.
    EXPECT_TRUE(PlanPageAdaptation(in).Has(AdaptAction::AskThenLoadDefaults));
    EXPECT_FALSE(PlanPageAdaptation(in).Has(AdaptAction::LoadDefaultSettings));
}

TEST(PageAdaptationPlan, StepsRunInOrder)
{
    const PageAdaptationPlan plan = PlanPageAdaptation(plainInputs(QStringLiteral("DYY-11VKC"), 1));
    // Each entry is compared with the one before it. Equal steps are allowed, because one step may
    // make several changes.
    for (std::size_t i = 1; i < plan.changes.size(); ++i)
        EXPECT_LE(plan.changes[i - 1].step, plan.changes[i].step);
    for (std::size_t i = 1; i < plan.actions.size(); ++i)
        EXPECT_LE(plan.actions[i - 1].step, plan.actions[i].step);
    // As the steps never go down, the last change has the highest one, and checking it covers the
    // others. back() needs at least one change, which this model on generation 1 gives.
    EXPECT_LE(plan.changes.back().step, kAdaptationStepCount);
}

} // namespace
