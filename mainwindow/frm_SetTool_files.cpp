// Main window files page: the timer-driven file and font download, the free-space query, and the stored pictures and templates.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/qt_translations.h"
#include "mainwindow/frm_SetTool_download_pages.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/protocol_generation.h"
#include "printer/PrinterCMD.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScopeGuard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace
{

// Runs downloads in small steps from a timer and handles listing, printing and deleting of the
// files stored on the printer. btnDLFileClick builds a request and starts a session; each tick
// then runs one step in DownloadFile and arms the next, and FinishDownload lists again what was
// sent. The list buttons go through RunStoredAction, which picks the action by the button's object
// name. All of them share DownloadPages, where a list's row is the index of its name.
// ConnectDownloadPages has to run before the first download, as it creates the timer.
Q_LOGGING_CATEGORY(lcFilesPage, "pu.mainwindow.files")

constexpr int kDownloadTickMs = 1; // timDFU interval: one block or packet per tick

// Buttons under each stored-file list, in the order shown.
constexpr const char* kPictureButtons[] = {"btnGetAllImage", "btnPrintImage", "btnDelCurImage", "btnDelAllImage"};
// Each of the three button tables holds four names: BuildStoredFileLists reads four through a bare
// pointer, so a shorter table would be read past its end.
constexpr const char* kTemplateButtons[] = {"btnGetAllTmp", "btnPrintTmp", "btnDelCurTmp", "btnDelAllTmp"};
constexpr const char* kAutoTmpButtons[] = {"btnGetAutoTmp", "btnPrintAutoTmp", "btnDeleteAutoTmp",
                                           "btnSwitchAutoform"};

// Controls of both pages that would start another exchange while a download runs.
constexpr const char* kDownloadLocks[] = {
    "cmbFileType", "cmbPPL", "cmbImageTimes", "Button7", "Button2", "cmbFontID", "btnGetAllFont",
    "btnDeleteCurFont", "btnDeleteAllFont", "btnTestFont", "btnGetAllImage", "btnPrintImage", "btnDelCurImage",
    "btnDelAllImage", "btnGetAllTmp", "btnPrintTmp", "btnDelCurTmp", "btnDelAllTmp", "btnGetAutoTmp",
    "btnPrintAutoTmp", "btnDeleteAutoTmp", "btnSwitchAutoform"};

// A null key gives an empty text and is not looked up.
QString textOrKey(const char* key)
{
    return key != nullptr ? core::langText(QLatin1String(key)) : QString();
}

// The result's box, naming the file it is about.
void showResultBox(DownloadResult result, const QString& fileName = QString())
{
    // An empty message means there is nothing to tell the user, and no box appears.
    const QString text = DownloadResultMessage(result, fileName);
    if (!text.isEmpty())
        core::showErrorBox(textOrKey(DownloadResultTitleKey(result)), text);
}

// Pairs each kind with its list box in the same way as DownloadPages::entries pairs it with its
// names; the two have to change together.
const char* listNameOf(StoredKind kind)
{
    return kind == StoredKind::Picture ? "lsbImage" : kind == StoredKind::Template ? "lsbTemplate" : "lsbAutoTmp";
}

// The message of a space query whose reply cannot be shown: the breakdown word, the reason and a tag.
void showCapacityFault(const QString& reason, const char* tag)
{
    // ConstLangV may still be null here; the box then shows the reason without the leading word.
    const QString breakDown = ConstLangV != nullptr ? ConstLangV->Lang_Word_BreakDown : QString();
    core::showInfoBox(MsgTitleMessage, breakDown + u' ' + reason + QLatin1String(tag));
}

} // namespace

// ---- The window's state of the two pages ----

void TfrmSetTool::DownloadPagesDeleter::operator()(DownloadPages* pages) const
{
    // Defined here because DownloadPages is complete in this unit, and delete needs the complete
    // type to run its destructors.
    delete pages;
}

TfrmSetTool::DownloadPages& TfrmSetTool::downloadPages()
{
    // Created on first use and then kept, so references taken by callers stay valid across later
    // calls.
    if (!downloadPages_)
        downloadPages_.reset(new DownloadPages);
    return *downloadPages_;
}

TfrmSetTool::FreeCapacityView& TfrmSetTool::FreeCapacityView::operator=(std::int64_t bytes)
{
    ::FreeCapacity = bytes;
    return *this;
}

TfrmSetTool::FreeCapacityView::operator std::int64_t() const
{
    // An unknown free space reads as -1, which keeps it apart from a full printer with 0 bytes
    // free.
    return ::FreeCapacity.value().value_or(-1);
}

bool TfrmSetTool::DownloadRunning() const
{
    // Tests the pointer directly, so that merely asking does not create the page state.
    return downloadPages_ && downloadPages_->session && downloadPages_->session->running();
}

// ---- Building and connecting ----

