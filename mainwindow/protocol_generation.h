// Which protocol generation the connected printer speaks, and its resolution read the way that generation
// needs.
#pragma once

#include <QString>

// Protocol generations (the values of ProtocolGeneration, core/mdlGlobal.h).
inline constexpr int ProtocolNotDetected = 0; // no usable reply
inline constexpr int ProtocolV20 = 1;         // numbered parameters, framed transfers
inline constexpr int ProtocolV10 = 2;         // named parameters, block transfers; every unlisted model

// Models that answer the generation query in a form of their own: any reply at all means V20.
inline constexpr char OwnGenerationReplyModels[] = ",DYY-11VK,DYY-11VKC,";

// The generation that a reply to getval "printer_version" names, for a model of NewerModelList:
// for OwnGenerationReplyModels 1 when anything came (count above 0 or a text), else 0; for the others
// 0 without a reply, else 1 when the text contains "V20", 2 when it contains "V10" ("V20" is tested
// first), else 0. `count` is the number of reply bytes.
int GenerationOfReply(const QString& baseModel, const QString& replyText, int count);

// Asks the printer on the global port for its generation (drains pending input first). A model outside
// NewerModelList (option_lists::NewerModelList) gives 2 without sending anything; an empty model name is
// listed. Expects the global port to be usable. The caller stores the result into ProtocolGeneration.
int DetectProtocolGeneration();
// What DetectProtocolGeneration answers when no port is open, without touching the port: 2 for a model
// outside NewerModelList, else 0. The model application uses it when its open failed, so that no second
// open is tried (with its error box) and no port is left open behind the device object.
int ProtocolGenerationWithoutPort();

// The resolution texts the program accepts, in dots per inch.
inline constexpr char KnownDpiTexts[] = ",203,300,600,";
// The accepted resolution in a reply: the reply trimmed (blanks, CR, LF, NUL) when it is exactly 203, 300
// or 600; anything else is unknown (empty), so a stray or garbled reply never passes for a resolution.
QString AcceptedDpiText(const QString& reply);

// Result of ReadPrinterDpi: the bytes of the named reply (0 on the numbered path) and the resolution in
// dots per inch as decimal text, empty when nothing usable came back.
struct PrinterDpiReading {
    int count = 0;
    QString text;
};

// Reads the resolution (drains pending input first). ProtocolGeneration 1: numbered parameter KeyDpi
// (2 bytes, zone ParamZone, through OpenAndGetKeyWord, which opens the global port and here leaves it
// open); the value as a signed 16-bit number when both bytes came. Otherwise getval "dpi", two-pass
// for KeyOnlyModels. The text is AcceptedDpiText of what came.
PrinterDpiReading ReadPrinterDpi();
void ReadPrinterDpi(int& count, QString& text);
