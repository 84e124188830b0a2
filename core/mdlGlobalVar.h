// Process-wide state object: folders, debug mode, edition settings, log mutex, boxes, waits and helpers.
#pragma once

#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class QLabel;
class QWidget;
class TCmdsLibrary;
class TOemClass;
class TfrmWaiting;
namespace platform
{
class NamedMutex;
}

class TGlobalVar
{
public:
    // asked/answer: whether the debug-mode question was put at start, and its answer (1 = OK).
    TGlobalVar(std::uint8_t asked, std::uint8_t answer);
    ~TGlobalVar();
    TGlobalVar(const TGlobalVar&) = delete;
    TGlobalVar& operator=(const TGlobalVar&) = delete;

    QString LineEnd;            // CR LF
    QString ExeDir;             // program folder, trailing '/'
    QString PathDelim;          // '/'
    std::uint8_t DebugMode = 0; // 1 = hidden debug mode on
    QString DebugBaseDir;       // debug base folder, or "x/x\x" when the mode is off
    QString DebugStamp;
    QString DebugDrive;
    QString DebugMarkerDir;
    QString UserDataDir; // <user-data root>/Velka/UserData/ ; empty when no usable root exists
    // Box captions; empty until the main window applies the language.
    QString ErrorCaption;
    QString InfoCaption;
    QString QuestionCaption;
    std::int32_t MsgDialogHeight = 390; // pixels
    std::int32_t MsgDialogWidth = 396;  // pixels
    QPointer<QWidget> BusyForm;
    QPointer<QLabel> BusyPanel;
    std::unique_ptr<TfrmWaiting> WaitingForm;
    std::unique_ptr<platform::NamedMutex> LogMutex;
    QString ExeFolder;
    QString IniFolder;
    std::uint8_t ExeFoldersDone = 0;
    std::uint8_t OptionFileNameDone = 0;
    std::uint8_t EditionSettingsDone = 0;
    std::uint8_t EditionSelected = 0;
    QString OptionFileName;
    QString ToolType;
    QString OemCo;
    std::unique_ptr<TOemClass> Edition;
    std::int32_t ModelPortKind = 0; // 1 USB, 2 serial, 3 parallel, 4 network; 0 at start
    std::int32_t PortKind = 0;      // same codes
    // Communication-event mutex, opened and used by the printer-state object.
    std::unique_ptr<platform::NamedMutex> CedMutex;

    // The command library's binding (loaded by the construction, unloaded by the destruction).
    TCmdsLibrary& Cmds() const;

    // ---- One-time steps (later calls return the first results) ----
    void GetExeDirs(QString& exeFolder, QString& iniFolder, std::uint8_t& done);
    void GetOptionFileName(QString& fileName, std::uint8_t& done);
    void ReadToolTypeAndOemCo(QString& toolType, QString& oemCo, std::uint8_t& done);
    // One key of an ini file in the program folder. A missing file shows the error box
    // "File <path> Not File(ERRNO:20191220_152701)" and reads as empty.
    void ReadOptionValue(const QString& fileName, const QString& section, const QString& key, QString& value);
    // Creates the edition object once (later calls keep the first one).
    void SelectEdition(const QString& toolType, const QString& oemCo);

    // ---- Waiting window (created once, never shown) ----
    void CreateWaitingForm();
    void PlaceWaitingForm(bool centred);
    void UpdateWaitingFormTexts();

    // ---- Boxes (any thread: the dialog service shows them on the UI thread) ----
    void ShowErrorMessage(const QString& text) const;
    void ShowInfoMessage(const QString& text) const;
    std::uint8_t AskOkCancel(const QString& text) const;
    // Sets ErrorCaption to "测试对话框" (kept for later error boxes) and shows an error box. Debug mode.
    void ShowTestBox(const QString& text);
    // Message window: designed size, OK only.
    void ShowMessageForm(const QString& text) const;
    // Message window of the given size (also its smallest size), OK only.
    void ShowMessageDialog(const QString& text, std::int32_t height, std::int32_t width) const;
    // Message window with OK and Cancel; 1 when OK was pressed.
    std::int32_t AskMessageDialog(const QString& text, std::int32_t height, std::int32_t width) const;

    // ---- Waits ----
    // Waits at least ms milliseconds in 50 ms steps; the UI thread keeps repainting meanwhile.
    void WaitMs(std::uint32_t ms) const;
    std::uint32_t TickDiff(std::uint32_t start, std::uint32_t current) const;
    void BeginWaitCursor(QWidget* control) const;
    void EndWaitCursor(QWidget* control) const;
    // Shows `panel` (a child of `form`) with the text, width pixels wide, centred and 50 pixels above the
    // middle, and lets it paint before the caller's long work starts. UI thread.
    void ShowBusyPanel(QWidget* form, QLabel* panel, int width, const QString& text);
    void HideBusyPanel();

    // ---- Debug mode and log ----
    bool DebugMarkerExists() const;
    // In debug mode appends a line to the day's log under the log mutex; any thread; never throws.
    void WriteDebugLog(const QString& text) const noexcept;
    void OpenLogMutex();
    void CloseLogMutex();
    bool LockLogMutex() const;
    void UnlockLogMutex() const;

    // ---- Conversions ----
    // Number of the hexadecimal text; throws std::invalid_argument when it is not one.
    std::int32_t HexToInt(const QString& hexText) const;
    // Copies the text's bytes in the ANSI code page into the buffer, at most buffer.size() bytes;
    // returns the number copied.
    std::size_t AnsiTextToBuffer(const QString& text, std::span<char> buffer) const;
    // " 41 42" for "AB": each ANSI byte as a blank and two upper-case hex digits.
    void AnsiTextToHexDump(const QString& text, QString& out) const;
    // ",i:value" for each index i from b to b + n - 1 that lies inside the array; empty when n <= 0.
    void DumpBytesDec(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const;
    void DumpBytesHex(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const;
    void DumpBufferHex(const void* buffer, std::size_t bufferSize, std::int32_t b, std::int32_t n,
                       QString& out) const;
    // One character per byte for the n bytes from b (those inside the array).
    void BytesToText(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const;
    void LocalizeText(const QString& text, QString& out) const { out = text; }
    void TranslateText(const QString& text, QString& out) const { out = text; }

    // ---- Trivial accessors ----
    void SetByte(std::uint8_t& out, std::uint8_t value) const { out = value; }
    void SetFlag(bool& out, bool value) const { out = value; }
    void SetInt(std::int32_t& out, std::int32_t value) const { out = value; }
    void SetDword(std::uint32_t& out, std::uint32_t value) const { out = value; }
    void SetInt64(std::int64_t& out, std::int64_t value) const { out = value; }
    void SetText(QString& out, const QString& value) const { out = value; }

private:
    void settleDebugMode(std::uint8_t asked, std::uint8_t answer);
    void createUserDataDir();
};

// The singleton, empty before CreateGlobalVar and after FreeGlobalVar.
extern TGlobalVar* GlobalVar;
void CreateGlobalVar(std::uint8_t asked, std::uint8_t answer);
void FreeGlobalVar();

// The debug-mode chooser of the edition settings; tests replace it. Empty restores ShowTestConfig.
void SetTestConfigChooser(std::function<void(QString& toolType, QString& oemCo)> chooser);

// User-data folder of the brand under a root: root + "/Velka/UserData/". Empty (and reported through the
// log) when the root is empty, relative or the file-system root itself; false when a folder could not be
// made (also reported through the log).
bool MakeBrandUserDataDir(const QString& root, QString& userDataDir);
