// Process-wide variables shared by every part of the program (ports, folders, language, common texts).
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>

// Serialises the debug log written by the general helper routines.
extern std::recursive_mutex LogLock;
extern std::uint8_t LogLockCreated;  // 1 once StartUp has prepared LogLock

extern std::uint8_t ParamZone;        // zone byte of numbered-parameter frames: 1, or 0 in factory mode
extern std::uint8_t DebugModeAsked;   // 1 when the debug-mode question was put at start
extern std::uint8_t DebugModeChosen;  // the answer to that question (1 = OK)
// 1 when the program was started with "-Factory" as its first argument; the printer-state object
// takes its factory flag from it (ParamZone is then 0).
extern std::uint8_t FactoryMode;

// 1: every model uses the alternative command vocabulary and numbered parameters.
extern std::atomic<std::int32_t> AltCmdSet;

// Port strings: the one the text command layer uses, and the remembered one of each port kind.
extern QString PortSetting;     // "USB"
extern QString UsbPortSetting;  // "USB"
extern QString ComPortSetting;  // "COM,BAUDRATE_9600"
extern QString NetPortSetting;  // "NET,192.168.0.33"
extern QString LptPortSetting;  // "LPT1"

extern std::int32_t ReadItemTotal;  // settings items of a full read (progress maximum), 45

// Touched from the command library's threads too, hence atomic.
extern std::atomic<std::int32_t> PortIsOpen;      // -1 port open, 0 closed
extern std::atomic<std::int32_t> LastEscResult;   // result of the last link call, 0 = success
extern std::atomic<std::int32_t> ProtocolGeneration;  // 0 not detected, 1 V20, 2 V10

extern QString AppDir;           // program folder with a trailing '/'
extern QString LanguageDir;      // folder of the language files (equal to AppDir)
extern QString LangIniFileName;  // "UtilityLanguage.ini"
extern QString OptionIniName;    // "Option.ini"
extern QString ConvertBmpFile;   // converted picture outputs
extern QString ConvertPngFile;
extern QString CurLanguageId;    // current language id as decimal text
extern QString CurToolType;
extern QString CurOemCo;
extern QString LangFontName;
extern QString LangFontSize;
extern QString LangFontCharset;
extern QString MsgTitleMessage;
extern QString MsgTitleError;
extern QString MsgTitleWarn;
extern QString ErrCreatePrinterText;
extern QString ErrOpenPortText;
extern QString ErrWriteDataText;
extern QString ErrReadDataText;
extern QString ErrCheckSumText;
extern QString ErrImageConvertText;
extern QString ErrImageWidthText;
extern QString MeasureUnitText;  // "mm" or "Inch"
extern QString PrinterDpiText;   // "203", "300", ...
extern QString SecondPrinterListText;

// Restores every variable above to its starting value (start of a run, and tests).
void ResetGlobals();
// Clears the texts, as the module's finalisation does at the end of a run.
void ClearGlobalTexts();
