// Which protocol generation the connected printer speaks, and its resolution read the way that generation
// needs.
#include "mainwindow/protocol_generation.h"

#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "printer/PrinterCMD.h"
#include "printer/PrinterNumKey_CMD_Key.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "printer/mdlZumoVarLists.h"

#include <QLoggingCategory>

#include <cstdint>
#include <string_view>

Q_LOGGING_CATEGORY(lcProtocol, "mainwindow.protocol")

namespace
{

QByteArrayView wordView(std::string_view word)
{
    return QByteArrayView(word.data(), static_cast<qsizetype>(word.size()));
}

// The base name every model test uses: the printer-state object's, or the feature check's model while
// that object does not exist.
QString currentBaseModel()
{
    return ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : FtnCurrentModel();
}

} // namespace

int GenerationOfReply(const QString& baseModel, const QString& replyText, int count)
{
    const bool anything = count > 0 || !replyText.isEmpty();
    if (IsInCommaList(baseModel, QString::fromLatin1(OwnGenerationReplyModels)))
        return anything ? ProtocolV20 : ProtocolNotDetected;
    if (!anything)
        return ProtocolNotDetected;
    if (replyText.contains(QLatin1StringView("V20")))
        return ProtocolV20;
    if (replyText.contains(QLatin1StringView("V10")))
        return ProtocolV10;
    return ProtocolNotDetected;
}

int DetectProtocolGeneration()
{
    (void)ReadPending();
    const QString model = currentBaseModel();
    if (!option_lists::IsNewerModel(model))
        return ProtocolV10; // older models are never asked
    int count = 0;
    const QString reply = GetValTraced(wordView(CmdWord("printer_version")), &count);
    const int generation = GenerationOfReply(model, reply, count);
    qCInfo(lcProtocol) << "model" << model << "printer_version reply of" << count << "bytes:" << reply
                       << "-> generation" << generation;
    return generation;
}

int ProtocolGenerationWithoutPort()
{
    return option_lists::IsNewerModel(currentBaseModel()) ? ProtocolNotDetected : ProtocolV10;
}

QString AcceptedDpiText(const QString& reply)
{
    QString text = reply;
    text.remove(QChar(u'\0'));
    text = text.trimmed();
    // Whole texts only: a reply holding commas must not match across the list's entries.
    if (text.isEmpty() || text.contains(QLatin1Char(',')) ||
        !IsInCommaList(text, QString::fromLatin1(KnownDpiTexts)))
        return QString();
    return text;
}

PrinterDpiReading ReadPrinterDpi()
{
    PrinterDpiReading out;
    (void)ReadPending();
    if (ProtocolGeneration.load() == ProtocolV20) {
        int success = 0;
        std::uint16_t value = 0;
        // Opens the global port first and leaves it open: the caller's connection goes on with it.
        const int received = OpenAndGetKeyWord(KeyTypeWord, success, false, ParamZone, KeyDpi, value);
        if (success == 1 && received >= 2)
            out.text = AcceptedDpiText(QString::number(static_cast<std::int16_t>(value)));
        else
            qCInfo(lcProtocol) << "resolution key: no 2-byte reply (" << received << "bytes)";
        return out;
    }
    int count = 0;
    const QByteArrayView word = wordView(CmdWord("dpi"));
    const QString reply =
        IsKeyOnlyModel(currentBaseModel()) ? GetValTraced2(word, &count) : GetValTraced(word, &count);
    out.count = count;
    if (!reply.isEmpty() || count != 0) {
        out.text = AcceptedDpiText(reply);
        if (out.text.isEmpty())
            qCWarning(lcProtocol) << "resolution reply not understood:" << reply;
    }
    return out;
}

void ReadPrinterDpi(int& count, QString& text)
{
    const PrinterDpiReading r = ReadPrinterDpi();
    count = r.count;
    text = r.text;
}
