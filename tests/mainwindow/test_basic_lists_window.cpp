// The basic page's option lists in the main window: filled per model, kept across refills, used by the read,
// and the paper-type and command-language handlers.
#include "read_write_window_fixture.h"

#include "mainwindow/pages/basic_page.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/read_thread.h"
#include "platform/ini_file.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/product_data.h"
#include "printer_sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <memory>

using namespace read_write_window_test;

namespace
{

// Returns the texts in index order, so comparing the result with a list checks the order and the
// count as well as the wording. The combo must exist, because it is dereferenced without a check.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Both ends are included: numbers(2, 5) gives 2, 3, 4, 5 and numbers(-10, 10) gives 21 entries.
// With first above last the list is empty.
QStringList numbers(int first, int last)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n);
    return out;
}

// Adds product data to the window fixture. The features are loaded from a file by
// ReloadProductData and are held outside the fixture object, so both ends of a test reload them. A
// test calls setProductFeature before start, then attachPrinter if it needs a printer, then
// applies a model or reads, and last compares the combos, the lists in ZumoVar and the write plan.
class BasicListsWindowTest : public ReadWriteWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it prepares the private program folder and copies
        // the ini files there; the reload then runs with that folder in place.
        ReadWriteWindowTest::SetUp();
        ReloadProductData();
    }

    void TearDown() override
    {
        // The base tear-down stops a running read, shuts the program down and leaves the private
        // folders. Reloading only after that keeps features written by one test from staying
        // loaded in the next.
        ReadWriteWindowTest::TearDown();
        ReloadProductData();
    }

    // Product data beside the program: `featureId` holds for `group` (comma-framed). Before start().
    void setProductFeature(const char* featureId, const char* group)
    {
        platform::IniFile ini(exe + QLatin1String(ProductDataFileName));
        // A failing ASSERT leaves this helper only, before the reload, and the test body goes on
        // with the product data it had.
        ASSERT_TRUE(ini.writeString(QLatin1String(ProductDataGroupsSection), QLatin1String(featureId),
                                    QLatin1String(group)));
        // Makes the key just written count. Several calls in a row add up, since each writes its
        // own key into the same section.
        ReloadProductData();
    }

    // A simulated printer of `model` remembered on the network port for that model (the window must run).
    void attachPrinter(const char* model, int generation)
    {
        // Needs start() first, because RememberNetworkPort writes to the file named by ZumoVar,
        // which the start-up creates. It also has to come before the step that connects, since the
        // model application and the read go by the remembered port. The model is not selected
        // here.
        sim = std::make_unique<sim::PrinterSimulator>(QLatin1String(model), generation);
        ASSERT_TRUE(sim->start(0));
        const QString display = QLatin1String(model);
        // The ASSERTs inside RememberPort end only that function, so the macro is needed to stop
        // this one as well.
        ASSERT_NO_FATAL_FAILURE(RememberNetworkPort(display, sim->portString()));
    }

    // Selects the model in the model list and applies it, as choosing it there does.
    void applyModel(const char* model)
    {
        // The selected text is compared before applying, so a name the model list lacks fails here
        // and the tests do not go on to check another model's lists.
        window->SelectPrtModel(QLatin1String(model));
        ASSERT_EQ(window->selectedModelText(), QLatin1String(model));
        window->ApplyCurPrtModel();
    }

    // Hides the base fixture's readAll. This one does not ask for an enabled read button, and it
    // gives up at once if no read has begun. The read goes on after btnGetClick returns, so events
    // are processed until it ends, for 20 seconds at the longest.
    void readAll()
    {
        window->btnGetClick();
        ASSERT_TRUE(window->IsReading());
        QElapsedTimer timer;
        timer.start();
        while (window->IsReading() && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->IsReading());
    }

    QComboBox* combo(const char* name) const { return ctl<QComboBox>(name); }
    QStringList items(const char* name) const { return itemsOf(combo(name)); }
    // The valid flag decides whether a row can be written, whatever its combo shows. BasicRow
    // serves directly as the index, so the enum and the rows array must keep the same order.
    bool writable(BasicRow row) const { return window->BasicValues->rows[std::size_t(row)].valid; }
    // The rows a write would send now, by their control, in sending order (one entry per row).
    QStringList rowsToWrite() const
    {
        // Plans from the window as it stands and sends nothing: page state, shown values and ticks
        // go in, steps come out.
        const BasicWritePlan plan =
            PlanBasicWrite(BasicPageStateOf(*window), ShownBasicValues(*window), BasicTicks(*window));
        QStringList rows;
        for (const BasicWriteStep& step : plan.steps) {
            // One row may need several steps, as the print mode does with its number and its
            // option. Only neighbouring steps are merged, which is enough as long as the steps of
            // a row follow each other.
            const QString name = QLatin1String(BasicRowDef(step.row).control.data());
            if (rows.isEmpty() || rows.back() != name)
                rows << name;
        }
        return rows;
    }
};

