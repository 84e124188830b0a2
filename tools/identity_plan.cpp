// Printer identity: which word or numbered key each field goes by, the checks before sending, and the read and write sequences.
#include "tools/identity_plan.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QLoggingCategory>

// Reads and writes a printer's identity fields in two command styles: numbered keys and quoted
// words. A Context takes a snapshot of the model, generation and feature flags, and its predicates
// pick the style for each field, so the form, the checks and the sequences must all use the same
// Context. ReadIdentity and WriteIdentity hold the port through a PortScope and stop at the first
// failed step. WriteIdentity also tests every name it is going to send before it opens the port,
// and ends with the save, where one applies, and the restart.
Q_LOGGING_CATEGORY(lcIdentity, "tools.identity")

namespace identity {
namespace {

// The model is searched for with a comma on both sides, so only whole names match: "qR5" is not
// found in ",qR355 Plus,qR5Y,MV580,". This works for the first and last entries only while a list
// begins and ends with a comma. The case of letters counts.
bool inGroup(const QString& model, const char* group)
{
    return QString::fromLatin1(group).contains(u',' + model + u',');
}

// Copies nothing, so the characters behind `w` must stay alive until the call that takes the view
// has returned.
QByteArrayView view(std::string_view w)
{
    return QByteArrayView(w.data(), static_cast<qsizetype>(w.size()));
}

// Opens the global port when it is not open and closes it at the end when it opened it.
class PortScope
{
public:
    PortScope()
    {
        // Both the flag and the link itself must say open. If either says closed, the port is
        // opened afresh, which is how a cleared PortIsOpen forces a new connection.
        if (PortIsOpen.load() != 0 && EscPortIsOpen()) {
            ok_ = true;
            return;
        }
        ok_ = EscOpenPortWithMessage();
        if (ok_) {
            PortIsOpen = -1;
            opened_ = true;
        }
    }
    ~PortScope()
    {
        // A port that was already open belongs to whoever opened it and is left open. Only the
        // scope that opened the port closes it and clears the flag, also on an early return.
        if (!opened_)
            return;
        (void)EscClosePort();
        PortIsOpen = 0;
    }
    // A copy would carry `opened_` along and close the port a second time.
    PortScope(const PortScope&) = delete;
    PortScope& operator=(const PortScope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
    bool opened_ = false;
};

// A text field by numbered key; nullopt when the read failed.
std::optional<QString> readKeyText(const Context& ctx, std::uint16_t id)
{
    int success = 0;
    QString text;
    GetKeyString(KeyTypeText, success, false, text, kKeyTextSize, ctx.zone, id);
    // Only the exact value 1 counts as a read. An empty text with success 1 is a valid answer: the
    // field is blank in the printer.
    if (success != 1)
        return std::nullopt;
    return text;
}

// A text field by getval, in one or two passes; nullopt when nothing came.
std::optional<QString> readWord(QByteArrayView word, bool twoPasses)
{
    int count = 0;
    const QString text = twoPasses ? GetValTraced2(word, &count) : GetValTraced(word, &count);
    // Empty text alone is no failure. With a positive count it is returned as a blank field, and
    // nullopt is kept for the case where no count came either.
    if (text.isEmpty() && count <= 0)
        return std::nullopt;
    return text;
}

// An "on"/"off" switch by getval; nullopt for no reply or any other reply.
std::optional<bool> readSwitchWord(QByteArrayView word)
{
    const std::optional<QString> reply = readWord(word, false);
    if (!reply)
        return std::nullopt;
    // Trimming lets "on" followed by a line end pass. The comparison is case-sensitive, so "ON"
    // ends in the warning and nullopt, not in a guessed state.
    const QString r = reply->trimmed();
    if (r == QLatin1String("on"))
        return true;
    if (r == QLatin1String("off"))
        return false;
    qCWarning(lcIdentity) << "switch reply not understood:" << r.left(16);
    return std::nullopt;
}

std::optional<std::uint32_t> readSelfTestKey(const Context& ctx)
{
    int success = 0;
    QByteArray bytes;
    GetKeyDwordToBuffer(KeyTypeDword, success, false, ctx.zone, KeySelfTestPageInfo, bytes);
    // A reply of another length is refused here, so the switch bits are never taken from a partial
    // number.
    if (success != 1 || bytes.size() != 4)
        return std::nullopt;
    return ParseKeyNumberReply(bytes, 4);
}

}  // namespace

bool Context::threeModel() const
{
    return inGroup(model, kThreeModelGroup);
}

bool Context::wordListModel() const
{
    return inGroup(model, kIdentityWordList);
}

// The quotes are part of the word. For a word-list model such as D60 the model goes by "printer"
// and the printer name by "model"; for others it is the reverse. This method and printerNameWord
// must stay opposites, or both fields would go to the same word.
QByteArray Context::modelWord() const
{
    return wordListModel() ? QByteArray("\"printer\"") : QByteArray("\"model\"");
}

QByteArray Context::printerNameWord() const
{
    return wordListModel() ? QByteArray("\"model\"") : QByteArray("\"printer\"");
}

// The globals are read once here, so a sequence keeps to one set of choices even if they change
// while it runs. Take a new Context after the model or the zone changes.
Context Context::ForCurrentModel()
{
    const auto f = [](const char* id) { return IsFeature(QLatin1String(id)); };
    Context c;
    c.generation = ProtocolGeneration.load();
    c.model = FtnCurrentModel();
    c.altCmdSet = AltCmdSet.load();
    c.zone = ParamZone;
    c.prtModel0 = f(FTNNo_PrtModel_0);
    c.modelBIsN = f(FTNNo_PrtModelB_0_SupportStyle__01_IsN);
    c.ethIsN = f(FTNNo_SW_Eth_SupportStyle__01_IsN);
    c.comIsN = f(FTNNo_SW_Com_SupportStyle__01_IsN);
    c.unlockFeature = f(FTNNo_DO_unlock_para__01_IsY);
    c.saveFeature = f(FTNNo_DO_DO_save_param_zone__01_IsY);
    return c;
}

ReadResult ReadIdentity(const Context& ctx)
{
    ReadResult r;
    PortScope port;
    if (!port.ok())
        return r;
    // Set before the first read, so a caller can tell a port that did not open (`opened` false, no
    // failed field) from a field that did not answer.
    r.opened = true;
    // Returns the result as it stands, so values read before the failure are kept and `complete`
    // stays false.
    const auto fail = [&r](const char* field) {
        r.failedField = QLatin1String(field);
        return r;
    };
    if (!ctx.modelBIsN) {
        r.model = ctx.numberedRead() ? readKeyText(ctx, KeyModelName) : readWord(ctx.modelWord(), false);
        if (!r.model)
            return fail("model");
    }
    if (ctx.v20()) {
        r.headMaker = readKeyText(ctx, KeyHeadFactory);
        if (!r.headMaker)
            return fail("headMaker");
    }
    // The word path asks in two passes only for the three-model group. Those models get here when
    // they are not V20 and altCmdSet is not 1.
    r.manufacturer = ctx.numberedRead() ? readKeyText(ctx, KeyCompany)
                                        : readWord(view(CmdWord("company")), ctx.threeModel());
    if (!r.manufacturer)
        return fail("manufacturer");
    if (ctx.readsPrinterName()) {
        r.printerName = ctx.numberedRead() ? readKeyText(ctx, KeyPrinterName) : readWord(ctx.printerNameWord(), false);
        if (!r.printerName)
            return fail("printerName");
    }
    if (ctx.screenModel()) {
        r.screenName = readWord(view(CmdWord("lcd_model")), true);
        if (!r.screenName)
            return fail("screenName");
    }
    // Shared by the two switch steps, so the self-test key is asked for once when both switches
    // are read from it.
    std::optional<std::uint32_t> bits;
    if (ctx.ethSwitchEnabled()) {
        if (ctx.v20() || ctx.threeModel()) {
            bits = readSelfTestKey(ctx);
            // A key value of 3 means both switches are on; 2 means Ethernet off and serial on.
            if (bits)
                r.ethOn = (*bits & kSelfTestEthBit) != 0;
        } else {
            r.ethOn = readSwitchWord(view(CmdWord("sw_ether")));
        }
        // Tests whether a value came, not whether the switch is on: a switch read as off holds
        // false and passes.
        if (!r.ethOn)
            return fail("ethSwitch");
    }
    if (ctx.comSwitchEnabled()) {
        if (!ctx.v20() && !ctx.threeModel()) {
            r.comOn = readSwitchWord(view(CmdWord("sw_com")));
        } else {
            // The key of the Ethernet step; read here when that step did not read it.
            if (!bits)
                bits = readSelfTestKey(ctx);
            if (bits)
                r.comOn = (*bits & kSelfTestComBit) != 0;
        }
        if (!r.comOn)
            return fail("comSwitch");
    }
    r.complete = true;
    return r;
}

// The numbered path makes a trial encoding with the 32-byte limit and drops the bytes. The other
// path tests whether the value can stand between quotes in a text command.
QString NameRefusal(const Context& /*ctx*/, bool numbered, const QString& value)
{
    if (numbered) {
        const KeyValueBytes encoded = EncodeKeyText(value, kKeyTextSize, false);
        return encoded.ok() ? QString() : QString::fromLatin1(KeyValueErrorText(encoded.error));
    }
    const TextCmdFault fault = CheckQuotedValue(value);
    return fault == TextCmdFault::None ? QString() : TextCmdFaultText(fault);
}

// Once the port is open, a failure returns at once: fields sent before it stay sent, and neither
// the save nor the restart follows.
WriteResult WriteIdentity(const Context& ctx, const WriteRequest& q)
{
    // 1. Checks: nothing is sent unless every ticked field can be written.
    if (q.printerName && q.printerName->trimmed().isEmpty())
        return {Status::PrinterNameEmpty, QStringLiteral("printerName")};
    // A ticked name on a model without prtModel0 is dropped here without an error, yet an empty
    // one has already been refused above.
    const bool writesPrinterName = q.printerName && ctx.prtModel0;
    // `active` and `numbered` must mirror the conditions of the write steps below, or a value is
    // tested against the wrong rules. On U570, for example, the manufacturer is held to the key
    // limit while the model is tested as quoted text.
    const struct {
        bool active;
        bool numbered;
        const std::optional<QString>& value;
        const char* field;
    } checks[] = {{q.headMaker.has_value() && ctx.v20(), true, q.headMaker, "headMaker"},
                  {q.screenName.has_value() && ctx.screenModel(), false, q.screenName, "screenName"},
                  {q.manufacturer.has_value(), ctx.numberedNameWrite(), q.manufacturer, "manufacturer"},
                  {writesPrinterName, ctx.numberedNameWrite(), q.printerName, "printerName"},
                  {q.model.has_value(), ctx.v20(), q.model, "model"}};
    for (const auto& c : checks) {
        // An active row always holds a value, so the dereference below depends on this skip.
        if (!c.active)
            continue;
        const QString why = NameRefusal(ctx, c.numbered, *c.value);
        if (!why.isEmpty()) {
            qCInfo(lcIdentity) << "identity field refused before sending:" << c.field << why;
            return {Status::InvalidInput, QLatin1String(c.field)};
        }
    }
    // 2. Open.
    PortScope port;
    if (!port.ok())
        return {Status::OpenFailed, QString()};
    int success = 0;
    const auto failed = [](const char* field) { return WriteResult{Status::WriteFailed, QLatin1String(field)}; };
    // The library calls report failure as true. These two helpers turn that round, so true means
    // written.
    const auto setText = [&](std::uint16_t id, const QString& value) {
        return !SetKeyString(KeyTypeText, success, kKeyTextSize, false, value, ctx.zone, id);
    };
    const auto setWord = [](QByteArrayView word, const QString& value) { return !SetValTraced(word, value); };
    // 3. Unlock the factory zone.
    if ((ctx.v20() || ctx.unlockFeature) && ctx.zone == 0) {
        // A command that was sent can still be refused, so both the return value and `success` are
        // tested.
        if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdUnlockPara)) || success != 1)
            return failed("unlock_para");
    }
    // 4. to 6. The names.
    if (q.headMaker && ctx.v20() && !setText(KeyHeadFactory, *q.headMaker))
        return failed("headMaker");
    if (q.screenName && ctx.screenModel() && !setWord(view(CmdWord("lcd_model")), *q.screenName))
        return failed("screenName");
    if (q.manufacturer) {
        const bool ok = ctx.numberedNameWrite() ? setText(KeyCompany, *q.manufacturer)
                                                : setWord(view(CmdWord("company")), *q.manufacturer);
        if (!ok)
            return failed("manufacturer");
    }
    if (writesPrinterName) {
        const bool ok = ctx.numberedNameWrite() ? setText(KeyPrinterName, *q.printerName)
                                                : setWord(ctx.printerNameWord(), *q.printerName);
        if (!ok)
            return failed("printerName");
    }
    if (q.model) {
        // Unlike the two names above, the model goes by key on V20 only; U570 and altCmdSet 1
        // still use the word.
        const bool ok = ctx.v20() ? setText(KeyModelName, *q.model) : setWord(ctx.modelWord(), *q.model);
        if (!ok)
            return failed("model");
    }
    // 7. to 9. The self-test page switches.
    const bool eth = q.writeEth && (ctx.v20() || !ctx.ethIsN);
    const bool com = q.writeCom && !ctx.comIsN;
    if (ctx.v20()) {
        if (eth || com) {
            // The value the switches give, from 0: nothing is read between the names and this write, so a
            // failed exchange cannot leave the names written without the save and the restart.
            std::uint32_t bits = 0;
            // The key is written as a whole, so a switch that is off or not ticked gives a 0 bit.
            // Both on give 1 | 2 = 3; serial alone gives 2.
            if (eth && q.ethOn)
                bits |= kSelfTestEthBit;
            if (com && q.comOn)
                bits |= kSelfTestComBit;
            const KeyValueBytes value = EncodeKeyNumber(bits, 4, false);
            if (!value.ok() || SetKeyDwordBytes(KeyTypeDword, value.bytes, ctx.zone, KeySelfTestPageInfo))
                return failed("selfTestPage");
        }
    } else {
        const QString on = QStringLiteral("on");
        const QString off = QStringLiteral("off");
        if (eth && !setWord(view(CmdWord("sw_ether")), q.ethOn ? on : off))
            return failed("ethSwitch");
        if (com && !setWord(view(CmdWord("sw_com")), q.comOn ? on : off))
            return failed("comSwitch");
    }
    // 10. Save and restart.
    if (ctx.v20() || ctx.saveFeature) {
        // The save has to come before the restart, as no further command can be counted on once
        // the printer resets.
        if (DoKeyCommand(KeyTypeWord, success, false, QByteArray(KeyCmdSaveParamZone)) || success != 1)
            return failed("save_param_zone");
    }
    if (DoCmd(view(CmdWord("reset_printer"))))
        return failed("reset_printer");
    return {Status::Done, QString()};
}

}  // namespace identity
