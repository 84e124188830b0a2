// The utility's main window: construction, start-up settings, deferred start-up and teardown.
#include "mainwindow/frm_SetTool.h"

#include "mainwindow/FrameIntelligentVar.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/startup_connect.h"
#include "platform/folders.h"
#include "printer/mdlDevData.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"
#include "tools/FrameRfidTest.h"
#include "tools/raw_command_page.h"
#include "transfer/frame_down_font_lib.h"
#include "transfer/screen_download.h"
#include "transfer/transfer_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcMainWindow, "mainwindow.settool")

QPointer<TfrmSetTool> frmSetTool;

namespace
{

// Interval of the deferred start-up timer, milliseconds.
constexpr int kStartUpTimerMs = 500;
// Interval of the DPL page timer, milliseconds.
constexpr int kDplPageTimerMs = 10;
// Number of intelligent-variable frames.
constexpr int kIntelligentVarFrames = 5;

// Model groups of the per-model layout of the system page.
constexpr char kModelsWithoutAboutA[] = ",FD41,DYY-11VK,DYY-11VKC,YY732,";
constexpr char kModelsWithoutAboutB[] = ",BD5111M,";
constexpr char kModelsWithoutSysPara[] = ",DYY-11VK,DYY-11VKC,YY732,";

QString currentModel()
{
    return ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : QString();
}

bool debugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

// Runs one tagged destruction step; a failure becomes the tag followed by the message.
template <typename F> void taggedStep(const char* tag, F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(tag) + e.what());
    } catch (...) {
        throw std::runtime_error(std::string(tag) + "unknown error");
    }
}

} // namespace

TfrmSetTool::ExchangeScope::ExchangeScope(TfrmSetTool& w, bool lockAfterBusyPanel) : window(w)
{
    if (window.exchangeDepth_++ != 0)
        return;
    if (lockAfterBusyPanel)
        window.exchangeLockPending_ = true;
    else
        window.LockForExchange();
}

TfrmSetTool::ExchangeScope::~ExchangeScope()
{
    if (window.exchangeDepth_ == 1) {
        if (window.exchangeLockPending_)
            window.exchangeLockPending_ = false; // never locked: no busy panel was shown
        else
            window.UnlockAfterExchange();
    }
    if (--window.exchangeDepth_ == 0 && window.closePending_) {
        window.closePending_ = false;
        QTimer::singleShot(0, &window, &QWidget::close);
    }
}

TfrmSetTool::TfrmSetTool(QWidget* parent) : QMainWindow(parent)
{
    frmSetTool = this;
    BuildWindow();
    controlIndex_ = new ControlIndex(this);
    InitFormObjects();
    StartUpSettings();
}

TfrmSetTool::~TfrmSetTool()
{
    const QString error = FreeFormObjects();
    if (!error.isEmpty())
        qCCritical(lcMainWindow).noquote() << QStringLiteral("ERRNO:20200718_211401,") + error;
    if (frmSetTool == this)
        frmSetTool = nullptr;
}

QObject* TfrmSetTool::findControl(const QString& name, const QMetaObject& type) const
{
    if (controlIndex_.isNull())
        return qt_qFindChild_helper(this, name, type, Qt::FindChildrenRecursively);
    return controlIndex_->find(name, type);
}

void TfrmSetTool::ConnectClick(const char* name, void (TfrmSetTool::*handler)())
{
    if (auto* b = control<QAbstractButton>(QLatin1String(name)))
        connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
}

// ---- Construction ----

