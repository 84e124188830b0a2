// Writing all settings, without widgets: the input checks, the row values and the ordered write steps.
#include "mainwindow/write_validation.h"

#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/text_provider.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVarLists.h"

namespace
{

// Models without the basic, ZPL, DPL and Bluetooth pages.
constexpr char kModelsWithoutBasicPage[] = ",DYY-11VK,DYY-11VKC,";
// Models that always have the second page, in two groups.
constexpr char kSecondPageModelsA[] = ",DYY-11VK,DYY-11VKC,qH5J,";
// stepRuns accepts a model from either group, whatever its generation, so it makes no difference
// which group holds a name.
constexpr char kSecondPageModelsB[] = ",qR5N,qM5N,qW5N,qR5C,qR5A,";

// This length and the Wi-Fi limits below are also passed as message arguments, so a changed limit
// shows up in the message too.
constexpr int kBtPinLength = 4;
constexpr int kWifiPwdMin = 8;
constexpr int kWifiPwdMax = 20;

// A lookup given by the caller wins; without one the loaded language texts are used.
QString text(const LangLookup& lang, const QString& key)
{
    return lang ? lang(key) : core::langText(key);
}

// Stores the language key, not the wording. The text is looked up later, in ValidationMessage,
// with the language in force then.
ValidationFailure makeFailure(ValidationCheck check, const char* field, const char* key, QStringList args = {})
{
    return ValidationFailure{check, QLatin1String(field), QLatin1String(key), std::move(args)};
}

// Shared by ValidateSettings and CheckWlanApPwdNeeded, so that both apply the same rule. Index -1
// means nothing is chosen; a row that was not read from the printer is not held against the user.
bool wlanApPwdNeededFails(const ValidationInputs& in)
{
    return in.HasFeature(QLatin1String(FTNNo_wlan_key_require_1)) && in.wifiModeText == in.wlanModeApCaption &&
           in.wifiApPwdNeededIndex == -1 && !in.IsNotRead("cmbWifiAP_PwdNeeded");
}

} // namespace

// ---- The seven checks ----

bool ValidationInputs::HasFeature(const QString& featureId) const
{
    return feature ? feature(featureId) : IsFtnEnabled(featureId, model);
}

