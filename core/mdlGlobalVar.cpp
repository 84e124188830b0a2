// Process-wide state object: folders, debug mode, edition settings, log mutex, boxes, waits and helpers.
#include "core/mdlGlobalVar.h"

#include "core/FormTestCfg.h"
#include "core/cmds_library.h"
#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFormMsgBox.h"
#include "core/mdlFormWaiting.h"
#include "core/mdlFunction.h"
#include "core/mdlOemClass.h"
#include "core/waits.h"
#include "platform/ansi_codec.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/named_mutex.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QScreen>
#include <mutex>
#include <stdexcept>

// Sets up the program's central state object in a fixed order: folders, debug mode, log mutex,
// first log lines, edition settings and last the command library, which is started from those
// values. The one-time steps keep a done flag beside their cached values, so later calls hand back
// the first result. The edition object is made separately by SelectEdition, because it takes in
// language words. The destructor frees the edition, the library, the waiting window and the mutex
// in that order. Boxes, waits and conversions are mostly thin calls to services, and the debug log
// is written only when DebugMode is 1.
Q_LOGGING_CATEGORY(lcGlobalVar, "core.globalvar")

TGlobalVar* GlobalVar = nullptr;

namespace
{

// Guards g_chooser and is held only while the function object is copied or replaced.
std::mutex g_chooserMutex;
std::function<void(QString&, QString&)> g_chooser;

void runTestConfigChooser(QString& toolType, QString& oemCo)
{
    std::function<void(QString&, QString&)> chooser;
    {
        std::lock_guard lock(g_chooserMutex);
        // Copied under the lock and called after its release. A chooser may run for long or call
        // SetTestConfigChooser itself, which would deadlock on this non-recursive mutex.
        chooser = g_chooser;
    }
    if (chooser)
        chooser(toolType, oemCo);
    else
        ShowTestConfig(toolType, oemCo);
}

QString hex2(std::uint8_t b)
{
    // Always two upper-case digits: 10 gives "0A".
    return QString::asprintf("%02X", static_cast<unsigned>(b));
}

// The indexes b .. b + n - 1 that lie inside an array of `size` bytes.
template <typename F> void forEachIndex(qsizetype size, std::int32_t n, std::int32_t b, F f)
{
    if (n <= 0)
        return;
    // Cuts the range to the array instead of failing. The sum is formed in 64 bits, since b + n
    // can exceed 32. For 10 bytes, b = 8 and n = 5 visits 8 and 9; b = -2 and n = 5 visits 0 to 2,
    // so indexes below zero are dropped and not made up for at the end.
    const qint64 first = qMax<qint64>(b, 0);
    const qint64 end = qMin<qint64>(qint64(b) + n, size);
    for (qint64 i = first; i < end; ++i)
        f(i);
}

} // namespace

void SetTestConfigChooser(std::function<void(QString& toolType, QString& oemCo)> chooser)
{
    std::lock_guard lock(g_chooserMutex);
    // An empty function brings back the built-in ShowTestConfig dialog.
    g_chooser = std::move(chooser);
}

bool MakeBrandUserDataDir(const QString& root, QString& userDataDir)
{
    QString base = root;
    // Removes trailing slashes but leaves a lone "/", which the next test then refuses;
    // "/home/u//" becomes "/home/u".
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (base.isEmpty() || base == u"/" || QDir::isRelativePath(base)) {
        // Never the file-system root or the working folder.
        qCWarning(lcGlobalVar) << "no usable user-data root:" << root;
        userDataDir.clear();
        return false;
    }
    const QString brandDir = base + QStringLiteral("/Velka/");
    userDataDir = brandDir + QStringLiteral("UserData/");
    // mkpath also creates missing parents and succeeds when the folder is already there. On
    // failure userDataDir keeps the path, unlike the refusal above, so only the return value tells
    // the two outcomes apart from success.
    if (!QDir().mkpath(userDataDir)) {
        qCWarning(lcGlobalVar) << "cannot create the user-data folder" << userDataDir;
        return false;
    }
    return true;
}

// ---- Construction and destruction ----

