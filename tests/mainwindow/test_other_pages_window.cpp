// The settings pages after the basic one in the main window: refusals before the port opens, masked passwords, editing states.
#include "read_write_window_fixture.h"

#include "sim_other_pages.h"
#include "sim_store.h"

#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/page_common.h"
#include "core/mdlConstLangVar.h"
#include "core/text_provider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace
{

using namespace read_write_window_test;

class OtherPagesWindow : public ReadWriteWindowTest
{
protected:
    void type(const char* name, const QString& text)
    {
        auto* edit = ctl<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->textEdited(text);
    }
};

struct WindowRefusal {
    const char* name;
    int generation;
    const char* edit;
    const char* text;
    const char* captionKey; // the row named by the message
    const char* messageKey;
};

void PrintTo(const WindowRefusal& c, std::ostream* os)
{
    *os << c.name;
}

class OtherPagesWindowRefusal : public OtherPagesWindow, public ::testing::WithParamInterface<WindowRefusal>
{
};

// Each case starts its own window: the program's start-up runs once per window.
TEST_P(OtherPagesWindowRefusal, ARefusedValueStopsTheWholeWriteBeforeThePortOpens)
{
    const WindowRefusal& c = GetParam();
    connectTo("qM5C", c.generation);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    type(c.edit, QString::fromUtf8(c.text));
    EXPECT_TRUE(sim->waitIdle(3000));
    sim->clearLog();
    const int connections = sim->connectionsAccepted();

    window->btnSetClick();
    const auto info = boxesOf(core::BoxKind::Info);
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].text, FormatLanguageText(core::langText(QLatin1String(c.messageKey)),
                                               {core::langText(QLatin1String(c.captionKey))}));
    EXPECT_TRUE(sim->waitIdle(3000));
    EXPECT_TRUE(sim->commands().isEmpty());
    EXPECT_EQ(sim->connectionsAccepted(), connections); // the port was not even opened
}

INSTANTIATE_TEST_SUITE_P(
    AnyPage, OtherPagesWindowRefusal,
    ::testing::Values(
        WindowRefusal{"EthernetOctetAbove255", 2, "txtIP4", "256", "lblIP", "Lang_Word_ValueBadAddress"},
        WindowRefusal{"SsidWithAQuote", 2, "txtWName", "a\"b", "lblWName", "Lang_Word_ValueNotSendable"},
        WindowRefusal{"WlanGatewayOctetOf300", 2, "txtWGate3", "300", "lblGate", "Lang_Word_ValueBadAddress"}),
    [](const ::testing::TestParamInfo<WindowRefusal>& i) { return std::string(i.param.name); });

TEST_F(OtherPagesWindow, PasswordsAreMaskedUntilTheUserRevealsThem)
{
    connectTo("qM5C", 2);
    for (const char* name : {"txtBTPWD", "txtWPWD"}) {
        SCOPED_TRACE(name);
        auto* edit = ctl<QLineEdit>(name);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        auto* reveal = window->control<QCheckBox>(QStringLiteral("chkShow_") + QLatin1String(name));
        ASSERT_NE(reveal, nullptr);
        reveal->setChecked(true);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        reveal->setChecked(false);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

TEST_F(OtherPagesWindow, AReadShowsThePagesAndTheDhcpRowSetsTheAddressEditsState)
{
    connectTo("qM5C", 2);
    readAll();
    ASSERT_TRUE(boxes.boxes().isEmpty()) << boxes.boxes().value(0).text.toStdString();
    EXPECT_EQ(ctl<QComboBox>("cbbBaudRate")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(ctl<QLineEdit>("txtWName")->text(), QStringLiteral("SIMNET"));
    EXPECT_EQ(ctl<QComboBox>("cmbDHCP")->currentText(), QStringLiteral("OFF"));
    EXPECT_TRUE(ctl("txtIP1")->isEnabled());
    // The user switches DHCP on: the address edits lock and the addresses are not written.
    auto* dhcp = ctl<QComboBox>("cmbDHCP");
    choose(dhcp, dhcp->findText(QStringLiteral("ON")));
    EXPECT_FALSE(ctl("txtIP1")->isEnabled());
    sim->clearLog();
    window->btnSetClick();
    const QStringList writes = settingCommands();
    EXPECT_TRUE(writes.contains(QStringLiteral("setval eth_dhcp on")));
    for (const QString& w : writes)
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval eth_ip"))) << w.toStdString();
}

TEST_F(OtherPagesWindow, ARowWhoseReplyIsNoItemIsListedAndNotWrittenBack)
{
    connectTo("qM5C", 2);
    sim->withStore(&sim::setUnlistedReplies);
    readAll();
    const auto errors = boxesOf(core::BoxKind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].text.contains(core::langText(QStringLiteral("lblBaudRate")) +
                                        core::langText(QStringLiteral("_Err_ReadData"))))
        << errors[0].text.toStdString();
    boxes.clear();
    sim->clearLog();
    window->btnSetClick();
    for (const QString& w : settingCommands()) {
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval com_"))) << w.toStdString();
        EXPECT_FALSE(w.startsWith(QStringLiteral("setval wlan_mod"))) << w.toStdString();
    }
}

} // namespace
