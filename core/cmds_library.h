// Binding of the optional command library: entry fields, load/bind/unload, start-up calls, call wrappers.
#pragma once

#include "core/cmds_library_abi.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {
class DynamicLibrary;
}

// Relative to the program folder.
inline constexpr char kCmdsLibraryRelPath[] = "PrtDll/PrtCommandsDll.so";

// What the library is told at start: the debug flag and folder, the edition settings of Option.ini.
// The date in the log file name comes from the debug log's clock.
struct TCmdsStartUp {
    bool DebugMode = false;
    QString DebugBaseDir;  // debug base folder (used only in debug mode)
    QString ToolType;
    QString OemCo;
};

// The library's binding. Every wrapper first checks its entry: when the library or the entry is missing
// the call is skipped and the neutral result (0, false, empty text) comes back. Texts and counts that
// the library returns are clamped to the buffer the program handed it. All wrappers run on the UI thread.
class TCmdsLibrary {
public:
    TCmdsLibrary();
    ~TCmdsLibrary();  // uninitialises and unloads what is still loaded
    TCmdsLibrary(const TCmdsLibrary&) = delete;
    TCmdsLibrary& operator=(const TCmdsLibrary&) = delete;

    // Fields in the order of lookup; an entry field is null when the library or the entry is missing.
    QString CmdsDllPath;
    std::unique_ptr<platform::DynamicLibrary> CmdsDllHandle;  // null when nothing is loaded
    TCmdsInitFn CmdsInit = nullptr;
    TCmdsUnInitFn CmdsUnInit = nullptr;
    TCmnGetHexadecimalStrNumFn Cmn_GetHexadecimalStrNum = nullptr;
    TCmnHexadecimalStrToBytesFn Cmn_HexadecimalStrToBytes = nullptr;
    TCmnBytesToStrByCharUntilZeroFn Cmn_BytesToStrByCharUntilZero = nullptr;
    TCmdsSetTextFn Cmds_SetPrinterDefName = nullptr;
    TCmdsSetTextFn Cmds_SetPrinterBasName = nullptr;
    TCmdsSetTextFn Cmds_SetToolType = nullptr;
    TCmdsSetTextFn Cmds_SetOemCo = nullptr;
    TCmdsVoidFn Cmds_TrySetAppToReady = nullptr;
    TCmdsGetByteFn Cmds_GetAppIsReady = nullptr;
    TCmdsTransformPrtNameFn Cmds_TransformPrtName = nullptr;
    TCmdsUnusedEntry Cmds_TransformPrtMapModel = nullptr;
    TCmdsSetIsDebugFn Cmds_SetIsDebug = nullptr;
    TCmdsSetTextFn Cmds_SetBaseDbgPath = nullptr;
    TCmdsSetTextFn Cmds_SetLogFile = nullptr;
    TCmdsUnusedEntry Cmds_DoTest = nullptr;
    TCmdsGetPrtFirmwareLastOutputInfoFn Cmds_GetPrtFirmwareLastOutputInfo = nullptr;
    TCmdsGetPermissionByNoFn Cmds_GetPermissionByNo = nullptr;
    std::uint8_t AppIsReady = 0;  // kept from the start-up, never read
    TCmdsRegIoIsPortOpenFn Cmds_RegIoIsPortOpen = nullptr;
    TCmdsRegIoOpenPortFn Cmds_RegIoOpenPort = nullptr;
    TCmdsRegIoClosePortFn Cmds_RegIoClosePort = nullptr;
    TCmdsRegIoWriteDataFn Cmds_RegIoWriteData = nullptr;
    TCmdsRegIoReadDataFn Cmds_RegIoReadData = nullptr;
    TCmdsUnusedEntry Cmds_RegIoReadBuf = nullptr;
    TCmdsUnusedEntry Cmds_RegIoReadDataEOF = nullptr;
    TCmdsUnusedEntry Cmds_RegIoReadBufEOF = nullptr;
    TCmdsGetByteFn Cmds_IsPortOpen = nullptr;
    TCmdsPortModeFn Cmds_OpenPort = nullptr;
    TCmdsPortModeFn Cmds_ClosePort = nullptr;
    TCmdsWriteDataFn Cmds_WriteData = nullptr;
    TCmdsReadDataFn Cmds_ReadData = nullptr;
    TCmdsUnusedEntry Cmds_ReadBuf = nullptr;
    TCmdsUnusedEntry Cmds_ReadDataEOF = nullptr;
    TCmdsUnusedEntry Cmds_ReadBufEOF = nullptr;
    TCmdsFontDownloadFn Cmds_PrtDown_FontLib_font_download = nullptr;
    TCmdsFontDownloadStopFn Cmds_PrtDown_FontLib_font_download__Stop = nullptr;
    TCmdsRegCommunicationEDFn Cmds_RegCommunicationED = nullptr;

