// Alternative main window of the editions that ask for it: a model list and the automatic-template frame.
#include "mainwindow/frm_SetTool2.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/model_apply.h"
#include "platform/folders.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_PrtName.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "transfer/frame_down_auto_temp.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds a window from a model list and a download frame, and keeps the shared printer state in
// step with the model picked. The constructor lays out the widgets and connects the signals, then
// Initialize creates the frame, runs the printer start-up if the main window has not, sets the
// texts, fills the list and applies the first model. After that, cmbPrtsChange is the route by
// which a choice reaches ZumoVar, PortSetting and the frame. That state is global and shared with
// the other main window, so an open port and a printer object that already exists are left alone.
// Closing goes through the frame too, since it may be in the middle of a transfer.
Q_LOGGING_CATEGORY(lcSetTool2, "pu.mainwindow.settool2")

QPointer<TfrmSetTool2> frmSetTool2;

namespace
{

constexpr int kDesignedWidth = 631;  // client size as designed, pixels
constexpr int kDesignedHeight = 314;
constexpr int kMinWidth = 648;
constexpr int kMinHeightExtra = 80;  // below the template list, pixels
constexpr int kMenuDrop = 10;        // the pop-up menu opens this far below the mouse, pixels
const QLatin1String kTwoBlanks("  ");

// Editions whose caption never names the firm.
bool hidesFirmName(const QString& oemCo)
{
    // The match is exact and case-sensitive, and it matters for caption style 1 alone; style 2
    // never asks.
    return oemCo == QLatin1String("Velka_Trinek") || oemCo == QLatin1String("Velka_KB_W400");
}

} // namespace

// Joins the caption from its inputs alone, reading no globals. With prtSetTool "Tool", version
// "1.2", style 1 and firm "Firm" the result is "Tool  1.2  (Firm)"; style 2 appends
// captionPartComp instead, and other styles append nothing. Debug mode adds tool type and OEM code
// last, whatever the style, even for editions that hide the firm name.
QString SetTool2Caption(const SetTool2CaptionInputs& in)
{
    QString title = in.prtSetTool + kTwoBlanks + in.version;
    if (in.captionStyle == 2)
        title += kTwoBlanks + in.captionPartComp;
    else if (in.captionStyle == 1 && !hidesFirmName(in.oemCo))
        title += QStringLiteral("  (") + in.firmName + QStringLiteral(")");
    if (in.debugMode)
        title += QStringLiteral(" (") + in.toolType + u' ' + in.oemCo + u')';
    return title;
}

TfrmSetTool2::TfrmSetTool2(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmSetTool2"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);

    scrollbT = new QScrollArea(central);
    scrollbT->setObjectName(QStringLiteral("scrollbT"));
    scrollbT->setWidgetResizable(true);
    scrollbT->setFrameShape(QFrame::NoFrame);
    auto* top = new QWidget(scrollbT);
    auto* th = new QHBoxLayout(top);
    cmbPrts = new QComboBox(top);
    cmbPrts->setObjectName(QStringLiteral("cmbPrts"));
    cmbPrts->setMinimumWidth(200);
    th->addWidget(cmbPrts);
    th->addStretch(1);
    scrollbT->setWidget(top);
    // Fixes the top strip to its content's height plus 4 pixels, so extra window height goes to
    // scrollbC, which is added with stretch 1. The hint is only meaningful once the combo box is
    // in the layout.
    scrollbT->setFixedHeight(top->sizeHint().height() + 4);
    v->addWidget(scrollbT);

    scrollbC = new QWidget(central);
    scrollbC->setObjectName(QStringLiteral("scrollbC"));
    auto* ch = new QHBoxLayout(scrollbC);
    ch->setContentsMargins(0, 0, 0, 0);
    scrollbCl = new QWidget(scrollbC);
    scrollbCl->setObjectName(QStringLiteral("scrollbCl"));
    auto* lv = new QVBoxLayout(scrollbCl);
    treevA = new QTreeWidget(scrollbCl);
    treevA->setObjectName(QStringLiteral("treevA"));
    treevA->hide();
    lv->addWidget(treevA);
    ch->addWidget(scrollbCl);
    scrollbCc = new QWidget(scrollbC);
    scrollbCc->setObjectName(QStringLiteral("scrollbCc"));
    auto* cv = new QVBoxLayout(scrollbCc);
    cv->setContentsMargins(0, 0, 0, 0);
    pagecA = new QTabWidget(scrollbCc);
    pagecA->setObjectName(QStringLiteral("pagecA"));
    tabsA = new QWidget(pagecA);
    tabsA->setObjectName(QStringLiteral("tabsA"));
    auto* av = new QVBoxLayout(tabsA);
    av->setContentsMargins(0, 0, 0, 0);
    pnlDownAutoTempFile = new QWidget(tabsA);
    pnlDownAutoTempFile->setObjectName(QStringLiteral("pnlDownAutoTempFile"));
    auto* pv = new QVBoxLayout(pnlDownAutoTempFile);
    pv->setContentsMargins(0, 0, 0, 0);
    av->addWidget(pnlDownAutoTempFile);
    pagecA->addTab(tabsA, QString());
    tabsB = new QWidget(pagecA);
    tabsB->setObjectName(QStringLiteral("tabsB"));
    auto* bv = new QVBoxLayout(tabsB);
    btnMain = new QPushButton(QStringLiteral("+"), tabsB);
    btnMain->setObjectName(QStringLiteral("btnMain"));
    bv->addWidget(btnMain);
    bv->addStretch(1);
    pagecA->addTab(tabsB, QString());
    cv->addWidget(pagecA);
    ch->addWidget(scrollbCc, 1);
    v->addWidget(scrollbC, 1);

    // The pop-up menu has no actions; its entries are shown disabled.
    PMenuMain = new QMenu(this);
    PMenuMain->setObjectName(QStringLiteral("PMenuMain"));
    QMenu* n1 = PMenuMain->addMenu(QStringLiteral("N1"));
    n1->menuAction()->setObjectName(QStringLiteral("N1"));
    QAction* n2 = n1->addAction(QStringLiteral("N2"));
    n2->setObjectName(QStringLiteral("N2"));
    n2->setEnabled(false);
    n2->setToolTip(core::langText(QStringLiteral("Lang_NotAvailableYet")));
    n1->setToolTipsVisible(true);

    // The activated signal comes from a user's choice, not from clear, addItems or
    // setCurrentIndex, so code that changes the list must call cmbPrtsChange itself.
    connect(cmbPrts, &QComboBox::activated, this, [this] { cmbPrtsChange(); });
    connect(btnMain, &QPushButton::clicked, this, [this] { btnMainClick(); });

    resize(kDesignedWidth, kDesignedHeight);
    // Must stay last: Initialize uses the widgets created above, and the resize before it gives
    // the size used for centring.
    Initialize();
}