TEST_F(BasicListsWindowTest, AGenerationOnePrinterGetsTheNumberedListsOfItsModel)
{
    start();
    attachPrinter("qM5C", 1);
    applyModel("qM5C");
    // The lists depend on the generation, so the test stops here if the model application did not
    // learn it from the simulator.
    ASSERT_EQ(ProtocolGeneration.load(), 1);

    EXPECT_EQ(items("cmbZPrintMode"), (QStringList{"Cutter", "Rotary cutter", "Tear off", "Peel off"}));
    EXPECT_EQ(items("cmbPaperSensor"), (QStringList{"Continuous", "Black mark", "Gap"}));
    EXPECT_EQ(items("cmbSensorSelect"), (QStringList{"Automatic", "Transmissive", "Reflective"}));
    EXPECT_EQ(items("cmbReprintAfterError"), (QStringList{"On", "Off"}));
    EXPECT_EQ(ZumoVar->ReprintAfterErrorList.values(), (QStringList{"1", "0"})); // numbers on generation 1
    // Compares the combo with the list in ZumoVar that supplies it; a row whose position is turned
    // into a value needs the two in the same order.
    EXPECT_EQ(items("cmbRibbon"), ZumoVar->RibbonList.captions());
    EXPECT_EQ(items("cmbProtocol"), ZumoVar->ProtocolList.captions());
    EXPECT_TRUE(items("cmbProtocol").contains(QStringLiteral("ZPL")));
    EXPECT_EQ(items("cmbZMediaPowerUp"), ZumoVar->ZMediaPowerUpList.captions());
    EXPECT_EQ(items("cmbZHeadClose"), ZumoVar->ZHeadCloseList.captions());
    // Two empty lists would pass the comparison above, so this makes sure there is something in
    // them.
    EXPECT_FALSE(items("cmbZHeadClose").isEmpty());
    EXPECT_EQ(items("cmbPrintSpeed"), numbers(2, 5)); // qM5C at the printer's 203 dpi
    EXPECT_EQ(items("cmbHeatAdj"), numbers(-10, 10));
    EXPECT_EQ(items("cmbBuzzerVolume"), (QStringList{"Off", "Low", "Medium", "High"}));
    // A fresh fill selects nothing.
    EXPECT_EQ(combo("cmbPaperSensor")->currentIndex(), -1);
}

TEST_F(BasicListsWindowTest, AGenerationTwoPrinterGetsTheWordListsAndThePrintModeWords)
{
    start();
    attachPrinter("qM5C", 2);
    applyModel("qM5C");
    ASSERT_EQ(ProtocolGeneration.load(), 2);

    EXPECT_EQ(items("cmbZPrintMode"), ZumoVar->PrintModeCaptions);
    // The rotary cutter is an item of the numbered list only; the same model on generation 1 does
    // offer it.
    EXPECT_FALSE(items("cmbZPrintMode").contains(QStringLiteral("Rotary cutter")));
    EXPECT_EQ(ZumoVar->ReprintAfterErrorList.values(), (QStringList{"on", "off"}));
    // The words stand in the order of the captions Continuous, Black mark, Gap, so one index
    // serves for both.
    EXPECT_EQ(ZumoVar->PaperSensorList.values(), (QStringList{"continuous", "black_mark", "gap"}));
    EXPECT_EQ(items("cmbPrintSpeed"), numbers(2, 5));
}

