// Automatic-template download frame: downloads automatic templates by block transfer and lists, prints, deletes and switches the automatic templates stored on the printer.
#include "transfer/frame_down_auto_temp.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "transfer/stored_files.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// Downloads automatic templates to the printer and manages the ones stored there. A press on the
// download button checks the name and, on some models, the printer's list, then hands hooks and a
// request to the runner, which reports back through downloadFinished. The list buttons share one
// pattern: refuse during a transfer, open the port, send a command, close the port. The visible
// list and AutoTemplateNames hold the stored names side by side, the latter for the duplicate
// check. Model features, asked at each use, choose between the printers' command variants.
Q_LOGGING_CATEGORY(lcAutoTempFrame, "transfer.autotempframe")

namespace
{

constexpr int kStartOkPollMs = 5000;  // "FTNNo_AutoTemp_DownRetOk1": how long the start answer is awaited
constexpr int kConfirmPollMs = 2000;  // mode switch and delete confirmations
constexpr int kDeleteReplyBytes = 3;  // "OK" and one byte
constexpr int kListReadBytes = 1024;

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// Takes the text from the loaded table when there is one and otherwise looks it up by key. The
// member pointer and the key must name the same text, or the wording would depend on whether the
// table exists.
QString constLang(QString TConstLangV::*field, const char* key)
{
    return ConstLangV != nullptr ? ConstLangV->*field : lang(key);
}

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TfraDownAutoTempFile::TfraDownAutoTempFile(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fraDownAutoTempFile"));
    auto* v = new QVBoxLayout(this);

    gpbDLFiles = named(new QGroupBox(this), "gpbDLFiles");
    auto* g = new QGridLayout(gpbDLFiles);
    lblFT_File = named(new QLabel(gpbDLFiles), "lblFT_File");
    cmbFileType = named(new QComboBox(gpbDLFiles), "cmbFileType");
    lblFN_File = named(new QLabel(gpbDLFiles), "lblFN_File");
    txtFilePath = named(new QLineEdit(gpbDLFiles), "txtFilePath");
    txtFilePath->setReadOnly(true);
    txtFilePath->setEnabled(false);
    Button7 = named(new QPushButton(QStringLiteral("..."), gpbDLFiles), "Button7");
    Button7->setFixedWidth(32); // three dots; the file name takes the room
    btnDLFile = named(new QPushButton(gpbDLFiles), "btnDLFile");
    lblPPL_File = named(new QLabel(gpbDLFiles), "lblPPL_File");
    cmbPPL = named(new QComboBox(gpbDLFiles), "cmbPPL");
    cmbPPL->addItems({QStringLiteral("ZPL"), QStringLiteral("DPL"), QStringLiteral("EPL"), QStringLiteral("TSPL")});
    Label9 = named(new QLabel(gpbDLFiles), "Label9");
    ProgressBar2 = named(new QProgressBar(gpbDLFiles), "ProgressBar2");
    lblSpace_File = named(new QLabel(gpbDLFiles), "lblSpace_File");
    g->addWidget(lblFT_File, 0, 0);
    g->addWidget(cmbFileType, 0, 1, 1, 2);
    g->addWidget(lblPPL_File, 0, 3);
    g->addWidget(cmbPPL, 0, 4);
    g->addWidget(lblFN_File, 1, 0);
    g->addWidget(txtFilePath, 1, 1);
    g->addWidget(Button7, 1, 2);
    g->addWidget(btnDLFile, 1, 3);
    g->addWidget(Label9, 2, 0, 1, 4);
    g->addWidget(ProgressBar2, 3, 0, 1, 4);
    g->addWidget(lblSpace_File, 4, 0, 1, 4);
    v->addWidget(gpbDLFiles);

    lblAutoTmp_File = named(new QLabel(this), "lblAutoTmp_File");
    lsbAutoTmp = named(new QListWidget(this), "lsbAutoTmp");
    v->addWidget(lblAutoTmp_File);
    v->addWidget(lsbAutoTmp, 1);
    auto* buttons = new QHBoxLayout;
    btnGetAutoTmp = named(new QPushButton(this), "btnGetAutoTmp");
    btnPrintAutoTmp = named(new QPushButton(this), "btnPrintAutoTmp");
    btnDeleteAutoTmp = named(new QPushButton(this), "btnDeleteAutoTmp");
    btnDelAllTmp = named(new QPushButton(this), "btnDelAllTmp");
    btnSwitchAutoform = named(new QPushButton(this), "btnSwitchAutoform");
    btnCloseSwitchAutoform = named(new QPushButton(this), "btnCloseSwitchAutoform");
    for (QPushButton* b : {btnGetAutoTmp, btnPrintAutoTmp, btnDeleteAutoTmp, btnDelAllTmp, btnSwitchAutoform,
                           btnCloseSwitchAutoform})
        buttons->addWidget(b);
    v->addLayout(buttons);

    timDFU = new QTimer(this);
    timDFU->setObjectName(QStringLiteral("timDFU"));
    // Must exist before InitLanguage runs, which asks TransferRunning and so uses download_. The
    // runner receives raw pointers to the frame's controls and callbacks that capture this; as a
    // member it cannot outlive the frame.
    download_ = std::make_unique<FrameDownloadRunner>(
        FrameDownloadRunner::Controls{timDFU, btnDLFile, Label9, ProgressBar2,
                                      {Button7, btnGetAutoTmp, btnPrintAutoTmp, btnDeleteAutoTmp, btnDelAllTmp,
                                       btnSwitchAutoform, btnCloseSwitchAutoform}},
        lcAutoTempFrame, [this](bool running) { emit transferRunningChanged(running); },
        [this](const QString& printerFileName) { downloadFinished(printerFileName); });

    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(btnDLFile, &QPushButton::clicked, this, [this] { btnDLFileClick(); });
    connect(btnGetAutoTmp, &QPushButton::clicked, this, [this] { btnGetAutoTmpClick(); });
    connect(btnPrintAutoTmp, &QPushButton::clicked, this, [this] { btnPrintAutoTmpClick(); });
    connect(btnDeleteAutoTmp, &QPushButton::clicked, this, [this] { btnDeleteAutoTmpClick(); });
    connect(btnDelAllTmp, &QPushButton::clicked, this, [this] { btnDelAllTmpClick(); });
    connect(btnSwitchAutoform, &QPushButton::clicked, this, [this] { btnSwitchAutoformClick(); });
    connect(btnCloseSwitchAutoform, &QPushButton::clicked, this, [this] { btnCloseSwitchAutoformClick(); });
    // The activated signal fires for a choice made by the user, not for setCurrentIndex. With
    // currentIndexChanged a language change would run cmbFileTypeChange through InitLanguage and
    // clear the chosen file.
    connect(cmbFileType, &QComboBox::activated, this, [this] { cmbFileTypeChange(); });

    InitLanguage();
    // Only automatic templates: the type is fixed, the command set is ZPL and not shown.
    cmbFileType->setCurrentIndex(2);
    cmbFileTypeChange();
    cmbFileType->setEnabled(false);
    cmbPPL->setCurrentIndex(0);
    btnSwitchAutoform->setText(offCaption());
    download_->showProgress(false);
    ApplyCurPrtModel();
}

TfraDownAutoTempFile::~TfraDownAutoTempFile() = default; // the runner cancels a running transfer

// Also serves later language changes: the type selection, a running transfer's button caption and
// the mode shown on the switch button survive. A list with no selection yet falls back to index 2,
// the automatic templates.
void TfraDownAutoTempFile::InitLanguage()
{
    const int selected = cmbFileType->currentIndex();
    cmbFileType->clear();
    cmbFileType->addItems({lang("cmbFileType_1"), lang("cmbFileType_2"), lang("cmbFileType_3")});
    cmbFileType->setCurrentIndex(selected >= 0 ? selected : 2);
    gpbDLFiles->setTitle(lang("gpbDLFiles"));
    lblPPL_File->setText(lang("lblPPL_File"));
    lblFT_File->setText(lang("lblDFUType"));
    lblFN_File->setText(lang("lblSelectFile"));
    lblAutoTmp_File->setText(lang("cmbFileType_3"));
    btnGetAutoTmp->setText(lang("btnGetAutoTmp"));
    btnPrintAutoTmp->setText(lang("btnPrintAutoTmp"));
    btnDeleteAutoTmp->setText(lang("btnDeleteAutoTmp"));
    btnDelAllTmp->setText(lang("btnDelAllTmp"));
    btnCloseSwitchAutoform->setText(onCaption());
    if (!TransferRunning())
        btnDLFile->setText(lang("msgDL"));
    // The mode button keeps the mode it shows, in the new language.
    const bool on = btnSwitchAutoform->text() == btnSwitchAutoform->property("onCaption").toString() &&
                    !btnSwitchAutoform->text().isEmpty();
    // The caption is kept as a property because onCaption() already answers in the new language
    // and could not recognise the old text. On the first call text and property are both empty and
    // equal; the test for an empty text makes that count as off.
    btnSwitchAutoform->setProperty("onCaption", onCaption());
    btnSwitchAutoform->setText(on ? onCaption() : offCaption());
}

QString TfraDownAutoTempFile::onCaption() const
{
    return lang("btnSwitchAutoform2");
}

QString TfraDownAutoTempFile::offCaption() const
{
    return lang("btnSwitchAutoform1");
}

bool TfraDownAutoTempFile::hasFeature(const char* id) const
{
    return IsFtnEnabled(QLatin1String(id), FtnCurrentModel());
}

void TfraDownAutoTempFile::ApplyCurPrtModel()
{
    btnCloseSwitchAutoform->setVisible(hasFeature(FTNNo_AutoTemp_CloseSwitchType1));
}

void TfraDownAutoTempFile::cmbFileTypeChange()
{
    fileType_ = cmbFileType->currentIndex();
    cmbPPL->hide();
    lblPPL_File->hide();
    txtFilePath->clear();
    TypeWord = QStringLiteral("autoform");
}

// The single place that turns a file name into the stored name, so the length check, the duplicate
// check and the download all work on the same text.
QString TfraDownAutoTempFile::printerNameOf(const QString& chosenFileName) const
{
    return AutoTemplatePrinterName(chosenFileName, hasFeature(FTNNo_AutoTemp_FileNType1));
}

bool TfraDownAutoTempFile::TransferRunning() const
{
    return download_->running();
}

void TfraDownAutoTempFile::Button7Click()
{
    const QString filter = hasFeature(FTNNo_AutoTemp_Filter1)
                               ? QStringLiteral("FMT file(*.FMT) (*.FMT);;prn file(*.prn) (*.prn);;all file(*.*) (*)")
                               : QStringLiteral("*.prn (*.prn)");
    const QString path = ChooseFrameFile(this, ChooseFile, filter);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // The printer keeps names of at most 31 characters: the name it will keep is the one checked.
    if (CheckAutoTemplateName(printerNameOf(name), {}, false) == AutoTemplateNameFault::TooLong) {
        core::showErrorBox(MsgTitleError,
                           FormatLanguageText(constLang(&TConstLangV::Lang_Word_FileNameLenMax, "Lang_Word_FileNameLenMax"),
                                              {QString::number(MaxAutoTemplateNameLen)}));
        return;
    }
    // Reached with a name that fits; a refused one leaves the earlier choice in the box. The full
    // path is kept, and the printer's name is worked out again at download.
    txtFilePath->setText(path);
}

void TfraDownAutoTempFile::CancelTransfer()
{
    download_->cancel();
}

void TfraDownAutoTempFile::btnDLFileClick()
{
    // A press during a transfer only stops it: no list is read on the way.
    if (!download_->pressMayStart())
        return;
    const QString path = txtFilePath->text();
    if (path.isEmpty()) {
        // Nothing to send: the press says what is missing.
        core::showInfoBox(MsgTitleWarn, core::langText(QStringLiteral("msgSM")));
        return;
    }
    const QString printerName = printerNameOf(QFileInfo(path).fileName());
    // Checked again although Button7Click did so: the stored name depends on the current model,
    // which may have changed since the file was chosen.
    if (CheckAutoTemplateName(printerName, {}, false) == AutoTemplateNameFault::TooLong) {
        core::showErrorBox(MsgTitleError,
                           FormatLanguageText(constLang(&TConstLangV::Lang_Word_FileNameLenMax, "Lang_Word_FileNameLenMax"),
                                              {QString::number(MaxAutoTemplateNameLen)}));
        return;
    }
    // Read once and captured by value below, so the duplicate check and the wait for the start
    // answer follow the same model even if it changes meanwhile.
    const bool startAnswerPolled = hasFeature(FTNNo_AutoTemp_DownRetOk1);
    if (startAnswerPolled) {
        // These printers refuse a name they already hold: compare with what they list now, under the
        // name they would store.
        ListAutoTemplates(true);
        if (CheckAutoTemplateName(printerName, AutoTemplateNames, true) == AutoTemplateNameFault::Duplicate) {
            core::showInfoBox(MsgTitleWarn,
                              FormatLanguageText(constLang(&TConstLangV::Lang_Word_AutoTempFileExistsD1,
                                                           "Lang_Word_AutoTempFileExistsD1"),
                                                 {printerName}));
            return;
        }
    }

    FileDownloadHooks hooks;
    hooks.detectGeneration = [] { return 2; }; // this frame always talks to generation-2 printers
    hooks.printerName = [printerName](const QString&, int) { return printerName; };
    hooks.queryCapacity = [](int) {
        // The free memory is not asked for: any size is taken.
        CapacityReading reading;
        reading.asked = true;
        (void)ReopenPortChecked();
        reading.freeBytes = std::int64_t{2147483647};
        return reading;
    };
    // A true result of DoCmdArgs means the command failed, so the start fails without waiting.
    // Otherwise models with the feature are polled for their OK for up to 5000 ms, and for the
    // others ReadBlockStartOk decides.
    hooks.sendStart = [startAnswerPolled](const DownTransferState& s) {
        if (DoCmdArgs(CmdWord("download"), CmdWord("autoform"), s.DownPrinterFileName))
            return false;
        if (startAnswerPolled)
            return PollReplyOk(kStartOkPollMs);
        return ReadBlockStartOk();
    };
    FileDownloadRequest request;
    request.type = DownloadType::AutoForm;
    request.chosenPath = path;
    request.commandSet = cmbPPL->currentText();
    request.baseModel = FtnCurrentModel();

    download_->start(std::move(hooks), request);
}

void TfraDownAutoTempFile::downloadFinished(const QString& printerFileName)
{
    if (hasFeature(FTNNo_AutoTemp_DownOkSearch1)) {
        // These printers are not asked again: the name joins the list as they store it.
        const QString upper = printerFileName.toUpper();
        // Both lists get the upper-case form, "label1" becoming "LABEL1", so the visible row and
        // the name used by the next duplicate check agree.
        lsbAutoTmp->addItem(upper);
        AutoTemplateNames.append(upper);
    } else {
        RefreshList();
    }
}

// Replaces the visible list and AutoTemplateNames together, in the same order. Clearing also drops
// the selection, so print and delete ask for a new one.
void TfraDownAutoTempFile::fillList(const QStringList& names)
{
    lsbAutoTmp->clear();
    AutoTemplateNames.clear();
    for (const QString& n : names) {
        lsbAutoTmp->addItem(n);
        AutoTemplateNames.append(n);
    }
}

// Needs an open port. The exact word "on", after trimming, counts as on; any other answer, also an
// empty one, shows the off caption.
void TfraDownAutoTempFile::readMode()
{
    const QString mode = GetVal(CmdWord("autoform_switch")).trimmed();
    btnSwitchAutoform->setText(mode == QLatin1String("on") ? onCaption() : offCaption());
}

void TfraDownAutoTempFile::RefreshList()
{
    if (!OpenPortIfClosed())
        return;
    LastReply = GetVal(CmdWord("autoform"));
    if (!LastReply.isEmpty()) {
        fillList(ParseAutoTemplateNames(LastReply, hasFeature(FTNNo_AutoTemp_GetType1)));
        readMode();
        ClosePort();
    }
}

// With true the method opens and closes the port itself; with false the caller must hold it open
// and close it afterwards. If the port cannot be opened, the names already held stay.
void TfraDownAutoTempFile::ListAutoTemplates(bool openAndClose)
{
    if (openAndClose && !OpenPortIfClosed())
        return;
    (void)ReadPending();
    LastReply = GetValWithRetryLen(CmdWord("autoform"), kListReadBytes);
    if (!ParseAutoTemplateNames(LastReply, true).isEmpty() || !LastReply.isEmpty())
        fillList(ParseAutoTemplateNames(LastReply, hasFeature(FTNNo_AutoTemp_GetType1)));
    if (!hasFeature(FTNNo_AutoTemp_Switch1))
        readMode();
    if (openAndClose)
        ClosePort();
}

void TfraDownAutoTempFile::btnGetAutoTmpClick()
{
    // The transfer test comes first: a running download uses the port, and the short circuit keeps
    // it from being touched. The other list buttons begin the same way.
    if (DownTransferRunning() || !OpenPortIfClosed())
        return;
    ListAutoTemplates(false);
    ClosePort();
}

void TfraDownAutoTempFile::btnPrintAutoTmpClick()
{
    if (DownTransferRunning() || !OpenPortIfClosed())
        return;
    QListWidgetItem* item = lsbAutoTmp->currentItem();
    // In a QListWidget an item can be current without being selected, so both are tested. The port
    // is closed before the message box, which would otherwise hold it open until answered.
    if (item == nullptr || !item->isSelected()) {
        ClosePort();
        core::showInfoBox(MsgTitleWarn, lang("msgSM"));
        return;
    }
    if (DoCmdArgs(CmdWord("print"), CmdWord("autoform"), item->text()))
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(item->text()));
    ClosePort();
}

