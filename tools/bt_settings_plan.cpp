// Bluetooth module settings: which rows a model has, the checks before sending, and the read and write exchanges.
#include "tools/bt_settings_plan.h"

#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"

namespace btset {
namespace {

QByteArrayView view(std::string_view w)
{
    return QByteArrayView(w.data(), static_cast<qsizetype>(w.size()));
}

}  // namespace

// Each row depends on its own feature. A model with none of them gets all false; ReadAll then asks
// nothing and reports complete, while WriteAll still sends the printer reset.
BtRows BtRows::ForCurrentModel()
{
    const auto f = [](const char* id) { return IsFeature(QLatin1String(id)); };
    BtRows r;
    r.simplePairing = f(FTNNo_Bluetooth_0_SimplePairing);
    r.multiConn = f(FTNNo_Bluetooth_0_MultiConn);
    r.randomAddr = f(FTNNo_Bluetooth_0_Randomaddr);
    r.svcMask = f(FTNNo_Bluetooth_0_Svcmask);
    r.version = f(FTNNo_Bluetooth_0_Version);
    r.enterOta = f(FTNNo_Bluetooth_0_EnterOta);
    r.paraReset = f(FTNNo_Bluetooth_0_ParaReset);
    return r;
}

// The trimming is done on a copy, so callers trim again before sending. " 00ff " counts as 4
// characters and passes the length test, while "0ff" fails it. Hexadecimal digits are not
// demanded.
bool IsValidSvcMask(const QString& mask)
{
    const QString m = mask.trimmed();
    return m.size() == 4 && CheckQuotedValue(m) == TextCmdFault::None;
}

BtReadResult ReadAll(const BtRows& rows, TDevPrt& dev)
{
    BtReadResult r;
    const struct {
        bool present;
        std::string_view word;
        std::optional<QString>* out;
    } options[] = {{rows.simplePairing, CmdWord("bt_simple_pairing"), &r.simplePairing},
                   {rows.multiConn, CmdWord("bt_multiconn"), &r.multiConn},
                   {rows.randomAddr, CmdWord("bt_randomaddr"), &r.randomAddr}};
    for (const auto& o : options) {
        if (!o.present)
            continue;
        int count = 0;
        const QString reply = GetValTraced(view(o.word), &count);
        // Both signs of silence are needed for a failure: an empty reply with a positive count is
        // kept as an empty value, distinct from a row that was not read.
        if (count <= 0 && reply.isEmpty()) {
            // Takes the word without its first and last character: a quoted bt_multiconn has 14
            // characters, so 12 are copied from position 1.
            r.failedWord = QString::fromLatin1(o.word.data() + 1, qsizetype(o.word.size()) - 2);
            return r;
        }
        *o.out = reply;
    }
    if (rows.svcMask) {
        QString mask;
        if (dev.GetBtSvcMask(false, mask) != 1) {
            r.failedWord = QStringLiteral("bt_svcmask");
            return r;
        }
        r.svcMask = mask.toUpper();
    }
    if (rows.version) {
        QString version;
        if (dev.GetBtVersion(false, version) == 1)
            r.version = version;
    }
    // Reached also when the version read failed, so a caller must test version itself even if
    // complete is true.
    r.complete = true;
    return r;
}

Result WriteAll(const BtRows& rows, const BtValues& values, TDevPrt& dev)
{
    if (rows.svcMask && !IsValidSvcMask(values.svcMask))
        return {Status::InvalidInput, QStringLiteral("bt_svcmask")};
    const struct {
        bool present;
        std::string_view word;
        const QString& value;
    } options[] = {{rows.simplePairing, CmdWord("bt_simple_pairing"), values.simplePairing},
                   {rows.multiConn, CmdWord("bt_multiconn"), values.multiConn},
                   {rows.randomAddr, CmdWord("bt_randomaddr"), values.randomAddr}};
    // The option values are the printer's own words; anything else is refused before sending.
    for (const auto& o : options) {
        // The comparison is case-sensitive, so "Enable" is refused. A loop of its own keeps a bad
        // third value from being found after the first two were written.
        if (o.present && !o.value.isEmpty() && o.value != QLatin1String(kEnable) && o.value != QLatin1String(kDisable))
            return {Status::InvalidInput, QString::fromLatin1(o.word.data() + 1, qsizetype(o.word.size()) - 2)};
    }
    {
        // The block ends the port scope before reset_printer goes out through DoCmdAndClose.
        DevicePortScope port(dev);
        if (!port.opened())
            return {Status::OpenFailed, QString()};
        for (const auto& o : options) {
            if (!o.present || o.value.isEmpty())
                continue;
            // A true result means failure here, whereas the device object's methods report success
            // as 1. Rows written before the failure stay written, and the return skips the reset.
            if (SetValTraced(view(o.word), o.value))
                return {Status::WriteFailed, QString::fromLatin1(o.word.data() + 1, qsizetype(o.word.size()) - 2)};
        }
        if (rows.svcMask && !values.svcMask.trimmed().isEmpty() && dev.SetBtSvcMask(false, values.svcMask.trimmed()) != 1)
            return {Status::WriteFailed, QStringLiteral("bt_svcmask")};
    }
    if (DoCmdAndClose(view(CmdWord("reset_printer"))))
        return {Status::WriteFailed, QStringLiteral("reset_printer")};
    return {Status::Done, QString()};
}

namespace {

// Shared sequence of EnterOta and ParaReset: command picks the device method, and word is only the
// name reported if it fails. The port scope spans the pause and the reset.
Result doThenReset(TDevPrt& dev, int (TDevPrt::*command)(bool), const char* word, bool resetPrinter)
{
    DevicePortScope port(dev);
    if (!port.opened())
        return {Status::OpenFailed, QString()};
    if ((dev.*command)(false) != 1)
        return {Status::WriteFailed, QLatin1String(word)};
    core::waitMs(100);
    if (resetPrinter && dev.ResetPrinter(false) != 1)
        return {Status::WriteFailed, QStringLiteral("reset_printer")};
    return {Status::Done, QString()};
}

}  // namespace

Result EnterOta(TDevPrt& dev, bool resetPrinter)
{
    return doThenReset(dev, &TDevPrt::BtEnterOta, "bt_enter_ota", resetPrinter);
}

Result ParaReset(TDevPrt& dev)
{
    return doThenReset(dev, &TDevPrt::BtParaReset, "bt_para_reset", true);
}

// Unlike WriteAll, the reset goes through the device object inside the same port scope. If it
// fails, the mask has already been written, and failed then names reset_printer.
Result SetSvcMaskAndReset(const QString& mask, TDevPrt& dev)
{
    if (!IsValidSvcMask(mask))
        return {Status::InvalidInput, QStringLiteral("bt_svcmask")};
    DevicePortScope port(dev);
    if (!port.opened())
        return {Status::OpenFailed, QString()};
    if (dev.SetBtSvcMask(false, mask.trimmed()) != 1)
        return {Status::WriteFailed, QStringLiteral("bt_svcmask")};
    if (dev.ResetPrinter(false) != 1)
        return {Status::WriteFailed, QStringLiteral("reset_printer")};
    return {Status::Done, QString()};
}

}  // namespace btset