TEST_F(BasicListsWindowTest, AKeyOnlyModelGetsItsOwnPaperListAndSpeeds)
{
    start();
    applyModel("qR5Y"); // no printer: the port does not open
    EXPECT_EQ(items("cmbPaperSensor"), (QStringList{"Black mark", "Continuous", "Automatic"}));
    // The list just checked has no Gap, hence -1, while Continuous is its second item, hence 1.
    // Both positions belong to the current model and change with it.
    EXPECT_EQ(ZumoVar->PaperSensorGapIndex, -1);
    EXPECT_EQ(ZumoVar->PaperSensorContinuousIndex, 1);
    // Numbered values whatever the generation.
    EXPECT_EQ(items("cmbZPrintMode"), ZumoVar->ZPrintModeList.captions());
    // No resolution was read: the speeds every model has.
    EXPECT_EQ(items("cmbPrintSpeed"), numbers(2, 4));
    // Reprint after error is not supported by this model.
    EXPECT_TRUE(ctl("cmbReprintAfterError")->isHidden());
    EXPECT_TRUE(ctl("lblReprintAfterError")->isHidden());
}

TEST_F(BasicListsWindowTest, AModelChangeReplacesTheItemsAndKeepsAChoiceTheNewModelOffers)
{
    start();
    applyModel("qM5C");
    choose(combo("cmbPaperSensor"), 1); // Black mark
    choose(combo("cmbZPrintMode"), combo("cmbZPrintMode")->findText(QStringLiteral("Tear off")));
    // The list starts at 2, so index 2 is the speed 4, which is also the last speed offered
    // without a printer.
    choose(combo("cmbPrintSpeed"), 2); // 4
    ASSERT_TRUE(writable(BasicRow::PaperSensor));

    applyModel("qR5Y");
    EXPECT_EQ(items("cmbPaperSensor"), (QStringList{"Black mark", "Continuous", "Automatic"}));
    // The choice is carried over by its text. Black mark was index 1 for qM5C and is index 0 here;
    // keeping the index would have turned it into Continuous.
    EXPECT_EQ(combo("cmbPaperSensor")->currentText(), QStringLiteral("Black mark"));
    EXPECT_EQ(combo("cmbPaperSensor")->currentIndex(), 0);
    EXPECT_TRUE(writable(BasicRow::PaperSensor));
    EXPECT_EQ(combo("cmbPrintSpeed")->currentText(), QStringLiteral("4"));

    // A choice the new lists lack is dropped and no longer written.
    choose(combo("cmbPaperSensor"), 2); // Automatic: only key-only models offer it
    applyModel("qM5C");
    EXPECT_EQ(items("cmbPaperSensor"), (QStringList{"Continuous", "Black mark", "Gap"}));
    // Automatic has no counterpart in this list. The selection is cleared and the valid flag with
    // it, so the write plan leaves the row out and no neighbouring item is sent in its place.
    EXPECT_EQ(combo("cmbPaperSensor")->currentIndex(), -1);
    EXPECT_FALSE(writable(BasicRow::PaperSensor));
    EXPECT_FALSE(rowsToWrite().contains(QStringLiteral("cmbPaperSensor")));
}

TEST_F(BasicListsWindowTest, ReadingAndPlanningAWriteKeepTheUsersChoices)
{
    start();
    applyModel("qM5C");
    choose(combo("cmbPaperSensor"), 2); // Gap
    choose(combo("cmbHeatAdj"), combo("cmbHeatAdj")->findText(QStringLiteral("-7")));
    // Building the page state must only look at the window. It is built twice below, and a refill
    // hidden in it would show as changed items or lost selections.
    const QStringList before = items("cmbPaperSensor");
    (void)BasicPageStateOf(*window);
    (void)BasicPageStateOf(*window);
    EXPECT_EQ(items("cmbPaperSensor"), before);
    EXPECT_EQ(combo("cmbPaperSensor")->currentText(), QStringLiteral("Gap"));
    EXPECT_EQ(combo("cmbHeatAdj")->currentText(), QStringLiteral("-7"));
    EXPECT_TRUE(rowsToWrite().contains(QStringLiteral("cmbHeatAdj")));
}

TEST_F(BasicListsWindowTest, TheReadSelectsTheSpeedAndHeatAdjustmentFromTheModelsOwnItems)
{
    start();
    attachPrinter("qM5C", 2);
    // The test only selects the model and does not call ApplyCurPrtModel itself, so the lists must
    // be filled by the time the read selects from them.
    window->SelectPrtModel(QStringLiteral("qM5C"));
    readAll();
    EXPECT_EQ(items("cmbPrintSpeed"), numbers(2, 5));
    // The simulator's own answers, as the test sets no words. They are found by text: the speed 4
    // is at index 2 of this list.
    EXPECT_EQ(combo("cmbPrintSpeed")->currentText(), QStringLiteral("4"));
    EXPECT_EQ(combo("cmbHeatAdj")->currentText(), QStringLiteral("1"));
    EXPECT_EQ(combo("cmbBuzzerVolume")->currentIndex(), -1); // not offered by qM5C: not read
    // value(0) gives an empty box when the list is empty, so the message can be built even when
    // nothing is wrong.
    EXPECT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
}