// Removes one entry, the last that matches: taking A from A, B, A leaves A, B. An unknown name
// changes nothing.
void TfraDownAutoTempFile::RemoveName(const QString& name)
{
    const qsizetype at = AutoTemplateNames.lastIndexOf(name);
    if (at >= 0)
        AutoTemplateNames.removeAt(at);
}

// The port must be open, and name must be the text of the current row, because that row is what
// gets removed. The result comes back in failed and errorText, both reset at the start; on failure
// the row stays.
void TfraDownAutoTempFile::DeleteByName(const QString& name, bool& failed, QString& errorText)
{
    failed = false;
    errorText.clear();
    if (DoCmdArgs(CmdWord("delete"), CmdWord("autoform"), name)) {
        failed = true;
        errorText = CheckStoredName(name) != StoredNameFault::None ? StoredNameRefusedText(name)
                                                                  : lang("FormDownloadFont_ErrIO");
        return;
    }
    const bool confirmed = hasFeature(FTNNo_AutoTemp_DelRetType1);
    // Models that confirm a delete must answer OK within 2000 ms; for the rest a command that was
    // sent counts as deleted.
    if (confirmed && !PollReplyOk(kConfirmPollMs, kDeleteReplyBytes)) {
        failed = true;
        errorText = lang("FormDownloadFont_ErrIO");
        return;
    }
    // The widget gives up ownership of an item it hands out by takeItem, hence the delete. The
    // name refers to the caller's copy of the text and outlives the item.
    delete lsbAutoTmp->takeItem(lsbAutoTmp->currentRow());
    if (confirmed)
        RemoveName(name);
}