TGlobalVar::TGlobalVar(std::uint8_t asked, std::uint8_t answer)
{
    // 1. One-time flags, separators, program folder.
    ExeFoldersDone = 0;
    // The flags must be 0 before step 7, because the methods called there fill their fields only
    // while the flag is 0.
    OptionFileNameDone = 0;
    EditionSettingsDone = 0;
    EditionSelected = 0;
    PathDelim = QStringLiteral("/");
    LineEnd = QStringLiteral("\r\n");
    ExeDir = platform::exeDir();
    // 2. User-data folder of the brand.
    createUserDataDir();
    // 3. Debug mode and its folders.
    settleDebugMode(asked, answer);
    // 4. Log mutex.
    OpenLogMutex();
    // 5. Start of the run in the debug log.
    WriteDebugLog(QString());
    // Reaches the log only after steps 3 and 4: WriteDebugLog depends on DebugMode, DebugBaseDir
    // and the mutex.
    WriteDebugLog(QStringLiteral("运行时间:") +
                  debugLogNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss-zzz")));
    // 6. Message window size.
    MsgDialogHeight = 390;
    MsgDialogWidth = 396;
    // 7. Folders, option file name, edition settings.
    QString a, b;
    // The local outputs are thrown away; the three calls are made to fill the cached fields. The
    // last one also looks at DebugMode, so it cannot move before step 3.
    std::uint8_t done = 0;
    GetExeDirs(a, b, done);
    GetOptionFileName(a, done);
    ReadToolTypeAndOemCo(a, b, done);
    // 8. No port chosen yet.
    ModelPortKind = 0;
    PortKind = 0;
    // 9. Command library.
    TCmdsStartUp startUp;
    // Loading comes last because the start-up record needs the settled debug mode, its folder and
    // both edition values.
    startUp.DebugMode = DebugMode == 1;
    startUp.DebugBaseDir = DebugBaseDir;
    startUp.ToolType = ToolType;
    startUp.OemCo = OemCo;
    LoadCmdsLibrary(startUp);
}

TGlobalVar::~TGlobalVar()
{
    // Each step runs even when an earlier one fails.
    auto guarded = [](const char* what, auto&& step) {
        // An exception that left a destructor would end the program, so each step catches its own
        // and the next one still runs.
        try {
            step();
        } catch (const std::exception& e) {
            qCCritical(lcGlobalVar) << what << "failed:" << e.what();
        } catch (...) {
            qCCritical(lcGlobalVar) << what << "failed";
        }
    };
    guarded("freeing the edition", [this] { Edition.reset(); });
    guarded("unloading the command library", [] { UnloadCmdsLibrary(); });
    guarded("freeing the waiting window", [this] { WaitingForm.reset(); });
    // The mutex goes last, so log lines written during the earlier steps can still be serialised.
    guarded("closing the log mutex", [this] { CloseLogMutex(); });
}

TCmdsLibrary& TGlobalVar::Cmds() const
{
    return CmdsLibrary();
}

void TGlobalVar::createUserDataDir()
{
    // A false result does not stop the construction; UserDataDir is then empty or names a folder
    // that could not be created.
    MakeBrandUserDataDir(platform::userDataRoot(), UserDataDir);
}

void TGlobalVar::settleDebugMode(std::uint8_t asked, std::uint8_t answer)
{
    DebugMode = 0;
    // When the question was put, its answer alone decides: asked 1 with answer 0 gives mode 0 even
    // if both marker files exist. Without the question both files are needed, one is not enough.
    if (asked != 0)
        DebugMode = answer != 0 ? 1 : 0;
    else
        DebugMode = (::DebugMarkerExists() && QFileInfo::exists(SecondMarkerPath())) ? 1 : 0;
    DebugDrive = QString::fromLatin1(kDebugDrive);
    // The field has the same name as the free function, so the call needs the leading ::.
    DebugMarkerDir = ::DebugMarkerDir();
    DebugStamp = QString::fromLatin1(kDebugStamp);
    // Depends on DebugMode and so must follow the decision above.
    DebugBaseDir = DebugMode == 1 ? DebugModeBaseDir() : QString::fromLatin1(kDebugBaseDirOff);
}

// ---- One-time steps ----

void TGlobalVar::GetExeDirs(QString& exeFolder, QString& iniFolder, std::uint8_t& done)
{
    // The folder is determined on the first call only; the INI folder is the same one.
    if (ExeFoldersDone == 0) {
        ExeFolder = platform::exeDir();
        IniFolder = ExeFolder;
        ExeFoldersDone = 1;
    }
    exeFolder = ExeFolder;
    iniFolder = IniFolder;
    done = ExeFoldersDone;
}

void TGlobalVar::GetOptionFileName(QString& fileName, std::uint8_t& done)
{
    if (OptionFileNameDone == 0) {
        OptionFileName = QStringLiteral("Option.ini");
        OptionFileNameDone = 1;
    }
    fileName = OptionFileName;
    done = OptionFileNameDone;
}

void TGlobalVar::ReadToolTypeAndOemCo(QString& toolType, QString& oemCo, std::uint8_t& done)
{
    if (EditionSettingsDone == 0) {
        bool chosen = false;
        if (DebugMode == 1) {
            QString t, o;
            runTestConfigChooser(t, o);
            // Both values must be given. If the chooser returns only one, it is dropped and both
            // are read from the option file, so the pair never mixes two sources.
            if (!t.isEmpty() && !o.isEmpty()) {
                ToolType = t;
                OemCo = o;
                chosen = true;
            }
        }
        if (!chosen) {
            QString file;
            // A separate flag for the inner call, so that the caller's done is set only from
            // EditionSettingsDone at the end.
            std::uint8_t d = 0;
            GetOptionFileName(file, d);
            ReadOptionValue(file, QStringLiteral("Option"), QStringLiteral("ToolType"), ToolType);
            ReadOptionValue(file, QStringLiteral("Option"), QStringLiteral("OemCo"), OemCo);
        }
        // Set even when the values came back empty, so the file is not read and the chooser not
        // shown a second time.
        EditionSettingsDone = 1;
    }
    toolType = ToolType;
    oemCo = OemCo;
    done = EditionSettingsDone;
}

void TGlobalVar::ReadOptionValue(const QString& fileName, const QString& section, const QString& key,
                                 QString& value)
{
    // Lets the method work before GetExeDirs has been called; IniFolder would otherwise still be
    // empty.
    if (ExeFoldersDone == 0) {
        QString a, b;
        std::uint8_t d = 0;
        GetExeDirs(a, b, d);
    }
    // No separator is put between the two parts, so IniFolder has to end with "/".
    const QString path = IniFolder + fileName;
    // The box does not end the method: the read below still runs, with an empty string as its
    // default value.
    if (!QFileInfo::exists(path))
        ShowErrorMessage(QStringLiteral("File ") + path + QStringLiteral(" Not File(ERRNO:20191220_152701)"));
    value = platform::IniFile(path).readString(section, key, QString());
}

void TGlobalVar::SelectEdition(const QString& toolType, const QString& oemCo)
{
    // The first call wins; later ones keep the edition even when their arguments differ.
    if (EditionSelected != 0)
        return;
    // Set before the creation, so a call made from within CreateEdition returns at once, and an
    // exception there does not lead to a second attempt.
    EditionSelected = 1;
    TOemEnvironment env;
    env.DebugMode = DebugMode == 1;
    env.RealTestMarker = RealTestMarkerExists();
    env.UserDataRoot = platform::userDataRoot();
    // Without the language object the words keep the defaults of the environment record. As only
    // the first call counts, ConstLangV has to exist before it if the words are wanted.
    if (ConstLangV != nullptr) {
        env.Lang_Word_CN = ConstLangV->Lang_Word_CN;
        env.Lang_Word_TW = ConstLangV->Lang_Word_TW;
        env.Lang_Word_EN = ConstLangV->Lang_Word_EN;
        env.Lang_Word_ES = ConstLangV->Lang_Word_ES;
        env.Lang_Word_RU = ConstLangV->Lang_Word_RU;
        env.Lang_Word_JP = ConstLangV->Lang_Word_JP;
        env.Lang_Word_Fy = ConstLangV->Lang_Word_Fy;
        env.Lang_Word_PT = ConstLangV->Lang_Word_PT;
    }
    Edition = CreateEdition(toolType, oemCo, env);
}

// ---- Waiting window ----

void TGlobalVar::CreateWaitingForm()
{
    if (WaitingForm)
        return;
    // Qt widgets cannot be built without a QApplication. WaitingForm then stays empty, which the
    // other waiting-window methods test for.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        qCWarning(lcGlobalVar) << "no window system: the waiting window is not created";
        return;
    }
    WaitingForm = std::make_unique<TfrmWaiting>();
    // The new window starts parked off the screen, not in the middle of it.
    PlaceWaitingForm(false);
}

