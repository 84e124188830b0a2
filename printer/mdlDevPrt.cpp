// Device object: object-shaped access to the one printer object, and the per-model switch settings.
#include "printer/mdlDevPrt.h"

#include "core/checksums.h"
#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/num_key_table.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "printer/mdlZumoVarLists.h"

#include <QLoggingCategory>
#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcDevPrt, "printer.devprt")

namespace {

// Reply buffer of a getval read (bytes) and the most bytes one read takes into it.
constexpr int kReplyBufferBytes = 256;
constexpr int kReplyMaxBytes = 128;

// Base name of the current model: the printer-state object's (which owns the device object), or before
// it exists the model applied last for the feature check.
QString currentModel() { return ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : FtnCurrentModel(); }

// A reply the switch and setting getters can use: at least one character, and no control characters
// other than CR and LF (a reply of NUL bytes only, or line noise, is no value).
bool isReadableReply(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n');
    });
}

// The value of a numbered byte parameter given as text: a decimal number that fits one byte. Anything
// else is refused here, before the port is touched, rather than wrapped.
std::optional<qint64> byteValue(const QString& value)
{
    const std::optional<qint64> number = ParseKeyNumber(value);
    if (!number || !KeyNumberFits(*number, 1, false))
        return std::nullopt;
    return number;
}