void TfraDownAutoTempFile::btnDeleteAutoTmpClick()
{
    if (DownTransferRunning() || !OpenPortIfClosed())
        return;
    QListWidgetItem* item = lsbAutoTmp->currentItem();
    if (item == nullptr || !item->isSelected()) {
        ClosePort();
        core::showInfoBox(MsgTitleWarn, lang("msgSM"));
        return;
    }
    bool failed = false;
    QString error;
    DeleteByName(item->text(), failed, error);
    if (failed)
        core::showErrorBox(MsgTitleError, error);
    ClosePort();
}

void TfraDownAutoTempFile::btnDelAllTmpClick()
{
    if (DownTransferRunning() || lsbAutoTmp->count() == 0 || !OpenPortIfClosed())
        return;
    const bool confirmed = hasFeature(FTNNo_AutoTemp_DelRetType1);
    // Goes from the last row up, as removing a row shifts those below it: three rows are taken as
    // 2, 1, 0. RemoveName searches from the end too, so duplicate names leave in the same order
    // from both lists.
    for (int row = lsbAutoTmp->count() - 1; row >= 0; --row) {
        const QString name = lsbAutoTmp->item(row)->text();
        // The confirmation is waited for so that the next delete is not sent before it; five names
        // without an answer can take up to 10 seconds.
        if (!DoCmdArgs(CmdWord("delete"), CmdWord("autoform"), name) && confirmed)
            (void)PollReplyOk(kConfirmPollMs, kDeleteReplyBytes);
        delete lsbAutoTmp->takeItem(row);
        RemoveName(name);
    }
    ClosePort();
}

