// The intelligent-variable frames through the main window, against the printer simulator.
#include "read_write_window_fixture.h"

#include "mainwindow/FrameIntelligentVar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

using namespace read_write_window_test;

// Drives the numbered variable frames by their Set and Get buttons and compares three things: the
// outcome the frame reports, the message boxes shown and the words held by the simulated printer.
// Each test connects to a simulated model and applies it to the window before touching a frame.
// Frame n works on the word numbered one lower, so frame 1 uses V00 and frame 5 uses V04. Failures
// are produced by silencing or stopping the simulator after the connection is made.
class IntelligentVarWindow : public ReadWriteWindowTest
{
protected:
    // Finds a frame by its object name, for example FraIntelligentVar2 for 2. The result is null
    // when no such frame exists, so callers assert it before use.
    TfraIntelligentVar* frame(int number) const
    {
        return window->findChild<TfraIntelligentVar*>(QStringLiteral("FraIntelligentVar%1").arg(number));
    }
};

TEST_F(IntelligentVarWindow, FrameOneSetsV00AndFrameFiveReadsV04)
{
    connectTo("qH5N", 2);
    window->ApplyCurPrtModel();
    EXPECT_TRUE(window->IsTabPageVisible(ctl("tabIntelligentVar")));
    TfraIntelligentVar* first = frame(1);
    TfraIntelligentVar* fifth = frame(5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(first->lblIntelligentVar->text(), QStringLiteral("Variable 1"));
    EXPECT_EQ(fifth->lblIntelligentVar->text(), QStringLiteral("Variable 5"));

    first->txtIntelligentVar->setText(QStringLiteral("ABC1"));
    boxes.clear();
    first->btnSetIntelligentVar->click();
    EXPECT_EQ(first->LastOutcome(), IntelligentVarOutcome::Set);
    // The frame reports Set once it has sent the value; the simulator needs to finish processing
    // before its word is compared.
    ASSERT_TRUE(sim->waitIdle(3000));
    EXPECT_EQ(sim->word("V00"), QByteArray("ABC1"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, englishSetSuccess());

    // The value is placed in the printer directly, so the text read back cannot come from anything
    // the frame wrote.
    sim->setWord("V04", "XYZ9");
    fifth->btnGetIntelligentVar->click();
    EXPECT_EQ(fifth->LastOutcome(), IntelligentVarOutcome::Read);
    EXPECT_EQ(fifth->txtIntelligentVar->text(), QStringLiteral("XYZ9"));
}

TEST_F(IntelligentVarWindow, AReadThePrinterDoesNotAnswerEmptiesTheEditAndSaysSo)
{
    connectTo("qH5N", 2);
    window->ApplyCurPrtModel();
    TfraIntelligentVar* first = frame(1);
    ASSERT_NE(first, nullptr);
    // Old text is needed here: the edit being empty afterwards then proves that the failed read
    // cleared it.
    first->txtIntelligentVar->setText(QStringLiteral("OLD1"));
    sim::Faults silent;
    // A silent printer still accepts the connection, which is why the outcome is NoReply and not
    // OpenFailed.
    silent.silent = true;
    sim->setFaults(silent);
    boxes.clear();
    first->btnGetIntelligentVar->click();
    sim->setFaults({});
    EXPECT_EQ(first->LastOutcome(), IntelligentVarOutcome::NoReply);
    EXPECT_EQ(first->txtIntelligentVar->text(), QString());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Variable 1: ") + english("Lang_Word_ReadFailNoReply"));
}

TEST_F(IntelligentVarWindow, ASetThatCannotOpenThePortReportsNoSuccess)
{
    connectTo("qH5N", 2);
    window->ApplyCurPrtModel();
    TfraIntelligentVar* first = frame(1);
    ASSERT_NE(first, nullptr);
    // Stopping the simulator after the model is applied leaves the frame in place but makes
    // opening the port fail.
    sim->stop();
    first->txtIntelligentVar->setText(QStringLiteral("A1"));
    boxes.clear();
    first->btnSetIntelligentVar->click();
    EXPECT_EQ(first->LastOutcome(), IntelligentVarOutcome::OpenFailed);
    // The number of boxes is left open; what matters is that none of them claims success.
    for (const auto& box : boxes.boxes())
        EXPECT_NE(box.text, englishSetSuccess());
}

TEST_F(IntelligentVarWindow, AValueThePrinterCannotTakeIsNotSentAndNotReportedAsSet)
{
    connectTo("qH5N", 2);
    window->ApplyCurPrtModel();
    TfraIntelligentVar* second = frame(2);
    ASSERT_NE(second, nullptr);
    second->txtIntelligentVar->setText(QStringLiteral("a\"b"));
    sim->clearLog();
    boxes.clear();
    second->btnSetIntelligentVar->click();
    EXPECT_EQ(second->LastOutcome(), IntelligentVarOutcome::Refused);
    // The word still has its initial 0, so no part of the refused value reached the printer.
    EXPECT_EQ(sim->word("V01"), QByteArray("0"));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_NE(boxes.boxes()[0].text, englishSetSuccess());
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("ERRNO:20200303_100101")));
}

TEST_F(IntelligentVarWindow, TheVariablePageBelongsToTheModelsThatHaveIt)
{
    connectTo("qM5C", 2);
    window->ApplyCurPrtModel();
    // The counterpart to qH5N, for which the same page is visible.
    EXPECT_FALSE(window->IsTabPageVisible(ctl("tabIntelligentVar")));
}

} // namespace