TEST_F(BasicListsWindowTest, AReadPaperTypeSetsTheActionsButKeepsTheSensorAsRead)
{
    start();
    attachPrinter("qM5C", 2);
    // Continuous paper with the transmissive sensor is a pair that choosing by hand does not give:
    // there Continuous brings Reflective. If the read ran the user's handler in full, the sensor
    // would not stay as read.
    sim->setWord("media_sensor", "continuous");
    sim->setWord("sensor_select", "transmissive");
    window->SelectPrtModel(QStringLiteral("qM5C"));
    readAll();
    EXPECT_EQ(combo("cmbPaperSensor")->currentText(), QStringLiteral("Continuous"));
    EXPECT_EQ(combo("cmbSensorSelect")->currentText(), QStringLiteral("Transmissive"));
    EXPECT_FALSE(ctl("cmbZHeadClose")->isEnabled());
    EXPECT_FALSE(ctl("cmbZMediaPowerUp")->isEnabled());
    EXPECT_EQ(window->AutoSensorSelect, 1);

    // The user's own choice of paper then chooses the sensor, which is written with it.
    choose(combo("cmbPaperSensor"), 2); // Gap
    EXPECT_EQ(combo("cmbSensorSelect")->currentText(), QStringLiteral("Transmissive"));
    EXPECT_TRUE(ctl("cmbZHeadClose")->isEnabled());
    EXPECT_TRUE(ctl("cmbZMediaPowerUp")->isEnabled());
    // Gap brings Transmissive, which was already selected, so this second choice is the one that
    // shows the sensor following the paper again after a read.
    choose(combo("cmbPaperSensor"), 1); // Black mark
    EXPECT_EQ(combo("cmbSensorSelect")->currentText(), QStringLiteral("Reflective"));
}

TEST_F(BasicListsWindowTest, ChoosingAPaperTypeChoosesTheSensorAndMakesItWritable)
{
    start();
    applyModel("qM5C");
    // Nothing has been read or chosen yet, so the sensor can become writable only through the
    // paper choice below.
    ASSERT_FALSE(writable(BasicRow::SensorSelect));
    choose(combo("cmbPaperSensor"), 2); // Gap
    EXPECT_EQ(combo("cmbSensorSelect")->currentText(), QStringLiteral("Transmissive"));
    EXPECT_TRUE(writable(BasicRow::SensorSelect));
    const QStringList rows = rowsToWrite();
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbPaperSensor")));
    EXPECT_TRUE(rows.contains(QStringLiteral("cmbSensorSelect")));

    choose(combo("cmbPaperSensor"), 0); // Continuous: the reflective sensor, no head-close or power-up action
    EXPECT_EQ(combo("cmbSensorSelect")->currentText(), QStringLiteral("Reflective"));
    EXPECT_FALSE(ctl("cmbZHeadClose")->isEnabled());
    EXPECT_FALSE(ctl("cmbZMediaPowerUp")->isEnabled());

    // The next model does not keep the previous model's disabled actions.
    applyModel("KV2300L");
    EXPECT_TRUE(ctl("cmbZHeadClose")->isEnabled());
    EXPECT_TRUE(ctl("cmbZMediaPowerUp")->isEnabled());
}

TEST_F(BasicListsWindowTest, AModelWhosePaperTypeLeavesTheSensorAloneKeepsIt)
{
    start();
    applyModel("KV2300L"); // gap and continuous only; the sensor and both actions do not follow the paper
    EXPECT_EQ(items("cmbPaperSensor"), (QStringList{"Gap", "Continuous"}));
    choose(combo("cmbSensorSelect"), 0);
    // On qM5C this choice would select Reflective and disable both actions; here none of the three
    // may change.
    choose(combo("cmbPaperSensor"), 1); // Continuous
    EXPECT_EQ(combo("cmbSensorSelect")->currentIndex(), 0);
    EXPECT_TRUE(ctl("cmbZHeadClose")->isEnabled());
    EXPECT_TRUE(ctl("cmbZMediaPowerUp")->isEnabled());
    // Its tear-off row is not offered.
    EXPECT_TRUE(ctl("txtTearOff")->isHidden());
    EXPECT_TRUE(ctl("lblZTearOff")->isHidden());
    EXPECT_TRUE(ctl("Label1")->isHidden());
}