// Stops at the first failure, so the order of the checks decides which message appears. Rows
// marked as not read are left out of the checks that ask for it. The trimmed PIN and password are
// filled in only when their check is reached, and the PIN only for models with its feature.
ValidationResult ValidateSettings(const ValidationInputs& in)
{
    ValidationResult r;

    // 1. The maximum length must be a number where the printer takes it as one.
    if (in.HasFeature(QLatin1String(FTNNo_ZdzccdfwType1)) && !in.IsNotRead("txtMaxiMumLen") &&
        !ParseWholeNumber(in.maxLenText)) {
        // An empty text ends here too, since ParseWholeNumber gives no number for it.
        r.failure = makeFailure(ValidationCheck::MaxLengthNumber, "txtMaxiMumLen", "Lang_MaxiMumLen_IsNotNum");
        return r;
    }

    // 2. Density within the range of the command language.
    if (!IsInCommaList(in.model, QLatin1String(kModelsWithoutBasicPage)) && !in.IsNotRead("txtDensity")) {
        const std::optional<qint32> density = ParseWholeNumber(in.densityText);
        // Both bounds are allowed: with a range of 0 to 15, "15" passes while "16" and an empty
        // text fail.
        if (!density || *density < in.densityMin || *density > in.densityMax) {
            r.failure = makeFailure(ValidationCheck::DensityRange, "txtDensity", "Lang_Density_Range",
                                {QString::number(in.densityMin), QString::number(in.densityMax)});
            return r;
        }
    }

    // 3. Gap paper needs the transmissive sensor, every other paper the reflective one.
    if (in.HasFeature(QLatin1String(FTNNo_PaperSensor_Check1)) && !in.IsNotRead("cmbPaperSensor") &&
        !in.IsNotRead("cmbSensorSelect")) {
        // Without a gap entry (index -1), any paper choice takes the reflective branch below.
        if (in.paperSensorGapIndex != -1 && in.paperSensorIndex == in.paperSensorGapIndex) {
            // An expected index of -1 switches the comparison off, so a sensor list lacking that
            // entry does not block writing. With transmissive at 0 and the sensor at 1, gap paper
            // fails here.
            if (in.sensorSelectTransmissiveIndex != -1 && in.sensorSelectIndex != in.sensorSelectTransmissiveIndex) {
                r.failure = makeFailure(ValidationCheck::PaperSensorMatch, "cmbSensorSelect",
                                    "Lang_PaperGap_SensorSTransmissive");
                return r;
            }
        } else if (in.sensorSelectReflectiveIndex != -1 && in.sensorSelectIndex != in.sensorSelectReflectiveIndex) {
            r.failure = makeFailure(ValidationCheck::PaperSensorMatch, "cmbSensorSelect",
                                "Lang_PaperBlackOrContinuous_SensorSReflective");
            return r;
        }
    }

    // 4. Bluetooth PIN: empty or exactly four characters.
    if (in.HasFeature(QLatin1String(FTNNo_Bluetooth_0_Pwd))) {
        const QString pin = in.btPinText.trimmed();
        // Kept before the length test, so the result holds the trimmed PIN even when that test
        // fails. Only outer blanks go: "1 23" still counts as four characters.
        r.btPinTrimmed = pin;
        if (!pin.isEmpty() && pin.size() != kBtPinLength) {
            r.failure = makeFailure(ValidationCheck::BtPinLength, "txtBTPWD", "Lang_Word_BtPwd_IsNotValid",
                                {QString::number(kBtPinLength)});
            return r;
        }
    }

    // 5. Ethernet and WLAN may not both be switched on.
    if (in.HasFeature(QLatin1String(FTNNo_NetOrWifiSwitchOn__Type1)) && in.netSwitchVisible && in.wlanSwitchVisible &&
        in.netSwitchText == in.netSwitchOnCaption && in.wlanSwitchText == in.wlanSwitchOnCaption) {
        // Visibility is part of the condition: a hidden switch never causes the clash, even if its
        // text equals the "on" caption. The failure names the Ethernet switch as the field.
        r.failure = makeFailure(ValidationCheck::NetOrWlanSwitch, "cmbNetSwitch", "Lang_Word_NetOrWifiSwitchOn");
        return r;
    }

    // 6. Wi-Fi password: empty or 8 to 20 characters (every model).
    const QString pwd = in.wifiPwdText.trimmed();
    r.wifiPwdTrimmed = pwd;
    // The trimmed length counts, and both limits are themselves allowed: 8 and 20 characters pass,
    // 7 and 21 fail. An empty password passes because it need not be written; PrepareRows skips
    // such a row.
    if (!pwd.isEmpty() && pwd.size() < kWifiPwdMin) {
        r.failure = makeFailure(ValidationCheck::WifiPwdLength, "txtWPWD", "Lang_Word_WifiPwdLenMin",
                            {QString::number(kWifiPwdMin)});
        return r;
    }
    if (pwd.size() > kWifiPwdMax) {
        r.failure = makeFailure(ValidationCheck::WifiPwdLength, "txtWPWD", "Lang_Word_WifiPwdLenMax",
                            {QString::number(kWifiPwdMax)});
        return r;
    }

    // 7. An access point must say whether it needs a password.
    if (wlanApPwdNeededFails(in)) {
        // The argument here is itself a language key, unlike the finished numbers of the other
        // checks; ValidationMessage translates it.
        r.failure = makeFailure(ValidationCheck::WlanApPwdNeeded, "cmbWifiAP_PwdNeeded", "Lang_All_00010014_11",
                            {QStringLiteral("Lang_All_00210128_15")});
        return r;
    }
    return r;
}

bool CheckWlanApPwdNeeded(const ValidationInputs& in, QString& message, const LangLookup& lang)
{
    // Cleared first, so a string reused by the caller holds no earlier message when the answer is
    // true.
    message.clear();
    if (!wlanApPwdNeededFails(in))
        return true;
    message = ValidationMessage(makeFailure(ValidationCheck::WlanApPwdNeeded, "cmbWifiAP_PwdNeeded",
                                        "Lang_All_00010014_11", {QStringLiteral("Lang_All_00210128_15")}),
                                lang);
    return false;
}

