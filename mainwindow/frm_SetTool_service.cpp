// The main window's service tools: printer status and information, the serial number, the function-test page, and the hosts of the raw command page, the RFID frame and the template-offset dialog.
#include "mainwindow/frm_SetTool.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/protocol_generation.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"
#include "tools/FormSlashHeight.h"
#include "tools/FrameRfidTest.h"
#include "tools/calib_lang_dialogs.h"
#include "tools/function_tests.h"
#include "tools/printer_status.h"
#include "tools/raw_command.h"
#include "tools/raw_command_page.h"
#include "tools/tool_host.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

namespace
{

// Size of a test button and the grid's margins, pixels.
constexpr int kTestButtonWidth = 179;
constexpr int kTestButtonHeight = 44;
// Counted three times in the grid's width: left of, between and right of the two button columns.
constexpr int kTestGridMargin = 23;

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// The tools reach the window only through this.
class WindowToolHost : public ToolHost
{
public:
    // Holds the window by reference, so it must not outlive it; the window owns this object
    // through ServiceToolHost.
    explicit WindowToolHost(TfrmSetTool& window) : window_(window) {}
    QString currentModelBaseName() const override { return ServiceContext::Current().model(); }
    QString currentPortString() const override { return PortSetting; }
    void setPortBusy(bool busy) override
    {
        if (busy)
            window_.BeginLongAction();
        else
            window_.EndLongAction();
    }

private:
    TfrmSetTool& window_;
};

// Handed as a function to the status, information and serial-number calls, which take the
// detection as a parameter.
int detectGeneration()
{
    return DetectProtocolGeneration();
}

void showNoGeneration()
{
    core::showErrorBox(MsgTitleError, lang("FormDownloadFont_ErrIO"));
}

// The status box's text for a decoded reply, in the current language.
QString statusBoxText(const StatusDecoding& decoding)
{
    QString text = decoding.readError ? lang("Lang_PState_ReadError") : StatusText(decoding, core::langText);
    // The box gets single line feeds; the texts themselves may part their lines with a carriage
    // return as well.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// Makes the host at the first call and keeps it; later calls change nothing, so a pointer to it
// stays good.
void TfrmSetTool::EnsureServiceToolHost()
{
    if (!ServiceToolHost)
        ServiceToolHost = std::make_unique<WindowToolHost>(*this);
}

// Makes the host before wiring the buttons, and lays out the test grid last. A control or menu
// item that the window does not have is passed over without a message.
void TfrmSetTool::ConnectServiceTools()
{
    EnsureServiceToolHost();
    auto onClick = [this](const char* name, auto handler) {
        if (auto* b = control<QAbstractButton>(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, handler);
    };
    onClick("btnGetState", [this] { btnGetStateClick(); });
    onClick("btnGetPrinterInfo", [this] { btnGetPrinterInfoClick(); });
    onClick("Button11", [this] { WriteSerialNo(); });
    onClick("btnSwtToTstPgm", [this] { btnSwtToTstPgmClick(); });
    if (auto* getval = findChild<QAction*>(QStringLiteral("mitem_MY_GetVal_PARA_use_capacity")))
        connect(getval, &QAction::triggered, this, [this] { TestGetValUseCapacity(); });
    for (const TestButton& t : TestButtons) {
        // All test buttons share DoAct, which tells them apart by object name. The pointer is
        // captured by value because b ends with this pass of the loop.
        if (auto* b = control<QAbstractButton>(QLatin1String(t.name)))
            connect(b, &QAbstractButton::clicked, this, [this, b] { DoAct(b); });
    }
    LayoutTestButtons();
}

void TfrmSetTool::ApplyServiceToolCaptions()
{
    SetCaption(QStringLiteral("lblMileage"), lang("Lang_Info_lblMileage"));
    SetCaption(QStringLiteral("lblMileageUnit"), lang("lblMileageUnit"));
    SetCaption(QStringLiteral("mitem_MY_GetVal_PARA_use_capacity"), lang("Lang_Dev_GetValUseCapacity"));
    ApplyDeveloperMenuCaptions();
    // The raw command page and the RFID frame get their new texts here only if they exist at the
    // time of the language change.
    if (auto* raw = RawCommandPage.data())
        raw->FillLoadMethods();
    if (auto* rfid = qobject_cast<TfraRfidTest*>(RfidTestFrame.data()))
        rfid->InitLanguage();
}

// ---- Printer status and information ----

void TfrmSetTool::ApplyShownReadingsLanguage()
{
    auto* status = control<QTextEdit>(QStringLiteral("REStatus"));
    // The status is worded anew only while the box still shows exactly what btnGetStateClick put
    // there. If the box has been cleared or holds other text since, it is left alone.
    if (status != nullptr && shownStatus_ && status->toPlainText() == shownStatusText_) {
        status->setPlainText(statusBoxText(*shownStatus_));
        shownStatusText_ = status->toPlainText();
    }
    if (shownSpace_) {
        const QString caption = SpaceCaption(*shownSpace_);
        for (const char* name : {"lblSpace_Font", "lblSpace_File", "lblSpace"}) {
            auto* label = control<QLabel>(QLatin1String(name));
            // As with the status box, a label is changed only if it still shows the caption last
            // set; one that shows something else keeps it.
            if (label != nullptr && label->text() == shownSpaceText_)
                label->setText(caption);
        }
        // Stored after the loop, because all three labels must be compared with the old caption.
        shownSpaceText_ = caption;
    }
}

// Reads the status into the box. The button stays disabled during the exchange, and the box is
// cleared first, so an outcome other than Done leaves it empty rather than showing an old status.
void TfrmSetTool::btnGetStateClick()
{
    auto* button = control<QPushButton>(QStringLiteral("btnGetState"));
    auto* status = control<QTextEdit>(QStringLiteral("REStatus"));
    if (button == nullptr || status == nullptr)
        return;
    button->setEnabled(false);
    status->clear();
    {
        // The inner block ends the exchange before the button is enabled again.
        const ExchangeScope exchange(*this);
        const StatusQueryResult r = QueryPrinterStatus(ServiceContext::Current(), detectGeneration);
        if (r.outcome == ServiceOutcome::NoGeneration) {
            showNoGeneration();
        } else if (r.outcome == ServiceOutcome::Done) {
            // The decoded reply is kept, not just its text, so that ApplyShownReadingsLanguage can
            // word it in another language without asking the printer again.
            shownStatus_ = std::make_shared<const StatusDecoding>(r.decoding);
            status->setPlainText(statusBoxText(r.decoding));
            // Read back from the box instead of storing the string passed in: the later comparison
            // also uses toPlainText, and the box may hand text back in a slightly different form.
            shownStatusText_ = status->toPlainText();
        }
    }
    button->setEnabled(true);
}

// Reads version, serial number, cut count and mileage under a busy panel. The panel and the
// disabled button are undone at the end whatever the outcome, as no path returns in between.
void TfrmSetTool::btnGetPrinterInfoClick()
{
    auto* button = control<QPushButton>(QStringLiteral("btnGetPrinterInfo"));
    if (button == nullptr)
        return;
    button->setEnabled(false);
    showBusyPanel(lang("Lang_Word_WaitReadPrtBasicInfo"));
    // Every field starts empty, so that nothing of an earlier read or printer stays on show.
    const char* const fields[] = {"txtVersion", "txtNO", "txtCutTimes1", "txtMileage1"};
    for (const char* name : fields) {
        if (auto* e = control<QLineEdit>(QLatin1String(name))) {
            e->clear();
            // The placeholder may still hold the no-reply mark of an earlier read, which clear()
            // does not remove.
            e->setPlaceholderText(QString());
        }
    }
    {
        const ExchangeScope exchange(*this);
        const PrinterInfoResult r = QueryPrinterInfo(ServiceContext::Current(), detectGeneration);
        if (r.outcome == ServiceOutcome::NoGeneration) {
            showNoGeneration();
        } else if (r.outcome == ServiceOutcome::Done) {
            // Same order as fields, since the loop pairs them by index: entry 1 puts serialNo into
            // txtNO. A new field needs its place in both arrays and a higher loop limit.
            const PrinterInfoField* values[] = {&r.reading.version, &r.reading.serialNo, &r.reading.cutTimes,
                                                &r.reading.mileage};
            for (int i = 0; i < 4; ++i) {
                auto* e = control<QLineEdit>(QLatin1String(fields[i]));
                if (e == nullptr)
                    continue;
                // A field with neither a value nor the missing mark stays empty, without a
                // placeholder.
                if (values[i]->value)
                    e->setText(*values[i]->value);
                else if (values[i]->missing())
                    // Marked in the empty field only: the serial-number edit may be written back.
                    e->setPlaceholderText(lang("Lang_Info_NoReply"));
            }
        }
    }
    hideBusyPanel();
    button->setEnabled(true);
}

// Sends the text of the serial-number edit and reports the result. The outcomes are checked from
// the earliest obstacle on: port, blank number, generation, then the write itself, so at most one
// box appears here.
void TfrmSetTool::WriteSerialNo()
{
    const auto* serial = control<QLineEdit>(QStringLiteral("txtNO"));
    if (serial == nullptr)
        return;
    // Declared outside the block so that the exchange is over before a message box waits for the
    // user.
    SerialWriteResult r;
    {
        const ExchangeScope exchange(*this);
        // The leading :: picks the free function; without it the name would mean this method.
        r = ::WriteSerialNo(ServiceContext::Current(), serial->text(), detectGeneration);
    }
    if (r.outcome == ServiceOutcome::PortFailed)
        return; // the open routine has shown its box
    if (r.skipped) {
        // A blank serial number is never sent; the press still says so.
        core::showInfoBox(MsgTitleMessage, lang("Lang_Word_SerialNoEmpty"));
        return;
    }
    if (r.outcome == ServiceOutcome::NoGeneration) {
        showNoGeneration();
        return;
    }
    if (r.written) {
        core::showInfoBox(MsgTitleMessage, lang("msgSSC") + QStringLiteral("\r\n") + lang("msgSRP"));
        return;
    }
    QString text = lang("_Err_WriteData");
    // When the last text command was refused, the reason follows on a line of its own.
    if (const BuiltTextCommand refusal = LastTextCommandRefusal(); !refusal.ok())
        text += QStringLiteral("\r\n") + refusal.errorText();
    core::showErrorBox(MsgTitleError, text);
}

// ---- Function tests ----

void TfrmSetTool::DoAct(QAbstractButton* sender)
{
    if (sender == nullptr)
        return;
    FunctionTestResult r;
    {
        const ExchangeScope exchange(*this);
        // The button's object name selects the test, so renaming a button in the form breaks the
        // link.
        r = RunFunctionTest(sender->objectName(), ServiceContext::Current());
    }
    if (r.outcome == ServiceOutcome::NoGeneration) {
        showNoGeneration();
        return;
    }
    // The head tests print nothing the user may be waiting for at the window: they confirm what was sent.
    const QString name = sender->objectName();
    if (r.outcome == ServiceOutcome::Done &&
        (name == QLatin1String("btnPrintModel") || name == QLatin1String("Button13"))) {
        // One step written is enough for the confirmation; with none written the write error is
        // shown. Both ways return before the dialog switch below.
        if (r.stepsWritten > 0)
            core::showInfoBox(MsgTitleMessage, lang("Lang_Word_HeadTestSent"));
        else
            core::showErrorBox(MsgTitleError, lang("_Err_WriteData"));
        return;
    }
    // A test may ask for a dialog instead of, or after, its commands. It opens here, when the
    // test's own exchange has already ended, so the dialogs that need an exchange start a new one.
    switch (r.dialog) {
    case TestDialog::TemplateOffsets: {
        TForm12 dialog(CurrentDevPrt(), this);
        TForm12::SetCurrentForm(&dialog);
        dialog.exec();
        // The current-form pointer refers to a local dialog, so it must be reset before the dialog
        // is destroyed at the end of this case.
        TForm12::SetCurrentForm(nullptr);
        break;
    }
    case TestDialog::AdvancedCalibration: {
        // The port stays open while the dialog is up and is closed when it has gone.
        {
            // Declared before the dialog and so destroyed after it: the exchange covers the
            // dialog's whole life, its clean-up included.
            const ExchangeScope exchange(*this);
            TForm3 dialog(ServiceDialogHost(), this);
            dialog.exec();
        }
        ClosePort();
        break;
    }
    case TestDialog::DisplayLanguage: {
        // As above, the exchange outlasts the dialog, but no ClosePort follows here.
        const ExchangeScope exchange(*this);
        TfrmDisplayLang dialog(ServiceDialogHost(), CurrentDevPrt(), this);
        dialog.exec();
        break;
    }
    case TestDialog::None:
        break;
    }
}

// The result is carried out of the block so that the exchange has ended when the message box
// opens.
void TfrmSetTool::btnSwtToTstPgmClick()
{
    bool written = false;
    {
        const ExchangeScope exchange(*this);
        written = SwitchToTestProgram();
    }
    if (written)
        core::showInfoBox(MsgTitleMessage, lang("msgSRP"));
    else
        core::showErrorBox(MsgTitleError, lang("_Err_WriteData"));
}

// Places the test buttons for the current model. The free function of the same name decides
// visibility, enabling and slot; this method applies them to the widgets and sizes the grid to
// fit.
void TfrmSetTool::LayoutTestButtons()
{
    QWidget* grid = control(QStringLiteral("pnlTestButtons"));
    if (grid == nullptr)
        return;
    ServiceContext ctx = ServiceContext::Current();
    // Filled in here from the window's own setting, where a value other than 0 counts as yes.
    ctx.modelInHideList = ModelInHideList != 0;
    int bottom = 0;
    for (const TestButtonState& s : ::LayoutTestButtons(ctx)) {
        auto* b = grid->findChild<QAbstractButton*>(s.name);
        if (b == nullptr)
            continue;
        b->setVisible(s.visible);
        b->setEnabled(s.enabled);
        b->setToolTip(QString());
        // A negative slot means no place in the grid: the button is not moved and adds nothing to
        // the height.
        if (s.slot >= 0) {
            const TestSlotPosition at = PlaceTestButton(s.slot, kTestButtonHeight, kTestButtonWidth);
            b->move(at.left, at.top);
            // Takes the maximum, so the slots may come in any order.
            bottom = qMax(bottom, at.top + kTestButtonHeight);
        }
    }
    // Width is 3 * 23 + 2 * 179 = 427 pixels. Height is the lowest button edge plus 17; with no
    // button placed, just 17.
    grid->setMinimumSize(3 * kTestGridMargin + 2 * kTestButtonWidth, bottom + 17);
}

// Sends one test query on a freshly opened port. Closing first drops a connection left open, and
// the port is closed again after the query.
void TfrmSetTool::TestGetValUseCapacity()
{
    const ExchangeScope exchange(*this);
    ClosePort();
    if (!OpenPortIfClosed())
        return;
    (void)ReadPending();
    // Pending input has just been read away, so that old bytes are not taken for the reply. The
    // raw string keeps the inner quotation marks, which are part of what is sent.
    const QByteArray reply = TestGetVal(QByteArrayView(R"("use_capacity")"));
    // Only the debug log sees the reply.
    DebugLog(QStringLiteral("TestGetVal use_capacity: ") + BytesToHexText(reply));
    ClosePort();
}

// Shows the RFID test tab if the model has the feature or is in the fixed list, and hides it
// otherwise.
void TfrmSetTool::AdaptRfidTestPage()
{
    const ServiceContext ctx = ServiceContext::Current();
    SetTabPageVisible(control(QStringLiteral("tabRfidTest")),
                      ctx.HasFeature("FTNNo_RfidTest_SupportStyle__01_IsY") || ctx.ModelIn(",qH5K,Fleto,RK67,"));
}
