// Message window and waiting window: layout, smallest size, results, captions and the UI-thread rule.
#include "test_startup_env.h"

#include "core/mdlFormMsgBox.h"
#include "core/mdlFormWaiting.h"
#include "core/dialog_service.h"
#include "core/waits.h"
#include "core/text_provider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

namespace
{

// Installs a language provider that answers "<key>!" for the duration of a test.
struct FakeLanguage {
    FakeLanguage()
    {
        core::setLangTextProvider([](const QString& key) { return key + u'!'; });
    }
    // The provider is global. Clearing it in the destructor also covers a test that leaves early
    // through an ASSERT, so the captions with "!" do not reach later tests.
    ~FakeLanguage() { core::setLangTextProvider(nullptr); }
};

// Waits on the UI thread for the visible message window, then lets `act` close it.
void whenMessageFormShows(std::function<void(TfrmFormMsgBox&)> act)
{
    // The timer has no parent and frees itself only after it has found a window. Each call must
    // therefore be followed by one that shows the form, or the polling runs on into later tests.
    auto* timer = new QTimer;
    // Polling is needed because the call that opens the window blocks the test. The timer goes on
    // firing inside the window's own event loop.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<TfrmFormMsgBox*>(w);
            if (form != nullptr && form->isVisible()) {
                // The timer stops before act runs, since act may process events and a second
                // timeout would call it again. deleteLater is used because the timer is still in
                // the middle of its own signal.
                timer->stop();
                timer->deleteLater();
                act(*form);
                // The search ends here because act may have closed the window, which could leave
                // dead pointers in the list.
                return;
            }
        }
    });
    timer->start(10);
}

} // namespace

// In mode 3 two buttons of 75 with a gap of 64 take 214. At width 300 that leaves 86, so OK starts
// at 43 and Cancel at 43 + 75 + 64 = 182. With OK alone, width 396 gives 321 / 2 = 160.
TEST(MessageForm, ButtonsAreCentredByTheDocumentedRule)
{
    const auto three = TfrmFormMsgBox::LayoutButtons(300, 3);
    EXPECT_EQ(three.ok, 43);
    EXPECT_EQ(three.cancel, 182);
    const auto narrow = TfrmFormMsgBox::LayoutButtons(200, 3); // space -14: truncated toward zero
    EXPECT_EQ(narrow.ok, -7);
    EXPECT_EQ(TfrmFormMsgBox::LayoutButtons(396, 1).ok, (396 - 75) / 2);
    EXPECT_EQ(TfrmFormMsgBox::LayoutButtons(396, 0).ok, (396 - 75) / 2);
}

