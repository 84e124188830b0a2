// The template-offset dialog and its reader thread.
#include "tools/FormSlashHeight.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "printer/mdlDevPrt.h"
#include "tools/template_offsets.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The range beside every offset edit.
constexpr char kRangeText[] = "(-60~60)";

// Ends both the failed-write message and the list of failed reads, so the two carry the same tag.
constexpr char kErrorTag[] = " (ERRNO:20200303_100101)";
// Does not own the dialog. A QPointer turns null by itself when its object is destroyed, so
// CurrentForm cannot hand out a dangling pointer.
QPointer<TForm12> g_currentForm;

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

void info(const QString& text)
{
    if (GlobalVar != nullptr)
        GlobalVar->ShowInfoMessage(text);
    else
        core::showInfoBox(MsgTitleMessage, text);
}

}  // namespace

// ---- Reader ------------------------------------------------------------------------------------------------------

TSLThread::TSLThread(TDevPrt* dev, QObject* parent) : QThread(parent), dev_(dev) {}

// Runs on the worker thread. The dialog lives on another thread, so Qt's automatic connections
// queue these signals and the slots set up in ReadBtn run on the dialog's thread. readingDone is
// the last signal on either path; the dialog waits for it to release the reader.
void TSLThread::run()
{
    QString error;
    if (dev_ == nullptr || dev_->OpenPortGetError(error, false) != 1) {
        emit openFailed(error);
        // With `stopped` false and no failures collected, readerFinished shows no second box after
        // the error of openFailed.
        emit readingDone(false);
        return;
    }
    bool stopped = false;
    for (int k = 0; k < OffsetTemplateCount; ++k) {
        // Tested before each template, so a stop request waits for at most the one read under way.
        if (stop_) {
            stopped = true;
            break;
        }
        // Sent before the read: index 0 shows as 1, and the bar is already full while the last
        // template is still being read.
        emit progress(k + 1);
        // A failed read does not end the loop. It is reported as "0" and "0", and `ok` alone tells
        // it from a real offset of 0.
        const std::optional<OffsetPair> pair = ReadTemplateOffset(*dev_, OffsetTemplates[k]);
        emit templateRead(k, pair ? pair->x : QStringLiteral("0"), pair ? pair->y : QStringLiteral("0"),
                          pair.has_value());
    }
    // Reached after a stop as well, so a port that was opened is closed on both ways out of the
    // loop. The close error is dropped.
    QString closeError;
    (void)dev_->ClosePortGetError(closeError, false);
    emit readingDone(stopped);
}

// ---- Dialog ------------------------------------------------------------------------------------------------------

TForm12* TForm12::CurrentForm()
{
    return g_currentForm.data();
}

void TForm12::SetCurrentForm(TForm12* form)
{
    g_currentForm = form;
}

