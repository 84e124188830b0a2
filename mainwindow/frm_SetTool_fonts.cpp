// Main window fonts page: the fonts stored on the printer (list, delete, delete all), the font file choice and the font test label.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_download_pages.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTextEdit>
#include <QTreeWidget>

#include <exception>

namespace
{

Q_LOGGING_CATEGORY(lcFontsPage, "pu.mainwindow.fonts")

bool askOkCancel(const QString& text)
{
    return GlobalVar != nullptr ? GlobalVar->AskOkCancel(text) == 1 : core::askOkCancelBox(MsgTitleMessage, text);
}

// Hourglass cursor while a font deletion talks to the printer.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

void TfrmSetTool::ConnectFontPage()
{
    if (auto* fonts = control<QTreeWidget>(QStringLiteral("lvFonts"))) {
        fonts->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(fonts, &QTreeWidget::itemSelectionChanged, this, [this, fonts] {
            if (auto* test = control(QStringLiteral("btnTestFont")))
                test->setEnabled(!fonts->selectedItems().isEmpty());
        });
    }
    if (auto* test = control(QStringLiteral("btnTestFont")))
        test->setEnabled(false);
}

void TfrmSetTool::RefreshFontList(const FontListResult& result)
{
    DownloadPages& d = downloadPages();
    auto* view = control<QTreeWidget>(QStringLiteral("lvFonts"));
    if (!result.ok()) {
        // A failed read is never an empty list: the rows last reported stay. A port that did not open
        // has shown its own box.
        if (result.error != ListReadError::NotSent)
            core::showErrorBox(MsgTitleError, StoredListReadFailText());
        return;
    }
    d.fonts_ = result.entries;
    if (view == nullptr)
        return;
    view->clear();
    for (const StoredFontEntry& font : result.entries)
        view->addTopLevelItem(new QTreeWidgetItem({FontStorageCaption(font.storage), font.displayName}));
    if (auto* test = control(QStringLiteral("btnTestFont")))
        test->setEnabled(false);
}

void TfrmSetTool::GetAllFonts()
{
    RefreshFontList(ListFonts(StoredFilesContext::Current()));
}

void TfrmSetTool::btnGetAllFontClick()
{
    auto* button = control(QStringLiteral("btnGetAllFont"));
    if (button != nullptr)
        button->setEnabled(false);
    try {
        const ExchangeScope exchange(*this);
        if (OpenPortIfClosed()) {
            // A fresh connection, so that nothing left from an earlier exchange answers the list.
            ClosePortQuiet();
            if (OpenPortIfClosed()) {
                GetAllFonts();
                GetSpace();
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font list failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
    if (button != nullptr)
        button->setEnabled(true);
}

void TfrmSetTool::DoActive_Fonts(QAbstractButton* sender)
{
    if (sender == nullptr)
        return;
    try {
        DownloadPages& d = downloadPages();
        auto* view = control<QTreeWidget>(QStringLiteral("lvFonts"));
        const int generation = ProtocolGeneration.load();
        if (sender->objectName() == QLatin1String("btnDeleteCurFont")) {
            const int row = view != nullptr && view->currentItem() != nullptr && view->currentItem()->isSelected()
                                ? view->indexOfTopLevelItem(view->currentItem())
                                : -1;
            if (row < 0 || row >= d.fonts_.size()) {
                core::showInfoBox(MsgTitleMessage, ConstLangV != nullptr ? ConstLangV->msgSF : QString());
                return;
            }
            StoredFontEntry font = d.fonts_[row];
            font.printerName = FontPrinterName(font.displayName, font.storage, generation);
            if (!font.actionable()) {
                core::showErrorBox(MsgTitleError, StoredNameRefusedText(font.displayName));
                return;
            }
            const ExchangeScope exchange(*this);
            if (!OpenPortIfClosed())
                return;
            if (!askOkCancel(ConstLangV != nullptr ? ConstLangV->Lang_Velka_00010011_11 : QString())) {
                ClosePort();
                return;
            }
            const WaitCursor cursor;
            const FontDeleteError error = DeleteFont(font);
            if (error == FontDeleteError::None) {
                d.fonts_.removeAt(row);
                delete view->takeTopLevelItem(row);
                GetSpace();
            } else if (error != FontDeleteError::PortNotOpen) {
                core::showInfoBox(MsgTitleMessage, FontDeleteFailText(font.displayName));
            }
            ClosePort();
            return;
        }
        // Delete all: only with listed fonts.
        if (d.fonts_.isEmpty())
            return;
        const ExchangeScope exchange(*this);
        if (!OpenPortIfClosed())
            return;
        if (!askOkCancel(ConstLangV != nullptr ? ConstLangV->Lang_Velka_00010012_11 : QString())) {
            ClosePort();
            return;
        }
        QList<StoredFontEntry> fonts = d.fonts_;
        for (StoredFontEntry& font : fonts)
            font.printerName = FontPrinterName(font.displayName, font.storage, generation);
        const WaitCursor cursor;
        const FontDeleteAllResult result = DeleteAllFonts(fonts);
        if (result.portOpened) {
            QList<int> deleted = result.deleted;
            std::sort(deleted.begin(), deleted.end(), std::greater<int>());
            for (int row : deleted) {
                if (row < 0 || row >= d.fonts_.size())
                    continue;
                d.fonts_.removeAt(row);
                if (view != nullptr)
                    delete view->takeTopLevelItem(row);
            }
            GetSpace();
        }
        ClosePort();
        if (!result.failedNames.isEmpty())
            core::showInfoBox(MsgTitleMessage, FontDeleteFailText(result.failedNames));
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font deletion failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::Button2Click()
{
    try {
        const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                          QStringLiteral("*.ttf,*.prtf,*.fnt (*.ttf *.prtf *.fnt)"));
        if (path.isEmpty())
            return;
        const QString fault = CheckAsciiFileName(QFileInfo(path).fileName());
        if (!fault.isEmpty()) {
            core::showErrorBox(MsgTitleError, fault);
            return;
        }
        bool known = false;
        {
            const ExchangeScope exchange(*this);
            known = GetSpace();
            ClosePort();
        }
        // Without the printer's free memory no font can be chosen.
        if (known) {
            if (auto* edit = control<QLineEdit>(QStringLiteral("txtFilePath_F")))
                edit->setText(path);
        }
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font file choice failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::btnTestFontClick()
{
    try {
        DownloadPages& d = downloadPages();
        auto* view = control<QTreeWidget>(QStringLiteral("lvFonts"));
        const int row = view != nullptr && view->currentItem() != nullptr && view->currentItem()->isSelected()
                            ? view->indexOfTopLevelItem(view->currentItem())
                            : -1;
        if (row < 0 || row >= d.fonts_.size())
            return;
        FontTestLabelRequest request;
        request.font = d.fonts_[row];
        if (auto* text = control<QTextEdit>(QStringLiteral("rtTestText")))
            request.text = text->toPlainText();
        const StoredFilesContext ctx = StoredFilesContext::Current();
        if (auto* charSet = control<QComboBox>(QStringLiteral("cmbCharSet")); charSet != nullptr && ZumoVar != nullptr)
            request.charSet = FontCharSetOf(charSet->currentText(), option_lists::CharSetList(ctx.in),
                                            ZumoVar->GetCharSetDoubleByteValue());
        request.printerPpl = d.printerPpl;
        FontLabelFault fault = FontLabelFault::None;
        const ExchangeScope exchange(*this);
        const FontTestError error = PrintFontTestLabel(request, ctx, &fault);
        if (error == FontTestError::Refused)
            core::showErrorBox(MsgTitleError, FontLabelFaultText(fault));
        else if (error == FontTestError::WriteFailed)
            core::showErrorBox(MsgTitleError, ErrWriteDataText);
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font test label failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}