    // Number of entry fields, and how many of them are bound now.
    static constexpr int kEntryCount = 38;
    int boundEntryCount() const;
    bool isLoaded() const;

    // Loads <exeDir>/PrtDll/PrtCommandsDll.so when the file exists and binds the entries by name.
    // Nothing happens when the library is already loaded (it is never reloaded). True when loaded.
    bool LoadCommandsDll(const QString& exeDir);
    // Loads, then makes the start-up calls in their order, each skipped when its entry is missing.
    bool InitCommandsDll(const QString& exeDir, const TCmdsStartUp& startUp);
    // Uninitialise call when bound, then unload when loaded; every entry field is emptied.
    void UnloadCommandsDll();

    // Debug query helpers.
    std::int32_t GetHexadecimalStrNum(const QString& hexText) const;
    // Fills count bytes of buffer from startIndex; skipped when that range is not inside the buffer.
    void HexadecimalStrToBytes(const QString& hexText, std::int32_t count, QByteArray& buffer,
                               std::int32_t startIndex) const;
    // The count bytes from startIndex as text, up to the first zero; empty when the range is outside.
    QString BytesToStrByCharUntilZero(const QByteArray& bytes, std::int32_t startIndex,
                                      std::int32_t count) const;

    // Model application.
    void SetPrinterDefName(const QString& modelName) const;
    void SetPrinterBasName(const QString& modelName) const;
    // Result byte of the entry; out gets the library's name (empty when skipped).
    std::uint8_t TransformPrtName(const QString& modelName, QString& out) const;

    // Firmware-version service: result 0 = failure; the five texts come back clamped.
    std::int32_t GetPrtFirmwareLastOutputInfo(const QString& serviceAddress, const QString& modelCode,
                                              QString& text1, QString& text2, QString& text3,
                                              QString& text4, QString& longText) const;
    // 1 = permitted; anything else (0 when skipped) = not permitted.
    std::int32_t GetPermissionByNo(const QString& number) const;

    // Callback registration.
    void RegIoIsPortOpen(TCmdsIoIsPortOpen callback) const;
    void RegIoOpenPort(TCmdsIoOpenPort callback) const;
    void RegIoClosePort(TCmdsIoClosePort callback) const;
    void RegIoWriteData(TCmdsIoWriteData callback) const;
    void RegIoReadData(TCmdsIoReadData callback) const;
    void RegCommunicationED(TCmdsCommunicationED callback) const;

    // The library's own port access (debug query). mode is preset to 0 before the call.
    std::uint8_t CmdsIsPortOpen() const;
    std::uint8_t CmdsOpenPort(std::int32_t& mode) const;
    std::uint8_t CmdsClosePort(std::int32_t& mode) const;
    std::uint8_t CmdsWriteData(const QByteArray& data) const;
    // Reads into buffer (its size is the capacity); count is clamped to 0..capacity.
    std::uint8_t CmdsReadData(QByteArray& buffer, std::int32_t& count) const;

    // Whether a text fits the library's fixed text buffers (at most MaxTextChars characters, no zero
    // character); a text that does not is refused by every call without reaching the library.
    static constexpr int MaxTextChars = kCmdsTextChars - 1;
    static bool AcceptsText(const QString& text);

    // Font-library download as a task of the library: result byte, out text and the task identifier.
    std::uint8_t PrtDownFontLibFontDownload(const QString& fileName, QString& outText,
                                            QString& taskId) const;
    std::uint8_t PrtDownFontLibFontDownloadStop(const QString& taskId) const;

private:
    void clearEntries();
    bool startUpDone_ = false;  // the start-up calls were made for the current load
};

// The process-wide binding, held by the global state object.
TCmdsLibrary& CmdsLibrary();

// Loads the command library from the program folder (platform::exeDir()) when present, binds its entries
// and makes the start-up calls with the given settings. True when the library was loaded.
bool LoadCmdsLibrary(const TCmdsStartUp& startUp = TCmdsStartUp{});
// Uninitialises and unloads the process-wide binding, only what was loaded.
void UnloadCmdsLibrary();
