// Writing all settings from the main window: the input checks, then every ticked row, save, reset and the result.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_boxes.h"
#include "mainwindow/frm_SetTool_other_pages.h"
#include "mainwindow/pages/basic_write_refusal.h"
#include "mainwindow/read_thread.h"

#include "core/dialog_service.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/protocol_generation.h"
#include "mainwindow/write_validation.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoVar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLoggingCategory>

namespace
{

// Writes the ticked settings of all pages to the printer. The inputs are checked and the commands
// planned before the port is touched; once the port is open and the generation known, the same
// values are planned and checked again, because the paths depend on it. WriteAllSettings then
// carries out the planned steps in order, gathers the failed rows as text and reports them
// together at the end. The helpers above it collect inputs, build messages and send one page each.
Q_LOGGING_CATEGORY(lcWriteAll, "pu.mainwindow.writeall")

// Size of the success message window (pixels).
constexpr int kSuccessHeight = 113;
constexpr int kSuccessWidth = 396;
// Room for each further line of the message (pixels).
constexpr int kLineHeight = 18;
// DiscardReply: at most 256 bytes, two tries of 100 ms.
constexpr int kDiscardReplyBytes = 256;
constexpr int kDiscardReplyMs = 200;

// Looks for a line edit first, then a combo box. A control that does not exist gives the same
// empty text as an empty one.
QString textOf(const TfrmSetTool& w, const char* name)
{
    if (const auto* edit = w.control<QLineEdit>(QLatin1String(name)))
        return edit->text();
    if (const auto* combo = w.control<QComboBox>(QLatin1String(name)))
        return combo->currentText();
    return QString();
}

// Gives -1 both for a missing box and for one with nothing selected.
int indexOf(const TfrmSetTool& w, const char* name)
{
    const auto* combo = w.control<QComboBox>(QLatin1String(name));
    return combo != nullptr ? combo->currentIndex() : -1;
}

bool visibleOf(const TfrmSetTool& w, const char* name)
{
    const QWidget* c = w.control(QLatin1String(name));
    // Asks isHidden, not isVisible: a control on a tab that is not in front is not visible, yet it
    // has not been hidden itself and still counts as shown.
    return c != nullptr && !c->isHidden();
}

// Gathers what the checks need into plain data, so that they do not touch widgets. Without model
// data the model fields keep their defaults.
ValidationInputs validationInputs(const TfrmSetTool& w)
{
    ValidationInputs in;
    if (ZumoVar != nullptr) {
        in.model = ZumoVar->GetCurPrtName();
        in.densityMin = ZumoVar->DensityMin;
        in.densityMax = ZumoVar->DensityMax;
        in.paperSensorGapIndex = ZumoVar->PaperSensorGapIndex;
        in.sensorSelectTransmissiveIndex = ZumoVar->SensorSelectTransmissiveIndex;
        in.sensorSelectReflectiveIndex = ZumoVar->SensorSelectReflectiveIndex;
        in.netSwitchOnCaption = ZumoVar->GetNetSwitchOnCaption();
        in.wlanSwitchOnCaption = ZumoVar->GetWlanSwitchOnCaption();
        in.wlanModeApCaption = ZumoVar->GetWlanModeApCaption();
    }
    in.maxLenText = textOf(w, "txtMaxiMumLen");
    in.densityText = textOf(w, "txtDensity");
    in.paperSensorIndex = indexOf(w, "cmbPaperSensor");
    in.sensorSelectIndex = indexOf(w, "cmbSensorSelect");
    in.btPinText = textOf(w, "txtBTPWD");
    in.netSwitchVisible = visibleOf(w, "cmbNetSwitch");
    in.wlanSwitchVisible = visibleOf(w, "cmbWSwitch");
    in.netSwitchText = textOf(w, "cmbNetSwitch");
    in.wlanSwitchText = textOf(w, "cmbWSwitch");
    in.wifiPwdText = textOf(w, "txtWPWD");
    in.wifiModeText = textOf(w, "cmbWifiMode");
    in.wifiApPwdNeededIndex = indexOf(w, "cmbWifiAP_PwdNeeded");
    // Rows shown empty after a failed read are not written, so their values are not checked.
    if (w.BasicValues) {
        for (int i = 0; i < kBasicRowCount; ++i) {
            const BasicRowValue& v = w.BasicValues->rows[std::size_t(i)];
            // Both conditions matter: a row whose read failed but which holds a valid value now is
            // checked like the rest.
            if (v.notRead && !v.valid)
                in.notRead.insert(Latin1Text(BasicRowDef(BasicRow(i)).control));
        }
    }
    // The same rule for the other pages, which keep their rows by id in two sets.
    for (const QString& id : w.OtherNotRead) {
        if (!w.OtherValid.contains(id))
            in.notRead.insert(id);
    }
    return in;
}

// One line per ticked row that the write leaves out (its read failed, or it is empty), in write order.
QStringList skippedLines(const BasicPageState& state, const BasicWritePlan& basic, const OtherWritePlans& other)
{
    QStringList lines;
    // Basic rows are listed with the not-read cause throughout; the other pages' rows bring their
    // own cause and caption.
    for (const BasicRow row : basic.skipped)
        lines << SkippedRowLine(state.CaptionOf(row), PageSkipCause::NotRead);
    // This order sets the order of the lines in the message, so a new page must be added here or
    // its skipped rows go unnamed.
    for (const PageWritePlan* plan : {&other.second, &other.zpl, &other.dpl, &other.comm, &other.bt, &other.eth,
                                      &other.wlan, &other.codePage}) {
        for (const PageSkip& skip : plan->skipped)
            lines << SkippedRowLine(skip.caption, skip.cause);
    }
    return lines;
}

// The message naming the first basic row whose value cannot be sent; empty when every row can be.
QString refusalMessage(const BasicPageState& state, const BasicPageValues& values, const BasicWritePlan& plan)
{
    // Stops at the first refusal: the user corrects one value at a time, and the log gets the
    // control name and reason.
    const std::optional<BasicRefusal> refusal = FirstBasicRefusal(state, values, plan);
    if (!refusal)
        return QString();
    const std::string_view control = BasicRowDef(refusal->row).control;
    qCWarning(lcWriteAll) << "row not written:" << QLatin1String(control.data(), qsizetype(control.size()))
                          << refusal->reason;
    return BasicRefusalMessage(*refusal, state.CaptionOf(refusal->row));
}

// Sends the basic page's steps on the open port; returns the failure lines of the rows not written.
QString sendBasicPage(const BasicPageState& state, const BasicWritePlan& plan, const QString& failText)
{
    QString failed;
    // The start value has no meaning; it is not looked at until anyFailed is set.
    BasicRow lastFailed = BasicRow::Ribbon;
    bool anyFailed = false;
    for (const BasicWriteStep& step : plan.steps) {
        bool notWritten = false;
        if (step.path == ParamPath::Text) {
            const QByteArray word(step.word.data(), qsizetype(step.word.size()));
            // The Set calls return true when the value was not written, hence the name of the
            // flag.
            notWritten = SetValLower(word, step.value);
        } else {
            int success = 0;
            if (step.keyType == KeyTypeByte)
                notWritten = SetKeyByte(KeyTypeByte, success, step.number, state.zone, step.key);
            else if (step.keySigned)
                notWritten = SetKeySmallInt(KeyTypeWord, step.number, state.zone, step.key);
            else if (step.keyType == KeyTypeWord)
                notWritten = SetKeyWord(KeyTypeWord, step.number, state.zone, step.key);
            else
                notWritten = SetKeyDword(KeyTypeDword, step.number, state.zone, step.key);
        }
        // A row of several commands is listed once.
        if (notWritten && !(anyFailed && lastFailed == step.row)) {
            // Only neighbouring failures of one row are merged: steps A, A, B that all fail give
            // two lines, for A and B. The steps of a row must therefore stand together in the
            // plan.
            failed += state.CaptionOf(step.row) + failText + QStringLiteral("\r\n");
            lastFailed = step.row;
            anyFailed = true;
        }
    }
    return failed;
}

// The write step of each page after the basic one.
WriteStep writeStepOf(ReadPage page)
{
    switch (page) {
    case ReadPage::Second: return WriteStep::SecondPage;
    case ReadPage::Dpl: return WriteStep::DplPage;
    case ReadPage::Comm: return WriteStep::CommPage;
    case ReadPage::Bt: return WriteStep::BtPage;
    case ReadPage::Eth: return WriteStep::EthPage;
    case ReadPage::Wlan: return WriteStep::WlanPage;
    case ReadPage::Zpl: return WriteStep::ZplPage;
    case ReadPage::CodePage: return WriteStep::CodePage;
    // The basic page leaves the switch and gets its step from the return below.
    case ReadPage::Basic: break;
    }
    return WriteStep::BasicPage;
}

// The other pages' commands for the pages whose write step runs for the printer.
OtherWritePlans planOtherPages(const PageState& state, const PageValues& values, const WritePlanInputs& in)
{
    // Planned with no rows, as only the presence of the page steps is looked at here.
    const WritePlan steps = PlanWrite(in, {});
    // A page is planned only if its write step is in the list, so its rows are neither checked nor
    // sent for a printer that does not take them.
    return PlanOtherWrites(state, values, [&steps](ReadPage page) {
        const WriteStep step = writeStepOf(page);
        for (const PlannedStep& s : steps.steps) {
            if (s.step == step)
                return true;
        }
        return false;
    });
}

// The message naming the first row of the other pages whose value cannot be sent; empty when none.
QString otherRefusalMessage(const OtherWritePlans& plans)
{
    const std::optional<PageRefusal> refusal = plans.FirstRefusal();
    if (!refusal)
        return QString();
    qCWarning(lcWriteAll) << "row not written:" << refusal->row << refusal->detail;
    return PageRefusalMessage(*refusal);
}

// Sends one page's commands; returns the failure lines of its rows not written.
QString sendOtherPage(const PageState& state, const PageWritePlan& plan, const QString& failText)
{
    QString failed;
    // The call sends the page and returns the rows it could not write; an id without a row
    // definition is listed by the id itself.
    for (const QString& row : SendPageSteps(plan, state.zone)) {
        const PageRow* def = OtherPageRowOf(row);
        failed += (def != nullptr ? state.CaptionOf(*def) : row) + failText + QStringLiteral("\r\n");
    }
    return failed;
}

WritePlanInputs writeInputs(const BasicPageState& state, const TfrmSetTool& w)
{
    WritePlanInputs in;
    // Read from the global at the time of the call, so inputs built before the detection carry the
    // earlier generation. That is why WriteAllSettings builds them again afterwards.
    in.generation = ProtocolGeneration;
    in.model = state.ctx.model;
    in.paramZone = ParamZone;
    // The visibility of this button stands for the production line in the plan.
    in.productionLineShown = visibleOf(w, "Button9");
    return in;
}

} // namespace