void TfrmSetTool::InitFormObjects()
{
    // 1. Key filters of the numeric edits.
    InitKeyFilters();
    // 2. Initial values.
    if (auto* stage2 = control<QLabel>(QStringLiteral("lU")))
        stage2->clear();
    ModelAppliedIndex = -1;
    FileTypeImageIndex = 0;
    FileTypeTemplateIndex = 1;
    FileTypeAutoTmpIndex = 2;
    PortTypeChangeEnabled = 1;
    StartHintShown = 0;
    // 3. Run-time objects and frames.
    DevData = std::make_unique<TDevData>();
    SettingLists[0].clear();
    // 4. Timers, both stopped.
    StartUpTimer = new QTimer(this);
    StartUpTimer->setObjectName(QStringLiteral("StartUpTimer"));
    StartUpTimer->setInterval(kStartUpTimerMs);
    StartUpTimer->setSingleShot(true);
    // Its 500 ms are a wait of the start-up: never shorter, and no later than the system allows.
    StartUpTimer->setTimerType(Qt::PreciseTimer);
    connect(StartUpTimer, &QTimer::timeout, this, &TfrmSetTool::DeferredStartUp);
    DplPageTimer = std::make_unique<QTimer>();
    DplPageTimer->setInterval(kDplPageTimerMs);
    DplPageTimer->setSingleShot(true);
    // 5. Frames of the settings pages.
    CreateIntelligentVarFrames();
    CreateRfidTestFrame();
    // 6. Lock list, read/write flag list, option lists.
    UlkIFaceList.ClearLockList();
    RegisterRwFlags();
    for (QStringList& list : SettingLists)
        list.clear();
    // 7. Read/write flags: hidden (all shown in debug mode, the MAC flag in factory mode), all ticked but
    // the MAC address's.
    if (auto* len = control(QStringLiteral("lblWPWDLen")))
        len->hide();
    const bool factory = ZumoVar != nullptr ? ZumoVar->FactoryMode == 1 : FactoryMode == 1;
    ApplyRwFlagStartState();
    // 8. Buttons of factory mode.
    if (auto* rfid = control(QStringLiteral("btnRfidTest")); rfid != nullptr) {
        if (auto* calibrate = control(QStringLiteral("btnCalibrateSensor")))
            rfid->setMinimumSize(calibrate->sizeHint());
    }
    for (const char* name : {"Button9", "btnSwtToTstPgm", "Button11", "grpSwtToTstPgm"}) {
        if (auto* w = control(QLatin1String(name)))
            w->setVisible(factory);
    }
    // The serial number can be typed only in factory mode; otherwise it is shown read-only, never greyed
    // out as if there were nothing to read.
    if (auto* serial = control<QLineEdit>(QStringLiteral("txtNO"))) {
        serial->setEnabled(true);
        serial->setReadOnly(!factory);
    }
    // The MAC address edits start locked whatever the mode; the Ethernet page unlocks them.
    for (int i = 1; i <= 6; ++i) {
        if (auto* mac = control(QStringLiteral("txtIP_MAC%1").arg(i))) {
            mac->setEnabled(false);
            if (GlobalFunc != nullptr)
                GlobalFunc->MakeEditReadOnly(mac);
        }
    }
    // 9. Language of the command line (empty when none).
    CurLanguageId = ConstLangV != nullptr ? ConstLangV->GetCmdLineLanguage() : QString();
    // 10. First settings tab; the window value table.
    if (auto* tabs = control<QTabWidget>(QStringLiteral("stbSS"))) {
        if (auto* first = control(QStringLiteral("tabComSet")))
            tabs->setCurrentWidget(first);
    }
    const auto* configPage = control(QStringLiteral("btnConfigPage"));
    WindowValues.Setup(configPage != nullptr ? configPage->sizeHint().height() : 23);
    for (const char* name : {"mitemTest", "mitemSpTest"}) {
        if (auto* a = findChild<QAction*>(QLatin1String(name)))
            a->setVisible(false);
    }
    if (debugMode()) {
        if (auto* env = control<QComboBox>(QStringLiteral("cmbEnvVar")))
            env->setEditText(QStringLiteral("qm3qw3"));
        for (const char* name : {"mitemTest", "mitemSpTest"}) {
            if (auto* a = findChild<QAction*>(QLatin1String(name)))
                a->setVisible(true);
        }
    }
    // 11. Panels.
    if (auto* waiting = control(QStringLiteral("pnlWaiting")))
        waiting->hide();
    if (auto* pagecA = control(QStringLiteral("pagecA")))
        pagecA->hide();
    // 12. Read-only looks.
    if (auto* b = control(QStringLiteral("Button3")))
        b->hide();
    if (auto* space = control<QLabel>(QStringLiteral("lblSpace")))
        space->clear();
    if (GlobalFunc != nullptr) {
        for (const char* name : {"txtSupport_BtSimplePairing", "edtlbl_FileLoadMethod"})
            GlobalFunc->MakeEditReadOnly(control(QLatin1String(name)));
    }
    if (auto* memo = control(QStringLiteral("mmoDPL1")))
        memo->hide();
    if (auto* dpl = control<QScrollArea>(QStringLiteral("sboxDPL")); dpl && dpl->widget())
        dpl->widget()->setBackgroundRole(QPalette::Base);
    if (auto* other = control<QScrollArea>(QStringLiteral("sboxOtherA")); other && other->widget())
        other->widget()->setBackgroundRole(QPalette::Button);
    // 13. The mixed-script sample of the debug mode.
    if (DebugModeChosen == 1) {
        if (auto* sample = control<QTextEdit>(QStringLiteral("rtTestText")))
            sample->setPlainText(QStringLiteral("测试打印 Тестовая печать 0123456789"));
    }
    ConnectControls();
    ConnectUnitsAndFlags();
    ConnectServiceTools();
    ConnectFontLibAndScreen();
    DisableButtonsWithoutAction();
    // The window's objects exist: model changes are applied from now on.
    ModelApplyEnabled = 1;
}