void TGlobalVar::PlaceWaitingForm(bool centred)
{
    if (!WaitingForm)
        return;
    if (!centred) {
        // Parks the window far above the screen by its y position alone; x and the visible state
        // stay as they are.
        WaitingForm->move(WaitingForm->x(), -6000);
        return;
    }
    QScreen* screen =
        WaitingForm->screen() != nullptr ? WaitingForm->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    const int top = (area.height() - WaitingForm->height()) / 2;
    const int left = (area.width() - WaitingForm->width()) / 2;
    // The screen's own origin is added because a second screen does not start at 0. With a screen
    // at x = 1920, 1280 wide, and a window 400 wide, left is 440 and the window goes to x = 2360.
    WaitingForm->move(area.x() + left, area.y() + top);
}

void TGlobalVar::UpdateWaitingFormTexts()
{
    if (WaitingForm)
        WaitingForm->ApplyLanguage();
}

// ---- Boxes ----

void TGlobalVar::ShowErrorMessage(const QString& text) const
{
    core::showErrorBox(ErrorCaption, text);
}

void TGlobalVar::ShowInfoMessage(const QString& text) const
{
    core::showInfoBox(InfoCaption, text);
}

std::uint8_t TGlobalVar::AskOkCancel(const QString& text) const
{
    // Turns the yes/no result into the byte form used by the callers: 1 for OK, otherwise 0.
    return core::askOkCancelBox(QuestionCaption, text) ? 1 : 0;
}