// Entry point of the write button. Exceptions end here, since they must not pass through Qt's
// event handling, and the port is closed so that a broken write does not leave it open.
void TfrmSetTool::btnSetClick()
{
    // A press during a read, a long action or another exchange is ignored, which keeps two
    // exchanges off the port.
    if (IsReading() || IsLongActionRunning() || IsExchangeRunning())
        return;
    try {
        WriteAllSettings();
    } catch (const std::exception& e) {
        qCWarning(lcWriteAll) << "write button failed:" << e.what();
        ClosePortQuiet();
    } catch (...) {
        qCWarning(lcWriteAll) << "write button failed";
        ClosePortQuiet();
    }
}

// Runs the checks and shows the first failure. The leading :: in the call picks the free function,
// not this method again.
bool TfrmSetTool::ValidateSettings()
{
    const ValidationResult checked = ::ValidateSettings(validationInputs(*this));
    // A trimmed PIN or password goes back into its edit even when another check fails. The values
    // to send are read from the window after this, so they are the trimmed ones.
    if (checked.btPinTrimmed)
        if (auto* pin = control<QLineEdit>(QStringLiteral("txtBTPWD")))
            pin->setText(*checked.btPinTrimmed);
    if (checked.wifiPwdTrimmed)
        if (auto* pwd = control<QLineEdit>(QStringLiteral("txtWPWD")))
            pwd->setText(*checked.wifiPwdTrimmed);
    if (!checked.ok()) {
        ShowWindowInfo(ValidationMessage(*checked.failure));
        return false;
    }
    return true;
}