void TfrmSetTool::InitKeyFilters()
{
    AssignKeyFilters();
}

void TfrmSetTool::CreateIntelligentVarFrames()
{
    auto* box = control<QScrollArea>(QStringLiteral("sboxIntelligentVar"));
    QWidget* content = box != nullptr ? box->widget() : nullptr;
    if (content == nullptr)
        return;
    for (int i = 0; i < kIntelligentVarFrames; ++i) {
        auto* frame = new TfraIntelligentVar(
            i + 1, CurrentDevPrt, content);
        if (content->layout() != nullptr)
            content->layout()->addWidget(frame);
        frame->show();
        IntelligentVarFrames << frame;
    }
}

void TfrmSetTool::CreateRfidTestFrame()
{
    QWidget* page = control(QStringLiteral("tabRfidTest"));
    if (page == nullptr)
        return;
    auto* frame = new TfraRfidTest(CurrentDevPrt(), page);
    if (page->layout() != nullptr)
        page->layout()->addWidget(frame);
    RfidTestFrame = frame;
}

void TfrmSetTool::FreeIntelligentVarFrames()
{
    while (!IntelligentVarFrames.isEmpty()) {
        QPointer<QWidget> frame = IntelligentVarFrames.takeLast();
        delete frame.data();
    }
}

void TfrmSetTool::FreeRfidTestFrame()
{
    delete RfidTestFrame.data();
    RfidTestFrame = nullptr;
}

void TfrmSetTool::CreateEscPrinter()
{
    LastEscResult = EscCreatePrinter(QStringLiteral("YD912"));
    TDevPrt* dev = CurrentDevPrt();
    if (LastEscResult != 0) {
        if (dev != nullptr)
            dev->PrinterCreated = 0;
        core::showErrorBox(MsgTitleError, ErrCreatePrinterText + QStringLiteral(":") +
                                              QString::number(LastEscResult.load()));
    } else if (dev != nullptr) {
        dev->PrinterCreated = 1;
    }
}

// Steps 1 and 2 of the start-up, shared by both main windows: file names and folders, edition settings,
// language, common texts.
void StartUpFilesAndTexts()
{
    LangIniFileName = QLatin1String(kBaseLanguageFileName);
    if (ConstLangV != nullptr)
        ConstLangV->InitLanguageIniName();
    OptionIniName = QStringLiteral("Option.ini");
    AppDir = platform::exeDir();
    if (!AppDir.endsWith(u'/'))
        AppDir += u'/';
    LanguageDir = AppDir;
    // Written by the picture download: beside the program when that folder is writable, else in the
    // user's data folder.
    ConvertBmpFile = platform::besideProgramPath(QStringLiteral("CBT.bmp"));
    ConvertPngFile = platform::besideProgramPath(QStringLiteral("CBT.png"));
    if (GlobalVar != nullptr) {
        std::uint8_t done = 0;
        GlobalVar->ReadToolTypeAndOemCo(CurToolType, CurOemCo, done);
    }
    if (ConstLangV != nullptr) {
        QString name;
        ConstLangV->ResolveLanguage(CurLanguageId, name);
    }
    LoadCommonMessages();
}

