// The RFID test frame: binds its controls to the RFID test logic.
#include "tools/FrameRfidTest.h"

#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "printer/mdlDevPrt.h"
#include "tools/rfid_test.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace
{

// Creates a widget that its parent owns and gives it an object name. InitLanguage and readValue
// find widgets by that name, so many of the labels and buttons need no member pointer.
template <typename T> T* make(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// Every message of the frame goes to the information box, errors included.
void info(const QString& text)
{
    // Falls back to the plain box of the dialog service while GlobalVar is null.
    if (GlobalVar != nullptr)
        GlobalVar->ShowInfoMessage(text);
    else
        core::showInfoBox(MsgTitleMessage, text);
}

// A range message: the first "%s" of the text becomes `low`, the second `high`.
QString rangeText(const char* key, int low, int high)
{
    // With the text "%s to %s" and the values 2 and 12, the first pass gives "2 to %s" and the
    // second "2 to 12". Each search starts from the beginning, which works because an inserted
    // number holds no "%s". A text with fewer placeholders ends the loop early.
    QString text = lang(key);
    for (const int n : {low, high}) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, QString::number(n));
    }
    return text;
}

}  // namespace

// Builds the controls, connects them and fills in the captions last. InitLanguage uses the results
// of findChild without a null test, so each name it looks up has to be created here first.
TfraRfidTest::TfraRfidTest(TDevPrt* dev, QWidget* parent) : QFrame(parent), dev_(dev)
{
    setObjectName(QStringLiteral("FraRfidTest"));
    auto* g = new QGridLayout(this);
    // Only digits can be typed into the number edits (backspace, delete and Enter work as always).
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    auto numberEdit = [&](const char* name, const char* text) {
        auto* e = make<QLineEdit>(this, name);
        e->setText(QLatin1String(text));
        // The validator limits typing, not setText, so values read from the printer are shown as
        // they come. An empty edit passes it too.
        e->setValidator(new QRegularExpressionValidator(digits, e));
        return e;
    };
    edtReadPower_ = numberEdit("edtReadPower", "");
    edtWritePower_ = numberEdit("edtWritePower", "");
    edtPosOffset_ = numberEdit("edtPosOffset", "");
    edtReadLength_ = numberEdit("edtReadLength", "12");
    edtRfid_ = make<QLineEdit>(this, "edtRfid");
    cbxRfid_ = make<QComboBox>(this, "cbxRfid");
    lblRfidInputLength_ = make<QLabel>(this, "lblRfidInputLength");
    // Takes a member function, so a button and its handler are named together in the layout lines
    // below. The slot copies the pointer, since it outlives this lambda.
    auto button = [&](const char* name, void (TfraRfidTest::*handler)()) {
        auto* b = make<QPushButton>(this, name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    auto range = [&](const char* name, const char* text) {
        auto* l = make<QLabel>(this, name);
        l->setText(QLatin1String(text));
        return l;
    };

    g->addWidget(button("btnCalibrate", &TfraRfidTest::btnCalibrateClick), 0, 0, 1, 2);
    g->addWidget(make<QLabel>(this, "lblReadPower"), 1, 0);
    g->addWidget(edtReadPower_, 1, 1);
    g->addWidget(range("lblReadPowerRange", "(0~27)"), 1, 2);
    g->addWidget(button("btnReadPower_Get", &TfraRfidTest::btnReadPower_GetClick), 1, 3);
    g->addWidget(button("btnReadPower_Set", &TfraRfidTest::btnReadPower_SetClick), 1, 4);
    g->addWidget(make<QLabel>(this, "lblWritePower"), 2, 0);
    g->addWidget(edtWritePower_, 2, 1);
    g->addWidget(range("lblWritePowerRange", "(0~27)"), 2, 2);
    g->addWidget(button("btnWritePower_Get", &TfraRfidTest::btnWritePower_GetClick), 2, 3);
    g->addWidget(button("btnWritePower_Set", &TfraRfidTest::btnWritePower_SetClick), 2, 4);
    g->addWidget(make<QLabel>(this, "lblPosOffset"), 3, 0);
    g->addWidget(edtPosOffset_, 3, 1);
    g->addWidget(range("lblPosOffsetRange", "(>=0)"), 3, 2);
    g->addWidget(button("btnPosOffset_Get", &TfraRfidTest::btnPosOffset_GetClick), 3, 3);
    g->addWidget(button("btnPosOffset_Set", &TfraRfidTest::btnPosOffset_SetClick), 3, 4);
    // Columns: caption, field, range, Read, Set. The tag read: how many words, from which area (the
    // list names the field the tag data comes into), and the length of what the field holds.
    g->addWidget(make<QLabel>(this, "lblReadLength"), 4, 0);
    g->addWidget(edtReadLength_, 4, 1);
    g->addWidget(range("lblReadLengthRange", "(2~12)"), 4, 2);
    g->addWidget(cbxRfid_, 5, 0);
    g->addWidget(edtRfid_, 5, 1);
    g->addWidget(button("btnRfid_Get", &TfraRfidTest::btnRfid_GetClick), 5, 3);
    g->addWidget(make<QLabel>(this, "lblRfidLength"), 6, 0);
    g->addWidget(lblRfidInputLength_, 6, 1);
    g->setRowStretch(7, 1);
    g->setColumnStretch(1, 1);

    // Pairs each numeric edit with the rule applied when the user leaves it. edtRfid_ is not among
    // them: it holds tag data, not a bounded number.
    const std::pair<QLineEdit*, RfidEdit> bounded[] = {{edtReadPower_, RfidEdit::ReadPower},
                                                       {edtWritePower_, RfidEdit::WritePower},
                                                       {edtPosOffset_, RfidEdit::PosOffset},
                                                       {edtReadLength_, RfidEdit::ReadLength}};
    // The slot copies `edit` and `kind`, because the array is gone once the constructor returns.
    for (const auto& [edit, kind] : bounded) {
        connect(edit, &QLineEdit::editingFinished, this,
                [edit, kind] { edit->setText(RfidEditOnExit(kind, edit->text())); });
    }
    // textChanged also fires for setText and clear, so the length follows a tag read as well as
    // typing.
    connect(edtRfid_, &QLineEdit::textChanged, this,
            [this](const QString& text) { lblRfidInputLength_->setText(RfidInputLengthText(text)); });
    InitLanguage();
}

// Can be called again after a language change. The number edits and the tag text keep their
// contents, while the area list is rebuilt.
void TfraRfidTest::InitLanguage()
{
    for (const char* name : {"btnReadPower_Get", "btnWritePower_Get", "btnPosOffset_Get", "btnRfid_Get"})
        findChild<QPushButton*>(QLatin1String(name))->setText(lang("Lang_Word_Read"));
    for (const char* name : {"btnReadPower_Set", "btnWritePower_Set", "btnPosOffset_Set"})
        findChild<QPushButton*>(QLatin1String(name))->setText(lang("Lang_Word_SetButton"));
    findChild<QLabel*>(QStringLiteral("lblReadLength"))->setText(lang("Lang_All_00210216_11"));
    findChild<QLabel*>(QStringLiteral("lblRfidLength"))->setText(lang("Lang_All_00210216_14"));
    findChild<QLabel*>(QStringLiteral("lblReadPower"))->setText(lang("Lang_All_00210216_15"));
    findChild<QLabel*>(QStringLiteral("lblWritePower"))->setText(lang("Lang_All_00210216_16"));
    findChild<QLabel*>(QStringLiteral("lblPosOffset"))->setText(lang("Lang_All_00210216_17"));
    findChild<QPushButton*>(QStringLiteral("btnCalibrate"))->setText(lang("Lang_All_00210216_18"));
    // Cleared first, or a second call would double the items. Their order matters:
    // btnRfid_GetClick passes the index, 0 or 1, to RfidReadArgument, so the captions must not be
    // swapped or sorted.
    cbxRfid_->clear();
    cbxRfid_->addItem(lang("Lang_All_00210216_12"));
    cbxRfid_->addItem(lang("Lang_All_00210216_13"));
    cbxRfid_->setCurrentIndex(0);
}

QString TfraRfidTest::successText() const
{
    return lang("Lang_Word_Set") + lang("Lang_Word_Success") + lang("Lang_Word_Exclamation");
}

void TfraRfidTest::showSuccess()
{
    info(successText());
}

// Appends the handler's name, as in " (TfraRfidTest.btnCalibrateClick)". The name is passed as
// plain text, so renaming a handler means changing its string too.
void TfraRfidTest::showBreakDown(const QString& message, const char* handler)
{
    info(lang("Lang_Word_BreakDown") + QLatin1Char(' ') + message + QStringLiteral(" (TfraRfidTest.") +
         QLatin1String(handler) + QLatin1Char(')'));
}

// There are three outcomes: success, a failure after the port was opened, and a port that did not
// open. The last one gets no message from this frame; setValue, readValue and btnRfid_GetClick
// follow the same rule.
void TfraRfidTest::btnCalibrateClick()
{
    if (dev_ == nullptr)
        return;
    const RfidResult r = RfidCalibrate(*dev_);
    if (r.ok)
        showSuccess();
    else if (r.opened)
        showBreakDown(lang("_Err_WriteData"), "btnCalibrateClick");
}

// Shared by the three value readers. `word` selects the value on the device, and `labelName` is
// the object name of the label whose caption starts the failure message.
void TfraRfidTest::readValue(QLineEdit* edit, const QByteArray& word, const char* labelName)
{
    if (dev_ == nullptr)
        return;
    // Emptied before the read, so a failure leaves a blank edit and not an old value that looks
    // current.
    edit->clear();
    const RfidResult r = RfidReadValue(*dev_, word);
    if (r.ok) {
        edit->setText(r.text);
    } else if (r.opened) {
        // Looked up at the time of the failure, so the message uses the caption in the current
        // language. If no label has that name, the message goes without it.
        const auto* label = findChild<QLabel*>(QLatin1String(labelName));
        info((label != nullptr ? label->text() : QString()) + lang("_Err_ReadData"));
    }
}

// Adds the range check for the two power values and leaves the sending to setValue. Nothing is
// sent when the check fails, and the message names the limits.
void TfraRfidTest::setPower(QLineEdit* edit, const QByteArray& word, const char* handler)
{
    if (!CheckRfidPower(edit->text())) {
        info(rangeText("Lang_All_00210216_19", RfidPowerMin, RfidPowerMax));
        return;
    }
    setValue(edit, word, handler);
}

// Sends the text of the edit as it stands, without surrounding blanks. It checks no range itself,
// so a bounded value has to come through setPower.
void TfraRfidTest::setValue(QLineEdit* edit, const QByteArray& word, const char* handler)
{
    if (dev_ == nullptr)
        return;
    const RfidResult r = RfidSetValue(*dev_, word, edit->text().trimmed());
    if (r.ok)
        showSuccess();
    else if (r.opened)
        showBreakDown(lang("_Err_WriteData"), handler);
}

void TfraRfidTest::btnReadPower_GetClick()
{
    // Tested here although readValue tests it too: the command word is a member of the device, so
    // dev_ is dereferenced while the arguments are built.
    if (dev_ != nullptr)
        readValue(edtReadPower_, dev_->WordRfidReadPower, "lblReadPower");
}

void TfraRfidTest::btnReadPower_SetClick()
{
    if (dev_ != nullptr)
        setPower(edtReadPower_, dev_->WordRfidReadPower, "btnReadPower_SetClick");
}

void TfraRfidTest::btnWritePower_GetClick()
{
    if (dev_ != nullptr)
        readValue(edtWritePower_, dev_->WordRfidWritePower, "lblWritePower");
}

void TfraRfidTest::btnWritePower_SetClick()
{
    if (dev_ != nullptr)
        setPower(edtWritePower_, dev_->WordRfidWritePower, "btnWritePower_SetClick");
}

void TfraRfidTest::btnPosOffset_GetClick()
{
    if (dev_ != nullptr)
        readValue(edtPosOffset_, dev_->WordRfidPosOffset, "lblPosOffset");
}

void TfraRfidTest::btnPosOffset_SetClick()
{
    // Goes straight to setValue, because this value has no upper limit to check, and the
    // digits-only edit keeps a typed minus sign out.
    if (dev_ != nullptr)
        setValue(edtPosOffset_, dev_->WordRfidPosOffset, "btnPosOffset_SetClick");
}

// Reads tag data from the area chosen in the list, with the length from edtReadLength_.
void TfraRfidTest::btnRfid_GetClick()
{
    // The length is checked before the device, so a wrong length is reported even when no device
    // is set.
    if (!CheckRfidReadLength(edtReadLength_->text())) {
        info(rangeText("Lang_All_00210216_20", RfidReadLengthMin, RfidReadLengthMax));
        return;
    }
    if (dev_ == nullptr)
        return;
    // Emptying the field also updates the length label through textChanged, so neither shows the
    // previous tag while the read runs.
    edtRfid_->clear();
    const RfidResult r = RfidReadTag(*dev_, RfidReadArgument(cbxRfid_->currentIndex(), edtReadLength_->text().trimmed()));
    if (!r.ok && r.opened)
        info(cbxRfid_->currentText() + lang("_Err_ReadData"));  // the area that was not read
    // Runs after a failed read as well; the field then shows whatever text the result carries,
    // once the message has been closed.
    edtRfid_->setText(r.text);
}
