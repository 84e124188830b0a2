// Main window fonts page: the fonts stored on the printer (list, delete, delete all), the font file choice and the font test label.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_download_pages.h"

#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/mdlMainTexts.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlPrinterLib_ESC.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include <exception>

namespace
{

Q_LOGGING_CATEGORY(lcFontsPage, "pu.mainwindow.fonts")

bool askOkCancel(const QString& text)
{
    // GlobalVar answers with a number, where 1 is OK. Without it the dialog service asks instead.
    return GlobalVar != nullptr ? GlobalVar->AskOkCancel(text) == 1 : core::askOkCancelBox(MsgTitleMessage, text);
}

// Hourglass cursor while a font deletion talks to the printer.
class WaitCursor
{
public:
    // Tied to a scope, so that an early return or an exception also brings the old cursor back.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, so each set needs exactly one restore. A copy would restore once
    // too often.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Keeps the test text within its length: characters beyond it are taken back where they were typed or
// pasted, as a length-limited edit refuses them.
void limitTestText(QTextEdit* edit)
{
    const qsizetype excess = edit->toPlainText().size() - FontTestTextMaxChars;
    if (excess <= 0)
        return;
    // Removing text signals textChanged again, which would call this function from within itself.
    const QSignalBlocker block(edit);
    QTextCursor cursor = edit->textCursor();
    const int end = cursor.position();
    // After typing or pasting, the cursor stands right behind the new text, so the excess lies
    // just before it. With 5 too many and the cursor at 40, characters 35 to 40 go. With the
    // cursor at 2, only 2 can go, and the step below removes the other 3.
    const int from = std::max(0, end - static_cast<int>(excess));
    cursor.setPosition(from);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (edit->toPlainText().size() > FontTestTextMaxChars) {
        // The cursor was not at the change (a text set by the program): the end goes.
        cursor.movePosition(QTextCursor::End);
        // The anchor stays at the end and the position moves back to the limit, which selects
        // exactly the tail beyond it.
        cursor.setPosition(FontTestTextMaxChars, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // textCursor gave a copy, so the edit's own cursor moves only when the copy is set back.
    edit->setTextCursor(cursor);
}

} // namespace

void TfrmSetTool::ConnectFontPage()
{
    if (auto* fonts = control<QTreeWidget>(QStringLiteral("lvFonts"))) {
        // One row at a time: the delete and test handlers work on the current row alone.
        fonts->setSelectionMode(QAbstractItemView::SingleSelection);
        // The selection signal, unlike a click, also covers the keyboard and changes made by the
        // program.
        connect(fonts, &QTreeWidget::itemSelectionChanged, this, [this] { lvFontsClick(); });
    }
    if (auto* text = control<QTextEdit>(QStringLiteral("rtTestText"))) {
        // Pasted formatting is dropped, since the label request takes plain text only.
        text->setAcceptRichText(false);
        connect(text, &QTextEdit::textChanged, this, [text] { limitTestText(text); });
    }
    // No font is selected yet; lvFontsClick enables the button later.
    if (auto* test = control(QStringLiteral("btnTestFont")))
        test->setEnabled(false);
}

// Works the state out afresh from the transfer and the selection, so it can be called after any
// change, as RefreshFontList does after a refill. The test needs a selected font and no running
// transfer.
void TfrmSetTool::lvFontsClick()
{
    const auto* fonts = control<QTreeWidget>(QStringLiteral("lvFonts"));
    if (auto* test = control(QStringLiteral("btnTestFont")))
        test->setEnabled(!DownTransferRunning() && fonts != nullptr && !fonts->selectedItems().isEmpty());
}

void TfrmSetTool::FillCharSetCombo()
{
    if (auto* caption = control<QLabel>(QStringLiteral("edtlbl_CharSet")))
        caption->setText(core::langText(QStringLiteral("Lang_All_00210274_11")) +
                         core::langText(QStringLiteral("Lang_All_00010002_11")));
    // CharSetList is kept besides the combo, because btnTestFontClick looks the shown caption up
    // in it. Both must be filled together, or a caption would no longer be found after a language
    // switch.
    if (ZumoVar != nullptr)
        ZumoVar->FillCharSetList(CharSetList);
    else
        CharSetList = option_lists::CharSetList(StoredFilesContext::Current().in);
    auto* combo = control<QComboBox>(QStringLiteral("cmbCharSet"));
    if (combo == nullptr)
        return;
    // The list's order is fixed (double-byte, UTF-8): the entry chosen before keeps its place when the
    // captions change language.
    const int before = combo->currentIndex();
    // Clearing and adding entries would otherwise signal passing index changes, as an empty combo
    // selects its first entry when filled.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(CharSetList.captions());
    // Nothing chosen stays nothing chosen: -1 is put back as -1 instead of the first entry that
    // filling selected. Index 1 of two entries stays 1.
    combo->setCurrentIndex(before >= 0 && before < combo->count() ? before : -1);
}

// Selects the character set that suits the current model. The entry is found by its caption, so
// the combo has to be filled first, and in the same language.
void TfrmSetTool::SelectModelCharSet()
{
    auto* combo = control<QComboBox>(QStringLiteral("cmbCharSet"));
    if (combo == nullptr)
        return;
    const OptionListInputs in = StoredFilesContext::Current().in;
    const bool doubleByte = in.HasFeature(QLatin1String(FTNNo_DownloadFonts_0_PrtTestTxtCi1));
    // The caption comes from the same source that FillCharSetCombo uses, ZumoVar or the option
    // lists, so that it can match an entry of the combo.
    const QString caption =
        ZumoVar != nullptr
            ? (doubleByte ? ZumoVar->GetCharSetDoubleByteCaption() : ZumoVar->GetCharSetUtf8Caption())
            : (doubleByte ? option_lists::CharSetDoubleByteCaption(in) : option_lists::CharSetUtf8Caption(in));
    const QSignalBlocker block(combo);
    (void)TZumoVar::SelComboItemByText(combo, caption);
}

// Takes over the result of a list query. Afterwards row n of the tree is entry n of fonts_; the
// delete and test handlers depend on this and use the row as the index.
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
    // Stored before the view is checked, so the list is right even without a tree to show it.
    d.fonts_ = result.entries;
    if (view == nullptr)
        return;
    view->clear();
    // The tree takes ownership of each item and frees it on the next clear.
    for (const StoredFontEntry& font : result.entries)
        view->addTopLevelItem(new QTreeWidgetItem(
            {font.storage == FontStorage::First ? StorageCaption1() : StorageCaption2(), font.displayName}));
    // The new rows aren't selected, so the test button has to be worked out again.
    lvFontsClick();
}

void TfrmSetTool::GetAllFonts()
{
    RefreshFontList(ListFonts(StoredFilesContext::Current()));
}

// Reads the font list and then the free space over one connection. The button is off meanwhile,
// and comes back on after a failure or a caught exception too.
void TfrmSetTool::btnGetAllFontClick()
{
    auto* button = control(QStringLiteral("btnGetAllFont"));
    if (button != nullptr)
        button->setEnabled(false);
    try {
        // Declared before the port is opened, so it covers the opening, the list and the space
        // query until the block ends.
        const ExchangeScope exchange(*this);
        if (OpenPortIfClosed()) {
            // A fresh connection, so that nothing left from an earlier exchange answers the list. A reopen
            // that fails leaves the port closed and the rows as they were.
            if (ReopenPortChecked()) {
                GetAllFonts();
                GetSpace();
            } else {
                core::showErrorBox(MsgTitleError, ErrOpenPortText);
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font list failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
    if (button != nullptr)
        button->setEnabled(true);
}

// Serves both delete buttons: btnDeleteCurFont removes the selected font, any other sender removes
// all listed ones. Nothing happens while a transfer runs.
void TfrmSetTool::DoActive_Fonts(QAbstractButton* sender)
{
    if (sender == nullptr || DownTransferRunning())
        return;
    try {
        DownloadPages& d = downloadPages();
        auto* view = control<QTreeWidget>(QStringLiteral("lvFonts"));
        // Read once, so all printer names in this call are built for the same generation.
        const int generation = ProtocolGeneration.load();
        if (sender->objectName() == QLatin1String("btnDeleteCurFont")) {
            // An item can be current without being selected, so both are asked for. Without such a
            // row the result is -1, which the range check below turns into a message.
            const int row = view != nullptr && view->currentItem() != nullptr && view->currentItem()->isSelected()
                                ? view->indexOfTopLevelItem(view->currentItem())
                                : -1;
            if (row < 0 || row >= d.fonts_.size()) {
                core::showInfoBox(MsgTitleMessage, ConstLangV != nullptr ? ConstLangV->msgSF : QString());
                return;
            }
            // The printer name is filled in on a copy; the list keeps the entry as it was
            // reported.
            StoredFontEntry font = d.fonts_[row];
            font.printerName = FontPrinterName(font.displayName, font.storage, generation);
            // Refused before the port is opened, so a name that can't be used sends nothing to the
            // printer.
            if (!font.actionable()) {
                core::showErrorBox(MsgTitleError, StoredNameRefusedText(font.displayName));
                return;
            }
            const ExchangeScope exchange(*this);
            // The port is opened before the question, so the user isn't asked to confirm a
            // deletion that can't be sent. A refusal has to close it again.
            if (!OpenPortIfClosed())
                return;
            if (!askOkCancel(ConstLangV != nullptr ? ConstLangV->Lang_Velka_00010011_11 : QString())) {
                ClosePort();
                return;
            }
            // Created after the question, so the hourglass doesn't cover the time the user takes
            // to answer.
            const WaitCursor cursor;
            const FontDeleteError error = DeleteFont(font);
            if (error == FontDeleteError::None) {
                // List and tree lose the same row together, which keeps the indexes equal.
                // takeTopLevelItem hands the item over, so it must be deleted here. The view can't
                // be null, as a valid row came from it.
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
        // A copy in the same order as fonts_, so the row numbers that come back in the result fit
        // both.
        QList<StoredFontEntry> fonts = d.fonts_;
        for (StoredFontEntry& font : fonts)
            font.printerName = FontPrinterName(font.displayName, font.storage, generation);
        const WaitCursor cursor;
        const FontDeleteAllResult result = DeleteAllFonts(fonts);
        // If the port didn't open, no row is removed and no free space is asked for.
        if (result.portOpened) {
            QList<int> deleted = result.deleted;
            // Highest row first, because a removal moves the rows behind it. With A, B, C and rows
            // 0 and 2 deleted, removing 2 and then 0 leaves B. The other way round, row 2 would no
            // longer exist and C would stay listed.
            std::sort(deleted.begin(), deleted.end(), std::greater<int>());
            for (int row : deleted) {
                if (row < 0 || row >= d.fonts_.size())
                    continue;
                d.fonts_.removeAt(row);
                if (view != nullptr)
                    delete view->takeTopLevelItem(row);
            }
            // Asked before the port is closed, so the figure shown follows the deletion.
            GetSpace();
        }
        ClosePort();
        // The names that failed are gathered into one box, shown after the port is closed.
        if (!result.failedNames.isEmpty())
            core::showInfoBox(MsgTitleMessage, FontDeleteFailText(result.failedNames));
    } catch (const std::exception& e) {
        // The objects of the try block are already destroyed here, so the normal cursor is back
        // before the box appears.
        qCWarning(lcFontsPage) << "font deletion failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

void TfrmSetTool::Button2Click()
{
    try {
        const QString path = ChooseFileToOpen(this, QStringLiteral("*.ttf,*.prtf,*.fnt (*.ttf *.prtf *.fnt)"));
        if (path.isEmpty())
            return;
        // Only the file name is checked, not its folders. An empty answer means the name is
        // accepted; otherwise it is the text to show.
        const QString fault = CheckAsciiFileName(QFileInfo(path).fileName());
        if (!fault.isEmpty()) {
            core::showErrorBox(MsgTitleError, fault);
            return;
        }
        // Without the printer's free memory no font can be chosen. The query leaves the port open.
        const bool known = GetSpace();
        // If the query fails, the path field keeps its earlier content.
        if (known) {
            if (auto* edit = control<QLineEdit>(QStringLiteral("txtFilePath_F")))
                edit->setText(path);
        }
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font file choice failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}

// Builds a request from the selected font, the test text and the chosen character set, and prints
// it as a label.
void TfrmSetTool::btnTestFontClick()
{
    // The port belongs to a running download between its blocks.
    if (DownTransferRunning())
        return;
    try {
        DownloadPages& d = downloadPages();
        auto* view = control<QTreeWidget>(QStringLiteral("lvFonts"));
        const int row = view != nullptr && view->currentItem() != nullptr && view->currentItem()->isSelected()
                            ? view->indexOfTopLevelItem(view->currentItem())
                            : -1;
        // Ends without a message, since the button is enabled only while a row is selected.
        if (row < 0 || row >= d.fonts_.size())
            return;
        FontTestLabelRequest request;
        request.font = d.fonts_[row];
        if (auto* text = control<QTextEdit>(QStringLiteral("rtTestText")))
            request.text = text->toPlainText();
        const StoredFilesContext ctx = StoredFilesContext::Current();
        // The caption shown is looked up in the list the combo was filled from; none shown is "^CI28"
        // with the text in the printer code page.
        const auto* charSet = control<QComboBox>(QStringLiteral("cmbCharSet"));
        request.charSet = FontCharSetOf(charSet != nullptr ? charSet->currentText() : QString(), CharSetList,
                                        option_lists::CharSetDoubleByteValue());
        request.printerPpl = d.CurPrinterPpl;
        // Filled in by the print call and read only when the label was refused.
        FontLabelFault fault = FontLabelFault::None;
        const ExchangeScope exchange(*this);
        const FontTestError error = PrintFontTestLabel(request, ctx, &fault);
        // A refusal and a failed write have their own texts; any other result shows no box here.
        if (error == FontTestError::Refused)
            core::showErrorBox(MsgTitleError, FontLabelFaultText(fault));
        else if (error == FontTestError::WriteFailed)
            core::showErrorBox(MsgTitleError, ErrWriteDataText);
    } catch (const std::exception& e) {
        qCWarning(lcFontsPage) << "font test label failed:" << e.what();
        core::showErrorBox(MsgTitleError, QString::fromLocal8Bit(e.what()));
    }
}
