// Clicks made while the busy panel shows are dropped, not replayed afterwards: real X input, under Xvfb.
#include "read_write_window_fixture.h"

#include "core/waits.h"

#include <QGuiApplication>
#include <QTest>
#include <QToolButton>
#include <QtGui/qguiapplication_platform.h>

#ifdef PU_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <cstring>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

class BusyPanelInputXcb : public ReadWriteWindowTest
{
protected:
    void TearDown() override
    {
        core::setWaitRecorder({});
        core::setWaitScale(0);
        if (window != nullptr)
            ClosePortQuiet();
        ReadWriteWindowTest::TearDown();
    }

#ifdef PU_HAVE_XCB
    // A left click on `button` as the X server delivers it: a press and a release sent to the window,
    // queued by the program like any click of the user. Returns once the server has passed both on.
    void clickThroughTheServer(QToolButton* button)
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_NE(x11, nullptr);
        xcb_connection_t* connection = x11->connection();
        const QPoint local = button->mapTo(window, button->rect().center());
        const QPoint global = button->mapToGlobal(button->rect().center());
        for (const std::uint8_t type : {std::uint8_t(XCB_BUTTON_PRESS), std::uint8_t(XCB_BUTTON_RELEASE)}) {
            xcb_button_press_event_t ev;
            std::memset(&ev, 0, sizeof ev);
            ev.response_type = type;
            ev.detail = 1;  // left button
            ev.time = ++time_;
            ev.event = static_cast<xcb_window_t>(window->winId());
            ev.root_x = static_cast<std::int16_t>(global.x());
            ev.root_y = static_cast<std::int16_t>(global.y());
            ev.event_x = static_cast<std::int16_t>(local.x());
            ev.event_y = static_cast<std::int16_t>(local.y());
            ev.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            ev.same_screen = 1;
            // No event mask: the event goes to the client that made the window, this program.
            xcb_send_event(connection, 0, ev.event, 0, reinterpret_cast<const char*>(&ev));
        }
        xcb_flush(connection);
        // A round trip: the server has sent both events on to the program before it answers.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    std::uint32_t time_ = 1000;
#endif

    // Lets the window take what is queued, user input included, for `ms` milliseconds.
    static void runEvents(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

}  // namespace

TEST_F(BusyPanelInputXcb, AClickMadeWhileTheBusyPanelShowsIsDroppedNotReplayed)
{
#ifndef PU_HAVE_XCB
    GTEST_SKIP() << "built without the xcb headers";
#else
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs real X input: run under Xvfb with QT_QPA_PLATFORM=xcb";
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 2));
    auto* models = ctl<QComboBox>("ComboBox5");
    ASSERT_NO_FATAL_FAILURE(choose(models, models->currentIndex()));  // applied: the simulator's port
    ASSERT_TRUE(sim->waitIdle(4000));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* files = ctl<QToolButton>("btnT_Files");
    auto* config = ctl<QToolButton>("btnT_Config");
    ASSERT_TRUE(config->isChecked());

    // The click gets through when the window is idle: the files page shows.
    ASSERT_NO_FATAL_FAILURE(clickThroughTheServer(files));
    runEvents(1500);  // the visit itself waits for the printer
    ASSERT_TRUE(files->isChecked()) << "a click sent through the server does not reach the window";
    ASSERT_FALSE(ctl("pnlWaiting")->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickThroughTheServer(config));
    runEvents(300);
    ASSERT_TRUE(config->isChecked());
    ASSERT_TRUE(sim->waitIdle(3000));

    // A click on the parameters page's button made while a visit of the files page waits for the printer
    // with the busy panel up: the files page stays.
    core::setWaitScale(1);  // the visit's real waits, during which the click arrives
    bool clicked = false;
    core::setWaitRecorder([&](std::uint32_t) {
        if (clicked)
            return;
        clicked = true;
        EXPECT_TRUE(ctl("pnlWaiting")->isVisible());
        clickThroughTheServer(config);
    });
    files->click();
    core::setWaitRecorder({});
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(ctl("pnlWaiting")->isVisible());
    runEvents(500);
    EXPECT_TRUE(files->isChecked()) << "the click made during the visit was replayed afterwards";
    EXPECT_FALSE(config->isChecked());
#endif
}
