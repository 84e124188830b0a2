// Applying the selected printer model in the main window: names, the port choice per model, protocol
// detection.
#include "mainwindow/model_apply.h"

#include "core/cmds_library.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/fw_version_check.h"
#include "mainwindow/protocol_generation.h"
#include "mainwindow/startup_connect.h"
#include "platform/printer_link.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlConst_PrtName.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "transfer/transfer_state.h"

#include <QLoggingCategory>

// Carries a newly selected printer model through the whole main window. ApplyCurPrtModel takes the
// names from the combo, settles the port from the stored choice, detects the protocol generation
// on that port, then refills lists, adapts pages and starts the connection. The port choice runs
// through process-wide strings: the resolved port is first written into the default of its kind,
// and ApplyPortTypeChoice reads it back from there. The order is therefore fixed: names, port,
// generation, pages, connection.
Q_LOGGING_CATEGORY(lcModelApply, "mainwindow.modelapply")

namespace
{

// Sets a byte for the lifetime of the guard and puts `restore` back when it ends, also on an exception.
class ByteGuard
{
public:
    // The value put back is the caller's `restore`, not what the target held before. The target is
    // held by reference and must outlive the guard.
    ByteGuard(std::uint8_t& target, std::uint8_t value, std::uint8_t restore)
        : target_(target), restore_(restore)
    {
        target_ = value;
    }
    ~ByteGuard() { target_ = restore_; }
    ByteGuard(const ByteGuard&) = delete;
    ByteGuard& operator=(const ByteGuard&) = delete;

private:
    std::uint8_t& target_;
    std::uint8_t restore_;
};

// The caption of the selected port-type item; empty when nothing is selected.
QString selectedPortCaption(const SetToolView& view)
{
    const QStringList items = view.portTypeItems();
    const int index = view.portTypeIndex();
    // The index can be -1 with no selection, hence the check at both ends.
    return index >= 0 && index < items.size() ? items.at(index) : QString();
}

// A text that may stand as a value in an ini line: no line break or other control character.
bool fitsIniValue(const QString& text)
{
    // A tab (0x09) or a line feed (0x0A) is refused, a space (0x20) or an accented letter passes.
    // Empty text passes too.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

// Replaces the process-wide default that DefaultPortOfKind later returns for this kind. USB falls
// into the default branch, so UsbPortSetting stays as it is.
void setKindDefault(int kind, const QString& port)
{
    switch (kind) {
    case PortKindCom:
        ComPortSetting = port;
        break;
    case PortKindLpt:
        LptPortSetting = port;
        break;
    case PortKindNet:
        NetPortSetting = port;
        break;
    default:
        break;
    }
}

// Sets the device object's and the text layer's port string together.
void setCurrentPort(const QString& port)
{
    // Without a device object just the text layer's string changes.
    if (TDevPrt* dev = CurrentDevPrt())
        dev->PortName = port;
    PortSetting = port;
}

} // namespace

// ---- Model names ----

void GetSelPrtNames(const SetToolView& view, QString& display, QString& base)
{
    display = view.selectedModelText();
    base = IsInCommaList(display, QString::fromLatin1(ModelsKeepingDisplayName))
               ? display
               : GetBaseModelName(display, BaseNameForSelectedModel);
}

void GetPrtNamesByIndex(const SetToolView& view, int index, QString& display, QString& base)
{
    display = view.modelTextAt(index);
    base = IsInCommaList(display, QString::fromLatin1(ModelsKeepingDisplayName))
               ? display
               : GetBaseModelName(display, BaseNameForComboEntry);
}

void SelectPrtModel(SetToolView& view, const QString& displayName)
{
    // Compares display names, not base names, so two entries that share a base name stay distinct.
    const int count = view.modelCount();
    for (int i = 0; i < count; ++i) {
        QString display;
        QString base;
        GetPrtNamesByIndex(view, i, display, base);
        if (display == displayName) {
            view.setModelIndex(i);
            return;
        }
    }
}

void SelectPrtModelIfNone(SetToolView& view, const QString& displayName)
{
    if (view.modelIndex() < 0)
        SelectPrtModel(view, displayName);
}

// ---- Port kinds and captions ----

void CaptionOfPortType(int kind, QString& caption)
{
    // The fixed words stand in while the language object does not exist yet.
    const bool lang = ConstLangV != nullptr;
    switch (kind) {
    case PortKindUsb:
        caption = lang ? ConstLangV->PortWordUsb : QStringLiteral("USB");
        break;
    case PortKindCom:
        caption = lang ? ConstLangV->PortWordCom : QStringLiteral("COM");
        break;
    case PortKindLpt:
        caption = lang ? ConstLangV->PortWordLpt : QStringLiteral("LPT");
        break;
    case PortKindNet:
        caption = lang ? ConstLangV->PortWordEth : QStringLiteral("ETH");
        break;
    default:
        caption.clear();
        break;
    }
}

QString CaptionOfPortType(int kind)
{
    QString caption;
    CaptionOfPortType(kind, caption);
    return caption;
}

int PortTypeOfCaption(const QString& caption)
{
    // Compares with captions built from the current language words. A caption made with other
    // words gives PortKindNone, so the combo has to be refilled after the words change.
    for (int kind = PortKindUsb; kind <= PortKindNet; ++kind) {
        if (caption == CaptionOfPortType(kind))
            return kind;
    }
    return PortKindNone;
}

void SelectPortTypeCaption(SetToolView& view, const QString& caption)
{
    const int index = static_cast<int>(view.portTypeItems().indexOf(caption));
    if (index >= 0)
        view.setPortTypeIndex(index);
}

QStringList PortTypeCaptionsForModel(const QString& baseModel)
{
    // The USB-only feature is tested first and therefore wins over the ModelsWithoutLpt list.
    if (IsFtnEnabled(QString::fromLatin1(FTNNo_PortType1), baseModel))
        return {CaptionOfPortType(PortKindUsb)};
    if (IsInCommaList(baseModel, QString::fromLatin1(ModelsWithoutLpt)))
        return {CaptionOfPortType(PortKindUsb), CaptionOfPortType(PortKindCom),
                CaptionOfPortType(PortKindNet)};
    return {CaptionOfPortType(PortKindUsb), CaptionOfPortType(PortKindCom), CaptionOfPortType(PortKindLpt),
            CaptionOfPortType(PortKindNet)};
}

int PortKindOfPortString(const QString& port)
{
    if (port.trimmed().isEmpty())
        return PortKindNone;
    // The bytes need a named variable: the string_view below points into them and a temporary
    // would be gone too early.
    const QByteArray utf8 = port.toUtf8();
    const printer_link::ParsedPort parsed = printer_link::parsePortString(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (parsed.result != printer_link::Ok)
        return PortKindNone;
    switch (parsed.spec.kind) {
    case printer_link::PortKind::Usb:
        return PortKindUsb;
    case printer_link::PortKind::Serial:
        return PortKindCom;
    case printer_link::PortKind::Parallel:
        return PortKindLpt;
    case printer_link::PortKind::Network:
        return PortKindNet;
    }
    return PortKindNone;
}

QString DefaultPortOfKind(int kind)
{
    switch (kind) {
    case PortKindUsb:
        return UsbPortSetting;
    case PortKindCom:
        return ComPortSetting;
    case PortKindLpt:
        return LptPortSetting;
    case PortKindNet:
        return NetPortSetting;
    default:
        return QString();
    }
}

PortResolution ResolveStoredPort(const StoredPortChoice& stored)
{
    PortResolution r;
    static const QStringList kinds = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4")};
    // Compared as text, so "01", " 1", "5" and an empty text all leave the result unusable. After
    // this check toInt cannot fail.
    if (!kinds.contains(stored.kindText))
        return r;
    r.kindUsable = true;
    r.kind = stored.kindText.toInt();
    if (stored.port.isEmpty()) {
        // An empty port is an ordinary case and sets no flag; storedPortIgnored is kept for a port
        // that was stored but does not fit. Kind "2" with a network port string gives
        // ComPortSetting and the flag.
        r.port = DefaultPortOfKind(r.kind);
    } else if (PortKindOfPortString(stored.port) == r.kind) {
        r.port = stored.port;
    } else {
        // A port string of another kind (or none at all) would open a different port than the kind
        // shown in the combo: the kind's default is used instead.
        r.port = DefaultPortOfKind(r.kind);
        r.storedPortIgnored = true;
    }
    return r;
}

void StorePortOfModel(const QString& display, int kind)
{
    if (ZumoVar == nullptr)
        return;
    const QString prtKey = ZumoVar->GetLastPrtKey(display);
    const QString kindKey = ZumoVar->GetLastPortTypeIdKey(display);
    // One unusable key stops both writes, so a kind is not stored without its model entry.
    if (prtKey.isEmpty() || kindKey.isEmpty()) {
        qCWarning(lcModelApply) << "model name not usable as a key; port choice not stored:" << display;
        return;
    }
    // The || stops at the first failure: when the name cannot be written, the kind is not
    // attempted.
    if (!ZumoVar->WriteSysPmValue(ZumoVar->LastPrtPortSection, prtKey, display) ||
        !ZumoVar->WriteSysPmValue(ZumoVar->LastPrtPortSection, kindKey, QString::number(kind)))
        qCWarning(lcModelApply) << "the port choice of" << display << "could not be stored";
}

void ApplyPortTypeChoice(SetToolView& view)
{
    QString display;
    QString base;
    GetSelPrtNames(view, display, base);
    const QString caption = selectedPortCaption(view);
    // Runs before the test for PortKindNone below. A caption without a kind is stored as 0, which
    // ResolveStoredPort later treats as unusable.
    StorePortOfModel(display, PortTypeOfCaption(caption));

    const int kind = PortTypeOfCaption(caption);
    const QString buttonCaption = kind == PortKindUsb ? core::langText(QStringLiteral("Lang_AutoUSB"))
                                                      : core::langText(QStringLiteral("btnPortSet"));
    // Enabling goes by position in the combo, the button text by kind.
    view.setPortSetButton(view.portTypeIndex() > 0, buttonCaption);
    if (kind == PortKindNone)
        return;

    // Takes the default of the kind, not the port stored for the model. applyPortPart therefore
    // puts the resolved port into that default before calling here.
    setCurrentPort(DefaultPortOfKind(kind));
    if (TDevPrt* dev = CurrentDevPrt())
        dev->PortTypeId = kind;
    if (GlobalVar != nullptr)
        GlobalVar->PortKind = kind;
    // USB alone writes its port string here; for the other kinds the model's stored port stays
    // untouched.
    if (kind == PortKindUsb && ZumoVar != nullptr) {
        const QString portKey = ZumoVar->GetLastPrtPortKey(display);
        if (!portKey.isEmpty() && !ZumoVar->WriteSysPmValue(ZumoVar->LastPrtPortSection, portKey, UsbPortSetting))
            qCWarning(lcModelApply) << "the USB port of" << display << "could not be stored";
    }
}

void PortTypeChanged(SetToolView& view)
{
    if (view.PortTypeChangeEnabled == 1)
        ApplyPortTypeChoice(view);
}

// ---- Model application ----

namespace
{

// Step 5: the port-type combo and the port string for the model.
void applyPortPart(SetToolView& view, const QString& display, const QString& base)
{
    // While this is 0, PortTypeChanged ignores the combo's change events, so refilling the list
    // does not store a half-made choice. It ends as 1 whatever it was before. The direct call to
    // ApplyPortTypeChoice below is not held back, as the test sits in PortTypeChanged.
    const ByteGuard guard(view.PortTypeChangeEnabled, 0, 1);

    view.setPortTypeItems(PortTypeCaptionsForModel(base));

    StoredPortChoice stored;
    const QString prtKey = ZumoVar->GetLastPrtKey(display);
    const QString kindKey = ZumoVar->GetLastPortTypeIdKey(display);
    const QString portKey = ZumoVar->GetLastPrtPortKey(display);
    // With an unusable key `stored` stays empty, its kind is then not usable, and the combo's own
    // selection decides.
    if (!prtKey.isEmpty() && !kindKey.isEmpty() && !portKey.isEmpty()) {
        (void)ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, prtKey); // read and not used
        stored.kindText = ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, kindKey);
        stored.port = ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, portKey);
    }

