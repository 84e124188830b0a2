// Main window files page: the timer-driven file and font download, the free-space query, and the stored pictures and templates.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_download_pages.h"

#include "core/dialog_service.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/mdlMainTexts.h"
#include "mainwindow/protocol_generation.h"
#include "printer/PrinterCMD.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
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

Q_LOGGING_CATEGORY(lcFilesPage, "pu.mainwindow.files")

constexpr int kDownloadTickMs = 1; // timDFU interval: one block or packet per tick

// Buttons under each stored-file list, in the order shown.
constexpr const char* kPictureButtons[] = {"btnGetAllImage", "btnPrintImage", "btnDelCurImage", "btnDelAllImage"};
constexpr const char* kTemplateButtons[] = {"btnGetAllTmp", "btnPrintTmp", "btnDelCurTmp", "btnDelAllTmp"};
constexpr const char* kAutoTmpButtons[] = {"btnGetAutoTmp", "btnPrintAutoTmp", "btnDeleteAutoTmp",
                                           "btnSwitchAutoform"};

// Controls of both pages that would start another exchange while a download runs.
constexpr const char* kDownloadLocks[] = {
    "cmbFileType", "cmbPPL", "cmbImageTimes", "Button7", "Button2", "cmbFontID", "btnGetAllFont",
    "btnDeleteCurFont", "btnDeleteAllFont", "btnTestFont", "btnGetAllImage", "btnPrintImage", "btnDelCurImage",
    "btnDelAllImage", "btnGetAllTmp", "btnPrintTmp", "btnDelCurTmp", "btnDelAllTmp", "btnGetAutoTmp",
    "btnPrintAutoTmp", "btnDeleteAutoTmp", "btnSwitchAutoform"};

QString textOrKey(const char* key)
{
    return key != nullptr ? core::langText(QLatin1String(key)) : QString();
}

void showResultBox(DownloadResult result)
{
    const char* key = DownloadResultKey(result);
    if (key == nullptr)
        return;
    core::showErrorBox(textOrKey(DownloadResultTitleKey(result)), textOrKey(key));
}

} // namespace

// ---- The window's state of the two pages ----

void TfrmSetTool::DownloadPagesDeleter::operator()(DownloadPages* pages) const
{
    delete pages;
}

TfrmSetTool::DownloadPages& TfrmSetTool::downloadPages()
{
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
    return ::FreeCapacity.value().value_or(-1);
}

bool TfrmSetTool::DownloadRunning() const
{
    return downloadPages_ && downloadPages_->session && downloadPages_->session->running();
}

// ---- Building and connecting ----

