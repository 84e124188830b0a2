// End-to-end tests of the printer clock against the simulator: the exact bytes of each generation, faults, refusals and the dialog.
#include "service_sim_fixture.h"

#include "printer/mdlConst_Ftn.h"
#include "tools/rtc_clock_dialog.h"
#include "tools/rtc_clock_plan.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Runs with the model the base fixture sets by default. These tests pass 1 as the generation,
// which selects the clock kept as a single timestamp.
class RtcClockSim : public ServiceSimTest {};

class RtcClockSimV10 : public ServiceSimTest {
protected:
    // The model is set in the constructor because GoogleTest runs it before SetUp. The generation
    // must match the 2 these tests pass to ReadClock and WriteClock.
    RtcClockSimV10()
    {
        model_ = "DX530C";
        generation_ = 2;
    }
};

// UTC+8 without daylight saving on the dates used here, so the expected hours are always eight
// less.
const QTimeZone kShanghai("Asia/Shanghai");

}  // namespace

TEST_F(RtcClockSim, V20WriteSendsTheTimestampOfTheTimeMinus8HoursThenResets)
{
    // The zone of the machine is passed on purpose. This generation always counts in UTC+8, so the
    // result must be the same wherever the test runs: 08:00 becomes midnight UTC, 1704067200.
    const rtc::ClockWriteResult r =
        rtc::WriteClock(1, {"2024", "1", "1", "8", "0", "0"}, false, QTimeZone::systemTimeZone());
    EXPECT_EQ(r.status, rtc::ClockWriteStatus::Done);
    const QList<QByteArray> got = received(2);
    // Stops before the list is indexed if a command is missing.
    ASSERT_EQ(got.size(), 2) << dump(got);
    EXPECT_EQ(got[0], setval("timestamp", "1704067200")) << dump(got);
    // The reset has to come second, after the new time has been sent.
    EXPECT_EQ(got[1], doCmd("reset_printer")) << dump(got);
    EXPECT_EQ(sim->word("timestamp"), QByteArray("1704067200"));
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(RtcClockSim, V20ReadShowsTimestampZeroAs0800)
{
    sim->setWord("timestamp", "0");
    const rtc::ClockReadResult r = rtc::ReadClock(1);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.fields, (rtc::ClockFields{"1970", "1", "1", "8", "0", "0"}));
    // One request gives all six fields, where the other generation asks for each on its own.
    EXPECT_EQ(received(1), QList<QByteArray>{getvalCmd("timestamp")});
    EXPECT_EQ(PortIsOpen.load(), 0);
}

TEST_F(RtcClockSim, V20ReplyThatIsNotATimestampFillsNothing)
{
    // The printer does answer here, but not with plain digits. That counts as a failed read of the
    // word, and no field is marked as read.
    sim->setWord("timestamp", "12:00");
    const rtc::ClockReadResult r = rtc::ReadClock(1);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failedWord, QStringLiteral("timestamp"));
    EXPECT_EQ(r.got, (std::array<bool, 6>{}));
}

TEST_F(RtcClockSim, V20SilentPrinterIsAReadFailure)
{
    // Only this one word goes silent and the connection still works, so the result must say that
    // the port opened but the read is incomplete.
    sim->withStore([](sim::ModelStore& s) { s.serviceWords().setFault("timestamp", {.silent = true}); });
    const rtc::ClockReadResult r = rtc::ReadClock(1);
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.complete);
}

TEST_F(RtcClockSim, InvalidDateSendsNothingAtAll)
{
    // The first two are not a date and time at all. The third is a real one, but lies one second
    // before timestamp 0 in UTC+8. All three give the same status.
    for (const rtc::ClockFields& f : {rtc::ClockFields{"2023", "2", "29", "0", "0", "0"},
                                      rtc::ClockFields{"2024", "1", "", "0", "0", "0"},
                                      rtc::ClockFields{"1970", "1", "1", "7", "59", "59"}}) {
        const rtc::ClockWriteResult r = rtc::WriteClock(1, f, false, kShanghai);
        EXPECT_EQ(r.status, rtc::ClockWriteStatus::InvalidInput);
    }
    // Not one connection was made, so the fields are checked before the port is opened.
    EXPECT_EQ(sim->connectionsAccepted(), 0);
}

