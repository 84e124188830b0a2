// Advanced calibration lengths and the printer's display language: checks and the exchanges, without widgets.
#include "tools/calib_lang_plan.h"

#include "core/mdlGlobal.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"

namespace calib {
namespace {

// Accepts only the digits 0 to 9, so signs and decimal points fail. At most three characters reach
// toInt, so the number cannot exceed 999 or overflow. " 050 " is trimmed and tested as 50.
bool lengthOk(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return false;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    const int n = t.toInt();
    return n >= kMinLengthMm && n <= kMaxLengthMm;
}

QByteArrayView view(std::string_view w)
{
    return QByteArrayView(w.data(), static_cast<qsizetype>(w.size()));
}

}  // namespace

// Names only the first bad field, paper before gap; no value means both lengths are in range.
std::optional<CalibField> CheckCalibrationLengths(const QString& paperMm, const QString& gapMm)
{
    if (!lengthOk(paperMm))
        return CalibField::PaperLength;
    if (!lengthOk(gapMm))
        return CalibField::GapLength;
    return std::nullopt;
}

WriteResult WriteCalibration(const QString& paperMm, const QString& gapMm)
{
    WriteResult r;
    // Only failed is set on this path; the status stays at WriteResult's default. The port has not
    // been touched yet.
    if (const std::optional<CalibField> bad = CheckCalibrationLengths(paperMm, gapMm)) {
        r.failed = *bad == CalibField::PaperLength ? QStringLiteral("calibration_paper_len")
                                                   : QStringLiteral("calibration_gap_len");
        return r;
    }
    if (!EnsurePortOpen()) {
        r.status = WriteStatus::OpenFailed;
        return r;
    }
    r.status = WriteStatus::Done;
    // The gap length is sent only if the paper length went out. When the gap then fails, the new
    // paper length has already been sent.
    if (SetValTraced(view(CmdWord("calibration_paper_len")), paperMm.trimmed())) {
        r.status = WriteStatus::WriteFailed;
        r.failed = QStringLiteral("calibration_paper_len");
    } else if (SetValTraced(view(CmdWord("calibration_gap_len")), gapMm.trimmed())) {
        r.status = WriteStatus::WriteFailed;
        r.failed = QStringLiteral("calibration_gap_len");
    }
    // Success and write failure both come through here, so the port is closed either way.
    ClosePortQuiet();
    return r;
}

}  // namespace calib

namespace displang {
namespace {

// Closes the port whichever layer opened it.
void closePort()
{
    if (EscPortIsOpen())
        (void)EscClosePort();
    PortIsOpen = 0;
}

calib::WriteResult failed(const char* what)
{
    closePort();
    return {calib::WriteStatus::WriteFailed, QLatin1String(what)};
}

}  // namespace

// The success flag decides, not the value: a byte 0 with success 1 returns "0".
std::optional<QString> ReadDisplayLanguage()
{
    int success = 0;
    std::uint8_t value = 0;
    GetKeyByte(KeyTypeByte, success, true, ParamZone, KeyDisplayLanguage, value);
    if (success != 1)
        return std::nullopt;
    return QString::number(value);
}

calib::WriteResult WriteDisplayLanguage(int generation, const QString& value, TDevPrt& dev)
{
    // The unlock is sent only while ParamZone is 0, and before the port is opened for the write.
    // The return value and the success flag must both report success.
    if (generation == 1 && ParamZone == 0) {
        int success = 0;
        if (DoKeyCommand(KeyTypeWord, success, true, QByteArray(KeyCmdUnlockPara)) || success != 1)
            return failed("unlock_para");
    }
    if (!OpenPort())
        return {calib::WriteStatus::OpenFailed, QString()};
    if (generation == 1) {
        bool ok = false;
        const int number = value.toInt(&ok);
        int success = 0;
        // The test runs left to right, so text that is not a number does not reach SetKeyByte.
        if (!ok || SetKeyByte(KeyTypeByte, success, number, ParamZone, KeyDisplayLanguage))
            return failed("display_language");
        // Set, save and reset go in this order, each only after the one before succeeded.
        if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdSaveParamZone)) || success != 1)
            return failed("save_param_zone");
        core::waitMs(1000);
        if (DoCmd(QByteArrayView("\"reset_printer\"")))
            return failed("reset_printer");
    } else {
        // Other generations take the value as text through the device object; no save or reset is
        // sent from here.
        if (dev.SetDisplayLanguage(true, value) != 1)
            return failed("display_language");
        closePort();
        return {calib::WriteStatus::Done, QString()};
    }
    // The printer restarts: open again and drop what it sent meanwhile. When that open fails its box has
    // been shown and no success is reported.
    if (!OpenPort()) {
        // The save and the reset were sent before this point, so OpenFailed here does not mean
        // that the language was refused.
        closePort();
        return {calib::WriteStatus::OpenFailed, QString()};
    }
    (void)ReadPending();
    closePort();
    return {calib::WriteStatus::Done, QString()};
}

}  // namespace displang