TEST(MessageForm, HasItsDesignedControlsAndLanguageCaptions)
{
    // The provider must be in place before the form is built, because the constructor already
    // fills the captions.
    FakeLanguage lang;
    TfrmFormMsgBox form;
    EXPECT_EQ(form.objectName(), QStringLiteral("frmFormMsgBox"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("_MSG_Title_Message!"));
    EXPECT_EQ(form.btnOk->text(), QStringLiteral("_OK!"));
    EXPECT_EQ(form.btnCancel->text(), QStringLiteral("_Cancel!"));
    EXPECT_EQ(form.findChild<QPlainTextEdit*>(QStringLiteral("mmoInfo")), form.mmoInfo);
    EXPECT_NE(form.findChild<QWidget*>(QStringLiteral("pnlB")), nullptr);
    EXPECT_TRUE(form.mmoInfo->isReadOnly());
    EXPECT_EQ(form.pnlB->height(), 41);
    EXPECT_EQ(form.btnOk->size(), QSize(75, 25));
    EXPECT_EQ(form.MinHeight, 113);
    EXPECT_EQ(form.MinWidth, 396);
    EXPECT_EQ(form.ButtonMode, 0);
    EXPECT_EQ(form.OkPressed, 0);
    form.SetMessageText(QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(form.mmoInfo->toPlainText(), QStringLiteral("line 1\nline 2"));
}

// The form is not shown here, so isVisible would be false for both buttons. isHidden tells whether
// a button was hidden on purpose.
TEST(MessageForm, CancelShowsOnlyInModeThree)
{
    TfrmFormMsgBox form;
    for (int mode : {0, 1, 2, 3}) {
        form.ButtonMode = mode;
        form.ApplyButtonMode();
        EXPECT_FALSE(form.btnOk->isHidden()) << mode;
        EXPECT_EQ(!form.btnCancel->isHidden(), mode == 3) << mode;
    }
}

TEST(MessageForm, ASizeGivenByTheCallerIsAlsoItsSmallestSize)
{
    TfrmFormMsgBox form;
    // The height comes first and the width second, the other way round from QSize, so 390, 396
    // becomes QSize(396, 390) below.
    form.SetSizeAndMinimum(390, 396);
    form.show();
    EXPECT_EQ(form.size(), QSize(396, 390));
    // Asking for less than the minimum is held at the minimum, while the later resize to 600 by
    // 500 is taken as it is.
    form.resize(100, 100);
    EXPECT_GE(form.width(), 396);
    EXPECT_GE(form.height(), 390);
    form.resize(600, 500);
    EXPECT_EQ(form.size(), QSize(600, 500));
    // Mode 3 buttons follow the width.
    form.ButtonMode = 3;
    form.ApplyButtonMode();
    // At width 600 the free space is 600 - 214 = 386, which puts OK at 193 and Cancel at 332.
    const auto lefts = TfrmFormMsgBox::LayoutButtons(600, 3);
    EXPECT_EQ(form.btnOk->x(), lefts.ok);
    EXPECT_EQ(form.btnCancel->x(), lefts.cancel);
}

// Sets up the global state and then lets the message calls open real windows, which each test
// closes through whenMessageFormShows.
class MessageDialogTest : public StartUpEnvTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the option is written into its environment. The
        // option must be there before CreateGlobalVar, and the dialog service is cleared last so
        // that nothing before it puts one back.
        StartUpEnvTest::SetUp();
        writeOption("Velka", "Velka_Velka");
        CreateGlobalVar(0, 0);
        core::setDialogService(nullptr); // real windows in these tests
    }
};

// Tries the three ways out of the window: OK gives 1, while Cancel and the close button both give
// 0. The closing action must be set up before each call, since AskMessageDialog returns only after
// the window is closed.
TEST_F(MessageDialogTest, AskMessageDialogIsOneOnlyWhenOkIsPressed)
{
    whenMessageFormShows([](TfrmFormMsgBox& f) {
        EXPECT_FALSE(f.btnCancel->isHidden());
        EXPECT_EQ(f.size(), QSize(396, 390));
        f.btnOk->click();
    });
    EXPECT_EQ(GlobalVar->AskMessageDialog(QStringLiteral("sure?"), GlobalVar->MsgDialogHeight,
                                          GlobalVar->MsgDialogWidth),
              1);
    whenMessageFormShows([](TfrmFormMsgBox& f) { f.btnCancel->click(); });
    EXPECT_EQ(GlobalVar->AskMessageDialog(QStringLiteral("sure?"), 390, 396), 0);
    whenMessageFormShows([](TfrmFormMsgBox& f) { f.close(); }); // the window's close button
    EXPECT_EQ(GlobalVar->AskMessageDialog(QStringLiteral("sure?"), 390, 396), 0);
}

TEST_F(MessageDialogTest, ShowMessageFormUsesTheDesignedSizeAndOkOnly)
{
    // What the window showed is copied into locals, because the form no longer exists when the
    // call returns.
    QString text;
    bool cancelHidden = false;
    whenMessageFormShows([&](TfrmFormMsgBox& f) {
        text = f.mmoInfo->toPlainText();
        cancelHidden = f.btnCancel->isHidden();
        f.btnOk->click();
    });
    GlobalVar->ShowMessageForm(QStringLiteral("a long text"));
    EXPECT_EQ(text, QStringLiteral("a long text"));
    EXPECT_TRUE(cancelHidden);
    // The window lives for one showing only.
    int left = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        left += qobject_cast<TfrmFormMsgBox*>(w) != nullptr ? 1 : 0;
    EXPECT_EQ(left, 0);
}

