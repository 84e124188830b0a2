// Process-wide variables shared by every part of the program (ports, folders, language, common texts).
#include "core/mdlGlobal.h"

// Defines the process-wide variables with their starting values and the two routines that put them
// back. ResetGlobals first empties the strings through ClearGlobalTexts, then writes the non-empty
// starting values again and sets the counters and flags. The log lock and its flag are not part of
// that reset. The strings are plain objects with no guard here, while the few numbers used across
// threads are atomic.
std::recursive_mutex LogLock;
std::uint8_t LogLockCreated = 0;
std::uint8_t ParamZone = 1;
std::uint8_t DebugModeAsked = 0;
std::uint8_t DebugModeChosen = 0;
std::uint8_t FactoryMode = 0;
std::atomic<std::int32_t> AltCmdSet{0};

// These starting values stand a second time in ResetGlobals, so a change here has to be made there
// too.
QString PortSetting = QStringLiteral("USB");
QString UsbPortSetting = QStringLiteral("USB");
QString ComPortSetting = QStringLiteral("COM,BAUDRATE_9600");
QString NetPortSetting = QStringLiteral("NET,192.168.0.33");
QString LptPortSetting = QStringLiteral("LPT1");

std::int32_t ReadItemTotal = 45;
// Each atomic is consistent only by itself; reading two of them one after the other gives no
// common snapshot.
std::atomic<std::int32_t> PortIsOpen{0};
std::atomic<std::int32_t> LastEscResult{0};
std::atomic<std::int32_t> ProtocolGeneration{0};

QString AppDir;
QString LanguageDir;
QString LangIniFileName;
QString OptionIniName;
QString ConvertBmpFile;
QString ConvertPngFile;
QString CurLanguageId;
QString CurToolType;
QString CurOemCo;
QString LangFontName;
QString LangFontSize;
QString LangFontCharset;
QString MsgTitleMessage;
QString MsgTitleError;
QString MsgTitleWarn;
QString ErrCreatePrinterText;
QString ErrOpenPortText;
QString ErrWriteDataText;
QString ErrReadDataText;
QString ErrCheckSumText;
QString ErrImageConvertText;
QString ErrImageWidthText;
QString MeasureUnitText;
QString PrinterDpiText;
QString SecondPrinterListText;

void ClearGlobalTexts()
{
    // The loop runs over pointers, so clear() acts on the globals and not on copies. A new string
    // must be added to this list by hand, or it keeps its old text.
    for (QString* s : {&PortSetting, &UsbPortSetting, &ComPortSetting, &NetPortSetting, &LptPortSetting,
                       &AppDir, &LanguageDir, &LangIniFileName, &OptionIniName, &ConvertBmpFile,
                       &ConvertPngFile, &CurLanguageId, &CurToolType, &CurOemCo, &LangFontName,
                       &LangFontSize, &LangFontCharset, &MsgTitleMessage, &MsgTitleError, &MsgTitleWarn,
                       &ErrCreatePrinterText, &ErrOpenPortText, &ErrWriteDataText, &ErrReadDataText,
                       &ErrCheckSumText, &ErrImageConvertText, &ErrImageWidthText, &MeasureUnitText,
                       &PrinterDpiText, &SecondPrinterListText})
        s->clear();
}

void ResetGlobals()
{
    // Has to come first, because it empties the five port strings as well; run after the
    // assignments below it would leave them blank.
    ClearGlobalTexts();
    ParamZone = 1;
    DebugModeAsked = 0;
    DebugModeChosen = 0;
    FactoryMode = 0;
    AltCmdSet = 0;
    PortSetting = QStringLiteral("USB");
    UsbPortSetting = QStringLiteral("USB");
    ComPortSetting = QStringLiteral("COM,BAUDRATE_9600");
    NetPortSetting = QStringLiteral("NET,192.168.0.33");
    LptPortSetting = QStringLiteral("LPT1");
    ReadItemTotal = 45;
    PortIsOpen = 0;
    LastEscResult = 0;
    ProtocolGeneration = 0;
}
