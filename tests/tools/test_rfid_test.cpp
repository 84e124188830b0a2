// Tests of the RFID test: input checks and bounds, the tag text, and every button of the frame against the simulator.
#include "tools_sim_fixture.h"

#include "printer/mdlDevPrt.h"
#include "sim_service_tools.h"
#include "tools/FrameRfidTest.h"
#include "tools/rfid_test.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace
{

// One row of the exit test: the text in the edit when the user leaves it, and the text that must
// stand there afterwards.
struct ExitCase {
    const char* name;
    RfidEdit edit;
    const char* typed;
    const char* left;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExitCase. Without it a failing case would print as raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
class RfidEditExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RfidEditExit, TakesItsBounds)
{
    const ExitCase& c = GetParam();
    EXPECT_EQ(RfidEditOnExit(c.edit, QLatin1String(c.typed)), QLatin1String(c.left));
}

// A value past a bound is pulled to that bound: power 28 becomes 27, read length 1 becomes 2.
// Empty text is the exception, as it becomes 0 even where the lower bound is 2;
// CheckRfidReadLength then refuses that 0. The row names become part of the test names, so they
// must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RfidEditExit,
    ::testing::Values(ExitCase{"PowerAbove27", RfidEdit::ReadPower, "28", "27"},
                      ExitCase{"WritePowerInRange", RfidEdit::WritePower, "12", "12"},
                      ExitCase{"EmptyBecomesZero", RfidEdit::ReadLength, "", "0"},
                      ExitCase{"ReadLengthAbove12", RfidEdit::ReadLength, "13", "12"},
                      ExitCase{"ReadLengthBelow2", RfidEdit::ReadLength, "1", "2"},
                      ExitCase{"OffsetHasNoUpperBound", RfidEdit::PosOffset, "900", "900"}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

TEST(RfidChecks, PowersAndReadLengths)
{
    // Blanks around the number are ignored, and 27 itself is still allowed.
    EXPECT_EQ(CheckRfidPower(QStringLiteral(" 27 ")), 27);
    EXPECT_FALSE(CheckRfidPower(QStringLiteral("28")));
    EXPECT_FALSE(CheckRfidPower(QStringLiteral("")));
    EXPECT_EQ(CheckRfidReadLength(QStringLiteral("10")), 10);
    // 7 lies between the bounds but is odd, while 0 and 14 are even but outside them, so both
    // parts of the rule are covered.
    EXPECT_FALSE(CheckRfidReadLength(QStringLiteral("7")));
    EXPECT_FALSE(CheckRfidReadLength(QStringLiteral("0")));
    EXPECT_FALSE(CheckRfidReadLength(QStringLiteral("14")));
}

TEST(RfidChecks, TagTextAndLength)
{
    // The length 4 is passed because the data holds a zero byte, at which a plain C string would
    // end. The bytes 45, 32 and 30 are the characters E, 2 and 0; the zero byte adds nothing,
    // which leaves "E20".
    EXPECT_EQ(RfidTagText(QByteArray("\x45\x32\x00\x30", 4)), QStringLiteral("E20"));
    // Two characters count as one unit of length. Five characters make no whole number of units
    // and give an empty text; six give 3.
    EXPECT_EQ(RfidInputLengthText(QStringLiteral("ABCDE")), QString());
    EXPECT_EQ(RfidInputLengthText(QStringLiteral("ABCDEF")), QStringLiteral("3"));
    // The first parameter is the index of the area in the combo box. It picks the middle part,
    // "2,1" for 0 and "0,2" for 1, and the read length goes last.
    EXPECT_EQ(RfidReadArgument(0, QStringLiteral("10")), QStringLiteral("r,h,2,1,10"));
    EXPECT_EQ(RfidReadArgument(1, QStringLiteral("4")), QStringLiteral("r,h,0,2,4"));
}

// ---- The frame against the simulator ----------------------------------------------------------------------

class RfidFrameSim : public ToolsSimTest {
protected:
    RfidFrameSim() : ToolsSimTest("qR5K", 2) {}

    void SetUp() override
    {
        // The base set-up runs first, so that PortSetting is copied as it stands after it.
        ToolsSimTest::SetUp();
        dev.PortName = PortSetting;
        dev.PortTypeId = 4;
        dev.PrinterCreated = 1;
    }
    void TearDown() override
    {
        // Closes a port that a failed test may have left open, before the base class takes its own
        // part down.
        dev.ClosePort(false);
        ToolsSimTest::TearDown();
    }

    // Gives null when no edit has this name, and the tests use the result unchecked, so a renamed
    // widget crashes them.
    QLineEdit* edit(const char* name) { return frame.findChild<QLineEdit*>(QLatin1String(name)); }
    QString success() const { return key("Lang_Word_Set") + key("Lang_Word_Success") + key("Lang_Word_Exclamation"); }
    // The texts in the order the boxes came. Comparing the whole list also catches a box too many.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes.boxes())
            out << b.text;
        return out;
    }

    // Must stay above the frame: members are built in this order and destroyed in reverse, and the
    // frame is given a pointer to this one.
    TDevPrt dev;
    TfraRfidTest frame{&dev};
};

TEST_F(RfidFrameSim, ReadsATagOfTheChosenLengthAfterTheReadersWait)
{
    QList<std::uint32_t> waits;
    // The recorder holds a reference to the local list, so it has to be removed again before the
    // test ends.
    core::setWaitRecorder([&waits](std::uint32_t ms) { waits << ms; });
    edit("edtReadLength")->setText(QStringLiteral("10"));
    frame.btnRfid_GetClick();
    core::setWaitRecorder({});
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(setval "rfid_wr" "r,h,2,1,10")")}));
    // Only asks that the wait is among those recorded, so other waits during the read do no harm.
    EXPECT_TRUE(waits.contains(1000u));
    // A read length of 10 shows 20 characters of the tag, and the label turns these back into 20 /
    // 2 = 10.
    EXPECT_EQ(edit("edtRfid")->text(), QLatin1String(sim::DefaultRfidTag).left(20));
    EXPECT_EQ(frame.findChild<QLabel*>(QStringLiteral("lblRfidInputLength"))->text(), QStringLiteral("10"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(dev.PortIsOpen(), 0);
}

TEST_F(RfidFrameSim, TheSecondAreaAsksItsOwnArgument)
{
    frame.findChild<QComboBox*>(QStringLiteral("cbxRfid"))->setCurrentIndex(1);
    edit("edtReadLength")->setText(QStringLiteral("4"));
    frame.btnRfid_GetClick();
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(setval "rfid_wr" "r,h,0,2,4")")}));
}

TEST_F(RfidFrameSim, ZeroBytesOfTheTagAreLeftOut)
{
    printer.setWord(sim::RfidTagReplyWord, QByteArray("\x45\x32\x00\x30", 4));
    // Length 2 stands for four characters, which is just what the reply holds. One of them is the
    // zero byte, so three are shown.
    edit("edtReadLength")->setText(QStringLiteral("2"));
    frame.btnRfid_GetClick();
    EXPECT_EQ(edit("edtRfid")->text(), QStringLiteral("E20"));
}

TEST_F(RfidFrameSim, AnOddReadLengthSendsNothing)
{
    // The text is set without leaving the edit, so the press itself has to refuse it.
    edit("edtReadLength")->setText(QStringLiteral("7"));
    frame.btnRfid_GetClick();
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList({QStringLiteral("The read length must be a number from 2 to 12.")}));
}

TEST_F(RfidFrameSim, ASilentTagReaderIsAReadError)
{
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    frame.btnRfid_GetClick();
    // The box names the area that was not read.
    EXPECT_EQ(boxTexts(), QStringList({QStringLiteral("TID area (read failed)")}));
    EXPECT_TRUE(edit("edtRfid")->text().isEmpty());
}

TEST_F(RfidFrameSim, ReadsAndSetsThePowersAndTheOffset)
{
    frame.btnReadPower_GetClick();
    frame.btnWritePower_GetClick();
    frame.btnPosOffset_GetClick();
    EXPECT_EQ(edit("edtReadPower")->text(), QStringLiteral("20"));
    EXPECT_EQ(edit("edtWritePower")->text(), QStringLiteral("18"));
    EXPECT_EQ(edit("edtPosOffset")->text(), QStringLiteral("0"));
    // Drops the three reads from the log, so that the comparison below sees only the writes.
    printer.clearLog();
    edit("edtReadPower")->setText(QStringLiteral("25"));
    // The blank is there on purpose: the command must carry "7", without it.
    edit("edtWritePower")->setText(QStringLiteral(" 7"));
    edit("edtPosOffset")->setText(QStringLiteral("120"));
    frame.btnReadPower_SetClick();
    frame.btnWritePower_SetClick();
    frame.btnPosOffset_SetClick();
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(setval "rfid_read_power" "25")"),
                                                 cmd(R"(setval "rfid_write_power" "7")"),
                                                 cmd(R"(setval "rfid_pos_offset" "120")")}));
    EXPECT_EQ(boxTexts(), QStringList({success(), success(), success()}));
    EXPECT_EQ(printer.word("rfid_read_power"), QByteArray("25"));
}

