// The main window's service-dialog launchers against the simulator: the identity form's writes and the connection after them.
#include "read_write_window_fixture.h"
#include "../on_dialog.h"

#include "tools/identity_dialogs.h"
#include "tools/rtc_clock_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace
{

using read_write_window_test::ReadWriteWindowTest;

template <typename T> void onDialog(std::function<void(T&)> action)
{
    test_dialogs::OnDialog<T>(std::move(action), test_dialogs::AfterAction::LeaveOpen);
}

class ServiceDialogsWindow : public ReadWriteWindowTest
{
};

} // namespace

TEST_F(ServiceDialogsWindow, IdentityFormWritesInOrderThenTheWindowConnectsAgain)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1, {QStringLiteral("-Factory")}));
    ASSERT_EQ(ParamZone, 0);
    window->ApplyCurPrtModel();  // the remembered network port of the model
    ASSERT_EQ(PortSetting, sim->portString());
    ASSERT_TRUE(sim->waitIdle(3000));
    sim->clearLog();
    const int connectionsBefore = sim->connectionsAccepted();
    onDialog<TForm5>([](TForm5& form) {
        form.findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("ACME"));
        form.findChild<QPushButton*>(QStringLiteral("btnIPOK"))->click();
        if (form.isVisible())
            form.reject();  // a failed write keeps the form open; the test must not hang on it
    });
    ctl<QPushButton>("Button9")->click();
    const QStringList all = units();
    // The identity form's own connection: its read, then the write in its order.
    const QStringList expectedWrite = {
        QStringLiteral("do unlock_para"),
        QStringLiteral("setkey 3 zone 0 = ") + QString::fromLatin1((QByteArray("ACME") + QByteArray(28, '\0')).toHex()),
        QStringLiteral("setkey 474 zone 0 = 03000000"),  // the switches' value; nothing read in the write
        QStringLiteral("do save_param_zone"),
        QStringLiteral("do reset_printer")};
    const qsizetype unlock = all.indexOf(expectedWrite.first());
    ASSERT_GE(unlock, 0) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(all.mid(unlock, expectedWrite.size()), expectedWrite) << all.join(QLatin1Char('\n')).toStdString();
    // After the restart the window connected again on a connection of its own.
    EXPECT_GT(all.size(), unlock + expectedWrite.size()) << all.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(sim->connectionsAccepted(), connectionsBefore + 3);  // generation query, form, start-up connection
    bool successShown = false;
    for (const auto& b : boxes.boxes())
        successShown = successShown || b.text == QString::fromUtf8(kIdentityTextDone);
    EXPECT_TRUE(successShown);
    EXPECT_EQ(sim->key(3)->bytes, QByteArray("ACME"));
}

TEST_F(ServiceDialogsWindow, ClockButtonOpensTheClockDialog)
{
    ASSERT_NO_FATAL_FAILURE(connectTo("qM5C", 1));
    bool opened = false;
    onDialog<Tfrm_RTC>([&opened](Tfrm_RTC& d) {
        opened = true;
        d.close();
    });
    ctl<QPushButton>("btnRTC")->click();
    EXPECT_TRUE(opened);
}