void TfrmSetTool::BuildStoredFileLists(QWidget* page, const QList<QLayout*>& columns)
{
    const struct {
        const char* list;
        const char* const* buttons;
    } kinds[] = {{"lsbImage", kPictureButtons}, {"lsbTemplate", kTemplateButtons}, {"lsbAutoTmp", kAutoTmpButtons}};
    // The fixed choices of the download group: picture scale and command set.
    if (auto* scale = page->findChild<QComboBox*>(QStringLiteral("cmbImageTimes")); scale && scale->count() == 0)
        scale->addItems({QStringLiteral("1.0"), QStringLiteral("1.5"), QStringLiteral("2.0"), QStringLiteral("2.5"),
                         QStringLiteral("3.0")});
    if (auto* ppl = page->findChild<QComboBox*>(QStringLiteral("cmbPPL")); ppl && ppl->count() == 0)
        ppl->addItems({QStringLiteral("ZPL"), QStringLiteral("DPL"), QStringLiteral("EPL"), QStringLiteral("TSPL")});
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
    d.timer->setSingleShot(true);
    connect(d.timer, &QTimer::timeout, this, [this] { timDFUTimer(); });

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
    const auto onPlainClick = [this](const char* name, void (TfrmSetTool::*handler)()) {
        if (auto* b = control<QAbstractButton>(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onPlainClick("btnDLFont", &TfrmSetTool::btnDLFontClick);
    onPlainClick("btnGetAllFont", &TfrmSetTool::btnGetAllFontClick);
    onPlainClick("btnTestFont", &TfrmSetTool::btnTestFontClick);
    onPlainClick("Button7", &TfrmSetTool::Button7Click);
    onPlainClick("Button2", &TfrmSetTool::Button2Click);

    if (auto* types = control<QComboBox>(QStringLiteral("cmbFileType")))
        connect(types, &QComboBox::activated, this, [this] { ApplyFileType(); });
    if (auto* ppl = control<QComboBox>(QStringLiteral("cmbPPL"))) {
        connect(ppl, &QComboBox::activated, this, [this] {
            for (const char* name : {"lsbImage", "lsbTemplate", "lsbAutoTmp"}) {
                if (auto* list = control<QListWidget>(QLatin1String(name)))
                    list->clear();
            }
        });
    }
    ConnectFontPage();
    for (const char* name : {"Label9", "ProgressBar2", "lblProgressInfo_F", "proDLFont"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
}

void TfrmSetTool::ApplyFileType()
{
    const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    const bool picture = types != nullptr && types->currentIndex() == FileTypeImageIndex;
    for (const char* name : {"cmbPPL", "lblPPL_File"}) {
        if (auto* w = control(QLatin1String(name)))
            w->hide();
    }
    for (const char* name : {"lblImageTimes", "cmbImageTimes"}) {
        if (auto* w = control(QLatin1String(name)))
            w->setVisible(picture);
    }
    if (auto* path = control<QLineEdit>(QStringLiteral("txtFilePath")))
        path->clear();
}

void TfrmSetTool::Button7Click()
{
    const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
    const int type = types != nullptr ? types->currentIndex() : FileTypeImageIndex;
    const QString filter = type == FileTypeImageIndex
                               ? QStringLiteral("*.bmp;*.jpg;*.gif;*.png (*.bmp *.jpg *.gif *.png)")
                               : QStringLiteral("*.prn (*.prn)");
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    const QString fault = CheckAsciiFileName(name);
    if (!fault.isEmpty()) {
        core::showErrorBox(MsgTitleError, fault);
        return;
    }
    // Automatic templates: the printer keeps at most 31 characters of a name.
    constexpr int kMaxAutoTemplateName = 31;
    if (type == FileTypeAutoTmpIndex && name.size() > kMaxAutoTemplateName) {
        core::showErrorBox(MsgTitleError,
                           Lang(QStringLiteral("Lang_Word_FileNameLenMax")).arg(kMaxAutoTemplateName));
        return;
    }
    if (auto* edit = control<QLineEdit>(QStringLiteral("txtFilePath")))
        edit->setText(path);
}

// ---- Free space ----

bool TfrmSetTool::GetSpace()
{
    DownloadPages& d = downloadPages();
    // Between two ticks of a download the port belongs to it; only its own start may ask.
    if (DownTransferRunning() && !d.startingDownload)
        return false;
    return ShowCapacity(QuerySpaceOnPort(ProtocolGeneration.load())).ok();
}

CapacityReading TfrmSetTool::QuerySpaceOnPort(int generation)
{
    const ExchangeScope exchange(*this);
    const StoredFilesContext ctx = StoredFilesContext::Current();
    // A model that cannot be asked is not even connected; QueryCapacity then only forgets the value.
    if (!ctx.HasFeature("FTNNo_GetSpace_SupportStyle__02_IsN") && !OpenPortIfClosed())
        return {};
    return QueryCapacity(generation, ctx.model());
}

CapacityReading TfrmSetTool::ShowCapacity(const CapacityReading& reading)
{
    if (!reading.ppl.isEmpty())
        downloadPages().printerPpl = reading.ppl;
    if (!reading.ok())
        return reading;
    QString error;
    const QString used = FormatThousands(QString::number(*reading.usedBytes), error);
    if (!error.isEmpty()) {
        core::showInfoBox(MsgTitleMessage, error + QStringLiteral(" (ERRNO:20200525_181501)"));
        return {};
    }
    const QString free = FormatThousands(QString::number(*reading.freeBytes), error);
    if (!error.isEmpty()) {
        core::showInfoBox(MsgTitleMessage, error + QStringLiteral(" (ERRNO:20200525_181502)"));
        return {};
    }
    // The first "{0}" gets the free and the first "{1}" the used bytes.
    QString caption = MainTexts.SpaceInfoFmt;
    if (const qsizetype at = caption.indexOf(QLatin1String("{0}")); at >= 0)
        caption.replace(at, 3, free);
    if (const qsizetype at = caption.indexOf(QLatin1String("{1}")); at >= 0)
        caption.replace(at, 3, used);
    const bool hidden = CurToolType == QLatin1String("Velka") && CurOemCo == QLatin1String("Velka_RK67");
    for (const char* name : {"lblSpace_Font", "lblSpace_File", "lblSpace"}) {
        if (auto* label = control<QLabel>(QLatin1String(name))) {
            label->setText(caption);
            label->setVisible(!hidden);
        }
    }
    return reading;
}

// ---- The download ----

void TfrmSetTool::btnDLFontClick()
{
    btnDLFileClick(control<QAbstractButton>(QStringLiteral("btnDLFont")));
}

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
            p->setMaximum(std::max(1, progress.maximum));
            p->setValue(std::clamp(progress.done, 0, p->maximum()));
        }
    }
}

void TfrmSetTool::EndDownload(bool fonts)
{
    DownloadPages& d = downloadPages();
    if (d.timer != nullptr)
        d.timer->stop();
    ShowDownloadProgress(fonts, false);
    for (const char* name : {"btnDLFile", "btnDLFont"}) {
        if (auto* b = control<QAbstractButton>(QLatin1String(name)))
            b->setText(MainTexts.DownloadBtnText);
    }
    if (d.longAction) {
        d.longAction = false;
        EndLongAction();
    }
}

void TfrmSetTool::CancelRunningDownload()
{
    if (!downloadPages_ || !downloadPages_->session)
        return;
    DownloadPages& d = *downloadPages_;
    if (d.session->running()) {
        d.session->cancel();
        qCInfo(lcFilesPage) << "download stopped: the window closes";
    }
    d.session.reset();
    EndDownload(d.fonts);
}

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
            const bool first = storage != nullptr && storage->currentIndex() >= 0 &&
                               storage->currentText() == KeptTexts.value(QStringLiteral("cmbLakeBoart1"));
            request.fontStoragePrefix = FontStoragePrefix(first ? FontStorage::First : FontStorage::Second);
        } else {
            const auto* types = control<QComboBox>(QStringLiteral("cmbFileType"));
            const int index = types != nullptr ? types->currentIndex() : FileTypeImageIndex;
            request.type = index == FileTypeImageIndex      ? DownloadType::Bitmaps
                           : index == FileTypeTemplateIndex ? DownloadType::Labels
                                                            : DownloadType::AutoForm;
            if (auto* path = control<QLineEdit>(QStringLiteral("txtFilePath")))
                request.chosenPath = path->text();
            if (auto* ppl = control<QComboBox>(QStringLiteral("cmbPPL")))
                request.commandSet = ppl->currentText();
            if (auto* scale = control<QComboBox>(QStringLiteral("cmbImageTimes"))) {
                bool ok = false;
                const float value = scale->currentText().toFloat(&ok);
                request.pictureScale = ok ? value : 1.0f;
            }
            if (request.type != DownloadType::Bitmaps && request.commandSet.isEmpty()) {
                core::showErrorBox(MsgTitleError, Lang(QStringLiteral("_Err_Select_PPL")));
                return;
            }
        }
        if (request.chosenPath.isEmpty())
            return;

        FileDownloadHooks hooks;
        hooks.detectGeneration = [] { return DetectProtocolGeneration(); };
        hooks.readDpi = [](int generation) -> std::optional<int> {
            ProtocolGeneration = generation;
            bool ok = false;
            const int dpi = ReadPrinterDpi().text.toInt(&ok);
            return ok ? std::optional<int>(dpi) : std::nullopt;
        };
        hooks.queryCapacity = [this](int generation) { return ShowCapacity(QuerySpaceOnPort(generation)); };

        sender->setText(MainTexts.DownloadCancelBtnText);
        d.session = std::make_unique<FileDownloadSession>(std::move(hooks));
        d.runningButton = sender;
        d.fonts = fonts;
        DownloadResult result = DownloadResult::Ok;
        {
            const ExchangeScope exchange(*this);
            d.startingDownload = true;
            result = d.session->start(request);
            d.startingDownload = false;
        }
        if (result != DownloadResult::Ok) {
            qCInfo(lcFilesPage) << "download not started:" << DownloadResultText(result);
            d.session.reset();
            sender->setText(MainTexts.DownloadBtnText);
            showResultBox(result);
            return;
        }
        QList<QWidget*> locks;
        for (const char* name : kDownloadLocks) {
            if (auto* w = control(QLatin1String(name)))
                locks.append(w);
        }
        if (auto* other = control(QLatin1String(fonts ? "btnDLFile" : "btnDLFont")))
            locks.append(other);
        BeginLongAction(locks);
        d.longAction = true;
        ShowDownloadProgress(fonts, true);
        d.timer->start();
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "download start failed:" << e.what();
        downloadPages().session.reset();
        ClosePortQuiet();
        EndDownload(downloadPages().fonts);
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::timDFUTimer()
{
    DownloadPages& d = downloadPages();
    d.timer->stop();
    if (!d.session || !d.session->running())
        return;
    try {
        d.session->step();
        ShowDownloadProgress(d.fonts, true);
        if (d.session->running()) {
            d.timer->start();
            return;
        }
        const FileDownloadSession::State state = d.session->state();
        const DownloadResult result = d.session->result();
        const DownloadType type = d.session->type();
        d.session.reset();
        if (state != FileDownloadSession::State::Finished) {
            qCInfo(lcFilesPage) << "download stopped:" << DownloadResultText(result);
            EndDownload(d.fonts);
            showResultBox(result);
            return;
        }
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
        const ExchangeScope exchange(*this);
        const StoredFilesContext ctx = StoredFilesContext::Current();
        switch (FinishActionFor(type)) {
        case FinishAction::ListPictures:
            RefreshStoredList(StoredKind::Picture, ListPictures(ctx));
            break;
        case FinishAction::ListTemplates:
            if (ctx.HasFeature("FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY"))
                (void)DiscardPendingInput(1, 1);
            RefreshStoredList(StoredKind::Template, ListTemplates(ctx));
            break;
        case FinishAction::ListAutoTemplates: {
            if (ctx.HasFeature("FTNNo_Tmp_Down_CleanBufWhenFinishStyle__01_IsY"))
                (void)DiscardPendingInput(1, 1);
            const AutoTemplateListing listing = ListAutoTemplates(ctx);
            RefreshStoredList(StoredKind::AutoTemplate, listing.list);
            ShowAutoformMode(listing.mode);
            break;
        }
        case FinishAction::ListFontsAndSpace:
            GetAllFonts();
            GetSpace();
            break;
        }
        ClosePort();
    }
    core::showInfoBox(MsgTitleMessage, MainTexts.DownloadSuccessText);
}

// ---- Pictures, templates and automatic templates stored on the printer ----

QList<StoredFileEntry>& TfrmSetTool::DownloadPages::entries(StoredKind kind)
{
    switch (kind) {
    case StoredKind::Picture:
        return pictures;
    case StoredKind::Template:
        return templates;
    default:
        return autoTemplates;
    }
}

void TfrmSetTool::RefreshStoredList(StoredKind kind, const StoredListResult& result)
{
    DownloadPages& d = downloadPages();
    const char* name = kind == StoredKind::Picture    ? "lsbImage"
                       : kind == StoredKind::Template ? "lsbTemplate"
                                                      : "lsbAutoTmp";
    auto* list = control<QListWidget>(QLatin1String(name));
    if (!result.ok()) {
        // A failed read is never an empty list: what was listed stays. A port that did not open has
        // shown its own box.
        if (result.error != ListReadError::NotSent)
            core::showErrorBox(MsgTitleError, StoredListReadFailText());
        return;
    }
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
    if (mode == AutoformMode::Unknown)
        return;
    d.autoform = mode;
    if (auto* b = control<QAbstractButton>(QStringLiteral("btnSwitchAutoform")))
        b->setText(Lang(QLatin1String(mode == AutoformMode::On ? "btnSwitchAutoform2" : "btnSwitchAutoform1")));
}

void TfrmSetTool::RunStoredAction(StoredKind kind, QAbstractButton* sender)
{
    DownloadPages& d = downloadPages();
    const char* listName = kind == StoredKind::Picture    ? "lsbImage"
                           : kind == StoredKind::Template ? "lsbTemplate"
                                                          : "lsbAutoTmp";
    auto* list = control<QListWidget>(QLatin1String(listName));
    const QString name = sender->objectName();
    const StoredFilesContext ctx = StoredFilesContext::Current();
    const ExchangeScope exchange(*this);
    QList<StoredFileEntry>& entries = d.entries(kind);

    const bool isList = name == QLatin1String("btnGetAllImage") || name == QLatin1String("btnGetAllTmp") ||
                        name == QLatin1String("btnGetAutoTmp");
    if (isList) {
        if (kind == StoredKind::AutoTemplate) {
            const AutoTemplateListing listing = ListAutoTemplates(ctx);
            RefreshStoredList(kind, listing.list);
            ShowAutoformMode(listing.mode);
        } else {
            RefreshStoredList(kind, kind == StoredKind::Picture ? ListPictures(ctx) : ListTemplates(ctx));
        }
        return;
    }
    if (name == QLatin1String("btnSwitchAutoform")) {
        const AutoformSwitchResult result = SwitchAutoform(d.autoform, ctx);
        if (result.written)
            ShowAutoformMode(result.mode);
        return;
    }
    const bool all = name == QLatin1String("btnDelAllImage") || name == QLatin1String("btnDelAllTmp");
    const bool print = name.startsWith(QLatin1String("btnPrint"));
    StoredPlan plan;
    if (all) {
        if (entries.isEmpty())
            return;
        plan = PlanDeleteAll(entries, ctx);
    } else {
        const int row = list != nullptr ? list->currentRow() : -1;
        if (row < 0 || row >= entries.size()) {
            core::showInfoBox(MsgTitleWarn, kind == StoredKind::Picture ? MainTexts.MsgSIText : MainTexts.MsgSMText);
            return;
        }
        plan = print ? PlanPrint(entries[row]) : PlanDeleteOne(entries[row], ctx);
        for (StoredStep& step : plan.steps)
            step.entry = step.op == StoredStep::Op::Send ? row : step.entry;
        for (int& r : plan.refused)
            r = row;
    }
    if (!plan.refused.isEmpty() && !plan.sendsAnything()) {
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(entries[plan.refused.first()].displayName));
        return;
    }
    if (kind == StoredKind::Template && !all && !print)
        sender->setEnabled(false);
    const StoredActionResult result = RunStoredPlan(plan, static_cast<int>(entries.size()));
    if (kind == StoredKind::Template && !all && !print)
        sender->setEnabled(true);
    if (!plan.refused.isEmpty())
        core::showErrorBox(MsgTitleError, StoredNameRefusedText(entries[plan.refused.first()].displayName));
    if (print || result.error == StoredActionError::PortNotOpen)
        return;
    // The printer's reply to a delete is not examined: every written delete removes its entry.
    QList<int> done = result.done;
    std::sort(done.begin(), done.end(), std::greater<int>());
    for (int row : done) {
        if (row < 0 || row >= entries.size())
            continue;
        entries.removeAt(row);
        if (list != nullptr)
            delete list->takeItem(row);
    }
}

void TfrmSetTool::DoActive_Bitmap(QAbstractButton* sender)
{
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
    try {
        if (sender != nullptr)
            RunStoredAction(StoredKind::AutoTemplate, sender);
    } catch (const std::exception& e) {
        qCWarning(lcFilesPage) << "automatic-template action failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}