// Does the whole write. Problems found before sending return early with their own message; once
// the steps run, a failed row does not stop the others.
void TfrmSetTool::WriteAllSettings()
{
    // 1. The inputs; a failed check sends nothing. So does a row whose value cannot be sent.
    if (!ValidateSettings())
        return;
    BasicPageState state = BasicPageStateOf(*this);
    // Values and ticks are taken from the window once and used for both plannings, so the second
    // check judges the same input as the first.
    const BasicPageValues values = ShownBasicValues(*this);
    const RwTicks ticks = BasicTicks(*this);
    BasicWritePlan basic = PlanBasicWrite(state, values, ticks);
    if (const QString refusal = refusalMessage(state, values, basic); !refusal.isEmpty()) {
        ShowWindowInfo(refusal);
        return;
    }
    PageState pageState = OtherPageStateOf(*this, state);
    const PageValues pageValues = ShownOtherValues(*this);
    // This first plan rests on the generation known so far and serves to refuse bad values before
    // the port is opened.
    OtherWritePlans other = planOtherPages(pageState, pageValues, writeInputs(state, *this));
    if (const QString refusal = otherRefusalMessage(other); !refusal.isEmpty()) {
        ShowWindowInfo(refusal);
        return;
    }

    // Held until the method returns, so the result message is also shown within the exchange.
    const ExchangeScope exchange(*this);
    // 2. and 3. The port and the generation.
    if (!OpenPortIfClosed())
        return;
    ProtocolGeneration = DetectProtocolGeneration();
    // Generation 0 means that none was found; nothing has been written yet, so closing the port is
    // enough.
    if (ProtocolGeneration == 0) {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("FormDownloadFont_ErrIO")));
        ClosePort();
        return;
    }
    // The paths depend on the generation just detected: plan again, and check again.
    state = BasicPageStateOf(*this);
    basic = PlanBasicWrite(state, values, ticks);
    if (const QString refusal = refusalMessage(state, values, basic); !refusal.isEmpty()) {
        // The port is closed before the message, which may stay open for as long as the user
        // likes.
        ClosePort();
        ShowWindowInfo(refusal);
        return;
    }
    pageState = OtherPageStateOf(*this, state);
    // Uses fresh inputs, as the new generation may add or drop whole pages.
    other = planOtherPages(pageState, pageValues, writeInputs(state, *this));
    if (const QString refusal = otherRefusalMessage(other); !refusal.isEmpty()) {
        ClosePort();
        ShowWindowInfo(refusal);
        return;
    }

    const WritePlanInputs planIn = writeInputs(state, *this);
    std::vector<PreparedRow> rows;
    for (const BasicWriteStep& step : basic.steps) {
        const ParamRow& row = BasicRowDef(step.row);
        const QString flag = QString::fromLatin1(row.flag.data(), qsizetype(row.flag.size()));
        // Neighbouring steps with one flag make one prepared row, which keeps the first step's
        // value: flags A, A, B give two rows.
        if (rows.empty() || rows.back().flag != flag)
            rows.push_back(PreparedRow{.flag = flag,
                                       .label = QString::fromLatin1(row.label.data(), qsizetype(row.label.size())),
                                       .value = step.value});
    }
    // From here on the plan alone decides which steps run and in what order; the switch below just
    // carries them out.
    const WritePlan plan = PlanWrite(planIn, rows);

    // Every ticked row that is not sent is named in the result, whatever else it says.
    const QString skipped = SkippedRowsText(skippedLines(state, basic, other));
    // With nothing skipped the text passes through unchanged; otherwise the list follows after a
    // blank line.
    const auto withSkipped = [&skipped](const QString& text) {
        return skipped.isEmpty() ? text : text + QStringLiteral("\r\n\r\n") + skipped;
    };
    // Collects one line per failure over all steps. Later steps look at it: while it is empty, the
    // write counts as successful.
    QString failed;
    const QString failText = core::langText(QStringLiteral("_Err_WriteData"));
    bool closed = false;
    for (const PlannedStep& step : plan.steps) {
        qCDebug(lcWriteAll) << "step" << WriteStepName(step.step);
        int success = 0;
        switch (step.step) {
        case WriteStep::UnlockParamZone:
            (void)DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdUnlockPara));
            break;
        case WriteStep::BasicPage:
            // Failures are added to the text and the loop goes on, so the rows after a failed one
            // are still sent.
            failed += sendBasicPage(state, basic, failText);
            break;
        case WriteStep::SecondPage:
            failed += sendOtherPage(pageState, other.second, failText);
            break;
        case WriteStep::ZplPage:
            failed += sendOtherPage(pageState, other.zpl, failText);
            break;
        case WriteStep::DplPage:
            failed += sendOtherPage(pageState, other.dpl, failText);
            break;
        case WriteStep::CommPage:
            failed += sendOtherPage(pageState, other.comm, failText);
            break;
        case WriteStep::BtPage:
            failed += sendOtherPage(pageState, other.bt, failText);
            break;
        case WriteStep::EthPage:
            failed += sendOtherPage(pageState, other.eth, failText);
            break;
        case WriteStep::WlanPage:
            failed += sendOtherPage(pageState, other.wlan, failText);
            break;
        case WriteStep::CodePage:
            failed += sendOtherPage(pageState, other.codePage, failText);
            break;
        case WriteStep::SaveParamZone:
            // True means failure here too. No row belongs to this step, so the command's name
            // stands in the message.
            if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdSaveParamZone)))
                failed += QStringLiteral("save_param_zone") + failText + QStringLiteral("\r\n");
            break;
        case WriteStep::DropPendingInput:
            (void)ReadPending();
            break;
        case WriteStep::SaveDefaultSettings:
            // The factory's default set is what a successful write sent; after a failed one it stays.
            if (failed.isEmpty()) {
                QString error;
                // A failure to save the file is added to the same text and so turns the final
                // message into an error, although the printer took the values.
                if (!SaveDefaultSettings(selectedModelText(), &error))
                    failed += core::langText(QStringLiteral("ParamFile_DefaultsSaveFailed")).arg(error) +
                              QStringLiteral("\r\n");
            }
            break;
        case WriteStep::ResetPrinter:
            (void)DoCmdAndClose("\"reset_printer\"");
            break;
        case WriteStep::DiscardReply:
            // Needs an open port; if it cannot be had, the step is passed over without counting as
            // a failure.
            if (EnsurePortOpen())
                (void)DiscardPendingInput(kDiscardReplyBytes, kDiscardReplyMs);
            break;
        case WriteStep::ClosePort:
            ClosePort();
            // Remembered so that the end of the method does not close the port a second time.
            closed = true;
            break;
        case WriteStep::SuccessMessage:
            // Despite its name, this step also reports failure. The success window grows by 18
            // pixels a line: if the skipped text holds one line break, 1 + 2 for the blank line
            // and its break makes 3, so 113 + 3 * 18 = 167. With nothing skipped it stays at 113.
            if (!failed.isEmpty())
                core::showErrorBox(MsgTitleError, withSkipped(failed));
            else if (GlobalVar != nullptr)
                GlobalVar->ShowMessageDialog(withSkipped(SuccessMessageText(planIn)),
                                             kSuccessHeight + kLineHeight * int(skipped.count(u'\n') + 2 * !skipped.isEmpty()),
                                             kSuccessWidth);
            else
                core::showInfoBox(QString(), withSkipped(SuccessMessageText(planIn)));
            break;
        default:
            // The other pages' writers and the default set of the production line come with those pages.
            break;
        }
    }
    // Covers plans without a close step, so that the port does not stay open after the write.
    if (!closed)
        ClosePortQuiet();
}