void TGlobalVar::ShowTestBox(const QString& text)
{
    // Writes the field itself, so the method is not const and later error boxes carry this caption
    // until it is set again.
    ErrorCaption = QStringLiteral("测试对话框");
    ShowErrorMessage(text);
}

void TGlobalVar::ShowMessageForm(const QString& text) const
{
    RunMessageForm(text, 1, 0, 0);
}

void TGlobalVar::ShowMessageDialog(const QString& text, std::int32_t height, std::int32_t width) const
{
    RunMessageForm(text, 0, height, width);
}

std::int32_t TGlobalVar::AskMessageDialog(const QString& text, std::int32_t height, std::int32_t width) const
{
    return RunMessageForm(text, TfrmFormMsgBox::kModeOkCancel, height, width);
}

// ---- Waits ----

void TGlobalVar::WaitMs(std::uint32_t ms) const
{
    core::waitMs(ms);
}

std::uint32_t TGlobalVar::TickDiff(std::uint32_t start, std::uint32_t current) const
{
    return core::tickDiff(start, current);
}

void TGlobalVar::BeginWaitCursor(QWidget* control) const
{
    if (control != nullptr)
        control->setCursor(Qt::WaitCursor);
}

void TGlobalVar::EndWaitCursor(QWidget* control) const
{
    // Goes back to the cursor inherited from the parent, not to one the control had set for itself
    // earlier.
    if (control != nullptr)
        control->unsetCursor();
}