TEST_F(RtcClockSim, UnreachablePrinterIsAnOpenFailureWithItsBox)
{
    sim::Faults refuse;
    refuse.connect = sim::ConnectMode::Refuse;
    sim->setFaults(refuse);
    // The simulator needs a moment to stop listening. Without this wait the write could still get
    // through.
    ASSERT_TRUE(sim->waitListening(false, 2000));
    const rtc::ClockWriteResult r = rtc::WriteClock(1, {"2024", "1", "1", "8", "0", "0"}, false, kShanghai);
    EXPECT_EQ(r.status, rtc::ClockWriteStatus::OpenFailed);
    // The failure to open brings up one box, and the write adds no second one.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].kind, core::BoxKind::Error);
}

TEST_F(RtcClockSimV10, ReadTakesEachReplyAsItCame)
{
    // "07" has to come back with its zero, as replies are passed on as text and not turned into
    // numbers. The fields not set here keep the simulator's own values.
    sim->setWord("year", "2025");
    sim->setWord("minute", "07");
    const rtc::ClockReadResult r = rtc::ReadClock(2);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.fields, (rtc::ClockFields{"2025", "1", "15", "12", "07", "0"}));
    const QList<QByteArray> got = received(6);
    // The time zone is written by this generation but not read back, so there are six requests
    // against seven writes.
    const char* words[] = {"year", "month", "date", "hour", "minute", "second"};
    ASSERT_EQ(got.size(), 6) << dump(got);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], getvalCmd(words[i])) << dump(got);
}

TEST_F(RtcClockSimV10, ReadStopsAtTheFirstWordWithoutAReply)
{
    sim->withStore([](sim::ModelStore& s) { s.serviceWords().setFault("month", {.silent = true}); });
    const rtc::ClockReadResult r = rtc::ReadClock(2);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.failedWord, QStringLiteral("month"));
    // Only the year was read before the month failed, and the fields after it stay unmarked.
    EXPECT_EQ(r.got, (std::array<bool, 6>{true, false, false, false, false, false}));
    const QList<QByteArray> got = receivedSoFar();
    ASSERT_FALSE(got.isEmpty());
    // The month is the last request, so nothing was asked after it. Looking at the last command
    // rather than at a count also holds if the month is asked more than once.
    EXPECT_EQ(got.last(), getvalCmd("month")) << dump(got);
}

TEST_F(RtcClockSimV10, WithTheUtcFeatureNoonInUtcPlus8SendsHour4AndZoneMinus480)
{
    const rtc::ClockWriteResult r = rtc::WriteClock(2, {"2024", "6", "1", "12", "0", "0"}, true, kShanghai);
    EXPECT_EQ(r.status, rtc::ClockWriteStatus::Done);
    const QList<QByteArray> expected = {setval("year", "2024"),  setval("month", "6"),
                                        setval("date", "1"),     setval("hour", "4"),
                                        setval("minute", "0"),   setval("second", "0"),
                                        setval("time_zone", "-480")};
    // Compares the whole list, so the order of the words counts as well as their values. 12:00
    // less eight hours gives hour 4, and -480 is those eight hours in minutes.
    EXPECT_EQ(received(7), expected) << dump(receivedSoFar());
    EXPECT_EQ(sim->word("hour"), QByteArray("4"));
    // The simulator must have accepted each value, not just received it.
    sim->withStore([](sim::ModelStore& s) { EXPECT_TRUE(s.serviceWords().refused().isEmpty()); });
}

