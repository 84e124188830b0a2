// Developer windows of the debug mode: the test window with its probes, the string-key commands window and the hex converter.
#include "tools/dev_tools.h"

#include "core/mdlFormMsgBox.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlZumoVar.h"
#include "tools/dev_tools_plan.h"
#include "tools/service_dialog_common.h"

#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Width of the test window, pixels.
constexpr int kTestMainWidth = 180;
// The pop-up menu opens this many pixels below the pointer.
constexpr int kMenuDrop = 10;

// A QPointer turns null by itself when its window is destroyed elsewhere, so the accessors below
// never hand out a dangling pointer and the creating ones simply build a new window.
QPointer<TfrmTestMain> g_testMain;
QPointer<TfrmFormCommands> g_commands;

// The static inside the function is built on first use, so it is ready whatever the start-up order
// of other globals. It starts empty, which means the input box is asked.
DevTextAsker& textAsker()
{
    static DevTextAsker asker;
    return asker;
}

// A missing GlobalVar counts as debug mode off, and only the value 1 switches it on. The test
// window's log depends on this.
bool debugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// Asks for a command word; nullopt when cancelled or not a word (the refusal is shown).
std::optional<QByteArray> askWord()
{
    const std::optional<QString> typed =
        AskDevText(QStringLiteral("Please Input StrKey"), QStringLiteral("StrKey:"), QStringLiteral("\"wlan_ssid\""));
    if (!typed)
        return std::nullopt;
    // wlan_ssid typed with or without quote marks gives the same quoted word. An empty text or one
    // with a space inside gives nullopt and the refusal box.
    const std::optional<QByteArray> word = devtools::TypedCommandWord(*typed);
    if (!word)
        ShowServiceError(lang("Lang_Dev_NotACommandWord"));
    return word;
}