QString ValidationMessage(const ValidationFailure& f, const LangLookup& lang)
{
    const QString format = text(lang, f.messageKey);
    // This check needs its own path because its argument has to be looked up before it is
    // inserted; passed to FormatLanguageText, the bare key would go in as an argument.
    if (f.check == ValidationCheck::WlanApPwdNeeded) {
        // "{0}" takes the text of the key in args; only the first place is filled.
        const QString insert = f.args.isEmpty() ? QString() : text(lang, f.args.first());
        return ReplaceFirst(format, u"{0}", insert);
    }
    return FormatLanguageText(format, f.args);
}

// ---- Row values ----

namespace
{

RowFault rowFault(const RowInput& row, RowFaultKind kind, QStringList args = {}, TextCmdFault why = TextCmdFault::None)
{
    // Indexed by the number of the kind, so the order must follow the enumerators of RowFaultKind.
    // A new kind needs a key here, or the index runs past the end.
    static const char* const keys[] = {"Lang_Word_ValueNotNumber", "Lang_Word_ValueOutOfRange",
                                       "Lang_Word_ValueNotSendable"};
    return RowFault{row.flag, row.label, kind, QLatin1String(keys[int(kind)]), std::move(args), why};
}

RowFault rangeFault(const RowInput& row)
{
    // Only the limits go in here; RowFaultMessage later puts the caption in front, so the
    // arguments become caption, minimum, maximum.
    return rowFault(row, RowFaultKind::OutOfRange, {QString::number(row.min), QString::number(row.max)});
}

} // namespace

// A row ends in one of three ways: prepared, skipped with a reason, or at fault. A skip lets the
// loop go on, but a fault returns at once, with the earlier rows already in the result and the
// later ones in neither list. Callers must therefore look at the fault before using the rows.
// Prepared rows keep the order of the input.
RowPreparation PrepareRows(const std::vector<RowInput>& rows, const UnitContext& units)
{
    RowPreparation out;
    for (const RowInput& row : rows) {
        const auto skip = [&](RowSkip why) { out.skipped.push_back({row.flag, why}); };
        // The first reason that applies is the one recorded: an unticked row counts as NotTicked
        // even if reading it failed.
        if (!row.ticked) {
            skip(RowSkip::NotTicked);
            continue;
        }
        if (row.source == RowSource::NotRead) {
            skip(RowSkip::NotRead);
            continue;
        }
        if (row.source == RowSource::ReadFailed) {
            skip(RowSkip::ReadFailed);
            continue;
        }

        QString value;
        // Inside this switch, continue moves on to the next row, while break leads to the quoting
        // check below.
        switch (row.kind) {
        case RowKind::Choice:
            if (row.text.isEmpty()) {
                skip(RowSkip::EmptyChoice);
                continue;
            }
            value = row.text;
            break;
        case RowKind::Password:
            // Blanks alone count as no password, but a password with other characters is passed on
            // untrimmed.
            if (row.text.trimmed().isEmpty()) {
                skip(RowSkip::EmptyPassword);
                continue;
            }
            value = row.text;
            break;
        case RowKind::Text:
            // An empty text is a value here and is prepared like any other, whereas the other
            // kinds skip an empty one.
            value = row.text;
            break;
        case RowKind::Integer: {
            // Must come before parsing: ParseWholeNumber gives nothing for a blank text, and the
            // row would stop the whole preparation as NotANumber instead of being skipped.
            if (row.text.trimmed().isEmpty()) {
                skip(RowSkip::EmptyValue);
                continue;
            }
            const std::optional<qint32> n = ParseWholeNumber(row.text);
            if (!n) {
                out.fault = rowFault(row, RowFaultKind::NotANumber);
                return out;
            }
            if (*n < row.min || *n > row.max) {
                out.fault = rangeFault(row);
                return out;
            }
            // Rebuilt from the number, so "+007" is prepared as "7".
            value = QString::number(*n);
            break;
        }
        case RowKind::Length: {
            if (row.text.trimmed().isEmpty()) {
                skip(RowSkip::EmptyValue);
                continue;
            }
            const std::optional<QString> dots = LengthToDots(row.text, row.dotsRead, units);
            // Parsed again because in pass-through mode LengthToDots returns the shown text
            // unchecked; this is where a text that is not a number is caught then.
            const std::optional<qint32> n = dots ? ParseWholeNumber(*dots) : std::nullopt;
            if (!n) {
                out.fault = rowFault(row, RowFaultKind::NotANumber);
                return out;
            }
            // The limits of a length row are in printer units, since the test follows the
            // conversion: "10" mm at 203 dpi is compared as 80.
            if (*n < row.min || *n > row.max) {
                out.fault = rangeFault(row);
                return out;
            }
            value = QString::number(*n);
            break;
        }
        }

        // Every value may end up between quotes in a text command or in a text key.
        const TextCmdFault why = CheckQuotedValue(value);
        // Runs on the final value of each kind, after any conversion, and hands the exact reason
        // on in the fault.
        if (why != TextCmdFault::None) {
            out.fault = rowFault(row, RowFaultKind::NotSendable, {}, why);
            return out;
        }
        out.rows.push_back({row.flag, row.label, value});
    }
    return out;
}