// Builds all widgets first and sets the button and group captions last, because ApplyLanguage
// finds them by object name. Those names come from the offset tables and must stay unique within
// the dialog.
TForm12::TForm12(TDevPrt* dev, QWidget* parent) : QDialog(parent), dev_(dev)
{
    setObjectName(QStringLiteral("Form12"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(560, 500);
    auto* v = new QVBoxLayout(this);
    // Offsets: a leading "-" and digits, at most three characters.
    const QRegularExpression offset(QStringLiteral("-?[0-9]*"));
    // `offset` is captured by reference, which holds only while the constructor runs. The slot
    // inside captures `e` by value because it outlives the constructor.
    auto offsetEdit = [&](QWidget* parent, const char* name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(OffsetEditMaxLength);
        e->setValidator(new QRegularExpressionValidator(offset, e));
        e->setText(QStringLiteral("0"));
        connect(e, &QLineEdit::editingFinished, e, [e] { e->setText(OffsetEditOnExit(e->text())); });
        return e;
    };
    auto setButton = [&](QWidget* parent, const char* name) {
        auto* b = new QPushButton(parent);
        b->setObjectName(QLatin1String(name));
        // In a QDialog, push buttons are auto-default, and Enter in an edit would press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    auto row = [&](QGridLayout* g, int r, QWidget* parent, int index) {
        const OffsetTemplate& t = OffsetTemplates[index];
        auto* label = new QLabel(OffsetLabelCaption(t), parent);
        label->setObjectName(QLatin1String(t.label));
        g->addWidget(label, r, 0);
        g->addWidget(new QLabel(QStringLiteral("X"), parent), r, 1);
        g->addWidget(offsetEdit(parent, t.xEdit), r, 2);
        g->addWidget(new QLabel(QStringLiteral("Y"), parent), r, 3);
        g->addWidget(offsetEdit(parent, t.yEdit), r, 4);
        g->addWidget(new QLabel(QLatin1String(kRangeText), parent), r, 5);
        QPushButton* b = setButton(parent, t.button);
        // The table index is copied into the slot, so each button keeps its own row: index 4 calls
        // SetTemplate(4).
        connect(b, &QPushButton::clicked, this, [this, index] { SetTemplate(index); });
        g->addWidget(b, r, 6);
    };

    auto* zc5 = new QGroupBox(this);
    zc5->setObjectName(QStringLiteral("GroupBox1"));
    auto* zg = new QGridLayout(zc5);
    row(zg, 0, zc5, 0);
    v->addWidget(zc5);
    // Each family gets a box with one row per template, then a group with a single pair of edits
    // for the whole family. A read fills the template rows and leaves the family edits alone.
    for (const OffsetFamily* family : {&OffsetFamilyZS, &OffsetFamilyZSF}) {
        auto* box = new QGroupBox(this);
        box->setObjectName(family == &OffsetFamilyZS ? QStringLiteral("GroupBoxZS") : QStringLiteral("GroupBoxZSF"));
        auto* g = new QGridLayout(box);
        for (int i = 0; i < family->count; ++i)
            row(g, i, box, family->first + i);
        v->addWidget(box);
        auto* all = new QGroupBox(this);
        all->setObjectName(QLatin1String(family->group));
        auto* ag = new QGridLayout(all);
        // No caption of its own (the group's title names the series): the caption column stays empty,
        // held open by a blank widget so that the grid keeps its spacing after it.
        ag->addWidget(new QWidget(all), 0, 0);
        ag->addWidget(new QLabel(QStringLiteral("X"), all), 0, 1);
        ag->addWidget(offsetEdit(all, family->xEdit), 0, 2);
        ag->addWidget(new QLabel(QStringLiteral("Y"), all), 0, 3);
        ag->addWidget(offsetEdit(all, family->yEdit), 0, 4);
        ag->addWidget(new QLabel(QLatin1String(kRangeText), all), 0, 5);
        QPushButton* b = setButton(all, family->button);
        const bool zsf = family == &OffsetFamilyZSF;
        connect(b, &QPushButton::clicked, this, [this, zsf] { SetFamily(zsf); });
        ag->addWidget(b, 0, 6);
        v->addWidget(all);
    }
    // The groups read as one table: every grid has the same columns (caption, "X", edit, "Y", edit, range,
    // button), the caption column as wide as the widest caption, and the two edits share the rest.
    int captionWidth = 0;
    // The casts below rely on each group box having a QGridLayout. The template captions are
    // already final here, since ApplyLanguage changes just buttons and titles.
    for (const QGroupBox* box : findChildren<QGroupBox*>()) {
        const auto* grid = static_cast<const QGridLayout*>(box->layout());
        for (int r = 0; r < grid->rowCount(); ++r) {
            // The blank widget of a family group has a size hint of -1, so it never raises the
            // maximum.
            if (const QLayoutItem* item = grid->itemAtPosition(r, 0); item != nullptr && item->widget() != nullptr)
                captionWidth = std::max(captionWidth, item->widget()->sizeHint().width());
        }
    }
    for (QGroupBox* box : findChildren<QGroupBox*>()) {
        auto* grid = static_cast<QGridLayout*>(box->layout());
        grid->setColumnMinimumWidth(0, captionWidth);
        grid->setColumnStretch(2, 1);
        grid->setColumnStretch(4, 1);
    }
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel4"));
    auto* pv = new QVBoxLayout(panel_);
    bar_ = new QProgressBar(panel_);
    bar_->setObjectName(QStringLiteral("pgbReading"));
    pv->addWidget(bar_);
    panel_->hide();
    v->addWidget(panel_);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    QPushButton* get = setButton(this, "btnGet");
    QPushButton* close = setButton(this, "btnClose");
    connect(get, &QPushButton::clicked, this, [this] { ReadBtn(); });
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    h->addWidget(get);
    h->addWidget(close);
    v->addLayout(h);
    ApplyLanguage();
}

TForm12::~TForm12()
{
    // The child widgets still exist at this point, which StopReader needs for the panel and the
    // buttons; QWidget's destructor deletes them later.
    StopReader();
    // Compared first, so that closing one dialog does not unregister another that was registered
    // after it.
    if (g_currentForm == this)
        g_currentForm = nullptr;
}

void TForm12::ApplyLanguage()
{
    setWindowTitle(lang("btnSlashHeight"));
    const QString set = lang("Lang_Word_SetButton");
    for (const OffsetTemplate& t : OffsetTemplates)
        findChild<QPushButton*>(QLatin1String(t.button))->setText(set);
    for (const OffsetFamily* family : {&OffsetFamilyZS, &OffsetFamilyZSF}) {
        findChild<QPushButton*>(QLatin1String(family->button))->setText(set);
        findChild<QGroupBox*>(QLatin1String(family->group))->setTitle(QLatin1String(family->prefix) + lang("Lang_Series"));
    }
    findChild<QPushButton*>(QStringLiteral("btnGet"))->setText(lang("Lang_Word_Read"));
    findChild<QPushButton*>(QStringLiteral("btnClose"))->setText(lang("Lang_TemplateOffset_btnClose"));
}

QLineEdit* TForm12::edit(const char* name) const
{
    return findChild<QLineEdit*>(QLatin1String(name));
}

// Leaves btnClose out, so the dialog can still be closed during a read; done and closeEvent then
// stop the reader.
void TForm12::setButtonsEnabled(bool enabled)
{
    for (const OffsetTemplate& t : OffsetTemplates)
        findChild<QPushButton*>(QLatin1String(t.button))->setEnabled(enabled);
    for (const OffsetFamily* family : {&OffsetFamilyZS, &OffsetFamilyZSF})
        findChild<QPushButton*>(QLatin1String(family->button))->setEnabled(enabled);
    findChild<QPushButton*>(QStringLiteral("btnGet"))->setEnabled(enabled);
}

void TForm12::showSuccess()
{
    info(lang("Lang_Word_Set") + lang("Lang_Word_Success") + lang("Lang_Word_Exclamation"));
}

void TForm12::showBreakDown(const QString& message)
{
    info(lang("Lang_Word_BreakDown") + QLatin1Char(' ') + message + QLatin1String(kErrorTag));
}

// Writes one pair of offsets to `count` consecutive templates from `first`. Both edits are checked
// before the port is opened, so bad input sends nothing. Returns true when each template was
// written.
bool TForm12::writeTemplates(int first, int count, QLineEdit* x, QLineEdit* y)
{
    // The reader uses the same device object. The handlers are public, so disabled buttons alone
    // would not keep a write out during a read.
    if (Reading() || dev_ == nullptr)
        return false;
    for (QLineEdit* e : {x, y}) {
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
        // The edit's validator accepts "99" or a lone "-", so the range has to be checked here. x
        // is tested before y, and the first bad edit gets the focus.
        if (!CheckOffset(e->text())) {
            info(lang("Lang_TemplateOffset_Range"));
            e->setFocus();
            return false;
        }
    }
    if (!dev_->OpenPort(true))
        return false;
    bool written = true;
    // Stops at the first failure: with first 1 and count 3, a failure at 2 leaves 1 written and 3
    // untouched.
    for (int k = first; k < first + count && written; ++k)
        written = WriteTemplateOffset(*dev_, OffsetTemplates[k], x->text().trimmed(), y->text().trimmed());
    // Closed before the result is shown, so the port is not held while a message box waits for the
    // user.
    dev_->ClosePort(true);
    if (written)
        showSuccess();
    else
        showBreakDown(lang("_Err_WriteData"));
    return written;
}

void TForm12::SetTemplate(int index)
{
    // Public entry, so the index is checked before it reaches the table.
    if (index < 0 || index >= OffsetTemplateCount)
        return;
    const OffsetTemplate& t = OffsetTemplates[index];
    (void)writeTemplates(index, 1, edit(t.xEdit), edit(t.yEdit));
}

void TForm12::SetFamily(bool zsf)
{
    const OffsetFamily& f = zsf ? OffsetFamilyZSF : OffsetFamilyZS;
    (void)writeTemplates(f.first, f.count, edit(f.xEdit), edit(f.yEdit));
}

// Starts one read of all templates and returns at once; the slots below fill the dialog as results
// arrive, and readerFinished ends the run.
void TForm12::ReadBtn()
{
    if (Reading())
        return;
    // Cleared per run, so the final message lists failures of this read alone.
    failures_.clear();
    setButtonsEnabled(false);
    bar_->setMaximum(OffsetTemplateCount);
    bar_->setValue(0);
    panel_->show();
    reader_ = new TSLThread(dev_, this);
    connect(reader_, &TSLThread::progress, this, [this](int position) { bar_->setValue(position); });
    connect(reader_, &TSLThread::openFailed, this,
            [](const QString& error) { core::showErrorBox(MsgTitleError, error); });
    // Failures are gathered instead of shown one by one, so a long run ends in a single message.
    connect(reader_, &TSLThread::templateRead, this, [this](int index, const QString& x, const QString& y, bool ok) {
        const OffsetTemplate& t = OffsetTemplates[index];
        edit(t.xEdit)->setText(x);
        edit(t.yEdit)->setText(y);
        if (!ok) {
            const auto* label = findChild<QLabel*>(QLatin1String(t.label));
            failures_ << (label != nullptr ? label->text() : OffsetLabelCaption(t)) + lang("_Err_ReadData");
        }
    });
    connect(reader_, &TSLThread::readingDone, this, [this](bool stopped) { readerFinished(stopped); });
    reader_->start();
}

// Ends a run that reported readingDone: releases the reader first, then restores the dialog, then
// shows the collected failures.
void TForm12::readerFinished(bool stopped)
{
    // StopReader also clears reader_, so a reader is released by one of the two and not by both.
    if (reader_ == nullptr)
        return;
    // readingDone is sent from inside run(), so the thread may still be on its way out; a QThread
    // must not be destroyed while it runs.
    reader_->wait();
    reader_->deleteLater();
    reader_ = nullptr;
    panel_->hide();
    setButtonsEnabled(true);
    // A stopped run is incomplete by choice, so its failures are not reported.
    if (!stopped && !failures_.isEmpty())
        info(lang("Lang_Word_BreakDown") + QStringLiteral(" \r\n") + failures_.join(QStringLiteral("\r\n")) +
             QStringLiteral("\r\n") + QLatin1String(kErrorTag));
}

// Ends a run early. It blocks the dialog's thread until the template under way is finished, which
// cannot deadlock because the reader's signals are queued and do not wait for a slot.
void TForm12::StopReader()
{
    if (reader_ == nullptr)
        return;
    reader_->requestStop();
    reader_->wait();
    // The reader's last signals are queued to this dialog; they are dropped with the reader.
    disconnect(reader_, nullptr, this, nullptr);
    // Allowed directly, because wait() has returned and the thread has ended.
    delete reader_;
    reader_ = nullptr;
    panel_->hide();
    setButtonsEnabled(true);
}

// Accepting and rejecting both pass through here, so no reader outlives the end of the dialog.
void TForm12::done(int result)
{
    StopReader();
    QDialog::done(result);
}

// QDialog's handler rejects a visible dialog and so reaches done as well; the second StopReader
// finds no reader and returns.
void TForm12::closeEvent(QCloseEvent* event)
{
    StopReader();
    QDialog::closeEvent(event);
}