// Items ",<index>:<two hex digits>" of a trace line.
QString traceBytes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 6);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out += QLatin1Char(',') + QString::number(i) + QLatin1Char(':') +
               QStringLiteral("%1").arg(static_cast<std::uint8_t>(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

}  // namespace

TDevPrt::TDevPrt()
{
    std::copy(::CrcTable.begin(), ::CrcTable.end(), CrcTable.begin());
}

TDevPrt::~TDevPrt() = default;

::PrinterHandle TDevPrt::PrinterHandle() const { return EscPrinterHandle.load(); }

std::int32_t TDevPrt::PortIsOpen() const { return opened_.load() && EscPortIsOpen() ? -1 : 0; }

// ---- Port and raw access ----

int TDevPrt::SdkPortOpen(const QString& port)
{
    if (PrinterHandle() == nullptr)
        return NoPrinterResult;
    return EscOpenPort(port);
}

int TDevPrt::SdkPortClose() { return EscClosePort(); }

bool TDevPrt::OpenPort(bool showBox)
{
    QString errorText;
    return OpenPortGetError(errorText, showBox) == 1;
}

int TDevPrt::OpenPortGetError(QString& errorText, bool showBox)
{
    errorText.clear();
    if (PortIsOpen() != 0)
        return 1;
    const QString port = PortName;
    const int result = SdkPortOpen(port);
    LastResult = result;
    if (result == 0) {
        opened_ = true;
        return 1;
    }
    opened_ = false;
    qCWarning(lcDevPrt) << "opening" << port << "failed:" << result << EscResultText(result);
    errorText = ErrOpenPortText + QLatin1Char(':') + QString::number(result) + QLatin1Char('\n') +
                EscResultText(result);
    if (showBox)
        core::showErrorBox(MsgTitleError, errorText);
    return 0;
}

bool TDevPrt::ClosePort(bool showBox)
{
    QString errorText;
    return ClosePortGetError(errorText, showBox) == 1;
}

int TDevPrt::ClosePortGetError(QString& errorText, bool showBox)
{
    errorText.clear();
    if (PortIsOpen() == 0) {
        // Closed already, possibly by the text layer: nothing to do but forget our open.
        opened_ = false;
        return 1;
    }
    const int result = SdkPortClose();
    LastResult = result;
    if (result == 0) {
        opened_ = false;
        replyMayBePending_ = false;  // whatever was on its way went with the connection
        replyMayBeLate_ = false;
        // The one printer object has no open port any more; the text layer must not believe otherwise.
        ::PortIsOpen = 0;
        return 1;
    }
    qCWarning(lcDevPrt) << "closing the port failed:" << result << EscResultText(result);
    errorText = core::langText(QStringLiteral("Lang_Word_ClosePortFail"));
    if (showBox)
        core::showErrorBox(MsgTitleError, errorText);
    return 0;
}

int TDevPrt::WriteData(const void* buffer, int length, bool trace)
{
    const int result = EscWriteData(buffer, length);
    if (trace && IsDebugMode()) {
        const QByteArray bytes = buffer != nullptr && length > 0
                                     ? QByteArray(static_cast<const char*>(buffer), length)
                                     : QByteArray();
        DebugLog(QStringLiteral("  Action:下发请求指令 ([...]请求指令):,Res:") + QString::number(result) +
                 QStringLiteral(",Data:") + traceBytes(bytes));
    }
    return result;
}

int TDevPrt::WriteData(const QByteArray& bytes, bool trace)
{
    return WriteData(bytes.constData(), static_cast<int>(bytes.size()), trace);
}

int TDevPrt::ReadData(void* buffer, int length, int& count) { return EscReadData(buffer, length, count); }

int TDevPrt::ReadDataEOF(void* buffer, int start, int maximum, std::uint8_t byteArg1, std::uint8_t byteArg2,
                         int& count)
{
    return EscReadDataEof(buffer, start, maximum, byteArg1, byteArg2, count);
}

int TDevPrt::WaitReplyDelay(const QString& tag)
{
    const int ms = ReplyDelayMs(PortName, tag);
    core::waitMs(static_cast<std::uint32_t>(ms));
    return ms;
}

int TDevPrt::DrainInput(int /*pauseMs*/)
{
    const std::uint32_t start = core::tickCount();
    int dropped = 0;
    while (dropped < kDrainLimitBytes) {
        char byte = 0;
        int count = 0;
        if (ReadData(&byte, 1, count) != 0 || count <= 0)
            return dropped;
        ++dropped;
        if (core::tickDiff(start, core::tickCount()) > static_cast<std::uint32_t>(kDrainLimitMs))
            break;
    }
    qCWarning(lcDevPrt) << "the printer kept sending; stopped draining after" << dropped << "bytes";
    return dropped;
}

// ---- Commands ----

bool TDevPrt::DoCmd(const QByteArray& action, bool trace)
{
    const int result = WriteData(CmdPrefix + CmdDo + action + CmdEnd, trace);
    LastResult = result;
    return result == 0;
}

bool TDevPrt::GetVal(const QByteArray& name, QString& text, int& count)
{
    text.clear();
    count = 0;
    // Input that has already arrived answers no question of ours (an unsolicited or second reply after a
    // clean exchange): dropped before every getval, without waiting. After a suspect read, or while input
    // is still streaming in, the waiting drain follows.
    const EscDroppedInput arrived = EscDropArrivedInput();
    if (arrived.bytes > 0)
        qCInfo(lcDevPrt) << "dropped" << arrived.bytes << "bytes that arrived after the last reply";
    if (replyMayBePending_.exchange(false) || arrived.cutOff)
        DrainInput(0);
    else if (replyMayBeLate_.exchange(false))
        (void)EscDropLateReply();
    if (WriteData(CmdPrefix + CmdGetVal + name + CmdEnd, false) != 0) {
        // Whatever might be read now would not answer this question.
        qCWarning(lcDevPrt) << "getval" << name << ": the write failed";
        return false;
    }
    WaitReplyDelay();
    char buffer[kReplyBufferBytes] = {};
    // The last byte argument is the low byte of the buffer length (256 -> 0).
    const int result = ReadDataEOF(buffer, 0, kReplyMaxBytes, 0, kReplyBufferBytes & 0xFF, count);
    count = std::clamp(count, 0, kReplyMaxBytes);
    // A reply that filled the buffer may go on. No reply at all has already cost the link's first-byte
    // wait: a later one is dropped before the next getval without waiting again.
    if (count >= kReplyMaxBytes)
        replyMayBePending_ = true;
    else if (count == 0)
        replyMayBeLate_ = true;
    if (result != 0) {
        count = 0;
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (buffer[i] != '\0')
            text += QChar(static_cast<std::uint8_t>(buffer[i]));
    return true;
}

int TDevPrt::SetVal(const QByteArray& name, const QString& value)
{
    // The text layer checks the value that goes between the quotes (and records a refusal for the window
    // to name the field); it writes nothing it refuses. It reports true when the command was not written.
    return ::SetVal(name, value) ? -1 : 0;
}

bool TDevPrt::DoDfu(bool trace) { return DoCmd(WordDfu, trace); }

int TDevPrt::DoWord(bool open, const QByteArray& word)
{
    if (open && !OpenPort(true))
        return 0;
    const bool written = DoCmd(word, false);
    if (open)
        ClosePort(true);
    return written ? 1 : 0;
}

int TDevPrt::BtEnterOta(bool open) { return DoWord(open, WordBtEnterOta); }
int TDevPrt::BtParaReset(bool open) { return DoWord(open, WordBtParaReset); }
int TDevPrt::FormatDisk(bool open) { return DoWord(open, WordFormatDisk); }
int TDevPrt::ResetPrinter(bool open) { return DoWord(open, WordResetPrinter); }

QByteArray TDevPrt::BuildOtaCmd() const { return CmdPrefix + CmdDo + WordOta + CmdEnd; }

QByteArray TDevPrt::BuildPackLengthQuery() const { return CmdPrefix + CmdGetVal + WordPackLength + CmdEnd; }

QByteArray TDevPrt::GetVarName(int n) const
{
    return '"' + QByteArray("V") + QByteArray::number(n).rightJustified(2, '0') + '"';
}

std::uint32_t TDevPrt::Crc32(std::uint32_t start, const void* data, int length) const
{
    return StdCrc32(start, data, length);
}

// ---- Settings with an operation of their own ----

int TDevPrt::GetWord(bool open, const QByteArray& word, bool upperCase, QString& text)
{
    text.clear();
    if (open && !OpenPort(true))
        return -1;
    QString reply;
    int count = 0;
    const bool read = GetVal(word, reply, count);
    if (open)
        ClosePort(true);
    if (!read || !isReadableReply(reply)) {
        qCInfo(lcDevPrt) << "getval" << word << "gave no usable reply (" << count << "bytes)";
        return -1;
    }
    text = upperCase ? reply.toUpper() : reply;
    return 1;
}

int TDevPrt::SetWord(bool open, const QByteArray& word, const QString& value)
{
    if (value.trimmed().isEmpty())
        return 0;
    if (open && !OpenPort(true))
        return 0;
    const int written = SetVal(word, value);
    if (open)
        ClosePort(true);
    return written == 0 ? 1 : 0;
}

int TDevPrt::GetBtSvcMask(bool open, QString& text) { return GetWord(open, WordBtSvcMask, true, text); }
int TDevPrt::GetBtVersion(bool open, QString& text) { return GetWord(open, WordBtGetVersion, true, text); }
int TDevPrt::GetPaperWidth(bool open, QString& text) { return GetWord(open, WordPaperWidth, false, text); }
int TDevPrt::SetBtSvcMask(bool open, const QString& value) { return SetWord(open, WordBtSvcMask, value); }
int TDevPrt::SetDisplayLanguage(bool open, const QString& value)
{
    return SetWord(open, WordDisplayLanguage, value);
}

// ---- Switches ----

bool TDevPrt::UsesNumberedPath() const
{
    return NumberedValueRule(ProtocolGeneration.load(), currentModel(), AltCmdSet.load());
}

QByteArray TDevPrt::EthSwitchWord() const
{
    return IsFtnEnabled(QString::fromLatin1(FTNNo_eth_Switch_CmdType2), currentModel()) ? WordEthSwitch
                                                                                             : WordEthernetSwitch;
}

int TDevPrt::GetSwitch(bool open, const Switch& sw, QString& text)
{
    text.clear();
    if (!UsesNumberedPath()) {
        if (sw.word.isEmpty())
            return 1;  // no text form: nothing to read, nothing wrong
        return GetWord(open, sw.word, false, text);
    }
    if (open && !OpenPort(true))
        return -1;
    int success = 0;
    std::uint8_t byte = 0;
    const int count = GetKeyByte(KeyTypeByte, success, false, ParamZone, sw.key, byte);
    if (open)
        ClosePort(true);
    if (success != 1) {
        qCInfo(lcDevPrt) << "getkey" << sw.key << "gave no value (" << count << ")";
        return -1;
    }
    text = QString::number(byte);
    return 1;
}

int TDevPrt::SetSwitch(bool open, const Switch& sw, const QString& value)
{
    if (value.trimmed().isEmpty())
        return 0;
    if (!UsesNumberedPath()) {
        if (sw.word.isEmpty())
            return 0;  // no text form: nothing is sent
        return SetWord(open, sw.word, value);
    }
    const std::optional<qint64> byte = byteValue(value);
    if (!byte) {
        qCWarning(lcDevPrt) << "setkey" << sw.key << "refused: not a byte value:" << value;
        return 0;
    }
    if (open && !OpenPort(true))
        return 0;
    int success = 0;
    const bool failed = SetKeyByte(KeyTypeByte, success, *byte, ParamZone, sw.key);
    if (open)
        ClosePort(true);
    return !failed && success == 1 ? 1 : 0;
}

int TDevPrt::GetEthSwitch(bool open, QString& text) { return GetSwitch(open, {EthSwitchWord(), KeyEthSwitch}, text); }
int TDevPrt::SetEthSwitch(bool open, const QString& value)
{
    return SetSwitch(open, {EthSwitchWord(), KeyEthSwitch}, value);
}
int TDevPrt::GetWlanKeyRequire(bool open, QString& text)
{
    return GetSwitch(open, {WordWlanKeyRequire, KeyWlanKeyRequire}, text);
}
int TDevPrt::SetWlanKeyRequire(bool open, const QString& value)
{
    return SetSwitch(open, {WordWlanKeyRequire, KeyWlanKeyRequire}, value);
}
int TDevPrt::GetWlanSwitch(bool open, QString& text) { return GetSwitch(open, {WordWlanSwitch, KeyWlanSwitch}, text); }
int TDevPrt::SetWlanSwitch(bool open, const QString& value)
{
    return SetSwitch(open, {WordWlanSwitch, KeyWlanSwitch}, value);
}
int TDevPrt::GetBtSwitch(bool open, QString& text) { return GetSwitch(open, {WordBtSwitch, KeyBtSwitch}, text); }
int TDevPrt::SetBtSwitch(bool open, const QString& value) { return SetSwitch(open, {WordBtSwitch, KeyBtSwitch}, value); }
int TDevPrt::GetBtSimplePairing(bool open, QString& text)
{
    return GetSwitch(open, {QByteArray(), KeyBtSimplePairing}, text);
}
int TDevPrt::SetBtSimplePairing(bool open, const QString& value)
{
    return SetSwitch(open, {QByteArray(), KeyBtSimplePairing}, value);
}