QString RowFaultMessage(const RowFault& fault, const QString& labelCaption, const LangLookup& lang)
{
    // The caption comes first, so it fills the first place of the message and the limits, if there
    // are any, the next ones.
    QStringList args{labelCaption};
    args << fault.args;
    return FormatLanguageText(text(lang, fault.messageKey), args);
}

// ---- Write steps ----

bool WritePlanInputs::HasFeature(const QString& featureId) const
{
    return feature ? feature(featureId) : IsFtnEnabled(featureId, model);
}

const char* WriteStepName(WriteStep step)
{
    switch (step) {
    case WriteStep::Validate: return "validate";
    case WriteStep::OpenPort: return "open port";
    case WriteStep::DetectGeneration: return "detect generation";
    case WriteStep::UnlockParamZone: return "unlock_para";
    case WriteStep::BasicPage: return "basic page";
    case WriteStep::SecondPage: return "second page";
    case WriteStep::ZplPage: return "ZPL page";
    case WriteStep::DplPage: return "DPL page";
    case WriteStep::CommPage: return "RS-232 page";
    case WriteStep::BtPage: return "Bluetooth page";
    case WriteStep::EthPage: return "Ethernet page";
    case WriteStep::WlanPage: return "WLAN page";
    case WriteStep::CodePage: return "code page";
    case WriteStep::SaveParamZone: return "save_param_zone";
    case WriteStep::DropPendingInput: return "drop pending input";
    case WriteStep::SaveDefaultSettings: return "save default settings";
    case WriteStep::ResetPrinter: return "reset_printer";
    case WriteStep::DiscardReply: return "discard reply";
    case WriteStep::ClosePort: return "close port";
    case WriteStep::SuccessMessage: return "success message";
    }
    // Reached only for a number that is no listed step. Having no default above lets the compiler
    // warn when a new step has no name.
    return "?";
}

std::optional<WriteStep> PageStepOfFlag(const QString& flag)
{
    // The code page flag is tested by itself, before the table of flags is searched.
    if (flag == QLatin1String(kCodePageRowFlag))
        return WriteStep::CodePage;
    const int index = RwFlagIndex(flag);
    if (index < 0)
        return std::nullopt;
    switch (kRwFlags[std::size_t(index)].page) {
    case RwFlagPage::Basic: return WriteStep::BasicPage;
    case RwFlagPage::Second: return WriteStep::SecondPage;
    case RwFlagPage::Zpl: return WriteStep::ZplPage;
    case RwFlagPage::Dpl: return WriteStep::DplPage;
    case RwFlagPage::Rs232: return WriteStep::CommPage;
    case RwFlagPage::Bluetooth: return WriteStep::BtPage;
    case RwFlagPage::Ethernet:
    // IPv6 rows have no step of their own and are written with the Ethernet page.
    case RwFlagPage::Ipv6: return WriteStep::EthPage;
    case RwFlagPage::Wlan: return WriteStep::WlanPage;
    }
    return std::nullopt;
}