TfrmSetTool2::~TfrmSetTool2()
{
    FreeDownloadFrame();
}

// The order matters. ApplyLanguage and the height calculation dereference DownAutoTempFrame, so
// the frame is created first; start-up precedes the first cmbPrtsChange, which looks at
// PortIsOpen.
void TfrmSetTool2::Initialize()
{
    CreateDownloadFrame();
    StartUpSettings();
    ApplyLanguage();
    FillModelList();
    // The smallest height is the model strip, plus the template list's top offset and height, plus
    // 80 pixels: 40 + 60 + 200 + 80 gives 380.
    MinHeight = scrollbT->height() + DownAutoTempFrame->lsbAutoTmp->geometry().top() +
                DownAutoTempFrame->lsbAutoTmp->height() + kMinHeightExtra;
    MinWidth = kMinWidth;
    pagecA->setCurrentWidget(tabsA);
    pagecA->setTabVisible(pagecA->indexOf(tabsB), false);
    scrollbCl->hide();
    if (cmbPrts->count() > 0) {
        // Setting the index does not emit activated, hence the direct call that applies the first
        // model. With an empty list no model is applied.
        cmbPrts->setCurrentIndex(0);
        cmbPrtsChange();
    }
    // Subtracting the window's own centre turns the screen centre into a top-left corner: on a
    // 1920 by 1040 area at the origin, (959, 519) minus (315, 156) gives (644, 363).
    if (QScreen* screen = this->screen()) // centred on the desktop
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmSetTool2::CreateDownloadFrame()
{
    if (DownAutoTempFrame != nullptr)
        return;
    DownAutoTempFrame = new TfraDownAutoTempFile(pnlDownAutoTempFile);
    pnlDownAutoTempFile->layout()->addWidget(DownAutoTempFrame);
}

// Setting the pointer to null makes a second call harmless and lets CreateDownloadFrame build a
// new frame. Deleting the frame also removes it from its parent panel, so Qt does not delete it
// again.
void TfrmSetTool2::FreeDownloadFrame()
{
    if (DownAutoTempFrame == nullptr)
        return;
    delete DownAutoTempFrame;
    DownAutoTempFrame = nullptr;
}

void TfrmSetTool2::StartUpSettings()
{
    // A main window that has run them leaves nothing to do (and keeps its printer object).
    if (!frmSetTool.isNull() && frmSetTool->MainInitDone == 1)
        return;
    StartUpFilesAndTexts();
    // Zero means the printer object was created; any other value is shown to the user and start-up
    // carries on, with PrinterCreated recording the outcome.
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
    // Marks the port as closed, which lets cmbPrtsChange take over the port stored for the model.
    PortIsOpen = 0;
    RanStartUpSettings = true;
}

// Needs the download frame to exist. Missing globals give empty caption parts and style 0 rather
// than a failure.
void TfrmSetTool2::ApplyLanguage()
{
    LoadCommonMessages();
    if (ConstLangV != nullptr)
        ConstLangV->LoadAllTexts();
    DownAutoTempFrame->InitLanguage();
    const TOemClass* ed = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    SetTool2CaptionInputs in;
    in.prtSetTool = ConstLangV != nullptr ? ConstLangV->Lang_Word_PrtSetTool : QString();
    // An edition supplies its own version only when UseVersion is 1; otherwise the text comes from
    // the language file.
    in.version = ed != nullptr && ed->UseVersion == 1
                     ? ed->Version
                     : ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QStringLiteral("_Version"));
    in.captionPartComp = ConstLangV != nullptr ? ConstLangV->Lang_CaptionPartComp : QString();
    in.captionStyle = ed != nullptr ? ed->CaptionStyle : 0;
    in.firmName = ed != nullptr ? ed->FirmName : QString();
    in.oemCo = GlobalVar != nullptr ? GlobalVar->OemCo : QString();
    in.toolType = GlobalVar != nullptr ? GlobalVar->ToolType : QString();
    in.debugMode = DebugModeChosen == 1;
    setWindowTitle(SetTool2Caption(in));
    pagecA->setTabText(pagecA->indexOf(tabsA), core::langText(QStringLiteral("gpbDLFiles")));
}