TEST_F(RtcClockSimV10, WithoutTheFeatureTheFieldsGoAsTypedAndZoneZero)
{
    const rtc::ClockWriteResult r = rtc::WriteClock(2, {"2024", "06", "01", "12", "00", "00"}, false, kShanghai);
    EXPECT_EQ(r.status, rtc::ClockWriteStatus::Done);
    const QList<QByteArray> got = received(7);
    ASSERT_EQ(got.size(), 7) << dump(got);
    // The hour stays 12 and the zone is 0, although a UTC+8 zone was passed: without the feature
    // it is not used.
    EXPECT_EQ(got[3], setval("hour", "12"));
    EXPECT_EQ(got[6], setval("time_zone", "0"));
    // A V10 printer applies the clock at once: no reset.
    EXPECT_FALSE(got.contains(doCmd("reset_printer")));
}

TEST_F(RtcClockSimV10, TheSkippedHourOfTheZoneIsRefusedBeforeSending)
{
    // On this day Berlin goes from 02:00 straight to 03:00, so 02:30 has no UTC time to send.
    const rtc::ClockWriteResult r =
        rtc::WriteClock(2, {"2024", "3", "31", "2", "30", "0"}, true, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(r.status, rtc::ClockWriteStatus::InvalidInput);
    EXPECT_EQ(sim->connectionsAccepted(), 0);
}

TEST_F(RtcClockSim, DialogSetShowsTheRestartMessageOnlyAfterBothWrites)
{
    Tfrm_RTC dialog(&host);
    const char* edits[] = {"txtYear", "txtMonth", "txtDate", "txtHour", "txtMinute", "txtSecond"};
    const char* values[] = {"2024", "1", "1", "8", "0", "0"};
    for (int i = 0; i < 6; ++i)
        dialog.findChild<QLineEdit*>(QLatin1String(edits[i]))->setText(QLatin1String(values[i]));
    dialog.findChild<QPushButton*>(QStringLiteral("btnSetup"))->click();
    EXPECT_EQ(received(2), (QList<QByteArray>{setval("timestamp", "1704067200"), doCmd("reset_printer")}));
    // Both messages share one box, so a second box would be an error.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("msgSSC") + QStringLiteral("\r\n") + text("msgSRP"));
    // What the dialog takes from its host it must give back, once each for this press.
    EXPECT_EQ(host.taken, 1);
    EXPECT_EQ(host.given, 1);
}

TEST_F(RtcClockSim, DialogWithAnEmptyEditShowsTheInvalidDateBoxAndSendsNothing)
{
    Tfrm_RTC dialog(&host);
    // Fills the edits with the current time, so that the minute cleared next is the only thing
    // wrong.
    dialog.findChild<QPushButton*>(QStringLiteral("btnGetNow"))->click();
    dialog.findChild<QLineEdit*>(QStringLiteral("txtMinute"))->clear();
    dialog.findChild<QPushButton*>(QStringLiteral("btnSetup"))->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, text("Lang_All_00210007_11"));
    EXPECT_EQ(sim->connectionsAccepted(), 0);
}

TEST_F(RtcClockSim, DialogReadFillsTheEditsAndASilentPrinterGivesTheReadErrorBox)
{
    Tfrm_RTC dialog(&host);
    dialog.findChild<QPushButton*>(QStringLiteral("btnGet"))->click();
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("txtYear"))->text(), QStringLiteral("2023"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    sim::Faults silent;
    silent.silent = true;
    // From here on the whole printer is silent, not just one word. The first read was done before
    // this, so that the edits hold values.
    sim->setFaults(silent);
    dialog.findChild<QPushButton*>(QStringLiteral("btnGet"))->click();
    ASSERT_EQ(boxes.boxes().size(), 1);
    // The box names the first field that was not read.
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Year (read failed)"));
    // A failed read leaves the edits as they were, here with the year from the first read.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("txtYear"))->text(), QStringLiteral("2023"));
}