    const PortResolution r = ResolveStoredPort(stored);
    if (r.storedPortIgnored)
        qCWarning(lcModelApply) << "stored port" << stored.port << "is not of kind" << r.kind << "; using"
                                << r.port;
    if (r.kindUsable) {
        // A stored kind that the model does not offer, such as LPT for DYY-11VK, finds no item and
        // leaves the selection as it was.
        SelectPortTypeCaption(view, CaptionOfPortType(r.kind));
        if (GlobalVar != nullptr)
            GlobalVar->ModelPortKind = r.kind;
        setCurrentPort(r.port);
        // Hands the resolved port to ApplyPortTypeChoice, which reads the kind's default; without
        // this line a COM, LPT or network port stored for the model would be lost again. The
        // default also serves later models that have no stored port of this kind.
        setKindDefault(r.kind, r.port);
    }
    // Reached with no usable stored kind or no matching item. Item 0 is USB in every list
    // PortTypeCaptionsForModel returns, so the USB values fit it.
    if (view.portTypeIndex() < 0) {
        view.setPortTypeIndex(0);
        if (GlobalVar != nullptr)
            GlobalVar->ModelPortKind = PortKindUsb;
        setCurrentPort(UsbPortSetting);
    }

    StorePortOfModel(display, PortTypeOfCaption(selectedPortCaption(view)));
    // Has the last word: device, PortSetting and PortKind now follow the caption really selected,
    // even where the stored kind was different.
    ApplyPortTypeChoice(view);
}