// The outcome of a write: the finished message only when everything went out.
void reportSet(devtools::SetStatus status, const QByteArray& word)
{
    switch (status) {
    case devtools::SetStatus::Done:
        ShowServiceMessage(QStringLiteral("Send Cmd Finished!"));
        break;
    case devtools::SetStatus::OpenFailed:
        break;  // the open routine has shown its box
    case devtools::SetStatus::Refused:
        // SetWord returns Refused only while LastTextCommandRefusal() holds a reason, so its text
        // can be added below the failed word.
        ShowServiceError(WriteFailedText(QString::fromLatin1(word)) + QStringLiteral("\r\n") +
                         LastTextCommandRefusal().errorText());
        break;
    case devtools::SetStatus::WriteFailed:
        ShowServiceError(WriteFailedText(QString::fromLatin1(word)));
        break;
    }
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

void SetDevTextAsker(DevTextAsker asker)
{
    textAsker() = std::move(asker);
}

std::optional<QString> AskDevText(const QString& caption, const QString& prompt, const QString& def)
{
    if (textAsker())
        return textAsker()(caption, prompt, def);
    // The flag is what tells Cancel from an empty text confirmed with OK: the first ends the
    // caller's action, the second is passed on as a value.
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, def, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// ---- Test window ----

TfrmTestMain::TfrmTestMain(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTestMain"));
    setWindowTitle(QStringLiteral("Test"));
    auto* v = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    template_ = new QLineEdit(this);
    template_->setObjectName(QStringLiteral("edtTmp"));
    if (debugMode())
        template_->setText(QStringLiteral("10080T.prn"));
    row->addWidget(template_, 1);
    auto* more = makeButton(this, "btnMore", QStringLiteral("..."));
    more->setFixedWidth(32);
    row->addWidget(more);
    v->addLayout(row);
    auto* readEof = makeButton(this, "btnReadDataEOF_1", lang("btnReadDataEOF_1"));
    auto* deleteTemplate = makeButton(this, "btnTmp_DelCur", lang("btnTmp_DelCur"));
    v->addWidget(readEof);
    v->addWidget(deleteTemplate);
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("mmoLog"));
    log_->setReadOnly(true);
    v->addWidget(log_, 1);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PMenuMore"));
    // Each name serves as the action's object name and as the key of its caption, so renaming one
    // here also needs a language text of that name. The array order is the menu order.
    const struct {
        const char* name;
        void (TfrmTestMain::*run)();
    } items[] = {
        {"mitemCmd_StrKey_Get", &TfrmTestMain::mitemCmd_StrKey_GetClick},
        {"mitemCmd_StrKey_Set", &TfrmTestMain::mitemCmd_StrKey_SetClick},
        {"mitemCmd_ShowGFrmCommands", &TfrmTestMain::mitemCmd_ShowGFrmCommandsClick},
        {"mitemMsgBox", &TfrmTestMain::mitemMsgBoxClick},
        {"mitemOpenPortTest", &TfrmTestMain::mitemOpenPortTestClick},
    };
    for (const auto& item : items) {
        QAction* a = menu_->addAction(lang(item.name));
        a->setObjectName(QLatin1String(item.name));
        // The handler pointer is copied into the lambda because the loop variable is gone by the
        // time the action fires. With this window as context, the connection ends when the window
        // is destroyed.
        connect(a, &QAction::triggered, this, [this, run = item.run] { (this->*run)(); });
    }
    connect(more, &QPushButton::clicked, this, [this] { btnMoreClick(); });
    connect(readEof, &QPushButton::clicked, this, [this] { btnReadDataEOF_1Click(); });
    connect(deleteTemplate, &QPushButton::clicked, this, [this] { btnTmp_DelCurClick(); });
    resize(std::max(kTestMainWidth, sizeHint().width()), 360);
}

// The log is kept twice, in lines_ and in the text box, and both must be emptied together.
// AppendTestLog empties lines_ itself, so the size has to be tested before that call. With 1001
// lines stored, the next line clears both and stands alone; with 1000 it is just added. Outside
// debug mode the early return leaves both untouched.
void TfrmTestMain::AddLogLine(const QString& text)
{
    const bool hadMore = lines_.size() > devtools::kTestLogMaxLines;
    const QString line = devtools::TestLogLine(QDateTime::currentDateTime(), text);
    if (!devtools::AppendTestLog(lines_, line, debugMode()))
        return;
    if (hadMore)
        log_->clear();
    log_->appendPlainText(line);
}

void TfrmTestMain::btnMoreClick()
{
    // popup() returns at once, so the chosen action runs later from the event loop and not inside
    // this click.
    menu_->popup(QCursor::pos() + QPoint(0, kMenuDrop));
}

void TfrmTestMain::btnReadDataEOF_1Click()
{
    (void)devtools::ReadDataEofProbe();
}

void TfrmTestMain::btnTmp_DelCurClick()
{
    // Refused means the name typed in the field could not be put into the command, so the reason
    // is shown instead of a write error.
    if (devtools::DeleteTemplateProbe(template_->text()) == devtools::SetStatus::Refused)
        ShowServiceError(LastTextCommandRefusal().errorText());
}

void TfrmTestMain::mitemCmd_StrKey_GetClick()
{
    const std::optional<QByteArray> word = askWord();
    if (!word)
        return;
    // GetWord has closed the port before it returns, so the port is not held while the message is
    // on screen. ShownReply replaces the answer to a secret word with asterisks.
    const devtools::GetResult r = devtools::GetWord(*word);
    if (r.opened)
        ShowServiceMessage(devtools::ShownReply(*word, r.reply));
}

void TfrmTestMain::mitemCmd_StrKey_SetClick()
{
    const std::optional<QByteArray> word = askWord();
    if (!word)
        return;
    // Cancelling here sends nothing, although the word was already accepted. The port is opened
    // only after both questions are answered.
    const std::optional<QString> value =
        AskDevText(QStringLiteral("Please Input Value"), QStringLiteral("Value:"), QStringLiteral("WifiName"));
    if (!value)
        return;
    // The false leaves out the printer reset; the commands window passes true for the same call.
    reportSet(devtools::SetWord(*word, *value, false), *word);
}

void TfrmTestMain::mitemCmd_ShowGFrmCommandsClick()
{
    // The one commands window is reused, so it may already be visible behind others; raise()
    // brings it to the front.
    TfrmFormCommands* commands = EnsureCommandsForm();
    commands->show();
    commands->raise();
}

void TfrmTestMain::mitemMsgBoxClick()
{
    RunMessageForm(QStringLiteral("hello..."), 1, 0, 0);
}

void TfrmTestMain::mitemOpenPortTestClick()
{
    // The model only decides how the version is read, so an empty name is passed when there is no
    // printer state.
    const QString model = ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
    const QString reply = devtools::OpenPortTest(OpenPortTestPort, model);
    AddLogLine(QStringLiteral("OpenPortTest version:") + reply);
}

// ---- Commands window ----

TfrmFormCommands::TfrmFormCommands(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmFormCommands"));
    setWindowTitle(QStringLiteral("Commands"));
    auto* g = new QGridLayout(this);
    keys_ = new QComboBox(this);
    keys_->setObjectName(QStringLiteral("cmbStrKey"));
    g->addWidget(keys_, 0, 0, 1, 2);
    auto* get = makeButton(this, "btnGet", QStringLiteral("R"));
    g->addWidget(get, 0, 2);
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("edtSKValue"));
    g->addWidget(value_, 1, 0, 1, 2);
    auto* set = makeButton(this, "btnSet", QStringLiteral("W"));
    g->addWidget(set, 1, 2);
    g->setColumnStretch(1, 1);
    connect(get, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(set, &QPushButton::clicked, this, [this] { btnSetClick(); });
    LoadKeyCombo();
}

// The descriptions are also the lookup keys: the click handlers pass the combo's current text to
// StrKeyWord, which compares it with the same table. Text altered for display would no longer find
// its word.
QStringList TfrmFormCommands::FillKeyList()
{
    QStringList list;
    for (const devtools::StrKey& k : devtools::kStrKeys)
        list << QString::fromUtf8(k.description);
    return list;
}

void TfrmFormCommands::LoadKeyCombo()
{
    // Clearing first lets the list be loaded again without doubled entries.
    keys_->clear();
    keys_->addItems(FillKeyList());
}

void TfrmFormCommands::btnGetClick()
{
    const std::optional<QByteArray> word = devtools::StrKeyWord(keys_->currentText());
    if (!word)
        return;
    const devtools::GetResult r = devtools::GetWord(*word);
    if (r.opened)
        ShowServiceMessage(devtools::ShownReply(*word, r.reply));
}

void TfrmFormCommands::btnSetClick()
{
    const std::optional<QByteArray> word = devtools::StrKeyWord(keys_->currentText());
    if (!word)
        return;
    // The value goes out as typed, without trimming. The true asks for a printer reset after the
    // value is written, and the finished message needs both commands to succeed.
    reportSet(devtools::SetWord(*word, value_->text(), true), *word);
}

// ---- Hex converter ----

TfrmByte2Str::TfrmByte2Str(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmByte2Str"));
    setWindowTitle(QStringLiteral("MY"));
    auto* v = new QVBoxLayout(this);
    source_ = new QPlainTextEdit(this);
    source_->setObjectName(QStringLiteral("mmoS1"));
    v->addWidget(source_, 1);
    auto* convert = makeButton(this, "S2D", lang("S2D"));
    v->addWidget(convert);
    result_ = new QPlainTextEdit(this);
    result_->setObjectName(QStringLiteral("mmoD1"));
    v->addWidget(result_, 1);
    connect(convert, &QPushButton::clicked, this, [this] { S2DClick(); });
    resize(360, 300);
}

// Conversion is all or nothing, and bad receives the first pair that is not hexadecimal. Both
// texts go into one arg() call, so a typed pair such as %2 is shown literally and not taken as a
// placeholder.
void TfrmByte2Str::S2DClick()
{
    QString bad;
    const std::optional<QString> text = devtools::HexPairsToText(source_->toPlainText(), &bad);
    if (!text) {
        // The result keeps what it showed: nothing half-converted appears.
        ShowServiceError(QStringLiteral("'%1' %2").arg(bad, lang("Lang_RawHex_NotHex")));
        return;
    }
    result_->setPlainText(*text);
}

// ---- Single instances ----

TfrmTestMain* CreateTestMainForm()
{
    // The window has no parent, so nothing deletes it until FreeTestMainForm is called.
    if (g_testMain.isNull())
        g_testMain = new TfrmTestMain;
    return g_testMain.data();
}

void FreeTestMainForm()
{
    // Deleting a null pointer does nothing, so this may be called when the window was never
    // created or is already gone.
    delete g_testMain.data();
    g_testMain = nullptr;
}

TfrmTestMain* TestMainForm()
{
    // Unlike CreateTestMainForm this never builds the window and may return null. AddTestLog
    // relies on that, so a log line does not bring a window into being.
    return g_testMain.data();
}

TfrmFormCommands* EnsureCommandsForm()
{
    if (g_commands.isNull())
        g_commands = new TfrmFormCommands;
    return g_commands.data();
}

void FreeCommandsForm()
{
    delete g_commands.data();
    g_commands = nullptr;
}

TfrmFormCommands* CommandsForm()
{
    return g_commands.data();
}

TfrmByte2Str* ShowByte2StrForm()
{
    if (ZumoVar == nullptr)
        return nullptr;
    // The unique_ptr owns the form, so it is created without a parent that would delete it a
    // second time.
    if (!ZumoVar->Byte2StrForm)
        ZumoVar->Byte2StrForm = std::make_unique<TfrmByte2Str>();
    // The cast is unchecked: Byte2StrForm must hold nothing but a TfrmByte2Str.
    auto* form = static_cast<TfrmByte2Str*>(ZumoVar->Byte2StrForm.get());
    form->show();
    form->raise();
    return form;
}

// The line is dropped when there is no test window. It ends in a widget, so call this from the GUI
// thread.
void AddTestLog(const QString& text)
{
    if (TfrmTestMain* form = TestMainForm())
        form->AddLogLine(text);
}
