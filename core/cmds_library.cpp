// Binding of the optional command library: lookup by name, start-up calls, clamped call wrappers.
#include "core/cmds_library.h"

#include "core/debug_log.h"
#include "platform/dynamic_library.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

// Connects the program to a shared library that may be absent. LoadCommandsDll finds the file and
// fills one function pointer per entry, InitCommandsDll adds the start-up calls, and
// UnloadCommandsDll undoes both; all three work on the handle and the entry fields of one
// TCmdsLibrary. The wrappers test their pointer, check or copy their arguments, call the entry and
// convert what comes back. CmdsLibrary supplies the shared instance that LoadCmdsLibrary and
// UnloadCmdsLibrary act on.
Q_LOGGING_CATEGORY(lcCmds, "core.cmds")

// Permission asked once at start in debug mode; its answer is not used.
constexpr char kDebugStartPermission[] = "5636759874";

using TextBuf = std::array<char16_t, kCmdsTextChars>;
using LongTextBuf = std::array<char16_t, kCmdsLongTextChars>;

// The pointer belongs to the QString, so it is valid only while that string lives unchanged. A
// temporary passed inside a call expression lasts until the call has returned.
const char16_t* utf16(const QString& text)
{
    // QString keeps a terminating zero after its characters, also for a null string.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Copies text into a zero-filled fixed buffer. Refuses (false) a text that would not fit with its
// terminating zero, or that holds a zero character, which the library would take as the end.
bool copyIn(const QString& text, TextBuf& buf, const char* what)
{
    // Filling first supplies the terminating zero, since at most kCmdsTextChars - 1 characters are
    // copied over it. It also means a refused text leaves an empty buffer.
    buf.fill(0);
    if (text.size() > kCmdsTextChars - 1) {
        qCWarning(lcCmds) << "refused" << what << "of" << text.size() << "characters: the limit is"
                          << kCmdsTextChars - 1;
        return false;
    }
    if (text.contains(QChar(0))) {
        qCWarning(lcCmds) << "refused" << what << "holding a zero character";
        return false;
    }
    std::copy_n(utf16(text), text.size(), buf.begin());
    return true;
}

// Text the library left in a buffer of n characters: the buffer is terminated at its last element
// whatever the library wrote, then taken up to the first zero.
QString copyOut(char16_t* buf, int n)
{
    // n must be at least 1. This write also guarantees that the search below finds a zero inside
    // the buffer, so the text has at most n - 1 characters.
    buf[n - 1] = 0;
    const auto* end = std::find(buf, buf + n, char16_t(0));
    return QString::fromUtf16(buf, end - buf);
}

// A count the library reported, limited to 0..capacity.
std::int32_t clampCount(std::int32_t count, std::int32_t capacity)
{
    return std::int32_t(platform::clampCount(count, std::size_t(capacity)));
}

// True when [start, start + count) lies inside a buffer of size bytes that the interface can describe.
bool rangeInside(qsizetype size, std::int32_t start, std::int32_t count)
{
    // The sum is formed in 64 bits so that two large 32-bit values cannot wrap round and pass.
    // With a size of 10, start 8 and count 2 give 10 and are accepted, while count 3 gives 11 and
    // is refused. A count of 0 at the very end is allowed.
    return size <= std::numeric_limits<std::int32_t>::max() && start >= 0 && count >= 0 &&
           qint64(start) + qint64(count) <= qint64(size);
}

QString withSlash(const QString& dir)
{
    // Adds a slash only when there is none, so parts can be appended directly. An empty text
    // becomes a single slash.
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// DynamicLibrary, and the unique_ptr member needs the complete type to destroy it.
TCmdsLibrary::TCmdsLibrary() = default;

TCmdsLibrary::~TCmdsLibrary()
{
    UnloadCommandsDll();
}

// Calls f(field, name) for every entry in the order of lookup, which is also the order of the fields.
template <typename Self, typename F>
static void forEachEntry(Self& s, F&& f)
{
    // Each string must match the exported symbol exactly. Loading, counting and clearing all go
    // through this list, so a new entry field needs a line here too; without it the field would
    // never be bound or emptied.
    f(s.CmdsInit, "CmdsInit");
    f(s.CmdsUnInit, "CmdsUnInit");
    f(s.Cmn_GetHexadecimalStrNum, "Cmn_GetHexadecimalStrNum");
    f(s.Cmn_HexadecimalStrToBytes, "Cmn_HexadecimalStrToBytes");
    f(s.Cmn_BytesToStrByCharUntilZero, "Cmn_BytesToStrByCharUntilZero");
    f(s.Cmds_SetPrinterDefName, "Cmds_SetPrinterDefName");
    f(s.Cmds_SetPrinterBasName, "Cmds_SetPrinterBasName");
    f(s.Cmds_SetToolType, "Cmds_SetToolType");
    f(s.Cmds_SetOemCo, "Cmds_SetOemCo");
    f(s.Cmds_TrySetAppToReady, "Cmds_TrySetAppToReady");
    f(s.Cmds_GetAppIsReady, "Cmds_GetAppIsReady");
    f(s.Cmds_TransformPrtName, "Cmds_TransformPrtName");
    f(s.Cmds_TransformPrtMapModel, "Cmds_TransformPrtMapModel");
    f(s.Cmds_SetIsDebug, "Cmds_SetIsDebug");
    f(s.Cmds_SetBaseDbgPath, "Cmds_SetBaseDbgPath");
    f(s.Cmds_SetLogFile, "Cmds_SetLogFile");
    f(s.Cmds_DoTest, "Cmds_DoTest");
    f(s.Cmds_GetPrtFirmwareLastOutputInfo, "Cmds_GetPrtFirmwareLastOutputInfo");
    f(s.Cmds_GetPermissionByNo, "Cmds_GetPermissionByNo");
    f(s.Cmds_RegIoIsPortOpen, "Cmds_RegIoIsPortOpen");
    f(s.Cmds_RegIoOpenPort, "Cmds_RegIoOpenPort");
    f(s.Cmds_RegIoClosePort, "Cmds_RegIoClosePort");
    f(s.Cmds_RegIoWriteData, "Cmds_RegIoWriteData");
    f(s.Cmds_RegIoReadData, "Cmds_RegIoReadData");
    f(s.Cmds_RegIoReadBuf, "Cmds_RegIoReadBuf");
    f(s.Cmds_RegIoReadDataEOF, "Cmds_RegIoReadDataEOF");
    f(s.Cmds_RegIoReadBufEOF, "Cmds_RegIoReadBufEOF");
    f(s.Cmds_IsPortOpen, "Cmds_IsPortOpen");
    f(s.Cmds_OpenPort, "Cmds_OpenPort");
    f(s.Cmds_ClosePort, "Cmds_ClosePort");
    f(s.Cmds_WriteData, "Cmds_WriteData");
    f(s.Cmds_ReadData, "Cmds_ReadData");
    f(s.Cmds_ReadBuf, "Cmds_ReadBuf");
    f(s.Cmds_ReadDataEOF, "Cmds_ReadDataEOF");
    f(s.Cmds_ReadBufEOF, "Cmds_ReadBufEOF");
    f(s.Cmds_PrtDown_FontLib_font_download, "Cmds_PrtDown_FontLib_font_download");
    f(s.Cmds_PrtDown_FontLib_font_download__Stop, "Cmds_PrtDown_FontLib_font_download__Stop");
    f(s.Cmds_RegCommunicationED, "Cmds_RegCommunicationED");
}

// Each comparison yields 0 or 1, so the sum is the number of non-null fields: 0 before loading,
// and lower than kEntryCount when the library lacks some entries.
int TCmdsLibrary::boundEntryCount() const
{
    int n = 0;
    forEachEntry(*this, [&n](const auto& field, const char*) { n += field != nullptr; });
    return n;
}

// The handle alone decides. LoadCommandsDll sets it last, after the binding, and a failed load
// leaves it null.
bool TCmdsLibrary::isLoaded() const
{
    return CmdsDllHandle != nullptr;
}

// Also resets the stored ready byte, so that no answer from an earlier load survives into the next
// one.
void TCmdsLibrary::clearEntries()
{
    forEachEntry(*this, [](auto& field, const char*) { field = nullptr; });
    AppIsReady = 0;
}

bool TCmdsLibrary::LoadCommandsDll(const QString& exeDir)
{
    // While a library is loaded, a different exeDir has no effect and CmdsDllPath keeps its value;
    // UnloadCommandsDll has to come first.
    if (isLoaded())
        return true;
    // The path is stored before the file is checked, so after a failed load it still shows where
    // the library was looked for.
    CmdsDllPath = withSlash(exeDir) + QLatin1String(kCmdsLibraryRelPath);
    if (!QFileInfo::exists(CmdsDllPath))
        return false;  // no library: every entry stays empty and every call is skipped
    // Held locally until loading succeeds; on the failure return below it is destroyed and the
    // member handle stays null.
    auto lib = std::make_unique<platform::DynamicLibrary>();
    if (!lib->load(QFileInfo(CmdsDllPath).absoluteFilePath())) {
        qCWarning(lcCmds) << "command library present but not loadable:" << CmdsDllPath;
        return false;
    }
    forEachEntry(*this, [&lib](auto& field, const char* name) {
        // The cast takes the function type from the field's declaration. Nothing checks it against
        // the library, so the declared signatures must agree with the exported functions. The
        // reference has to be removed because decltype of the parameter is a reference type.
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(lib->symbol(name));
    });
    // Ownership moves to the member, which keeps the library object alive for as long as the
    // fields point into it.
    CmdsDllHandle = std::move(lib);
    return true;
}

bool TCmdsLibrary::InitCommandsDll(const QString& exeDir, const TCmdsStartUp& startUp)
{
    if (!LoadCommandsDll(exeDir))
        return false;
    // LoadCommandsDll also returns true for a library that was already loaded, so a separate flag
    // is needed. Other settings in a second call are ignored until the library has been unloaded
    // and loaded again.
    if (startUpDone_)
        return true;  // the start-up calls are made once per load
    // Set before the first call, so a nested InitCommandsDll during these calls would return at
    // once instead of repeating them.
    startUpDone_ = true;

    if (CmdsInit)
        CmdsInit();
    if (Cmds_SetIsDebug)
        Cmds_SetIsDebug(startUp.DebugMode ? 1 : 0);

    // The date is taken once, so the name is fixed at start-up: 31 January 2025 gives
    // logfile20250131.log, and it does not change at midnight.
    const QDate today = debugLogNow().date();
    const QString logName =
        QStringLiteral("logfile") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
    // Stays empty outside debug mode. The library then gets an empty base path and a log file name
    // without a folder.
    QString logDir;
    if (startUp.DebugMode) {
        logDir = withSlash(startUp.DebugBaseDir) + QStringLiteral("Log/DebugLog/");
        // A folder that cannot be created only causes a warning; the path is still passed on and
        // the start-up continues.
        if (!QDir().mkpath(logDir))
            qCWarning(lcCmds) << "cannot create the debug log folder" << logDir;
    }
    if (Cmds_SetBaseDbgPath)
        Cmds_SetBaseDbgPath(utf16(logDir));
    if (Cmds_SetLogFile)
        Cmds_SetLogFile(utf16(logDir + logName));

    if (Cmds_SetToolType)
        Cmds_SetToolType(utf16(startUp.ToolType));
    if (Cmds_SetOemCo)
        Cmds_SetOemCo(utf16(startUp.OemCo));
    if (Cmds_TrySetAppToReady)
        Cmds_TrySetAppToReady();
    // Asked after Cmds_TrySetAppToReady, so the byte reflects the state that call left behind.
    // Without the entry it stays 0.
    if (Cmds_GetAppIsReady)
        AppIsReady = Cmds_GetAppIsReady();
    if (startUp.DebugMode)
        GetPermissionByNo(QLatin1String(kDebugStartPermission));
    return true;
}

// The order matters: the library's own clean-up runs while its code is still loaded, then the
// pointers are emptied, and only then is the library unloaded. A second call finds no handle and
// returns.
void TCmdsLibrary::UnloadCommandsDll()
{
    if (!isLoaded())
        return;  // nothing was loaded: nothing to uninitialise or unload
    // Must come before clearEntries, which empties this very pointer.
    if (CmdsUnInit)
        CmdsUnInit();
    clearEntries();  // no field may point into the unloaded library
    // Lets the next successful load make the start-up calls again.
    startUpDone_ = false;
    CmdsDllHandle->unload();
    CmdsDllHandle.reset();
}

std::int32_t TCmdsLibrary::GetHexadecimalStrNum(const QString& hexText) const
{
    if (!Cmn_GetHexadecimalStrNum)
        return 0;
    return Cmn_GetHexadecimalStrNum(utf16(hexText));
}

// The range is checked before the library writes anything. With a buffer of 16 bytes, start 12 and
// count 4 go through, while count 5 is refused and the buffer stays as it was.
void TCmdsLibrary::HexadecimalStrToBytes(const QString& hexText, std::int32_t count, QByteArray& buffer,
                                         std::int32_t startIndex) const
{
    if (!Cmn_HexadecimalStrToBytes)
        return;
    if (!rangeInside(buffer.size(), startIndex, count)) {
        qCWarning(lcCmds) << "refused hex conversion of" << count << "bytes at" << startIndex
                          << "into a buffer of" << buffer.size();
        return;
    }
    // The non-const data() detaches a shared array first, so the write cannot reach other copies
    // of it. The pointer is to the start of the buffer, and startIndex is passed separately rather
    // than added here.
    Cmn_HexadecimalStrToBytes(utf16(hexText), count, reinterpret_cast<std::uint8_t*>(buffer.data()),
                              startIndex, std::int32_t(buffer.size()));
}

QString TCmdsLibrary::BytesToStrByCharUntilZero(const QByteArray& bytes, std::int32_t startIndex,
                                                std::int32_t count) const
{
    if (!Cmn_BytesToStrByCharUntilZero)
        return {};
    if (!rangeInside(bytes.size(), startIndex, count)) {
        qCWarning(lcCmds) << "refused text of" << count << "bytes at" << startIndex << "of"
                          << bytes.size();
        return {};
    }
    // One element more than count leaves room for the terminating zero. A count of 0 gives a
    // single element and so an empty text.
    std::vector<char16_t> out(std::size_t(count) + 1, 0);
    Cmn_BytesToStrByCharUntilZero(reinterpret_cast<const std::uint8_t*>(bytes.constData()), startIndex,
                                  count, out.data());
    return copyOut(out.data(), int(out.size()));
}

// The wrappers can be const although they change state in the library, because they only read the
// pointer fields of this object.
void TCmdsLibrary::SetPrinterDefName(const QString& modelName) const
{
    if (Cmds_SetPrinterDefName)
        Cmds_SetPrinterDefName(utf16(modelName));
}

void TCmdsLibrary::SetPrinterBasName(const QString& modelName) const
{
    if (Cmds_SetPrinterBasName)
        Cmds_SetPrinterBasName(utf16(modelName));
}

std::uint8_t TCmdsLibrary::TransformPrtName(const QString& modelName, QString& out) const
{
    // Cleared before modelName is read, so the caller must not pass the same QString as input and
    // output.
    out.clear();
    TextBuf in;
    // The entry is tested first, so without a library no warning about the text is logged. copyIn
    // fills the uninitialised buffer whenever it is called.
    if (!Cmds_TransformPrtName || !copyIn(modelName, in, "model name"))
        return 0;
    TextBuf result{};
    const std::uint8_t r = Cmds_TransformPrtName(in.data(), result.data());
    // The text is handed back whatever the result byte says, so the caller has to check that byte.
    out = copyOut(result.data(), kCmdsTextChars);
    return r;
}

std::int32_t TCmdsLibrary::GetPrtFirmwareLastOutputInfo(const QString& serviceAddress,
                                                        const QString& modelCode, QString& text1,
                                                        QString& text2, QString& text3, QString& text4,
                                                        QString& longText) const
{
    // All outputs are emptied first, so a skipped or refused call cannot leave texts from an
    // earlier query in the caller's variables.
    text1.clear();
    text2.clear();
    text3.clear();
    text4.clear();
    longText.clear();
    TextBuf address, code;
    if (!Cmds_GetPrtFirmwareLastOutputInfo || !copyIn(serviceAddress, address, "service address") ||
        !copyIn(modelCode, code, "model code"))
        return 0;
    // Zeroed, so a text the library does not write comes back empty instead of holding stack
    // contents.
    TextBuf t1{}, t2{}, t3{}, t4{};
    LongTextBuf lt{};
    const std::int32_t r = Cmds_GetPrtFirmwareLastOutputInfo(address.data(), code.data(), t1.data(),
                                                             t2.data(), t3.data(), t4.data(), lt.data());
    text1 = copyOut(t1.data(), kCmdsTextChars);
    text2 = copyOut(t2.data(), kCmdsTextChars);
    text3 = copyOut(t3.data(), kCmdsTextChars);
    text4 = copyOut(t4.data(), kCmdsTextChars);
    // The long text has its own buffer type, and the size given here must match it, because
    // copyOut writes to the last element.
    longText = copyOut(lt.data(), kCmdsLongTextChars);
    return r;
}

std::int32_t TCmdsLibrary::GetPermissionByNo(const QString& number) const
{
    TextBuf in;
    if (!Cmds_GetPermissionByNo || !copyIn(number, in, "permission number"))
        return 0;
    // The entry's signature asks for the flag and the text buffer; only the return value is passed
    // on to the caller.
    std::uint8_t flag = 0;
    TextBuf out{};
    return Cmds_GetPermissionByNo(in.data(), &flag, out.data());
}

// The callback is not stored here. A registration made while the library is not loaded is dropped
// without a message and not made up later, so registering has to follow loading. The same holds
// for the other registration wrappers.
void TCmdsLibrary::RegIoIsPortOpen(TCmdsIoIsPortOpen callback) const
{
    if (Cmds_RegIoIsPortOpen)
        Cmds_RegIoIsPortOpen(callback);
}

void TCmdsLibrary::RegIoOpenPort(TCmdsIoOpenPort callback) const
{
    if (Cmds_RegIoOpenPort)
        Cmds_RegIoOpenPort(callback);
}

void TCmdsLibrary::RegIoClosePort(TCmdsIoClosePort callback) const
{
    if (Cmds_RegIoClosePort)
        Cmds_RegIoClosePort(callback);
}

void TCmdsLibrary::RegIoWriteData(TCmdsIoWriteData callback) const
{
    if (Cmds_RegIoWriteData)
        Cmds_RegIoWriteData(callback);
}

void TCmdsLibrary::RegIoReadData(TCmdsIoReadData callback) const
{
    if (Cmds_RegIoReadData)
        Cmds_RegIoReadData(callback);
}

void TCmdsLibrary::RegCommunicationED(TCmdsCommunicationED callback) const
{
    if (Cmds_RegCommunicationED)
        Cmds_RegCommunicationED(callback);
}

// A 0 may come from the library or from a missing entry; isLoaded or the entry field tells the two
// apart.
std::uint8_t TCmdsLibrary::CmdsIsPortOpen() const
{
    return Cmds_IsPortOpen ? Cmds_IsPortOpen() : 0;
}

std::uint8_t TCmdsLibrary::CmdsOpenPort(std::int32_t& mode) const
{
    // Preset even when the entry is missing, so the caller never reads an old value.
    mode = 0;  // no result yet
    return Cmds_OpenPort ? Cmds_OpenPort(&mode) : 0;
}

std::uint8_t TCmdsLibrary::CmdsClosePort(std::int32_t& mode) const
{
    mode = 0;  // no result yet
    return Cmds_ClosePort ? Cmds_ClosePort(&mode) : 0;
}

std::uint8_t TCmdsLibrary::CmdsWriteData(const QByteArray& data) const
{
    // The interface takes a 32-bit length, so a larger array is refused rather than cut short. An
    // empty array is still passed on, with a count of 0.
    if (!Cmds_WriteData || data.size() > std::numeric_limits<std::int32_t>::max())
        return 0;
    return Cmds_WriteData(reinterpret_cast<const std::uint8_t*>(data.constData()),
                          std::int32_t(data.size()));
}

std::uint8_t TCmdsLibrary::CmdsReadData(QByteArray& buffer, std::int32_t& count) const
{
    // Set before the checks, so a skipped read reports no bytes.
    count = 0;
    if (!Cmds_ReadData || buffer.size() > std::numeric_limits<std::int32_t>::max())
        return 0;
    const auto capacity = std::int32_t(buffer.size());
    const std::uint8_t r = Cmds_ReadData(reinterpret_cast<std::uint8_t*>(buffer.data()), capacity, &count);
    // The array keeps its size, so count alone says how much of it is valid. With 64 bytes of
    // capacity, a reported 100 becomes 64 and a reported -1 becomes 0.
    count = clampCount(count, capacity);
    return r;
}

// Applies the same two conditions as copyIn but logs nothing, so callers can test a text
// beforehand. Change both together.
bool TCmdsLibrary::AcceptsText(const QString& text)
{
    return text.size() <= MaxTextChars && !text.contains(QChar(0));
}

std::uint8_t TCmdsLibrary::PrtDownFontLibFontDownload(const QString& fileName, QString& outText,
                                                      QString& taskId) const
{
    outText.clear();
    taskId.clear();
    TextBuf in;
    if (!Cmds_PrtDown_FontLib_font_download || !copyIn(fileName, in, "font-library file name"))
        return 0;
    TextBuf out{};
    std::int32_t outValue = 0;
    std::array<std::uint8_t, kCmdsTaskIdBytes> idBytes{};
    // Goes in as the capacity of the identifier buffer and is read back as the number of bytes
    // written, which is clamped before use.
    std::int32_t idCount = kCmdsTaskIdBytes;
    const std::uint8_t r =
        Cmds_PrtDown_FontLib_font_download(in.data(), out.data(), &outValue, idBytes.data(), &idCount);
    outText = copyOut(out.data(), kCmdsTextChars);
    // One character per byte (code = byte value).
    taskId = QString::fromLatin1(reinterpret_cast<const char*>(idBytes.data()),
                                 clampCount(idCount, kCmdsTaskIdBytes));
    return r;
}

// Takes the identifier that PrtDownFontLibFontDownload returned as text. One that is too long or
// holds a zero character is refused, and the result is then 0.
std::uint8_t TCmdsLibrary::PrtDownFontLibFontDownloadStop(const QString& taskId) const
{
    TextBuf in;
    if (!Cmds_PrtDown_FontLib_font_download__Stop || !copyIn(taskId, in, "task identifier"))
        return 0;
    return Cmds_PrtDown_FontLib_font_download__Stop(in.data());
}

// The instance is created on the first call with nothing loaded, and later calls return the same
// one.
TCmdsLibrary& CmdsLibrary()
{
    // Never destroyed: at process exit the library stays loaded unless it was unloaded in order,
    // so no static destructor runs library code after the rest of the program is gone.
    static TCmdsLibrary* const instance = new TCmdsLibrary;
    return *instance;
}

// True means only that the library is loaded; it does not show whether entries were missing or
// what the start-up calls returned.
bool LoadCmdsLibrary(const TCmdsStartUp& startUp)
{
    return CmdsLibrary().InitCommandsDll(platform::exeDir(), startUp);
}

// Has to be called explicitly at shutdown, because the shared instance is never destroyed and its
// destructor therefore does not unload anything.
void UnloadCmdsLibrary()
{
    CmdsLibrary().UnloadCommandsDll();
}