// Step 6: the protocol generation, on the port just chosen.
void detectGeneration()
{
    TDevPrt* dev = CurrentDevPrt();
    const bool opened = dev->OpenPort(false);
    // A port that does not open is no error here; the generation then comes from the rule for
    // working without a port.
    ProtocolGeneration = opened ? DetectProtocolGeneration() : ProtocolGenerationWithoutPort();
    // Closes just what was opened here, before the connection step at the end of ApplyCurPrtModel
    // uses the port.
    if (opened)
        (void)dev->ClosePort(true);
}

} // namespace

void ApplyCurPrtModel(SetToolView& view)
{
    // Stands before the early returns, so the figures are hidden even when the model is not
    // applied.
    if (CurToolType == QLatin1StringView("Velka") && CurOemCo == QLatin1StringView("Velka_RK67"))
        view.hideStorageFigures();

    view.ModelAppliedIndex = view.modelIndex();
    if (view.ModelApplyEnabled == 0)
        return;
    if (ZumoVar == nullptr || ZumoVar->DevPrt == nullptr) {
        qCWarning(lcModelApply) << "no printer-state object: the model is not applied";
        return;
    }

    // Placed after the early returns, so a model that is not applied leaves the write state alone.
    view.setWriteEnabled(false);

    QString display;
    QString base;
    GetSelPrtNames(view, display, base);
    ZumoVar->SetCurPrtName(base);
    ZumoVar->SetCurPrtDisplayName(display);
    ZumoVar->SetSpeedPrtName(display);
    // Uses the name read back from ZumoVar, so SetCurPrtName has to come first.
    SetFtnCurrentModel(ZumoVar->GetCurPrtName());
    qCInfo(lcModelApply) << "applying model" << display << "(base" << base << ")";
    // Applying the same model again keeps its figures and known free memory; a different display
    // name drops both.
    if (display != view.AppliedModelName) {
        view.forgetPrinterFigures();
        FreeCapacity = std::nullopt;  // no size check against the previous printer's memory
        view.AppliedModelName = display;
    }

    // The port must be settled first, since detectGeneration opens it to find the generation.
    applyPortPart(view, display, base);
    detectGeneration();

    view.fillReprintAfterErrorCombo();

    ZumoVar->LastSelPrtName = display;
    // A line break in the name would split the ini line. The refusal concerns the stored setting
    // alone: the command library still gets the name below.
    if (fitsIniValue(display)) {
        if (!ZumoVar->WriteSysPmValue(ZumoVar->SysPmSection, ZumoVar->LastSelPrtNameKey, display))
            qCWarning(lcModelApply) << "the last selected model could not be stored:" << display;
    } else
        qCWarning(lcModelApply) << "model name not stored as the last selection:" << display;
    CmdsLibrary().SetPrinterDefName(display);
    CmdsLibrary().SetPrinterBasName(ZumoVar->GetCurPrtName());

    LoadAltCmdSetFlag();

    // The generation and the alternative command set are known by now; the page plan decides by
    // them, so these steps must not move above detectGeneration and LoadAltCmdSetFlag.
    ZumoVar->BuildPrintModeArrays();
    view.fillSensorCombos();
    view.adaptPages();
    view.fillFileAndCodePageLists();
    view.layoutForLanguage();

    if (view.StartHintShown == 0)
        CheckLastStartTrace(view);
    // Connecting comes after the pages are adapted, so that it works on the controls of the new
    // model.
    StartUpConnectWithBusyPanel(view);
    view.applyPendingDefaultSet();
}
