// Resizable message window: a long text in a read-only memo with OK, or OK and Cancel.
#include "core/mdlFormMsgBox.h"

#include "core/dialog_service.h"
#include "core/text_provider.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>

// Shows a long text in a modal window and reports whether OK was pressed. RunMessageForm drives
// it: a recording dialog service, if installed, takes the text instead of a window; otherwise the
// form is built on the application's thread, given its text, size and button mode, run, and its
// OkPressed returned. The buttons belong to no layout, so ApplyButtonMode and resizeEvent both
// centre them through placeButtons. ButtonMode is a plain field, so ApplyButtonMode must follow a
// change to it.
TfrmFormMsgBox::TfrmFormMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFormMsgBox"));
    setWindowTitle(QStringLiteral("frmFormMsgBox"));

    mmoInfo = new QPlainTextEdit(this);
    mmoInfo->setObjectName(QStringLiteral("mmoInfo"));
    mmoInfo->setReadOnly(true);
    mmoInfo->setFrameShape(QFrame::NoFrame);
    QPalette pal = mmoInfo->palette();
    // Gives the memo the button colour as background, so the text reads as part of the window
    // rather than as an input box.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    mmoInfo->setPalette(pal);

    pnlB = new QWidget(this);
    pnlB->setObjectName(QStringLiteral("pnlB"));
    pnlB->setFixedHeight(kPanelHeight);

    btnOk = new QPushButton(QStringLiteral("x_Ok"), pnlB);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(kButtonWidth, kButtonHeight);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("x_Cancel"), pnlB);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(kButtonWidth, kButtonHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mmoInfo, 1);
    layout->addWidget(pnlB);

    connect(btnOk, &QPushButton::clicked, this, &TfrmFormMsgBox::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmFormMsgBox::btnCancelClick);

    resize(kDesignWidth, kDesignHeight);

    // OnCreate
    ButtonMode = 0;
    // Only btnOkClick sets this to 1, so Cancel, Escape and the title bar's close button all leave
    // 0.
    OkPressed = 0;
    ApplyLanguage();
    MinHeight = 113;
    MinWidth = 396;
    setMinimumSize(MinWidth, MinHeight);
    ApplyButtonMode();
}

void TfrmFormMsgBox::ApplyLanguage()
{
    setWindowTitle(core::langText(QStringLiteral("_MSG_Title_Message")));
    btnOk->setText(core::langText(QStringLiteral("_OK")));
    btnCancel->setText(core::langText(QStringLiteral("_Cancel")));
}

void TfrmFormMsgBox::SetMessageText(const QString& text)
{
    mmoInfo->setPlainText(text);
}

void TfrmFormMsgBox::ApplyButtonMode()
{
    btnOk->setVisible(true);
    btnCancel->setVisible(ButtonMode == kModeOkCancel);
    placeButtons();
}

void TfrmFormMsgBox::SetSizeAndMinimum(int height, int width)
{
    // Both fields change before the resize because resizeEvent compares against them; with the old
    // minimums a smaller size would be enlarged again. They keep the raw values, while Qt's own
    // minimum is clamped to zero or more.
    MinHeight = height;
    MinWidth = width;
    setMinimumSize(qMax(0, width), qMax(0, height));
    resize(width, height);
}

TfrmFormMsgBox::ButtonLefts TfrmFormMsgBox::LayoutButtons(int clientWidth, std::int32_t buttonMode,
                                                          int okWidth, int cancelWidth)
{
    ButtonLefts r{0, 0};
    if (buttonMode == kModeOkCancel) {
        // Centres the pair as one block: client width 400, buttons of 80 and a gap of 20 leave
        // 220, so OK starts at 110 and Cancel at 210, with 110 free on the right.
        const int space = clientWidth - (okWidth + cancelWidth + kButtonGap);
        r.ok = space / 2; // C++ division truncates toward zero
        r.cancel = r.ok + okWidth + kButtonGap;
    } else {
        r.ok = (clientWidth - okWidth) / 2;
        r.cancel = r.ok + okWidth + kButtonGap;
    }
    return r;
}

void TfrmFormMsgBox::placeButtons()
{
    // The layout has no margins, so the dialog's width is also the panel's width.
    const ButtonLefts lefts = LayoutButtons(width(), ButtonMode, btnOk->width(), btnCancel->width());
    const int top = (kPanelHeight - kButtonHeight) / 2;
    btnOk->move(lefts.ok, top);
    btnCancel->move(lefts.cancel, top);
}

void TfrmFormMsgBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // With minimums of 396 by 113, a size of 300 by 200 becomes 396 by 200.
    if (height() < MinHeight || width() < MinWidth) {
        resize(qMax(width(), MinWidth), qMax(height(), MinHeight));
        return; // the resize comes back here with the corrected size
    }
    placeButtons();
}

void TfrmFormMsgBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    btnOk->setFocus();
}

void TfrmFormMsgBox::btnOkClick()
{
    OkPressed = 1;
    accept();
}

void TfrmFormMsgBox::btnCancelClick()
{
    reject();
}

std::int32_t RunMessageForm(const QString& text, std::int32_t mode, int height, int width)
{
    if (auto* recording = dynamic_cast<core::RecordingDialogService*>(&core::dialogs())) {
        const QString caption = core::langText(QStringLiteral("_MSG_Title_Message"));
        if (mode == TfrmFormMsgBox::kModeOkCancel)
            return recording->show(core::BoxKind::Question, caption, text) ? 1 : 0;
        // Outside the OK/Cancel mode a recorded message gives 0, whereas the real window gives 1
        // after OK.
        recording->show(core::BoxKind::Info, caption, text);
        return 0;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || qobject_cast<QApplication*>(app) == nullptr)
        return 0; // no windows in this process
    std::int32_t result = 0;
    auto run = [&] {
        TfrmFormMsgBox form; // no owner; freed when the showing ends, also on an exception
        form.SetMessageText(text);
        // Mode 1 ignores height and width and keeps the constructor's size and minimums.
        if (mode != 1)
            form.SetSizeAndMinimum(height, width);
        form.ButtonMode = mode;
        form.ApplyButtonMode();
        form.exec();
        result = form.OkPressed;
    };
    // A blocking queued call to one's own thread would deadlock, hence the direct call. From
    // another thread the wait keeps the captured references valid until the window closes.
    if (QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
    return result;
}