void TfrmSetTool2::FillModelList()
{
    cmbPrts->clear();
    if (ZumoVar != nullptr)
        cmbPrts->addItems(ZumoVar->GetPrinterList());
}

// Publishes the chosen model in steps: names first, then the port, then the frame, which is told
// last so that it finds the new state in place.
void TfrmSetTool2::cmbPrtsChange()
{
    if (DownAutoTempFrame != nullptr && DownAutoTempFrame->TransferRunning())
        return; // the model stays while its transfer runs (the list is locked then)
    const QString display = cmbPrts->currentText();
    // Every feature check uses the base name, as in the main window: an OEM name answers for its base
    // model.
    const QString base = IsInCommaList(display, QString::fromLatin1(ModelsKeepingDisplayName))
                             ? display
                             : GetBaseModelName(display, BaseNameForSelectedModel);
    if (ZumoVar != nullptr) {
        ZumoVar->SetCurPrtName(base);
        ZumoVar->SetCurPrtDisplayName(display);
        // The port remembered for this model, as the main window left it; the printer is not contacted.
        StoredPortChoice stored;
        // The stored port is looked up by display name, not base name, so two OEM names of one
        // base model can have separate keys. If either key is empty, ResolveStoredPort gets the
        // default-constructed choice.
        const QString kindKey = ZumoVar->GetLastPortTypeIdKey(display);
        const QString portKey = ZumoVar->GetLastPrtPortKey(display);
        if (!kindKey.isEmpty() && !portKey.isEmpty()) {
            stored.kindText = ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, kindKey);
            stored.port = ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, portKey);
        }
        const PortResolution r = ResolveStoredPort(stored);
        // An open port keeps its setting, because changing the name would make PortSetting
        // disagree with the connection in use. PortSetting and the printer object's PortName are
        // changed together.
        if (r.kindUsable && PortIsOpen.load() == 0) {
            PortSetting = r.port;
            if (ZumoVar->DevPrt)
                ZumoVar->DevPrt->PortName = r.port;
        }
    }
    SetFtnCurrentModel(ZumoVar != nullptr ? ZumoVar->GetCurPrtName() : base);
    qCInfo(lcSetTool2) << "model" << display << "(base" << base << ") applied; port" << PortSetting;
    if (DownAutoTempFrame != nullptr)
        DownAutoTempFrame->ApplyCurPrtModel();
}

void TfrmSetTool2::btnMainClick()
{
    // popup returns at once instead of waiting for a choice. With the mouse at (300, 200) the menu
    // opens at (300, 210).
    PMenuMain->popup(QCursor::pos() + QPoint(0, kMenuDrop));
}

// Enforces the minimum by growing the window again after a resize. Until Initialize has set
// MinHeight there is nothing to enforce. The designed width of 631 becomes 648; the resize event
// that follows finds the wanted size equal to the actual one, which ends the recursion.
void TfrmSetTool2::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (MinHeight <= 0)
        return;
    const QSize wanted(std::max(width(), MinWidth), std::max(height(), MinHeight));
    if (wanted != size())
        resize(wanted);
}

void TfrmSetTool2::closeEvent(QCloseEvent* event)
{
    // A running download is never cut without a word: the user chooses, and hears what the close did.
    const bool downloading = DownAutoTempFrame != nullptr && DownAutoTempFrame->TransferRunning();
    if (downloading && !core::confirmCloseDuringDownload()) {
        event->ignore();
        return;
    }
    // The download may have ended while the question showed: only one still running is stopped by the close.
    const bool stopped = DownAutoTempFrame != nullptr && DownAutoTempFrame->TransferRunning();
    // The running state is sampled before this call, since afterwards it could no longer tell
    // whether the close had stopped anything.
    if (DownAutoTempFrame != nullptr)
        DownAutoTempFrame->CancelTransfer();
    if (stopped)
        core::noteDownloadStoppedByClose();
    QMainWindow::closeEvent(event);
    // The signal is emitted only for an accepted close, so a listener never hears it when the user
    // chose to keep downloading.
    if (event->isAccepted())
        emit closed();
}
