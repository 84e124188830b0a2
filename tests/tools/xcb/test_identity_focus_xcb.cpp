// Focus tests of the printer identity form on a real window system (xcb under Xvfb): real modal boxes, the window activated again after each box.
#include "../identity_sim_fixture.h"

#include "../../event_wait.h"
#include "tools/identity_dialogs.h"
#include "tools/identity_lists.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Shows every box as a real modal message box, closes it after a moment as a user would, then activates the
// form again, as the window manager does when a box goes. Past `limit` boxes it stops showing them, so
// that a loop of boxes ends the test instead of running for ever.
class RealBoxes : public core::DialogService {
public:
    bool show(core::BoxKind kind, const QString& caption, const QString& text) override
    {
        texts << text;
        if (texts.size() > limit)
            return true;
        QMessageBox box(kind == core::BoxKind::Error ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                        QMessageBox::Ok);
        QTimer::singleShot(150, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
        if (form != nullptr) {
            QPointer<QWidget> w = form;
            QTimer::singleShot(0, w, [w] {
                if (w != nullptr)
                    w->activateWindow();
            });
        }
        return true;
    }
    QStringList texts;
    int limit = 5;
    QPointer<QWidget> form;
};

class IdentityFocusXcb : public IdentitySimTest {
protected:
    void SetUp() override
    {
        IdentitySimTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under Xvfb with QT_QPA_PLATFORM=xcb";
        core::setDialogService(&real);
    }
    void TearDown() override
    {
        core::setDialogService(&boxes);
        IdentitySimTest::TearDown();
    }

    // Shows the form and waits until it is the active window; the read of its first showing is done then.
    void showActive(TForm5& form)
    {
        real.form = &form;
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Another window takes the activation, then the form gets it back (a switch to another program and back).
    void switchAwayAndBack(TForm5& form)
    {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::qWait(300);
    }
    static QComboBox* combo(TForm5& form, const char* name)
    {
        return form.findChild<QComboBox*>(QLatin1String(name));
    }
    // A user's click into the combo's text.
    static void clickInto(QComboBox* c)
    {
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton);
    }

    RealBoxes real;
};

}  // namespace

TEST_F(IdentityFocusXcb, ThePrinterNameComboAsksForTheManufacturerOncePerEntry)
{
    TForm5 form(&host, ctx);
    showActive(form);
    ASSERT_TRUE(combo(form, "ComboBox1")->currentText().isEmpty()) << "no manufacturer list: none chosen";
    clickInto(combo(form, "ComboBox2"));
    // The box closes, the form is active again and the focus is back in the combo: no second box.
    test_events::WaitFor([&] { return real.texts.size() > 1; }, 2000);
    ASSERT_EQ(real.texts.size(), 1) << "one box per entry, not a box each time the focus comes back";
    EXPECT_EQ(real.texts[0], QString::fromUtf8(kIdentityTextPickMaker));
    EXPECT_TRUE(combo(form, "ComboBox2")->hasFocus());

    switchAwayAndBack(form);
    EXPECT_EQ(real.texts.size(), 1) << "coming back to the window is no new entry";

    // The user leaves the combo and enters it again: one more box.
    clickInto(combo(form, "ComboBox1"));
    clickInto(combo(form, "ComboBox2"));
    test_events::WaitFor([&] { return real.texts.size() > 2; }, 2000);
    EXPECT_EQ(real.texts.size(), 2);
}

TEST_F(IdentityFocusXcb, ThePrintHeadComboReloadsOnEntryOnlyAndKeepsATypedName)
{
    ASSERT_TRUE(idlist::WriteLineFile(folders.exe + "HeadFactory.txt", {"KYOCERA", "ROHM"}));
    TForm5 form(&host, ctx);
    showActive(form);
    QComboBox* head = combo(form, "ComboBox3");
    clickInto(head);
    QTest::qWait(100);
    ASSERT_EQ(head->count(), 2);
    head->lineEdit()->selectAll();
    QTest::keyClicks(head->lineEdit(), QStringLiteral("NEWHEAD"));
    ASSERT_EQ(head->currentText(), QStringLiteral("NEWHEAD"));

    // The list changes on disk; activating the window again reloads nothing and keeps the typed name.
    ASSERT_TRUE(idlist::WriteLineFile(folders.exe + "HeadFactory.txt", {"KYOCERA", "ROHM", "TDK"}));
    switchAwayAndBack(form);
    EXPECT_TRUE(head->hasFocus());
    EXPECT_EQ(head->count(), 2);
    EXPECT_EQ(head->currentText(), QStringLiteral("NEWHEAD"));

    // Entering the combo again reloads the list, and the typed name stays.
    clickInto(combo(form, "ComboBox1"));
    clickInto(head);
    QTest::qWait(100);
    EXPECT_EQ(head->count(), 3);
    EXPECT_EQ(head->currentText(), QStringLiteral("NEWHEAD"));
    EXPECT_TRUE(real.texts.isEmpty());
}