TEST_F(RfidFrameSim, APowerOutOfRangeSendsNothing)
{
    // Leaving the edit would turn 28 into 27, but the press does not correct the value. It refuses
    // it and sends nothing.
    edit("edtReadPower")->setText(QStringLiteral("28"));
    frame.btnReadPower_SetClick();
    EXPECT_TRUE(printer.commands().isEmpty());
    EXPECT_EQ(boxTexts(), QStringList({QStringLiteral("The power must be a number from 0 to 27.")}));
}

TEST_F(RfidFrameSim, CalibrationSendsItsCommand)
{
    frame.btnCalibrateClick();
    // The press can return before the simulator has logged the command, so the test waits up to
    // 2000 ms before comparing.
    ASSERT_TRUE(printer.waitForCommands(1, 2000));
    EXPECT_EQ(commandBytes(), QList<QByteArray>({cmd(R"(do "rfid_calibrate")")}));
    EXPECT_EQ(boxTexts(), QStringList({success()}));
}

TEST_F(RfidFrameSim, ASilentValueReadLeavesTheEditEmpty)
{
    sim::Faults f;
    f.silent = true;
    printer.setFaults(f);
    // An old value is put in first, so that the empty edit proves the failed read cleared it.
    edit("edtReadPower")->setText(QStringLiteral("9"));
    frame.btnReadPower_GetClick();
    EXPECT_TRUE(edit("edtReadPower")->text().isEmpty());
    // The box names the value that was not read.
    EXPECT_EQ(boxTexts(), QStringList({QStringLiteral("Read power (read failed)")}));
}

TEST_F(RfidFrameSim, NoSuccessWhenThePortDoesNotOpen)
{
    // Nothing is expected to listen on this port, so opening fails. The device and the global
    // setting are changed together so that both name the same port.
    dev.PortName = QStringLiteral("NET,127.0.0.1,1");
    PortSetting = dev.PortName;
    edit("edtReadPower")->setText(QStringLiteral("20"));
    frame.btnReadPower_SetClick();
    frame.btnCalibrateClick();
    for (const QString& text : boxTexts())
        EXPECT_NE(text, success());
    EXPECT_EQ(boxes.boxes().size(), 2) << "the open error of each press, nothing more";
}

}  // namespace