TEST_F(BasicListsWindowTest, ChoosingACommandLanguageByHandSetsTheDensityRange)
{
    start();
    applyModel("qM5C");
    QComboBox* protocol = combo("cmbProtocol");
    const int epl = protocol->findText(QStringLiteral("EPL"));
    const int zpl = protocol->findText(QStringLiteral("ZPL"));
    // findText gives -1 for a missing item, and choosing -1 would clear the combo and still emit
    // the signal.
    ASSERT_GE(epl, 0);
    ASSERT_GE(zpl, 0);
    choose(protocol, epl);
    EXPECT_EQ(ctl<QLabel>("Label7")->text(), QStringLiteral("0 to 15"));
    // The label and the limit in ZumoVar must move together. Going from EPL to ZPL then checks
    // that the limit rises again from 15 to 30.
    EXPECT_EQ(ZumoVar->DensityMax, 15);
    choose(protocol, zpl);
    EXPECT_EQ(ctl<QLabel>("Label7")->text(), QStringLiteral("0 to 30"));
    EXPECT_EQ(ZumoVar->DensityMax, 30);
}

TEST_F(BasicListsWindowTest, RowsAndTheBasicPageFollowTheModelsFeatures)
{
    setProductFeature(FTNNo_IsRibbon, ",qM5C,");
    setProductFeature(FTNNo_Wmqyl_Set, ",qM5C,");
    // This feature works the other way round: being in the group takes the heat adjustment away,
    // so qR5C loses the row and qM5C keeps it.
    setProductFeature(FTNNo_HeatAdj_SupportStyle__02_IsN, ",qR5C,");
    setProductFeature(FTNNo_ReprintAfterError_SupportStyle__01_IsY,
                      ",qM5C,OMBREL RD3572,OMBREL RD3572(D0E7A4C1B8F52E9D6A3C0F7B4E1D8A5C),");
    start();

    applyModel("qM5C");
    EXPECT_FALSE(ctl("cmbRibbon")->isHidden());
    EXPECT_FALSE(ctl("lblRibbon")->isHidden());
    EXPECT_TRUE(ctl("cmbBuzzerVolume")->isEnabled());
    EXPECT_FALSE(ctl("cmbHeatAdj")->isHidden());
    EXPECT_FALSE(ctl("cmbReprintAfterError")->isHidden());
    EXPECT_FALSE(ctl("txtTearOff")->isHidden());
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabComSet")));

    applyModel("qR5C");
    EXPECT_TRUE(ctl("cmbRibbon")->isHidden());
    EXPECT_TRUE(ctl("lblRibbon")->isHidden());
    EXPECT_FALSE(ctl("cmbBuzzerVolume")->isEnabled());
    EXPECT_TRUE(ctl("cmbHeatAdj")->isHidden());
    EXPECT_TRUE(ctl("Label19")->isHidden());
    EXPECT_TRUE(ctl("cmbReprintAfterError")->isHidden());

    // Supported, but this display name never shows the row.
    applyModel("OMBREL RD3572");
    // Both start as false, so the call has to set them for the checks to pass. It takes no model
    // and answers for the one applied last.
    bool supported = false;
    bool settable = false;
    GetReprintAfterErrorSupport(supported, settable);
    EXPECT_TRUE(supported);
    EXPECT_TRUE(settable);
    EXPECT_TRUE(ctl("cmbReprintAfterError")->isHidden());

    // The fixed models have a ribbon and a buzzer volume.
    applyModel("qR355 Plus");
    // This model is in none of the groups written above, so the ribbon and the volume do not come
    // from them.
    EXPECT_FALSE(ctl("cmbRibbon")->isHidden());
    EXPECT_TRUE(ctl("cmbBuzzerVolume")->isEnabled());

    // The two-page models have no basic page.
    combo("ComboBox5")->addItem(QStringLiteral("DYY-11VK"));
    // The item had to be added first, because applyModel stops when the model cannot be selected.
    applyModel("DYY-11VK");
    EXPECT_FALSE(window->IsTabPageVisible(ctl("tabComSet")));
    applyModel("qM5C");
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabComSet")));
}

} // namespace