// Needs an open port and a selected template, also for switching off. The caption is the state:
// whatever is not the on caption is taken as off and leads to switching on.
void TfraDownAutoTempFile::SwitchAutoform()
{
    QListWidgetItem* item = lsbAutoTmp->currentItem();
    if (item == nullptr || !item->isSelected()) {
        core::showInfoBox(MsgTitleWarn, lang("msgSM"));
        return;
    }
    if (btnSwitchAutoform->text() != onCaption()) {
        // With this feature the off caption stays, so a further press opens the template selected
        // at that time instead of toggling.
        if (!hasFeature(FTNNo_AutoTemp_SwitchCloseType1))
            btnSwitchAutoform->setText(onCaption());
        LastReply = item->text();
        // Models with this feature get the template's name as the value and must confirm within
        // 2000 ms; the others get the plain word "on", and no answer is read.
        if (hasFeature(FTNNo_AutoTemp_SwitchType1)) {
            const bool sent = !SetValLower(CmdWord("autoform_switch"), LastReply);
            if (sent && PollReplyOk(kConfirmPollMs))
                core::showInfoBox(MsgTitleMessage, constLang(&TConstLangV::Lang_Word_AutoTempFileOpenSucc,
                                                             "Lang_Word_AutoTempFileOpenSucc"));
            else
                core::showErrorBox(MsgTitleError, constLang(&TConstLangV::Lang_Word_AutoTempFileOpenFail,
                                                            "Lang_Word_AutoTempFileOpenFail"));
        } else {
            (void)SetVal(CmdWord("autoform_switch"), QStringLiteral("on"));
        }
        return;
    }
    btnSwitchAutoform->setText(offCaption());
    (void)SetVal(CmdWord("autoform_switch"), QStringLiteral("off"));
}

void TfraDownAutoTempFile::btnSwitchAutoformClick()
{
    if (DownTransferRunning() || !OpenPortIfClosed())
        return;
    SwitchAutoform();
    ClosePort();
}

// Switches off without a selected template and whatever the switch button shows; that button's
// caption is not changed here.
void TfraDownAutoTempFile::btnCloseSwitchAutoformClick()
{
    if (DownTransferRunning() || !OpenPortIfClosed())
        return;
    const bool sent = !SetVal(CmdWord("autoform_switch"), QStringLiteral("off"));
    if (sent && PollReplyOk(kConfirmPollMs))
        core::showInfoBox(MsgTitleMessage, constLang(&TConstLangV::Lang_Word_AutoTempFileCloseSucc,
                                                     "Lang_Word_AutoTempFileCloseSucc"));
    else
        core::showErrorBox(MsgTitleError, constLang(&TConstLangV::Lang_Word_AutoTempFileCloseFail,
                                                    "Lang_Word_AutoTempFileCloseFail"));
    ClosePort();
}
