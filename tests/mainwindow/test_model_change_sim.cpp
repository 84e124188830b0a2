// The printer panel after another model is chosen: nothing read from the previous printer stays shown.
#include "read_write_window_fixture.h"

#include "printer_sim.h"

#include "mainwindow/frm_SetTool.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "transfer/transfer_state.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

class ModelChange : public ReadWriteWindowTest
{
protected:
    void TearDown() override
    {
        if (window != nullptr)
            ClosePortQuiet();
        if (second)
            second->stop();
        ReadWriteWindowTest::TearDown();
        ResetDownTransferState();
    }

    void chooseModel(const QString& display)
    {
        auto* models = ctl<QComboBox>("ComboBox5");
        const int index = models->findText(display);
        ASSERT_GE(index, 0) << display.toStdString();
        ASSERT_NO_FATAL_FAILURE(choose(models, index));
    }

    QString space(const char* name) const
    {
        auto* label = ctl<QLabel>(name);
        return label != nullptr && label->isVisibleTo(window) ? label->text() : QString();
    }

    // The first printer read into the panel: firmware, information, status and memory.
    void readFirstPrinter()
    {
        ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
        sim->setWord("printer_version", "V20.1.11");
        sim->setWord("version", "1.11");
        ASSERT_NO_FATAL_FAILURE(chooseModel(QStringLiteral("qM5C")));
        ASSERT_TRUE(sim->waitIdle(4000));
        ASSERT_TRUE(ctl<QLineEdit>("txtVersion")->text().contains(QStringLiteral("1.11")));
        ctl<QToolButton>("btnT_Files")->click();
        ASSERT_FALSE(space("lblSpace_File").isEmpty()) << "the memory figures of the first printer";
        ctl<QPushButton>("btnGetPrinterInfo")->click();
        ASSERT_FALSE(ctl<QLineEdit>("txtNO")->text().isEmpty());
        ctl<QPushButton>("btnGetState")->click();
        ASSERT_FALSE(ctl<QTextEdit>("REStatus")->toPlainText().isEmpty());
        ASSERT_TRUE(FreeCapacity.known());
        ASSERT_TRUE(sim->waitIdle(4000));
        ClosePortQuiet();
    }

    std::unique_ptr<sim::PrinterSimulator> second;
};

// The new model has no printer attached: the panel keeps nothing of the previous printer, and no size
// check is made against its memory.
TEST_F(ModelChange, AModelWithoutPrinterShowsNothingOfThePreviousOne)
{
    ASSERT_NO_FATAL_FAILURE(readFirstPrinter());
    RememberNetworkPort(QStringLiteral("qR5C"), QStringLiteral("NET,127.0.0.1,1"));  // nothing listens
    ASSERT_NO_FATAL_FAILURE(chooseModel(QStringLiteral("qR5C")));

    for (const char* name : {"txtVersion", "edtPFwCurrVer", "edtPFwLastOutVer", "txtNO", "txtCutTimes1", "txtMileage1"})
        EXPECT_TRUE(ctl<QLineEdit>(name)->text().isEmpty()) << name;
    EXPECT_TRUE(ctl<QTextEdit>("REStatus")->toPlainText().isEmpty());
    for (const char* name : {"lblSpace_File", "lblSpace_Font", "lblSpace"})
        EXPECT_TRUE(space(name).isEmpty()) << name;
    EXPECT_FALSE(FreeCapacity.known());
}

// The new model's printer answers: the panel shows its firmware, and its memory once it is asked.
TEST_F(ModelChange, TheNewPrinterFillsThePanelAgain)
{
    ASSERT_NO_FATAL_FAILURE(readFirstPrinter());
    second = std::make_unique<sim::PrinterSimulator>(QStringLiteral("qR5C"), 1);
    ASSERT_TRUE(second->start(0));
    second->setWord("printer_version", "V20.2.22");
    second->setWord("version", "2.22");
    second->setWord("free_capacity", "5000");
    RememberNetworkPort(QStringLiteral("qR5C"), second->portString());
    ASSERT_NO_FATAL_FAILURE(chooseModel(QStringLiteral("qR5C")));
    ASSERT_TRUE(second->waitIdle(4000));

    EXPECT_TRUE(ctl<QLineEdit>("txtVersion")->text().contains(QStringLiteral("2.22")))
        << ctl<QLineEdit>("txtVersion")->text().toStdString();
    EXPECT_TRUE(space("lblSpace_File").isEmpty()) << "not asked yet";
    ctl<QToolButton>("btnT_Files")->click();
    EXPECT_TRUE(space("lblSpace_File").contains(QStringLiteral("5,000")) ||
                space("lblSpace_File").contains(QStringLiteral("5000")))
        << space("lblSpace_File").toStdString();
    EXPECT_EQ(FreeCapacity.value(), std::optional<std::int64_t>(5000));
}

// Applying the same model again (as the read button does) keeps what the panel shows.
TEST_F(ModelChange, ApplyingTheSameModelAgainKeepsThePanel)
{
    ASSERT_NO_FATAL_FAILURE(readFirstPrinter());
    const QString memory = space("lblSpace_File");
    window->ApplyCurPrtModel();
    ASSERT_TRUE(sim->waitIdle(4000));
    EXPECT_EQ(space("lblSpace_File"), memory);
    EXPECT_FALSE(ctl<QLineEdit>("txtNO")->text().isEmpty());
}

} // namespace