void TGlobalVar::ShowBusyPanel(QWidget* form, QLabel* panel, int width, const QString& text)
{
    // Stored before the null test, so HideBusyPanel acts on the panel of the latest call, and on
    // none if that call passed null.
    BusyForm = form;
    BusyPanel = panel;
    if (form == nullptr || panel == nullptr)
        return;
    // The width is set before the position is worked out, since the centring below uses it.
    panel->resize(width, panel->height());
    panel->setText(text);
    panel->setVisible(true);
    // Centred, then raised by 50 pixels: a form 400 high with a panel 60 high gives top 120. The
    // position counts from the form's corner, so the panel should be a direct child of it.
    const int top = (form->height() - panel->height()) / 2 - 50;
    const int left = (form->width() - panel->width()) / 2;
    panel->move(left, top);
    panel->raise();
    // repaint draws the panel at once, before the caller goes on to block the event loop. The
    // event pass after it handles other pending events but holds back clicks and keys, so no new
    // action starts from here.
    panel->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TGlobalVar::HideBusyPanel()
{
    // Clicks and keys made while the panel showed were held back by the waits; they are dropped, not
    // replayed on the window once it takes input again.
    core::dropQueuedUserInput();
    if (BusyPanel)
        BusyPanel->setVisible(false);
}

// ---- Debug mode and log ----

bool TGlobalVar::DebugMarkerExists() const
{
    // The leading :: calls the free function and not this method again.
    return ::DebugMarkerExists();
}

void TGlobalVar::WriteDebugLog(const QString& text) const noexcept
{
    if (DebugMode != 1)
        return;
    try {
        // Without a usable mutex the line is still written, only without the protection against
        // other holders of the lock.
        if (LogMutex && LogMutex->isValid()) {
            // The locker lives to the end of this branch and so releases the mutex even when the
            // write throws.
            platform::NamedMutexLocker lock(*LogMutex);
            AppendDebugLogLine(DebugBaseDir, text);
        } else {
            AppendDebugLogLine(DebugBaseDir, text);
        }
    } catch (...) {
        // The method is noexcept, so an exception that got out would end the program; a failed log
        // line costs only a warning.
        qCWarning(lcGlobalVar) << "debug log write failed";
    }
}

void TGlobalVar::OpenLogMutex()
{
    // An invalid mutex object is kept, which is why WriteDebugLog tests isValid() and not just the
    // pointer.
    LogMutex = std::make_unique<platform::NamedMutex>(QString::fromLatin1(kLogMutexName));
    if (!LogMutex->isValid())
        qCWarning(lcGlobalVar) << "cannot open the log mutex:" << LogMutex->errorText();
}

void TGlobalVar::CloseLogMutex()
{
    LogMutex.reset();
}

bool TGlobalVar::LockLogMutex() const
{
    // False also when no mutex exists. A true result has to be paired with UnlockLogMutex, since
    // nothing releases the lock automatically here.
    return LogMutex ? LogMutex->lock() : false;
}

void TGlobalVar::UnlockLogMutex() const
{
    if (LogMutex)
        LogMutex->unlock();
}

// ---- Conversions ----

std::int32_t TGlobalVar::HexToInt(const QString& hexText) const
{
    const std::optional<std::int32_t> value = ::HexToInt(hexText);
    // Bad text is reported by an exception, so callers with unchecked input must catch it; the "$"
    // appears only in the message.
    if (!value)
        throw std::invalid_argument(("'$" + hexText + "' is not a valid integer value").toStdString());
    return *value;
}

std::size_t TGlobalVar::AnsiTextToBuffer(const QString& text, std::span<char> buffer) const
{
    const QByteArray bytes = platform::AnsiCodec::system().encodeLossy(text);
    // Surplus bytes are cut off and no terminating zero is added, so the caller has to use the
    // returned length. Five bytes into a buffer of four give 4, and the cut may fall inside a
    // multi-byte character.
    const std::size_t n = qMin<std::size_t>(static_cast<std::size_t>(bytes.size()), buffer.size());
    std::copy_n(bytes.constData(), n, buffer.data());
    return n;
}

void TGlobalVar::AnsiTextToHexDump(const QString& text, QString& out) const
{
    out.clear();
    // Each byte gets a blank in front, so the result starts with one: "AB" gives " 41 42".
    for (char c : platform::AnsiCodec::system().encodeLossy(text))
        out += u' ' + hex2(static_cast<std::uint8_t>(c));
}

void TGlobalVar::DumpBytesDec(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const
{
    out.clear();
    forEachIndex(bytes.size(), n, b, [&](qint64 i) {
        // The index shown is the position in the whole array, not the distance from b. The bytes
        // 10 and 255 at positions 0 and 1 give ",0:10,1:255".
        out += u',' + QString::number(i) + u':' + QString::number(static_cast<std::uint8_t>(bytes[i]));
    });
}

void TGlobalVar::DumpBytesHex(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const
{
    out.clear();
    forEachIndex(bytes.size(), n, b, [&](qint64 i) {
        // As the decimal dump, but with the value in hex: a byte 255 at position 8 gives ",8:FF".
        out += u',' + QString::number(i) + u':' + hex2(static_cast<std::uint8_t>(bytes[i]));
    });
}

void TGlobalVar::DumpBufferHex(const void* buffer, std::size_t bufferSize, std::int32_t b, std::int32_t n,
                               QString& out) const
{
    if (buffer == nullptr) {
        out.clear();
        return;
    }
    // This method takes start then count, DumpBytesHex count then start, so the two arguments
    // change places here.
    DumpBytesHex(QByteArrayView(static_cast<const char*>(buffer), static_cast<qsizetype>(bufferSize)), n, b,
                 out);
}

void TGlobalVar::BytesToText(QByteArrayView bytes, std::int32_t n, std::int32_t b, QString& out) const
{
    out.clear();
    // Zero bytes are kept as characters, unlike in TGlobalFunc::BytesToTextSkipZeros, and a range
    // that sticks out is cut instead of refused.
    forEachIndex(bytes.size(), n, b, [&](qint64 i) { out += QChar(static_cast<std::uint8_t>(bytes[i])); });
}

// ---- The singleton ----

void CreateGlobalVar(std::uint8_t asked, std::uint8_t answer)
{
    // The debug answers count only for the call that creates the object; later arguments are
    // ignored.
    if (GlobalVar != nullptr)
        return;
    // The pointer is assigned after the constructor has finished, so code reached from it, such as
    // the chooser or the library start, still finds GlobalVar null.
    GlobalVar = new TGlobalVar(asked, answer);
}

void FreeGlobalVar()
{
    if (GlobalVar == nullptr)
        return;
    TGlobalVar* object = GlobalVar;
    // Emptied first, so code reached from the destructor finds null and a second call does
    // nothing.
    GlobalVar = nullptr;
    delete object;
}