void TfrmSetTool::StartUpSettings()
{
    // 1. and 2. File names and folders; edition settings, language, common texts.
    StartUpFilesAndTexts();
    // 3. The printer object; the window opens also when this fails.
    CreateEscPrinter();
    // 4. Layout, texts, language and the first model application.
    LayoutForLanguage();
    if (auto* rtc = control(QStringLiteral("btnRTC")))
        rtc->hide();
    if (ConstLangV != nullptr)
        ConstLangV->LoadAllTexts();
    ApplyLanguage();
    // 5. The port button's caption while USB is chosen.
    if (auto* portSet = control<QPushButton>(QStringLiteral("btnPortSet"));
        portSet && portSet->testAttribute(Qt::WA_ForceDisabled))
        portSet->setText(PortSetAutoUsbCaption);
    // 6. Help exists only with its file.
    if (auto* help = control(QStringLiteral("btnHelp")))
        help->setEnabled(QFileInfo::exists(AppDir + QStringLiteral("Help.chm")));
    // 7. Port and unit defaults.
    PortIsOpen = 0;
    MainInitDone = 1;
    for (const char* name : {"cmbImageTimes", "cmbPPL"}) {
        if (auto* c = control<QComboBox>(QLatin1String(name)); c != nullptr && c->count() > 0)
            c->setCurrentIndex(0);
    }
    UsbPortSetting = QStringLiteral("USB");
    MeasureUnitText = QStringLiteral("mm");
    // 8. The logo id row shares its place with the screen file type.
    for (const char* name : {"lLID", "Edit2"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
    // 9. Layout per language, icon, first page.
    Di0();
    const QString iconFile = AppDir + QStringLiteral("icon/icon16.ico");
    if (QFileInfo::exists(iconFile))
        setWindowIcon(QIcon(iconFile));
    if (auto* config = control<QToolButton>(QStringLiteral("btnT_Config")))
        TBClick(config);
    // 10. to 13. Edition branding.
    LoadLogo();
    ApplyEditionLayout();
    // 14. The command library's port callbacks; the deferred start-up.
    if (ZumoVar != nullptr)
        ZumoVar->RegisterIoCallbacks();
    StartUpTimer->start();
    // 15. Per-model layout.
    ApplyModelLayout();
}

void TfrmSetTool::LoadLogo()
{
    const TOemClass* edition = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    auto* logo = control<QLabel>(QStringLiteral("Image1"));
    if (edition == nullptr || logo == nullptr || edition->ShowLogo == 0)
        return;
    const QString file = AppDir + QStringLiteral("icon/") + edition->LogoFile;
    if (!QFileInfo::exists(file))
        return;
    if (currentModel() == QLatin1String("BD5111M"))
        logo->clear();
    // A broken picture is swallowed; the edition decides whether the old one stays.
    QImageReader reader(file, "png");
    const QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcMainWindow) << "logo not loaded:" << file << reader.errorString();
        if (edition->ClearLogoOnError == 1)
            logo->clear();
        return;
    }
    logo->setPixmap(QPixmap::fromImage(image));
    logo->setFixedSize(210, 124);
    logo->show();
}