void TfrmSetTool::BuildStoredFileLists(QWidget* page, const QList<QLayout*>& columns)
{
    // The order matches the columns passed in: the first gets the pictures, the second the
    // templates, the third the automatic templates.
    const struct {
        const char* list;
        const char* const* buttons;
    } kinds[] = {{"lsbImage", kPictureButtons}, {"lsbTemplate", kTemplateButtons}, {"lsbAutoTmp", kAutoTmpButtons}};
    // The fixed choices of the download group: picture scale and command set.
    if (auto* scale = page->findChild<QComboBox*>(QStringLiteral("cmbImageTimes")); scale && scale->count() == 0)
        scale->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0"), QStringLiteral("2.5"),
                         QStringLiteral("3.0")});
    // Filled only while empty, so entries that are already there are neither doubled nor replaced.
    if (auto* ppl = page->findChild<QComboBox*>(QStringLiteral("cmbPPL")); ppl && ppl->count() == 0)
        ppl->addItems({QStringLiteral("ZPL"), QStringLiteral("DPL"), QStringLiteral("EPL"), QStringLiteral("TSPL")});
    // With fewer than three columns, or one that is not a vertical box, the list concerned is not
    // created. The methods that use a list therefore check for null.
    for (int i = 0; i < 3 && i < columns.size(); ++i) {
        auto* col = qobject_cast<QVBoxLayout*>(columns[i]);
        if (col == nullptr)
            continue;
        auto* list = new QListWidget(page);
        list->setObjectName(QLatin1String(kinds[i].list));
        col->addWidget(list, 1);
        for (int b = 0; b < 4; ++b) {
            auto* button = new QPushButton(page);
            button->setObjectName(QLatin1String(kinds[i].buttons[b]));
            col->addWidget(button);
        }
    }
}