namespace
{

bool stepRuns(WriteStep step, const WritePlanInputs& in)
{
    const bool keyOnly = IsKeyOnlyModel(in.model);
    const bool withoutPages = IsInCommaList(in.model, QLatin1String(kModelsWithoutBasicPage));
    switch (step) {
    case WriteStep::UnlockParamZone:
        // Factory mode only (ParamZone 0).
        return in.paramZone == 0 &&
               (in.generation == 1 || in.HasFeature(QLatin1String(FTNNo_DO_unlock_para__01_IsY)) || keyOnly);
    case WriteStep::BasicPage:
    case WriteStep::ZplPage:
    case WriteStep::DplPage:
    case WriteStep::BtPage:
        return !withoutPages;
    case WriteStep::SecondPage:
        // The models without a basic page are also in the first group, so they still get this
        // page. Generation and model age matter only for models in neither group.
        return IsInCommaList(in.model, QLatin1String(kSecondPageModelsA)) ||
               IsInCommaList(in.model, QLatin1String(kSecondPageModelsB)) ||
               (in.generation == 1 && option_lists::IsNewerModel(in.model));
    case WriteStep::SaveParamZone:
        return in.generation == 1 || in.HasFeature(QLatin1String(FTNNo_DO_DO_save_param_zone__01_IsY)) || keyOnly;
    case WriteStep::DropPendingInput:
        return in.HasFeature(QLatin1String(FTNNo_CleanBufWhenSaveParaFinishStyle__01_IsY));
    case WriteStep::SaveDefaultSettings:
        return in.productionLineShown;
    case WriteStep::DiscardReply:
        return in.generation == 1;
    default:
        // Serial, Ethernet, WLAN and code page, reset, closing the port and the success message
        // have no condition. A newly added step also runs unless it gets a case above.
        return true;
    }
}

} // namespace

// Builds the plan only and does no input or output. Steps are laid down first, then each row is
// attached to the step of its page. A page step stays in the plan even when no row belongs to it.
WritePlan PlanWrite(const WritePlanInputs& in, const std::vector<PreparedRow>& rows)
{
    WritePlan plan;
    plan.steps.push_back({WriteStep::Validate, {}});
    plan.steps.push_back({WriteStep::OpenPort, {}});
    plan.steps.push_back({WriteStep::DetectGeneration, {}});
    // Generation 0 means it could not be determined. The plan then goes straight to closing the
    // port, and every row is reported as not written.
    if (in.generation == 0) {
        plan.generationFailed = true;
        plan.steps.push_back({WriteStep::ClosePort, {}});
        for (const PreparedRow& row : rows)
            plan.skipped.push_back({row.flag, RowSkip::PageNotWritten});
        return plan;
    }

    // The enumerators from UnlockParamZone to SuccessMessage must be consecutive and stand in the
    // order of writing, because this loop turns their numbers into the sequence. A new step
    // belongs at its proper place in that enumeration.
    for (int s = int(WriteStep::UnlockParamZone); s <= int(WriteStep::SuccessMessage); ++s) {
        const auto step = WriteStep(s);
        if (stepRuns(step, in))
            plan.steps.push_back({step, {}});
    }

    for (const PreparedRow& row : rows) {
        const std::optional<WriteStep> page = PageStepOfFlag(row.flag);
        if (!page) {
            plan.skipped.push_back({row.flag, RowSkip::UnknownRow});
            continue;
        }
        // Points into the list of steps, so no step may be added while it is in use; only the rows
        // inside a step grow here.
        PlannedStep* target = nullptr;
        for (PlannedStep& p : plan.steps) {
            if (p.step == *page)
                target = &p;
        }
        // The page is known, but stepRuns left it out for this model, so the row is reported
        // instead of silently lost.
        if (target == nullptr) {
            plan.skipped.push_back({row.flag, RowSkip::PageNotWritten});
            continue;
        }
        target->rows.push_back(row);
    }
    return plan;
}

QStringList SuccessMessageKeys(const WritePlanInputs& in)
{
    // Models with this feature get the first text only; the others get both, in this order.
    if (in.HasFeature(QLatin1String(FTNNo_SetSuccTipType1)))
        return {QStringLiteral("msgSSC")};
    return {QStringLiteral("msgSSC"), QStringLiteral("msgSRP")};
}

QString SuccessMessageText(const WritePlanInputs& in, const LangLookup& lang)
{
    QStringList parts;
    for (const QString& key : SuccessMessageKeys(in))
        parts << text(lang, key);
    // Separators stand only between parts, so a single text has no trailing line break.
    return parts.join(QStringLiteral("\r\n"));
}