void TfrmSetTool::ApplyEditionLayout()
{
    TOemClass* edition = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    // 11. About panel.
    if (auto* about = control(QStringLiteral("pnlAbout"))) {
        if (edition != nullptr && edition->AboutPanelMode == 1)
            about->setVisible(edition->ShowAboutPanel == 1);
        else
            about->setVisible(ReadLanguageText(LangIniFileName, QStringLiteral("Global"),
                                               QStringLiteral("_NoAbout")) != QLatin1String("1"));
    }
    // 12. Application title.
    if (edition != nullptr) {
        if (edition->AppTitleSource != 1)
            edition->AppTitle =
                ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_AppTitle"));
        AppTitle = edition->AppTitle;
    }
    // 13. Profile text and About button.
    if (auto* ci = control(QStringLiteral("lblCI")))
        ci->setVisible(edition == nullptr || edition->ShowCompanyIntro == 1);
    if (auto* about = control(QStringLiteral("btnAbout")))
        about->setVisible(edition == nullptr || edition->ShowAboutButton == 1);
}

void TfrmSetTool::ApplyModelLayout()
{
    const QString model = currentModel();
    auto* logo = control<QLabel>(QStringLiteral("Image1"));
    const bool groupA = IsInCommaList(model, QLatin1String(kModelsWithoutAboutA));
    const bool groupB = IsInCommaList(model, QLatin1String(kModelsWithoutAboutB));
    if (groupA || groupB) {
        for (const char* name : {"btnAbout", "btnHelp", "lblCI"}) {
            if (auto* w = control(QLatin1String(name)))
                w->hide();
        }
        // The logo takes the room of the profile text.
        if (logo != nullptr)
            logo->setFixedSize(groupA ? 390 : 396, groupA ? logo->height() : 120);
    }
    if (IsInCommaList(model, QLatin1String(kModelsWithoutSysPara))) {
        if (auto* sysPara = control(QStringLiteral("btnSysPara")))
            sysPara->hide();
    }
}

// ---- Deferred start-up ----

void TfrmSetTool::DeferredStartUp()
{
    // Never a second exchange: while the window talks to the printer or a long action uses the port,
    // the connection waits for the next interval.
    if (exchangeDepth_ > 0 || IsLongActionRunning()) {
        qCInfo(lcMainWindow) << "deferred start-up waits: the port is in use";
        StartUpTimer->start();
        return;
    }
    StartUpTimer->stop();
    // The developer test window comes with the developer tools.
    try {
        {
            const ExchangeScope exchange(*this, true);
            if (!DeferredStartUpConnect(*this)) {
                StartUpTimer->start();
                return;
            }
        }
        DebugStartUpExtras();
        if (ZumoVar != nullptr)
            ZumoVar->DebugQueryVersion();
    } catch (const std::exception& e) {
        qCCritical(lcMainWindow) << "deferred start-up failed:" << e.what();
    }
}

void TfrmSetTool::DebugStartUpExtras()
{
    if (!debugMode())
        return;
    SwitchLanguage();
    // Sizeable border.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    show();
    if (auto* textOption = control<QRadioButton>(QStringLiteral("rb11")))
        textOption->setChecked(true);
    if (auto* input = control<QTextEdit>(QStringLiteral("RE1"))) {
        // Four identical labels: a text field, a field in a TrueType font, a Code 128 bar code, an RFID
        // write of four bytes and an RFID read reported back to the host.
        QString label = QStringLiteral(
            "^XA\r\n^FO50,50^A0N,30,30^FDVelka Utility^FS\r\n"
            "^FO50,100^A@N,30,30,E:SIMSUN.TTF^FD测试^FS\r\n"
            "^FO50,150^BCN,80,Y,N,N^FD123456789^FS\r\n"
            "^RFW,H^FD12345678^FS\r\n^RFR,H^FN1^FS^FH^HV1,8^FS\r\n^XZ\r\n");
        input->setPlainText(label.repeated(4));
    }
}

// ---- Workers and teardown ----

void TfrmSetTool::StopWorkers()
{
    if (workersStopped_)
        return;
    workersStopped_ = true;
    if (StartUpTimer)
        StartUpTimer->stop();
    if (DplPageTimer)
        DplPageTimer->stop();
    // The settings reader is stopped and joined; a running download sends nothing more.
    StopReading();
    CancelRunningDownload();
    // Cyclic raw sends stop and give the port and the locked controls back while the window still exists.
    if (RawCommandPage)
        RawCommandPage->StopCyclic();
    // The firmware, DFU and OTA workers stop cooperatively and are joined.
    StopFirmwareWorkers();
    // The screen download sends nothing more; the font library's worker and task stop too.
    if (screenSession_ && screenSession_->running())
        EndScreenDownload(false);
    if (auto* frame = qobject_cast<TfraDownFontLib*>(FraDownFontLib.data())) {
        frame->StopType1Thread();
        frame->StopType2Download();
    }
}