void TfrmSetTool::ConnectDownloadPages()
{
    DownloadPages& d = downloadPages();
    d.timer = new QTimer(this);
    d.timer->setObjectName(QStringLiteral("timDFU"));
    d.timer->setInterval(kDownloadTickMs);
    // Single shot, so a step that takes longer than the interval does not pile up ticks;
    // DownloadFile arms the timer again after each step.
    d.timer->setSingleShot(true);
    connect(d.timer, &QTimer::timeout, this, [this] { timDFUTimer(); });

    // Passes the pressed button to the handler, because RunStoredAction and btnDLFileClick decide
    // by it what to do. A button that does not exist is skipped.
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* b = control<QAbstractButton>(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this, b, handler] { (this->*handler)(b); });
    };
    for (const char* name : kPictureButtons)
        onClick(name, &TfrmSetTool::DoActive_Bitmap);
    for (const char* name : kTemplateButtons)
        onClick(name, &TfrmSetTool::DoActive_Label);
    for (const char* name : kAutoTmpButtons)
        onClick(name, &TfrmSetTool::DoActive_AutoTmp);
    for (const char* name : {"btnDeleteCurFont", "btnDeleteAllFont"})
        onClick(name, &TfrmSetTool::DoActive_Fonts);
    onClick("btnDLFile", &TfrmSetTool::btnDLFileClick);
    ConnectClick("btnDLFont", &TfrmSetTool::btnDLFontClick);
    ConnectClick("btnGetAllFont", &TfrmSetTool::btnGetAllFontClick);
    ConnectClick("btnTestFont", &TfrmSetTool::btnTestFontClick);
    ConnectClick("Button7", &TfrmSetTool::Button7Click);
    ConnectClick("Button2", &TfrmSetTool::Button2Click);

    // The activated signal comes only from a choice by the user, so setting the index from code
    // does not clear the path or the lists.
    if (auto* types = control<QComboBox>(QStringLiteral("cmbFileType")))
        connect(types, &QComboBox::activated, this, [this] { cmbFileTypeChange(); });
    if (auto* ppl = control<QComboBox>(QStringLiteral("cmbPPL")))
        connect(ppl, &QComboBox::activated, this, [this] { cmbPPLChange(); });
    ConnectFontPage();
    // The progress controls stay hidden until ShowDownloadProgress shows those of the page that is
    // downloading.
    for (const char* name : {"Label9", "ProgressBar2", "lblProgressInfo_F", "proDLFont"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
}

void TfrmSetTool::ApplyFileType()
{
    const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    const bool picture = types != nullptr && types->currentIndex() == FileTypeImageIndex;
    // Hidden for each file type, yet btnDLFileClick still reads the current text of cmbPPL as the
    // command set.
    for (const char* name : {"cmbPPL", "lblPPL_File"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
    for (const char* name : {"lblImageTimes", "cmbImageTimes"}) {
        if (auto* w = control(QLatin1String(name)))
            w->setVisible(picture);
    }
    // The path was chosen with the former type's filter and name checks, so a .prn file must not
    // stay behind when pictures are selected.
    if (auto* path = control<QLineEdit>(QStringLiteral("txtFilePath")))
        path->clear();
}

void TfrmSetTool::cmbFileTypeChange()
{
    ApplyFileType();
}

void TfrmSetTool::cmbPPLChange()
{
    // The names of the lists were listed for the command set shown before: lists and names go together.
    DownloadPages& d = downloadPages();
    // Only the window forgets its entries; nothing is sent to the printer, and the font list is
    // left alone.
    for (const StoredKind kind : {StoredKind::Picture, StoredKind::Template, StoredKind::AutoTemplate}) {
        d.entries(kind).clear();
        if (auto* list = control<QListWidget>(QLatin1String(listNameOf(kind))))
            list->clear();
    }
}

void TfrmSetTool::Button7Click()
{
    const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    const int type = types != nullptr ? types->currentIndex() : FileTypeImageIndex;
    // The filter follows the file type: picture formats for pictures, .prn for both kinds of
    // template. Without the combo the type counts as picture.
    const QString filter = type == FileTypeImageIndex
                               ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png (*.bmp *.jpg *.gif *.png)")
                               : QStringLiteral("*.prn (*.prn)");
    const QString path = ChooseFileToOpen(this, filter);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    // An empty answer means the name is accepted. The path edit is written only after all checks,
    // so a refused choice leaves the earlier path in place.
    const QString fault = CheckAsciiFileName(name);
    if (!fault.isEmpty()) {
        core::showErrorBox(MsgTitleError, fault);
        return;
    }
    // Automatic templates: the printer keeps at most 31 characters of a name.
    constexpr int kMaxAutoTemplateName = 31;
    // The extension counts too: 27 characters plus ".prn" make 31 and pass, 28 plus ".prn" make 32
    // and are refused.
    if (type == FileTypeAutoTmpIndex && name.size() > kMaxAutoTemplateName) {
        core::showErrorBox(MsgTitleError,
                           FormatLanguageText(Lang(QStringLiteral("Lang_Word_FileNameLenMax")),
                                              {QString::number(kMaxAutoTemplateName)}));
        return;
    }
    if (auto* edit = control<QLineEdit>(QStringLiteral("txtFilePath")))
        edit->setText(path);
}

// ---- Free space ----

bool TfrmSetTool::GetSpace()
{
    // Returns true only when new values reached the labels. Exceptions end here, so a failed query
    // after a font download does not keep FinishDownload from closing the port and reporting
    // success.
    try {
        DownloadPages& d = downloadPages();
        // Between two ticks of a download the port belongs to it; only its own start may ask.
        if (DownTransferRunning() && !d.startingDownload)
            return false;
        return ShowCapacity(QuerySpaceOnPort(ProtocolGeneration.load()));
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "space query failed:" << e.what();
        showCapacityFault(QString::fromLocal8Bit(e.what()), " (ERRNO:20200525_175901)");
        return false;
    }
}

CapacityReading TfrmSetTool::QuerySpaceOnPort(int generation)
{
    // Held until the query is over, so connecting, reopening and asking form one exchange.
    const ExchangeScope exchange(*this);
    const StoredFilesContext ctx = StoredFilesContext::Current();
    // A model that cannot be asked is not even connected; QueryCapacity then only forgets the value.
    if (!ctx.HasFeature("FTNNo_GetSpace_SupportStyle__02_IsN")) {
        // The empty reading returned on failure has no used text, so ShowCapacity shows nothing
        // for it and returns false.
        if (!OpenPortIfClosed())
            return {};
        // A fresh connection, so that nothing left from an earlier exchange answers the query. The port
        // is left open; a reopen that fails leaves it closed and the space unknown.
        if (!ReopenPortChecked())
            return {};
    }
    return QueryCapacity(generation, ctx.model());
}

bool TfrmSetTool::ShowCapacity(const CapacityReading& reading)
{
    // Stored before the checks below, so the command language is kept even when the memory figures
    // turn out to be unusable.
    if (reading.pplAsked)
        downloadPages().CurPrinterPpl = reading.ppl;
    // Not asked, or an empty reply: nothing to show and nothing to say.
    if (!reading.asked || reading.usedText.isEmpty())
        return false;
    QString error;
    // A used text that cannot be grouped is reported and ends the display, so the labels keep
    // their last good values.
    const QString used = FormatThousands(reading.usedText, error);
    if (!error.isEmpty()) {
        showCapacityFault(error, " (ERRNO:20200525_181501)");
        return false;
    }
    if (reading.freeText.isEmpty())
        return false;
    // The free memory must be a number: the size check of a download compares against it.
    if (!reading.freeBytes) {
        showCapacityFault(QStringLiteral("'%1' is not a valid integer value").arg(reading.freeText),
                          " (ERRNO:20200525_175901)");
        return false;
    }
    const QString free = FormatThousands(QString::number(*reading.freeBytes), error);
    if (!error.isEmpty()) {
        showCapacityFault(error, " (ERRNO:20200525_181502)");
        return false;
    }
    const QString caption = SpaceCaption(reading);
    // Reached only after all checks: the kept reading and caption describe what the labels were
    // last given, and a failed query leaves them as they were.
    shownSpace_ = reading;
    shownSpaceText_ = caption;
    // One combination of tool type and brand hides the labels. They still get their text, and the
    // method still returns true.
    const bool hidden = CurToolType == QLatin1String("Velka") && CurOemCo == QLatin1String("Velka_RK67");
    for (const char* name : {"lblSpace_Font", "lblSpace_File", "lblSpace"}) {
        if (auto* label = control<QLabel>(QLatin1String(name))) {
            label->setText(caption);
            label->setVisible(!hidden);
        }
    }
    return true;
}

QString TfrmSetTool::SpaceCaption(const CapacityReading& reading) const
{
    // Byte counts are grouped as the interface language writes numbers ("1 047 552" in Russian, "1,047,552"
    // in English); without a locale for the language, as the user's locale does.
    const auto bytes = [](std::optional<std::int64_t> n, const QString& text) {
        // The count is grouped by language when the reading has a number. Only the free space is
        // required to have one, so the used text may take the fallback below, and it appears
        // unchanged if it cannot be grouped.
        if (n.has_value())
            return GroupedCountInLanguage(*n);
        QString error;
        const QString grouped = FormatThousands(n.has_value() ? QString::number(*n) : text, error);
        return error.isEmpty() ? grouped : text;
    };
    // The first "{0}" gets the free and the first "{1}" the used bytes.
    return ReplaceFirst(ReplaceFirst(MainTexts.SpaceInfoFmt, u"{0}", bytes(reading.freeBytes, reading.freeText)),
                        u"{1}", bytes(reading.usedBytes, reading.usedText));
}

// ---- The download ----

void TfrmSetTool::btnDLFontClick()
{
    // Passes its own button, because btnDLFileClick recognises the fonts page by comparing the
    // sender with btnDLFont.
    btnDLFileClick(control<QAbstractButton>(QStringLiteral("btnDLFont")));
}

// Hiding needs no session, so EndDownload can call this after the session has been destroyed.
// Showing without one leaves the old text and value.
void TfrmSetTool::ShowDownloadProgress(bool fonts, bool visible)
{
    DownloadPages& d = downloadPages();
    const char* label = fonts ? "lblProgressInfo_F" : "Label9";
    const char* bar = fonts ? "proDLFont" : "ProgressBar2";
    if (auto* l = control<QLabel>(QLatin1String(label))) {
        l->setVisible(visible);
        if (visible && d.session)
            l->setText(d.session->progressText());
    }
    if (auto* p = control<QProgressBar>(QLatin1String(bar))) {
        p->setVisible(visible);
        if (visible && d.session) {
            const FileDownloadSession::Progress progress = d.session->progress();
            // The maximum is set first because a progress bar ignores a value outside its range.
            // It is at least 1, since a range of 0 to 0 shows a busy bar: done 5 of maximum 0
            // becomes 1 of 1.
            p->setMaximum(std::max(1, progress.maximum));
            p->setValue(std::clamp(progress.done, 0, p->maximum()));
        }
    }
}

// Brings the window back to its idle state and can run more than once. It does not touch the
// session; callers destroy that first.
void TfrmSetTool::EndDownload(bool fonts)
{
    DownloadPages& d = downloadPages();
    if (d.timer != nullptr)
        d.timer->stop();
    ShowDownloadProgress(fonts, false);
    for (const char* name : {"btnDLFile", "btnDLFont"}) {
        // Both captions are restored, whichever page was downloading.
        if (auto* b = control<QAbstractButton>(QLatin1String(name)))
            b->setText(MainTexts.DownloadBtnText);
    }
    // EndLongAction must answer exactly one BeginLongAction. The flag covers an exception thrown
    // before the controls were locked, and a second call.
    if (d.longAction) {
        d.longAction = false;
        EndLongAction();
    }
}

void TfrmSetTool::CancelRunningDownload()
{
    // Uses the pointer directly, so closing a window that never used these pages does not create
    // their state.
    if (!downloadPages_ || !downloadPages_->session)
        return;
    DownloadPages& d = *downloadPages_;
    if (d.session->running()) {
        d.session->cancel();
        qCInfo(lcFilesPage) << "download stopped: the window closes";
    }
    // A session that exists but no longer runs is dropped as well. No box is shown on this path.
    d.session.reset();
    EndDownload(d.fonts);
}

// Starts a download for the page the button belongs to, or stops the running one when its own
// button is pressed again. All settings are copied into the request before the start, so later
// edits on the page do not affect the transfer.
void TfrmSetTool::btnDLFileClick(QAbstractButton* sender)
{
    try {
        DownloadPages& d = downloadPages();
        auto* fontButton = control<QAbstractButton>(QStringLiteral("btnDLFont"));
        const bool fonts = sender != nullptr && sender == fontButton;
        if (sender == nullptr)
            return;
        // A press on the running page's button stops the transfer.
        if (d.session && d.session->running()) {
            // Only the button that started the download can stop it. This button is left out of
            // the locks further down for that reason.
            if (sender == d.runningButton) {
                d.session->cancel();
                qCInfo(lcFilesPage) << "download cancelled by the user";
                d.session.reset();
                EndDownload(fonts);
            } else {
                // The transfer state is process-wide: a second start never touches the running one.
                showResultBox(DownloadResult::Busy);
            }
            return;
        }
        // This window has no running session at this point, but another transfer in the process
        // may still be active.
        if (DownTransferRunning()) {
            showResultBox(DownloadResult::Busy);
            return;
        }

        FileDownloadRequest request;
        request.baseModel = StoredFilesContext::Current().model();
        if (fonts) {
            request.type = DownloadType::Fonts;
            request.chosenPath = control<QLineEdit>(QStringLiteral("txtFilePath_F")) != nullptr
                                     ? control<QLineEdit>(QStringLiteral("txtFilePath_F"))->text()
                                     : QString();
            const auto* storage = control<QComboBox>(QStringLiteral("cmbFontID"));
            // Only a selected entry whose text equals the first storage's caption means the first
            // storage; anything else, including no selection, means the second.
            const bool first = storage != nullptr && storage->currentIndex() >= 0 &&
                               storage->currentText() == StorageCaption1();
            request.fontStoragePrefix = FontStoragePrefix(first ? FontStorage::First : FontStorage::Second);
        } else {
            const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
            const int index = types != nullptr ? types->currentIndex() : FileTypeImageIndex;
            // Whatever is neither the picture nor the template index counts as an automatic
            // template.
            request.type = index == FileTypeImageIndex      ? DownloadType::Bitmaps
                           : index == FileTypeTemplateIndex ? DownloadType::Labels
                                                            : DownloadType::AutoForm;
            if (auto* path = control<QLineEdit>(QStringLiteral("txtFilePath")))
                request.chosenPath = path->text();
            if (auto* ppl = control<QComboBox>(QStringLiteral("cmbPPL")))
                request.commandSet = ppl->currentText();
            if (auto* scale = control<QComboBox>(QStringLiteral("cmbImageTimes"))) {
                bool ok = false;
                // toFloat reads a decimal point whatever the user's locale is, so "1.5" gives 1.5.
                // A text that is not a number falls back to 1.0.
                const float value = scale->currentText().toFloat(&ok);
                request.pictureScale = ok ? value : 1.0f;
            }
            // Both kinds of template need a command set; pictures go on without one.
            if (request.type != DownloadType::Bitmaps && request.commandSet.isEmpty()) {
                core::showErrorBox(MsgTitleError, Lang(QStringLiteral("_Err_Select_PPL")));
                return;
            }
        }
        if (request.chosenPath.isEmpty()) {
            // Nothing to send: the press says what is missing.
            core::showInfoBox(MsgTitleWarn, request.type == DownloadType::Fonts     ? MainTexts.MsgSFText
                                            : request.type == DownloadType::Bitmaps ? MainTexts.MsgSIText
                                                                                    : MainTexts.MsgSMText);
            return;
        }

        FileDownloadHooks hooks;
        hooks.detectGeneration = [] { return DetectProtocolGeneration(); };
        hooks.queryCapacity = [this](int generation) {
            // One query serves two purposes: the labels show it and the session gets it back. A
            // reading that cannot be shown does not stop the start by itself.
            const CapacityReading reading = QuerySpaceOnPort(generation);
            (void)ShowCapacity(reading);
            return reading;
        };

        // The caption changes before the start, so the button already offers the stop while the
        // session is being prepared. Each way a start can fail puts it back.
        sender->setText(MainTexts.DownloadCancelBtnText);
        d.session = std::make_unique<FileDownloadSession>(std::move(hooks));
        // Button, page and name are set before the start, so that the exception handler below ends
        // the right page.
        d.runningButton = sender;
        d.fonts = fonts;
        d.fileName = QFileInfo(request.chosenPath).fileName();
        DownloadResult result = DownloadResult::Ok;
        {
            // The scope covers the start alone. The later steps run from the timer, when this
            // scope has long ended.
            const ExchangeScope exchange(*this);
            d.startingDownload = true;
            // Clears the flag even if start throws; left set, it would let GetSpace use the port
            // between two blocks of a later transfer.
            const auto notStarting = qScopeGuard([&d] { d.startingDownload = false; });
            result = d.session->start(request);
        }
        // Nothing is locked and no progress is shown yet, so restoring the caption is enough and
        // EndDownload is not needed.
        if (result != DownloadResult::Ok) {
            qCInfo(lcFilesPage) << "download not started:" << DownloadResultText(result);
            d.session.reset();
            sender->setText(MainTexts.DownloadBtnText);
            showResultBox(result, QFileInfo(request.chosenPath).fileName());
            return;
        }
        QList<QWidget*> locks;
        for (const char* name : kDownloadLocks) {
            if (auto* w = control(QLatin1String(name)))
                locks.append(w);
        }
        // The other page's download button is locked as well, while the pressed one stays usable
        // as the stop button.
        if (auto* other = control(QLatin1String(fonts ? "btnDLFile" : "btnDLFont")))
            locks.append(other);
        BeginLongAction(locks);
        // Set only after the locks are in place, so EndDownload releases nothing that was not
        // taken.
        d.longAction = true;
        ShowDownloadProgress(fonts, true);
        d.timer->start();
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "download start failed:" << e.what();
        // The session goes first, then the port is closed and the controls are released. The box
        // comes last, so the window is idle again while it is open.
        downloadPages().session.reset();
        ClosePortQuiet();
        EndDownload(downloadPages().fonts);
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::timDFUTimer()
{
    // No tick is pending while the step runs, so the step is not entered a second time if events
    // are handled during it.
    if (downloadPages().timer != nullptr)
        downloadPages().timer->stop();
    DownloadFile();
}

void TfrmSetTool::DownloadFile()
{
    DownloadPages& d = downloadPages();
    // A tick that arrives after a cancel finds no running session and does nothing.
    if (!d.session || !d.session->running())
        return;
    try {
        d.session->step();
        ShowDownloadProgress(d.fonts, true);
        if (d.session->running()) {
            // Returning to the event loop between steps keeps the window responsive and lets a
            // press on the stop button through.
            d.timer->start();
            return;
        }
        // Copied out before the reset, because the session that holds them is destroyed a few
        // lines below.
        const FileDownloadSession::State state = d.session->state();
        const DownloadResult result = d.session->result();
        const DownloadType type = d.session->type();
        const QString name = d.fileName;
        d.session.reset();
        // A stopped or failed transfer reports its own result and lists nothing, so the lists keep
        // what they showed before.
        if (state != FileDownloadSession::State::Finished) {
            qCInfo(lcFilesPage) << "download stopped:" << DownloadResultText(result);
            EndDownload(d.fonts);
            showResultBox(result, name);
            return;
        }
        // The controls are released before the new listing. If that listing throws, the handler
        // below calls EndDownload again, which the longAction flag makes harmless.
        EndDownload(d.fonts);
        FinishDownload(type);
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "download step failed:" << e.what();
        d.session.reset();
        ClosePortQuiet();
        EndDownload(d.fonts);
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::FinishDownload(DownloadType type)
{
    {
        // The block closes the port and ends the exchange before the success box, so neither waits
        // for the user.
        const ExchangeScope exchange(*this);
        // The session has drained what a template download leaves behind (feature
        // "FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY"); the port is still open.
        switch (FinishActionFor(type)) {
        case FinishAction::ListPictures:
            ListStoredFiles(StoredKind::Picture);
            break;
        case FinishAction::ListTemplates:
            ListStoredFiles(StoredKind::Template);
            break;
        case FinishAction::ListAutoTemplates:
            ListStoredFiles(StoredKind::AutoTemplate);
            break;
        case FinishAction::ListFontsAndSpace:
            // Fonts are the one type whose finish also asks for the space. The session is already
            // destroyed by then, so it no longer counts as a running download.
            GetAllFonts();
            GetSpace();
            break;
        }
        ClosePort();
    }
    // Shown even when the new listing failed with a box of its own, because the transfer itself
    // succeeded.
    core::showInfoBox(MsgTitleMessage, MainTexts.DownloadSuccessText);
}

// ---- Pictures, templates and automatic templates stored on the printer ----

QList<StoredFileEntry>& TfrmSetTool::DownloadPages::entries(StoredKind kind)
{
    // Returns the list itself and not a copy: callers fill it, clear it and remove rows through
    // the reference.
    switch (kind) {
    case StoredKind::Picture:
        return pictures;
    case StoredKind::Template:
        return TemplateNames;
    default:
        return AutoTemplateNames;
    }
}

void TfrmSetTool::RefreshStoredList(StoredKind kind, const StoredListResult& result)
{
    DownloadPages& d = downloadPages();
    auto* list = control<QListWidget>(QLatin1String(listNameOf(kind)));
    if (!result.ok()) {
        // A failed read is never an empty list: what was listed stays. A port that did not open has
        // shown its own box.
        if (result.error != ListReadError::NotSent)
            core::showErrorBox(MsgTitleError, StoredListReadFailText());
        return;
    }
    // The names are stored even without a list box. A successful reading with no entries empties
    // both.
    d.entries(kind) = result.entries;
    if (list == nullptr)
        return;
    list->clear();
    for (const StoredFileEntry& e : result.entries)
        list->addItem(e.displayName);
}

void TfrmSetTool::ShowAutoformMode(AutoformMode mode)
{
    DownloadPages& d = downloadPages();
    // An unknown mode changes nothing: the last known mode and its caption stay.
    if (mode == AutoformMode::Unknown)
        return;
    d.autoform = mode;
    if (auto* b = control<QAbstractButton>(QStringLiteral("btnSwitchAutoform")))
        b->setText(Lang(QLatin1String(mode == AutoformMode::On ? "btnSwitchAutoform2" : "btnSwitchAutoform1")));
}

void TfrmSetTool::RunStoredAction(StoredKind kind, QAbstractButton* sender)
{
    // The port belongs to a running download between its blocks (its buttons are locked meanwhile).
    if (sender == nullptr || DownTransferRunning())
        return;
    // The object names are the keys here. A button renamed in its table but not in this chain
    // would be ignored without a message.
    const QString name = sender->objectName();
    if (name == QLatin1String("btnGetAllImage") || name == QLatin1String("btnGetAllTmp") ||
        name == QLatin1String("btnGetAutoTmp")) {
        ListStoredFiles(kind);
    } else if (name == QLatin1String("btnSwitchAutoform")) {
        const ExchangeScope exchange(*this);
        DownloadPages& d = downloadPages();
        // The switch starts from the mode last read or set. Mode and caption change only when the
        // command was written, so a failed write leaves both as they were.
        const AutoformSwitchResult result = SwitchAutoform(d.autoform, StoredFilesContext::Current());
        if (result.written)
            ShowAutoformMode(result.mode);
    } else if (name == QLatin1String("btnPrintAutoTmp")) {
        PrintAutoTemplate();
    } else if (name.startsWith(QLatin1String("btnPrint"))) {
        // Catches btnPrintImage and btnPrintTmp. btnPrintAutoTmp starts with the same prefix and
        // is therefore tested before it.
        PrintSelectedStoredFile(kind);
    } else if (name == QLatin1String("btnDelCurTmp")) {
        DeleteSelectedTemplate();
    } else if (name == QLatin1String("btnDeleteAutoTmp")) {
        DeleteAutoTemplate();
    } else if (name == QLatin1String("btnDelCurImage")) {
        DeleteSelectedStoredFile(kind, sender);
    } else if (name == QLatin1String("btnDelAllTmp")) {
        DeleteAllTemplates();
    } else if (name == QLatin1String("btnDelAllImage")) {
        DeleteAllStoredFiles(kind);
    }
}

void TfrmSetTool::ListStoredFiles(StoredKind kind)
{
    const ExchangeScope exchange(*this);
    const StoredFilesContext ctx = StoredFilesContext::Current();
    // Handled apart because this one reply brings both the entries and the automatic mode, which
    // sets the caption of the switch button.
    if (kind == StoredKind::AutoTemplate) {
        const AutoTemplateListing listing = ListAutoTemplates(ctx);
        // An empty reply: the printer holds no automatic template, and nothing else happens.
        if (listing.emptyReply())
            return;
        RefreshStoredList(kind, listing.list);
        ShowAutoformMode(listing.mode);
        return;
    }
    RefreshStoredList(kind, kind == StoredKind::Picture ? ListPictures(ctx) : ListTemplates(ctx));
}

// Returns a row that is valid in both the list box and its names, or -1 after telling the user
// why. Callers can simply return on -1, and a row of 0 or more also proves that the list box
// exists.
int TfrmSetTool::SelectedActionableStoredFile(StoredKind kind)
{
    const auto* list = control<QListWidget>(QLatin1String(listNameOf(kind)));
    const QList<StoredFileEntry>& entries = downloadPages().entries(kind);
    const int row = list != nullptr ? list->currentRow() : -1;
    if (row < 0 || row >= entries.size()) {
        core::showInfoBox(MsgTitleWarn, kind == StoredKind::Picture ? MainTexts.MsgSIText : MainTexts.MsgSMText);
        return -1;
    }
    // A listed name may be one that cannot be used in a command; such an entry can be seen but
    // neither printed nor deleted.
    if (!entries[row].actionable()) {
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(entries[row].displayName));
        return -1;
    }
    return row;
}

void TfrmSetTool::PrintSelectedStoredFile(StoredKind kind)
{
    // A reference, so the row checked next and the entry planned below come from the same list.
    // The result is dropped because printing changes no entry.
    const QList<StoredFileEntry>& entries = downloadPages().entries(kind);
    const int row = SelectedActionableStoredFile(kind);
    if (row < 0)
        return;
    const ExchangeScope exchange(*this);
    (void)RunStoredPlan(PlanPrint(entries[row]), static_cast<int>(entries.size()));
}

void TfrmSetTool::DeleteSelectedStoredFile(StoredKind kind, QAbstractButton* button)
{
    DownloadPages& d = downloadPages();
    auto* list = control<QListWidget>(QLatin1String(listNameOf(kind)));
    QList<StoredFileEntry>& entries = d.entries(kind);
    const int row = SelectedActionableStoredFile(kind);
    if (row < 0)
        return;
    StoredPlan plan = PlanDeleteOne(entries[row], StoredFilesContext::Current());
    // The plan is made for a single entry and does not know its row. With row 3 selected, each
    // Send step gets entry 3, so the check for a finished delete below can look for 3.
    for (StoredStep& step : plan.steps)
        step.entry = step.op == StoredStep::Op::Send ? row : step.entry;
    StoredActionResult result;
    {
        const ExchangeScope exchange(*this);
        // Declared before the guard that refers to it, so it outlives the guard. It turns null if
        // the button is destroyed during the exchange, and a null button is simply not disabled.
        const QPointer<QAbstractButton> pressed(button);
        if (pressed != nullptr)
            pressed->setEnabled(false);
        // Enabled again also when an exception passes.
        const auto reenable = qScopeGuard([&pressed] {
            if (pressed != nullptr)
                pressed->setEnabled(true);
        });
        result = RunStoredPlan(plan, static_cast<int>(entries.size()));
    }
    // The printer's reply to a delete is not examined: a written delete removes its entry.
    if (result.done.contains(row)) {
        // Removed from both at the same index, or the rows below would point to the wrong names.
        // takeItem gives up ownership, so the item is deleted here; list is not null because a row
        // was found.
        entries.removeAt(row);
        delete list->takeItem(row);
    }
}

void TfrmSetTool::DeleteAllStoredFiles(StoredKind kind)
{
    DownloadPages& d = downloadPages();
    auto* list = control<QListWidget>(QLatin1String(listNameOf(kind)));
    QList<StoredFileEntry>& entries = d.entries(kind);
    if (entries.isEmpty())
        return;
    // The plan's row numbers refer to the entries as they are now, so nothing may be removed until
    // the plan has run and its refused names have been reported.
    const StoredPlan plan = PlanDeleteAll(entries, StoredFilesContext::Current());
    if (!plan.sendsAnything()) {
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(entries[plan.refused.first()].displayName));
        return;
    }
    StoredActionResult result;
    {
        const ExchangeScope exchange(*this);
        result = RunStoredPlan(plan, static_cast<int>(entries.size()));
    }
    if (!plan.refused.isEmpty())
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(entries[plan.refused.first()].displayName));
    // Every written delete removes its entry; names that could not be sent stay listed.
    QList<int> done = result.done;
    // Highest row first, so a removal does not move the rows still to come. With rows 0 and 2 done
    // out of three, removing 0 first would turn row 2 into row 1 and leave it listed.
    std::sort(done.begin(), done.end(), std::greater<int>());
    for (int row : done) {
        if (row < 0 || row >= entries.size())
            continue;
        entries.removeAt(row);
        if (list != nullptr)
            delete list->takeItem(row);
    }
}

void TfrmSetTool::DeleteSelectedTemplate()
{
    // Looks its button up because it gets no sender; the button is then disabled while the delete
    // runs.
    DeleteSelectedStoredFile(StoredKind::Template, control<QAbstractButton>(QStringLiteral("btnDelCurTmp")));
}

void TfrmSetTool::DeleteAllTemplates()
{
    DeleteAllStoredFiles(StoredKind::Template);
}

void TfrmSetTool::PrintAutoTemplate()
{
    // The entry of the selected row: a listed piece, or the whole reply when the printer names its
    // automatic template as one text.
    PrintSelectedStoredFile(StoredKind::AutoTemplate);
}

void TfrmSetTool::DeleteAutoTemplate()
{
    // Without a button nothing is disabled during this delete.
    DeleteSelectedStoredFile(StoredKind::AutoTemplate, nullptr);
}

void TfrmSetTool::DoActive_Bitmap(QAbstractButton* sender)
{
    // The action runs from a click signal, and an exception must not pass through Qt's event loop,
    // so it is turned into a log entry and a box here.
    try {
        if (sender != nullptr)
            RunStoredAction(StoredKind::Picture, sender);
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "picture action failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::DoActive_Label(QAbstractButton* sender)
{
    // By the time the box is shown the action's exchange scope has unwound, so it is not held
    // while the user reads.
    try {
        if (sender != nullptr)
            RunStoredAction(StoredKind::Template, sender);
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "template action failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::DoActive_AutoTmp(QAbstractButton* sender)
{
    // The kind passed on decides which list and which names the shared action works with, so each
    // table of buttons is tied to its own handler.
    try {
        if (sender != nullptr)
            RunStoredAction(StoredKind::AutoTemplate, sender);
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "automatic-template action failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}
