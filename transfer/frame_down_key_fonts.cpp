// Key and font download frames and their windows: paper-roll and ribbon RFID keys and fonts by block transfer, the font list, deletes, capacity and the font test label.
#include "transfer/frame_down_key_fonts.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoFuncFTN.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// Sends paper-roll keys, ribbon keys and fonts to the printer and manages the fonts stored there.
// One frame class serves keys and fonts: fontFrame_ and kind_ decide the captions, the file
// filter, the start command and whether the storage choice counts, and TfraDownFonts adds the test
// label. A download press checks the file, builds hooks and a request and hands them to the runner
// in download_, which calls downloadFinished at the end. fonts_ and the rows of lvFonts match
// index for index, and each change must keep them so. The two dialogs host a frame and guard its
// closing.
Q_LOGGING_CATEGORY(lcKeyFontFrame, "transfer.keyfontframe")

namespace
{

// Widths of the file-name box and of the "..." button that chooses the file, pixels.
constexpr int kFileNameWidth = 260;
constexpr int kChooserWidth = 32;

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// A window title: the bare word, without the padding the tool bar gives the same text.
QString titleText(const char* key)
{
    return lang(key).trimmed();
}

QString breakDownText()
{
    // Without the language object the text is empty, and the message in QueryCapacity starts with
    // a blank.
    return ConstLangV != nullptr ? ConstLangV->Lang_Word_BreakDown : QString();
}

// The names of the window caption and of the file label by kind.
const char* captionKeyOf(KeyDownloadKind kind)
{
    // Without a default label, a compiler that checks switches can report a kind added later.
    // Fonts, and a value outside the list, take the text after the switch.
    switch (kind) {
    case KeyDownloadKind::PaperKey:
        return "Lang_Velka_00010001_11";
    case KeyDownloadKind::RibbonKey:
        return "Lang_Velka_00010003_11";
    case KeyDownloadKind::Fonts:
        break;
    }
    return "btnT_Fonts";
}

const char* fileLabelKeyOf(KeyDownloadKind kind)
{
    switch (kind) {
    case KeyDownloadKind::PaperKey:
        return "Lang_Velka_00010002_11";
    case KeyDownloadKind::RibbonKey:
        return "Lang_Velka_00010004_11";
    case KeyDownloadKind::Fonts:
        break;
    }
    return "lblSelectFont";
}

// Returns the pointer with its own type, so that a control is created, named and assigned in one
// expression.
template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// ---- The key frame ----

TfraDownPaperRollKey::TfraDownPaperRollKey(QWidget* parent) : TfraDownPaperRollKey(parent, false) {}

TfraDownPaperRollKey::TfraDownPaperRollKey(QWidget* parent, bool fontFrame) : QWidget(parent), fontFrame_(fontFrame)
{
    setObjectName(fontFrame ? QStringLiteral("TfraDownFonts") : QStringLiteral("TfraDownPaperRollKey"));
    // The kind first: the captions name the file it downloads.
    kind_ = fontFrame ? 1 : 2;
    // build() comes first: the calls below write into the controls and use download_, which it
    // creates.
    build();
    InitLanguage();
    FillStorageList();
    download_->showProgress(false);
    if (!fontFrame)
        compact_ = true;
    // The key frame starts folded, without the font list; the font frame shows it from the start.
    pnlLower->setVisible(fontFrame || !compact_);
    // Only the key frame in debug mode offers the button that unfolds the list. Elsewhere the
    // panel keeps the state set on the line above.
    btnUd->setVisible(!fontFrame && DebugModeChosen == 1);
}

TfraDownPaperRollKey::~TfraDownPaperRollKey() = default; // the runner cancels a running transfer

void TfraDownPaperRollKey::build()
{
    auto* v = new QVBoxLayout(this);
    pnlFont = named(new QWidget(this), "pnlFont");
    v->addWidget(pnlFont);
    auto* pv = new QVBoxLayout(pnlFont);
    pv->setContentsMargins(0, 0, 0, 0);

    auto* top = new QGridLayout;
    lblSelectFont = named(new QLabel(pnlFont), "lblSelectFont");
    txtFilePath_F = named(new QLineEdit(pnlFont), "txtFilePath_F");
    txtFilePath_F->setReadOnly(true);
    Button2 = named(new QPushButton(QStringLiteral("..."), pnlFont), "Button2");
    btnDLFont = named(new QPushButton(pnlFont), "btnDLFont");
    lblFontID = named(new QLabel(pnlFont), "lblFontID");
    cmbFontID = named(new QComboBox(pnlFont), "cmbFontID");
    btnUd = named(new QPushButton(QStringLiteral(">>"), pnlFont), "btnUd");
    top->addWidget(lblSelectFont, 0, 0, 1, 3);
    top->addWidget(lblFontID, 0, 3);
    top->addWidget(txtFilePath_F, 1, 0);
    top->addWidget(Button2, 1, 1);
    top->addWidget(btnDLFont, 1, 2);
    top->addWidget(cmbFontID, 1, 3);
    top->addWidget(btnUd, 1, 4);
    // The file name takes the room; the button that chooses it only shows three dots.
    txtFilePath_F->setMinimumWidth(kFileNameWidth);
    Button2->setFixedWidth(kChooserWidth);
    // The storage list keeps the width of its longest item, and of six characters at least.
    cmbFontID->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmbFontID->setMinimumContentsLength(6);
    cmbFontID->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    top->setColumnStretch(0, 1);
    pv->addLayout(top);
    lblProgressInfo_F = named(new QLabel(pnlFont), "lblProgressInfo_F");
    proDLFont = named(new QProgressBar(pnlFont), "proDLFont");
    pv->addWidget(lblProgressInfo_F);
    pv->addWidget(proDLFont);

    pnlLower = named(new QWidget(pnlFont), "pnlLower");
    auto* lv = new QVBoxLayout(pnlLower);
    lv->setContentsMargins(0, 0, 0, 0);
    lblSpace_Font = named(new QLabel(pnlLower), "lblSpace_Font");
    lblSpace_File = named(new QLabel(pnlLower), "lblSpace_File");
    lblSpace = named(new QLabel(pnlLower), "lblSpace");
    lblCarPosi = named(new QLabel(pnlLower), "lblCarPosi");
    lblSpace_File->hide();
    lblSpace->hide();
    lvFonts = named(new QTreeWidget(pnlLower), "lvFonts");
    // Column 0 takes the storage and column 1 the font name, as ListFonts fills them.
    lvFonts->setColumnCount(2);
    lvFonts->setRootIsDecorated(false);
    auto* buttons = new QHBoxLayout;
    btnGetAllFont = named(new QPushButton(pnlLower), "btnGetAllFont");
    btnDeleteCurFont = named(new QPushButton(pnlLower), "btnDeleteCurFont");
    btnDeleteAllFont = named(new QPushButton(pnlLower), "btnDeleteAllFont");
    buttons->addWidget(btnGetAllFont);
    buttons->addWidget(btnDeleteCurFont);
    buttons->addWidget(btnDeleteAllFont);
    lv->addWidget(lblSpace_Font);
    lv->addWidget(lblCarPosi);
    lv->addWidget(lvFonts, 1);
    lv->addLayout(buttons);
    pv->addWidget(pnlLower, 1);

    timDFU = new QTimer(this);
    timDFU->setObjectName(QStringLiteral("timDFU"));
    // Created after the controls, because it is given their pointers. The callbacks capture this
    // frame, which owns the runner. The text handed over at the end is ignored, since
    // downloadFinished asks the printer again instead of adding a name.
    download_ = std::make_unique<FrameDownloadRunner>(
        FrameDownloadRunner::Controls{timDFU, btnDLFont, lblProgressInfo_F, proDLFont,
                                      {Button2, cmbFontID, btnGetAllFont, btnDeleteCurFont, btnDeleteAllFont}},
        lcKeyFontFrame, [this](bool running) { emit transferRunningChanged(running); },
        [this](const QString&) { downloadFinished(); });

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(btnDLFont, &QPushButton::clicked, this, [this] { btnDLFontClick(); });
    connect(btnGetAllFont, &QPushButton::clicked, this, [this] { btnGetAllFontClick(); });
    connect(btnDeleteCurFont, &QPushButton::clicked, this, [this] { btnDeleteCurFontClick(); });
    connect(btnDeleteAllFont, &QPushButton::clicked, this, [this] { btnDeleteAllFontClick(); });
    connect(btnUd, &QPushButton::clicked, this, [this] { btnUdClick(); });
}

void TfraDownPaperRollKey::InitLanguage()
{
    lblCarPosi->setText(lang("lblCarPosi"));
    // The label above the storage box shares its text with the one above the list.
    lblFontID->setText(lang("lblCarPosi"));
    lvFonts->setHeaderLabels({lang("lvFontsItem1"), lang("lvFontsItem2")});
    btnDeleteCurFont->setText(lang("btnDeleteCurFont"));
    btnDeleteAllFont->setText(lang("btnDeleteAllFont"));
    btnGetAllFont->setText(lang("Lang_GetAllFont"));
    // The idle caption at start is the "msgDL" text, as the main window's download buttons have.
    btnDLFont->setText(lang("msgDL"));
    SetKindCaption(kind_);
}

// Changes the label only. The kind a download uses is set by SetKind, so a caller that switches
// the kind needs both.
void TfraDownPaperRollKey::SetKindCaption(int kind)
{
    lblSelectFont->setText(lang(fileLabelKeyOf(KeyDownloadKindOf(kind))));
}

void TfraDownPaperRollKey::SetKind(int kind)
{
    // The kind is read again when a transfer has ended. A change during a transfer leaves the
    // start command as it was, but decides whether downloadFinished reads the font list.
    kind_ = kind;
    const bool fonts = KeyDownloadKindOf(kind) == KeyDownloadKind::Fonts;
    // The storage choice only matters for fonts; keys are always announced with the second storage.
    cmbFontID->setVisible(fonts);
    lblFontID->setVisible(fonts);
}

void TfraDownPaperRollKey::FillStorageList()
{
    cmbFontID->clear();
    // Models with this feature get no first storage, so the box then holds a single item.
    if (!IsFtnEnabled(QLatin1String(FTNNo_DownloadFonts_0_RE1), FtnCurrentModel()))
        cmbFontID->addItem(FontStorageCaption(FontStorage::First));
    cmbFontID->addItem(FontStorageCaption(FontStorage::Second));
    // The last item is the second storage in both cases: index 1 of two items, or index 0 when it
    // stands alone.
    cmbFontID->setCurrentIndex(cmbFontID->count() - 1);
}

// Compares the caption and not the index, because index 0 means the second storage when the first
// is missing. The captions must still be the ones FillStorageList used, and an empty box counts as
// not selected.
bool TfraDownPaperRollKey::firstStorageSelected() const
{
    return cmbFontID->currentIndex() >= 0 && cmbFontID->currentText() == FontStorageCaption(FontStorage::First);
}

bool TfraDownPaperRollKey::TransferRunning() const
{
    return download_->running();
}

void TfraDownPaperRollKey::Button2Click()
{
    // The font frame offers font files whatever kind_ says.
    const QString filter = fontFrame_ ? KeyFrameFileFilter(KeyDownloadKind::Fonts)
                                      : KeyFrameFileFilter(KeyDownloadKindOf(kind_));
    const QString path = ChooseFrameFile(this, ChooseFile, filter);
    if (path.isEmpty())
        return;
    // The font window shows the printer's memory before it takes the choice.
    if (fontFrame_ && !QueryCapacity())
        return;
    // Reached only when the memory query, where there is one, has succeeded; otherwise the former
    // path stays in the box.
    txtFilePath_F->setText(path);
}

void TfraDownPaperRollKey::CancelTransfer()
{
    download_->cancel();
}

// Starts a download, or stops the running one. File and kind are settled first, the key frame then
// reads the memory, and the hooks below fill in what differs between keys and fonts.
void TfraDownPaperRollKey::btnDLFontClick()
{
    // A press during a transfer only stops it: no capacity or list query on the way.
    if (!download_->pressMayStart())
        return;
    const QString path = txtFilePath_F->text();
    if (path.isEmpty()) {
        // Nothing to send: the press says what is missing.
        core::showInfoBox(MsgTitleWarn, core::langText(fontFrame_ ? QStringLiteral("msgSF")
                                                                  : QStringLiteral("Lang_Word_ChooseFileFirst")));
        return;
    }
    const KeyDownloadKind kind = fontFrame_ ? KeyDownloadKind::Fonts : KeyDownloadKindOf(kind_);
    // The key frame shows the memory first and starts nothing when it cannot be read.
    if (!fontFrame_ && !QueryCapacity())
        return;
    // The storage box is hidden for keys but may still have the first storage selected, so the
    // kind is tested as well. The hook holds the result by value, and a later change of the box
    // does not reach this transfer.
    const bool first = firstStorageSelected() && kind == KeyDownloadKind::Fonts;

    FileDownloadHooks hooks;
    hooks.detectGeneration = [] { return 2; }; // these frames always talk to generation-2 printers
    hooks.printerName = [first](const QString& fileName, int) { return FramePrinterFileName(fileName, first); };
    // "asked" is set even when the query fails. An empty freeBytes then means that the memory was
    // asked for and could not be read, which differs from not having asked.
    hooks.queryCapacity = [this](int) {
        CapacityReading reading;
        reading.asked = true;
        if (QueryCapacity())
            reading.freeBytes = FreeCapacity.value();
        return reading;
    };
    // Keys are announced with their own command, which carries the file size. For fonts the hook
    // stays unset.
    if (kind != KeyDownloadKind::Fonts) {
        hooks.sendStart = [kind](const DownTransferState& s) {
            const QByteArray command = BuildKeyDownloadCommand(kind, s.DownFileSize);
            const int written = EscWriteData(command);
            LastEscResult = written;
            // The start counts as accepted when the write returned 0 and the printer's start reply
            // is good. After a failed write the reply is not waited for.
            return written == 0 && ReadBlockStartOk();
        };
    }
    FileDownloadRequest request;
    // Keys are sent under the font type too; what sets them apart is the sendStart hook above.
    request.type = DownloadType::Fonts;
    request.chosenPath = path;
    request.baseModel = FtnCurrentModel();

    download_->start(std::move(hooks), request);
}

// Fonts change the stored list, so it is read again; a key only needs the new free memory. A
// failed capacity query changes nothing about the finished download, so its result is dropped.
void TfraDownPaperRollKey::downloadFinished()
{
    if (fontFrame_ || KeyDownloadKindOf(kind_) == KeyDownloadKind::Fonts)
        ListFonts();
    (void)QueryCapacity();
}

// Gives true only after a complete reading, with FreeCapacity and the captions up to date. It
// opens the port but does not close it, so closing is left to the caller. A return before the
// reading leaves the former FreeCapacity in place.
bool TfraDownPaperRollKey::QueryCapacity()
{
    // A transfer of this frame may pass, because the runner calls this query through its own hook.
    if (DownTransferRunning() && !download_->hasSession())
        return false; // another host's transfer owns the port between its ticks
    if (!OpenPortIfClosed())
        return false;
    // A fresh connection, so that nothing left from an earlier exchange answers the query.
    if (!ReopenPortChecked())
        return false;
    const FrameCapacity capacity = ReadFrameCapacity();
    // A missing reply ends the query without a message, while a reply that is no number is
    // reported below.
    if (capacity.usedText.isEmpty() || capacity.freeText.isEmpty()) {
        FreeCapacity = std::nullopt;
        return false;
    }
    if (!capacity.ok()) {
        // The free memory decides the size check: a reply that is not a number is no value at all.
        FreeCapacity = std::nullopt;
        // Picks the reply that could not be read. With "120" used and "x" free, the used value is
        // a number and the message quotes 'x'; when both are bad, the used one is quoted. The tags
        // tell the two values and the two frames apart.
        const QString bad = capacity.usedBytes ? capacity.freeText : capacity.usedText;
        const char* tag = capacity.usedBytes ? (fontFrame_ ? " (ERRNO:20200525_181510)" : " (ERRNO:20200525_181508)")
                                             : (fontFrame_ ? " (ERRNO:20200525_181509)" : " (ERRNO:20200525_181507)");
        core::showInfoBox(MsgTitleMessage, breakDownText() + u' ' +
                                               QStringLiteral("'%1' is not a valid integer value").arg(bad) +
                                               QLatin1String(tag));
        return false;
    }
    FreeCapacity = capacity.freeBytes;
    const QString caption = FrameSpaceCaption(lang("SpaceInfo"), capacity);
    for (QLabel* label : {lblSpace_Font, lblSpace_File, lblSpace}) {
        label->setText(caption);
        label->setVisible(true);
    }
    return true;
}

void TfraDownPaperRollKey::ListFonts()
{
    StoredFilesContext ctx = StoredFilesContext::Current();
    ctx.in.generation = 2; // the frames always use the generation-2 names
    // The leading :: reaches the free function; without it the name would mean this method, which
    // takes no context.
    const FontListResult list = ::ListFonts(ctx);
    if (!list.ok()) {
        // Nothing came (or nothing usable): the list is emptied, as an empty reply empties it.
        qCInfo(lcKeyFontFrame) << "font list not read:" << ListReadErrorText(list.error);
        // Old entries must go too: rows left over from an earlier reading could be chosen for a
        // delete although nothing confirms them.
        fonts_.clear();
    } else {
        fonts_ = list.entries;
    }
    lvFonts->clear();
    // as_const keeps the loop from detaching the shared list. The rows are added in the order of
    // fonts_, so a row number is also the index of its entry.
    for (const StoredFontEntry& e : std::as_const(fonts_)) {
        auto* item = new QTreeWidgetItem(lvFonts);
        item->setText(0, FontStorageCaption(e.storage));
        item->setText(1, e.displayName);
    }
    // Lets a derived frame adjust to the new rows; the font frame updates its test button here.
    fontListChanged();
}

void TfraDownPaperRollKey::btnGetAllFontClick()
{
    // Any running transfer blocks the query, also one of another window, because ClosePort below
    // would take the port away from it.
    if (DownTransferRunning())
        return;
    if (!OpenPortIfClosed())
        return;
    // The list comes before the capacity because QueryCapacity reopens the port. That port then
    // stays open until ClosePort.
    ListFonts();
    (void)QueryCapacity();
    ClosePort();
}

void TfraDownPaperRollKey::btnDeleteCurFontClick()
{
    DeleteFonts(false);
}

void TfraDownPaperRollKey::btnDeleteAllFontClick()
{
    DeleteFonts(true);
}

// Deletes the selected font or all listed ones. Rows are taken out only for fonts whose delete
// succeeded, without reading the list again, so fonts_ and lvFonts have to lose the same row
// together.
void TfraDownPaperRollKey::DeleteFonts(bool all)
{
    if (DownTransferRunning())
        return;
    StoredFilesContext ctx = StoredFilesContext::Current();
    ctx.in.generation = 2;
    if (!all) {
        // -1 stands for no current row. The check against fonts_ also keeps a row without an entry
        // from being used.
        const int row = lvFonts->currentItem() != nullptr ? lvFonts->indexOfTopLevelItem(lvFonts->currentItem()) : -1;
        if (row < 0 || row >= fonts_.size())
            return; // nothing selected: nothing happens
        const StoredFontEntry font = fonts_[row];
        const FontDeleteError error = DeleteFont(font, ctx);
        if (error == FontDeleteError::None) {
            fonts_.removeAt(row);
            delete lvFonts->takeTopLevelItem(row);
            (void)QueryCapacity();
            // After the capacity query, which needs the port and leaves it open.
            ClosePort();
            fontListChanged();
            return;
        }
        // When the port could not be opened there is nothing to close. The other errors leave it
        // to be closed here, before the message box waits for the user.
        if (error != FontDeleteError::PortNotOpen)
            ClosePort();
        core::showInfoBox(MsgTitleMessage, FontDeleteFailText(font.displayName));
        return;
    }
    if (fonts_.isEmpty())
        return;
    const FontDeleteAllResult result = DeleteAllFonts(fonts_, ctx);
    // Without a port no font was touched, so the list stays as it is and no message appears.
    if (!result.portOpened)
        return;
    QList<int> deleted = result.deleted;
    // From the highest row down, so that a removal does not shift the rows still to come. With
    // rows 1 and 3 deleted, 3 goes first and 1 stays valid; the other way round, row 3 would have
    // moved to 2 and the wrong entry would go.
    std::sort(deleted.begin(), deleted.end(), std::greater<int>());
    for (const int row : deleted) {
        fonts_.removeAt(row);
        delete lvFonts->takeTopLevelItem(row);
    }
    ClosePort();
    fontListChanged();
    // The fonts that could not be deleted are still listed, and one message names them together.
    // It comes after ClosePort, so the port is not held while the box is open.
    if (!result.failed.isEmpty())
        core::showInfoBox(MsgTitleMessage, FontDeleteFailText(result.failedNames));
}

void TfraDownPaperRollKey::btnUdClick()
{
    compact_ = !compact_;
    pnlLower->setVisible(!compact_);
    // Fits the surrounding window to the folded or unfolded panel. A frame that is its own window
    // keeps its size.
    if (QWidget* w = window(); w != nullptr && w != this)
        w->adjustSize();
}

// ---- The font frame ----

TfraDownFonts::TfraDownFonts(QWidget* parent) : TfraDownPaperRollKey(parent, true)
{
    // The base constructor has already run build(), so pnlLower and its layout exist and the test
    // box is added below the list buttons.
    auto* box = new QWidget(pnlLower);
    box->setObjectName(QStringLiteral("pnlTestFont"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    lblTestTextF = named(new QLabel(box), "lblTestTextF");
    rtTestText = named(new QPlainTextEdit(box), "rtTestText");
    rtTestText->setMaximumHeight(60);
    btnTestFont = named(new QPushButton(box), "btnTestFont");
    v->addWidget(lblTestTextF);
    v->addWidget(rtTestText);
    v->addWidget(btnTestFont);
    pnlLower->layout()->addWidget(box);
    lblTestTextF->setText(lang("lblTestTextF"));
    btnTestFont->setText(lang("btnTestFont"));
    // Stays off until a font is selected; lvFontsClick switches it from then on.
    btnTestFont->setEnabled(false);
    connect(lvFonts, &QTreeWidget::itemSelectionChanged, this, [this] { lvFontsClick(); });
    connect(btnTestFont, &QPushButton::clicked, this, [this] { btnTestFontClick(); });
}

void TfraDownFonts::fontListChanged()
{
    // A refilled or shortened list may have lost its selection, so the button state is worked out
    // again.
    lvFontsClick();
}

void TfraDownFonts::lvFontsClick()
{
    // Qt keeps the current item apart from the selection: a row can be current without being
    // selected, and the button needs both.
    btnTestFont->setEnabled(lvFonts->currentItem() != nullptr && lvFonts->currentItem()->isSelected());
}

// Prints the typed text in the selected font. Row and font are matched as in DeleteFonts, so it
// relies on the same pairing of fonts_ and lvFonts.
void TfraDownFonts::btnTestFontClick()
{
    if (DownTransferRunning())
        return;
    const int row = lvFonts->currentItem() != nullptr ? lvFonts->indexOfTopLevelItem(lvFonts->currentItem()) : -1;
    if (row < 0 || row >= fonts_.size())
        return;
    StoredFilesContext ctx = StoredFilesContext::Current();
    ctx.in.generation = 2;
    FontTestLabelRequest request;
    request.font = fonts_[row];
    request.text = rtTestText->toPlainText();
    // Double-byte printing is a feature of the model and does not depend on the font or the text.
    request.charSet = ctx.HasFeature(FTNNo_DownloadFonts_0_PrtTestTxtCi1) ? FontCharSet::DoubleByte
                                                                            : FontCharSet::NotListed;
    FontLabelFault fault = FontLabelFault::None;
    // A refused label gives its reason through "fault", and a failed write gets the general text.
    // Other results show no message here.
    const FontTestError error = PrintFontTestLabel(request, ctx, &fault);
    if (error == FontTestError::Refused)
        core::showErrorBox(MsgTitleError, FontLabelFaultText(fault));
    else if (error == FontTestError::WriteFailed)
        core::showErrorBox(MsgTitleError, lang("_Err_WriteData"));
}

// ---- The windows ----

namespace {

// A dialog that closes while its frame downloads asks first; a confirmed close stops the transfer and says so.
template <typename Frame> bool closeStopsTransfer(Frame& frame)
{
    // True means the dialog may close. Without a transfer it closes at once; a "no" to the
    // question keeps both the dialog and the transfer going.
    if (!frame.TransferRunning())
        return true;
    if (!core::confirmCloseDuringDownload())
        return false;
    // The transfer went on while the question was open: one that has ended meanwhile is not called stopped.
    if (frame.TransferRunning()) {
        frame.CancelTransfer();
        core::noteDownloadStoppedByClose();
    }
    return true;
}

}  // namespace

TfrmDownPaperRollKey::TfrmDownPaperRollKey(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDownPaperRollKey"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    frame_ = new TfraDownPaperRollKey(this);
    v->addWidget(frame_);
    // The title until SetDownloadKind picks another kind.
    setWindowTitle(titleText("Lang_Velka_00010001_11"));
    if (DebugModeChosen == 1)
        setSizeGripEnabled(true);
}

void TfrmDownPaperRollKey::SetDownloadKind(int kind)
{
    // Title, file label and kind are set by separate calls. All three take the same number, so the
    // window cannot name one file and send another.
    setWindowTitle(titleText(captionKeyOf(KeyDownloadKindOf(kind))));
    frame_->SetKindCaption(kind);
    frame_->SetKind(kind);
}

// Escape, the close button, accept and reject of a QDialog all end up in done(), so this one check
// covers them. Returning without calling the base keeps the dialog open.
void TfrmDownPaperRollKey::done(int result)
{
    if (!closeStopsTransfer(*frame_))
        return;
    QDialog::done(result);
}

TfrmDownFonts::TfrmDownFonts(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDownFonts"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    frame_ = new TfraDownFonts(this);
    v->addWidget(frame_);
    setWindowTitle(titleText("btnT_Fonts"));
}

// Guards closing in the same way as the key window; the result code is passed on once closing is
// allowed.
void TfrmDownFonts::done(int result)
{
    if (!closeStopsTransfer(*frame_))
        return;
    QDialog::done(result);
}