QString TfrmSetTool::FreeFormObjects()
{
    if (objectsFreed_)
        return QString();
    objectsFreed_ = true;
    try {
        taggedStep("ERRNO:20200718_211001,", [&] {
            StopWorkers();
            freedSteps_ << QStringLiteral("StopFontLibType2Download");
        });
        taggedStep("ERRNO:20200718_211101,", [&] {
            freedSteps_ << QStringLiteral("StopFontLibWorker");
            fontLibLocks_.ClearLockList();
            delete FraDownFontLib.data();
            FraDownFontLib = nullptr;
            freedSteps_ << QStringLiteral("FreeFontLibFrame");
        });
        taggedStep("ERRNO:20200718_211201,", [&] {
            freedSteps_ << QStringLiteral("StopOtaWorker");
            delete FraDownFirmware.data();
            FraDownFirmware = nullptr;
            freedSteps_ << QStringLiteral("FreeFirmwareFrame");
        });
        taggedStep("ERRNO:20200718_211301,", [&] {
            freedSteps_ << QStringLiteral("StopDfuWorker");
            DevData.reset();
            freedSteps_ << QStringLiteral("FreeDevData");
        });
        ModelList.reset();
        freedSteps_ << QStringLiteral("FreeModelList");
        FreeIntelligentVarFrames();
        freedSteps_ << QStringLiteral("FreeIntelligentVarFrames");
        UlkIFaceList.ClearLockList();
        longActionLocks_.ClearLockList();
        RwFlagList.ClearRwFlags();
        freedSteps_ << QStringLiteral("ClearLockList");
        FreeRfidTestFrame();
        freedSteps_ << QStringLiteral("FreeRfidTestFrame");
        // The process singletons are released by the shutdown right after this window.
        for (QStringList& list : SettingLists)
            list.clear();
        DplPageTimer.reset();
        freedSteps_ << QStringLiteral("FreeStringLists");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
    return QString();
}

void TfrmSetTool::LockForExchange()
{
    for (const char* name : {"tlbUtility", "pnlUtility", "pnlPrinter", "pnlPages"}) {
        if (QWidget* w = control(QLatin1String(name)))
            exchangeLocks_.AddLockedControl(w, !w->testAttribute(Qt::WA_ForceDisabled));
    }
    exchangeLocks_.LockInterface();
}

void TfrmSetTool::UnlockAfterExchange()
{
    exchangeLocks_.UnlockInterface();
}

void TfrmSetTool::closeEvent(QCloseEvent* event)
{
    // A close that arrives while the window talks to the printer (the busy panel lets events through)
    // is carried out when that exchange ends.
    if (exchangeDepth_ > 0) {
        closePending_ = true;
        event->ignore();
        return;
    }
    // A download is never cut without a word: the user chooses, and hears what the close did.
    if (AnyDownloadRunning() && !core::confirmCloseDuringDownload()) {
        event->ignore();
        return;
    }
    // Asked again: the download went on while the question was open, and one that has ended meanwhile is
    // not called stopped.
    const bool stopped = AnyDownloadRunning();
    StopWorkers();
    if (stopped)
        core::noteDownloadStoppedByClose();
    event->accept();
}

bool TfrmSetTool::AnyDownloadRunning() const
{
    return DownloadRunning() || FirmwareTransferRunning() || (screenSession_ && screenSession_->running()) ||
           otaRunning_ || fontLibRunning_ || DownTransferRunning();
}

void TfrmSetTool::RefreshIntelligentVarFrames()
{
    for (const QPointer<QWidget>& frame : IntelligentVarFrames) {
        if (auto* var = dynamic_cast<TfraIntelligentVar*>(frame.data()))
            var->InitLanguage();
    }
}
