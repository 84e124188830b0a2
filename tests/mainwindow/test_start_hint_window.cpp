// The hint at the start after a start that did not reach the printer, as the user reads it.
#include "main_window_fixture.h"

#include "printer/mdlZumoVar.h"

#include <QTimer>

namespace
{

class StartHint : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    QList<core::RecordingDialogService::Box> questions() const
    {
        QList<core::RecordingDialogService::Box> out;
        for (const auto& b : boxes.boxes())
            if (b.kind == core::BoxKind::Question)
                out << b;
        return out;
    }
};

// A start whose printer port did not open is followed, at the next start, by one question box that says
// what happened, what to check, and that both buttons only close it; either answer goes on with the start.
TEST_P(StartHint, SaysWhatHappenedAndThatBothButtonsOnlyCloseIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitFor([&] { return !window->StartUpTimer || !window->StartUpTimer->isActive(); }, 5000));
    EXPECT_EQ(ZumoVar->ReadPrtInfoValue(QStringLiteral("PrtInfo_OpenPort"), QStringLiteral("OpenPortRes")),
              QStringLiteral("Failed"))
        << "no printer on the first model's port";
    (void)shutDown();
    boxes.clear();
    boxes.answer = GetParam();

    ASSERT_NO_FATAL_FAILURE(start());
    const auto shown = questions();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Warn"));
    EXPECT_EQ(shown[0].text,
              QStringLiteral("The last time the utility started, it could not open the port of the chosen printer.\r\n"
                             "Check the cable, the port chosen under Port (and its Port settings) and that the printer "
                             "is switched on.\r\n\r\n"
                             "The utility now starts as usual and tries the printer again; it can also be used "
                             "without a printer.\r\n"
                             "OK and Cancel both close this message and nothing else; neither changes a setting."));
    EXPECT_EQ(window->selectedModelText().isEmpty(), false) << "the start went on";
}

INSTANTIATE_TEST_SUITE_P(Answers, StartHint, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Ok" : "Cancel"; });

} // namespace