// The worker asks the question and waits for the result, while this thread must show the window
// and run the click.
TEST_F(MessageDialogTest, AWindowAskedForOnAWorkerIsShownByTheUiThread)
{
    std::atomic<bool> shownOnUiThread{false};
    whenMessageFormShows([&](TfrmFormMsgBox& f) {
        // Two things are checked: the form belongs to the UI thread, and the code handling it runs
        // there too.
        shownOnUiThread = f.thread() == QApplication::instance()->thread() &&
                          QThread::currentThread() == QApplication::instance()->thread();
        f.btnOk->click();
    });
    // The start value -1 is neither of the two possible answers, so a result that was not stored
    // stands out.
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = GlobalVar->AskMessageDialog(QStringLiteral("from a worker"), 390, 396);
        // Set after result, so the loop below cannot end normally before the answer is stored.
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // The window is shown only while this thread handles events. Blocking in join straight away
    // would leave both threads waiting for each other.
    while (!done && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    worker.join();
    EXPECT_TRUE(shownOnUiThread);
    EXPECT_EQ(result, 1);
}

TEST_F(StartUpEnvTest, MessageWindowsAreRecordedWhenBoxesAreRecorded)
{
    writeOption("Velka", "Velka_Velka");
    CreateGlobalVar(0, 0);
    boxes.answer = true;
    EXPECT_EQ(GlobalVar->AskMessageDialog(QStringLiteral("q"), 390, 396), 1);
    boxes.answer = false;
    EXPECT_EQ(GlobalVar->AskMessageDialog(QStringLiteral("q"), 390, 396), 0);
    GlobalVar->ShowMessageDialog(QStringLiteral("i"), 113, 396);
    const auto b = boxes.boxes();
    ASSERT_EQ(b.size(), 3);
    EXPECT_EQ(b[0].kind, core::BoxKind::Question);
    EXPECT_EQ(b[2].kind, core::BoxKind::Info);
    EXPECT_EQ(b[2].text, QStringLiteral("i"));
}

TEST(WaitingForm, IsABorderlessTopMostWindowWithTheWaitingText)
{
    FakeLanguage lang;
    TfrmWaiting form;
    EXPECT_EQ(form.objectName(), QStringLiteral("frmWaiting"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form.size(), QSize(170, 40));
    EXPECT_EQ(form.cursor().shape(), Qt::WaitCursor);
    ASSERT_EQ(form.findChild<QLabel*>(QStringLiteral("pnlA")), form.pnlA);
    EXPECT_EQ(form.pnlA->text(), QStringLiteral("Lang_Word_Waiting!"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lang_Word_Waiting!"));
    // Replaces the provider after the form was built, so the new text can only come from
    // ApplyLanguage. The FakeLanguage destructor still clears it at the end.
    core::setLangTextProvider([](const QString&) { return QStringLiteral("Please wait"); });
    form.ApplyLanguage();
    EXPECT_EQ(form.pnlA->text(), QStringLiteral("Please wait"));
}

// A question box that comes up while held-back input is being dropped (a worker's question waiting in the
// queue) still takes the user's answer: the dropping must not reach into the box's own event loop, where
// every click would vanish and the box could never be answered.
TEST(DroppingQueuedInput, AQuestionBoxShownMeanwhileStillTakesTheUsersClick)
{
    core::setDialogService(nullptr);  // the real message boxes
    bool answer = false;
    bool asked = false;
    // The queued call does not run here. It waits in the event queue until dropQueuedUserInput
    // handles events, which is the moment the box has to come up.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            asked = true;
            answer = core::askOkCancelBox(QStringLiteral("Question"), QStringLiteral("Close anyway?"));
        },
        Qt::QueuedConnection);
    // The user clicks OK once the box shows; a box that took no click is closed after a while as cancelled.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, &clicker, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        const QPointF at = QPointF(ok->rect().center());
        // A button reacts to a press followed by a release inside it. For the press the left
        // button counts as held, for the release no button does. sendEvent passes through the
        // application's event filters, so a filter still dropping input would swallow these
        // clicks.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, at, ok->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(ok, &click);
        }
    });
    clicker.start(20);
    // Ends an unanswered box after three seconds. Without this the test would hang in the box's
    // event loop instead of failing with answer still false.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &giveUp, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->reject();
    });
    giveUp.start(3000);
    core::dropQueuedUserInput();
    // Comes first because an unasked question would also leave answer false and look like a lost
    // click.
    ASSERT_TRUE(asked);
    EXPECT_TRUE(answer) << "the click on OK was dropped";
}
