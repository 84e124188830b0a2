// The print-height row of the second settings page with its own set button, and the resolution row of the other-settings page.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/frm_SetTool_boxes.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/key_filters.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/units.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>

// Builds two optional settings rows in code, keeps them hidden until the page is laid out, and
// sends a print height when the row's own button is pressed. The build methods look up their grid
// by object name and do nothing when it is missing. Later methods find the controls again by those
// names, so no pointers to them are kept. A click runs through page2HeightSet, which checks and
// converts the value before it opens the port and records in LastPrintHeightOutcome how the click
// ended.
Q_LOGGING_CATEGORY(lcExtraRows, "mainwindow.extrarows")

namespace
{

// The one model whose second page has the print-height row with its own button.
constexpr char kPrintHeightModel[] = "DYY-11VKC";
// A view carries its length, and page2HeightSet passes both on, so the word needs no terminating
// zero.
constexpr std::string_view kPrintHeightWord = CmdWord("print_height");

} // namespace

// To be called once, after the page has its grid: a second call would add a second set of controls
// under the same object names, and lookups by name could then find either set.
void TfrmSetTool::BuildPrintHeightRow()
{
    QWidget* page = control(QStringLiteral("tabComSet2"));
    auto* grid = page != nullptr ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
    if (grid == nullptr)
        return;
    // Below the page's other rows; the stretch moves under it.
    const int row = grid->rowCount();
    // A stretch left on an old row would open a gap above the new one. With a rowCount of 6 the
    // new row is row 6 and the stretch goes to row 7.
    for (int r = 0; r < row; ++r)
        grid->setRowStretch(r, 0);
    auto* flag = new QCheckBox(page);
    flag->setObjectName(QStringLiteral("CheckBox11"));
    flag->setChecked(true);
    auto* caption = new QLabel(page);
    caption->setObjectName(QStringLiteral("lbl2PrintHeight"));
    caption->setText(core::langText(QStringLiteral("lbl2PrintHeight")));
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("txt2PrintHeight"));
    auto* range = new QLabel(page);
    range->setObjectName(QStringLiteral("Label27"));
    auto* set = new QPushButton(page);
    set->setObjectName(QStringLiteral("page2BtnHeight"));
    connect(set, &QPushButton::clicked, this, [this] { page2HeightSet(); });
    auto* values = new QHBoxLayout;
    values->addWidget(edit, 1);
    values->addWidget(range);
    values->addWidget(set);
    grid->addWidget(caption, row, 0);
    grid->addLayout(values, row, 1);
    grid->addWidget(flag, row, 3);
    grid->setRowStretch(row + 1, 1);
    // Every control of the page starts hidden; the page adaptation shows the row for its model.
    for (QWidget* w : {static_cast<QWidget*>(flag), static_cast<QWidget*>(caption), static_cast<QWidget*>(edit),
                       static_cast<QWidget*>(range), static_cast<QWidget*>(set)})
        w->hide();
    ApplyExtraRowCaptions();
}

// Lifts the items out of the grid and puts the same ones back, first the placed rows in the order
// given, then the rest in their former order. The widgets are moved and not rebuilt, so their
// values and connections survive.
void TfrmSetTool::OrderSecondPageRows(const std::vector<SecondPageRow>& placed)
{
    QWidget* page = control(QStringLiteral("tabComSet2"));
    auto* grid = page != nullptr ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
    if (grid == nullptr)
        return;
    // Every row of the grid with its items, by the name of the label in its first column.
    struct GridRow {
        QString label;
        QList<std::pair<QLayoutItem*, int>> items; // the item and its column
    };
    // Sized once and not grown afterwards, because order holds pointers to its elements.
    std::vector<GridRow> rows(std::size_t(grid->rowCount()));
    // Taken from the end, so that the indexes still to be visited do not shift; prepend then
    // restores the original order within each row.
    for (int i = grid->count() - 1; i >= 0; --i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem* item = grid->takeAt(i);
        // Only a widget in column 0 names its row. A row without one keeps an empty label, matches
        // no placed row and is added with the rest.
        if (column == 0 && item->widget() != nullptr)
            rows[std::size_t(row)].label = item->widget()->objectName();
        rows[std::size_t(row)].items.prepend({item, column});
    }
    std::vector<const GridRow*> order;
    // Adds a row once even when placed names it twice, since an item cannot sit in two cells. Rows
    // without items are dropped, which closes the gaps between the others.
    const auto take = [&](const GridRow& row) {
        if (!row.items.isEmpty() && std::find(order.begin(), order.end(), &row) == order.end())
            order.push_back(&row);
    };
    for (const SecondPageRow& p : placed) {
        for (const GridRow& row : rows) {
            if (!row.label.isEmpty() && row.label == p.controls.value(1))
                take(row);
        }
    }
    for (const GridRow& row : rows)
        take(row);
    // A grid does not shrink when its items are taken, so the former stretch has to be cleared by
    // hand.
    for (int r = 0; r < int(rows.size()); ++r)
        grid->setRowStretch(r, 0);
    for (int r = 0; r < int(order.size()); ++r) {
        for (const auto& [item, column] : order[std::size_t(r)]->items)
            grid->addItem(item, r, column);
    }
    grid->setRowStretch(int(order.size()), 1); // the room below the rows
}

void TfrmSetTool::BuildDpiRow()
{
    auto* box = control<QScrollArea>(QStringLiteral("sboxOtherA"));
    QWidget* content = box != nullptr ? box->widget() : nullptr;
    auto* rows = content != nullptr ? content->findChild<QGridLayout*>(QStringLiteral("grdOtherA")) : nullptr;
    if (rows == nullptr)
        return;
    // A label as the code-page row's; the combo only shows the printer's resolution.
    auto* label = new QLabel(content);
    label->setObjectName(QStringLiteral("edtLbl_Dpi"));
    auto* dpi = new QComboBox(content);
    dpi->setObjectName(QStringLiteral("cmbDpi"));
    dpi->setEnabled(false);
    // The first row of the page, above the code-page row, in the same columns.
    rows->addWidget(label, 0, 0);
    rows->addWidget(dpi, 0, 1);
    label->hide();
    dpi->hide();
    ApplyExtraRowCaptions();
}

// Works with either row missing, so each build method can call it before the other row exists, and
// it can run again to refresh the texts.
void TfrmSetTool::ApplyExtraRowCaptions()
{
    if (auto* range = control<QLabel>(QStringLiteral("Label27")))
        range->setText(core::langText(QStringLiteral("Label27")));
    if (auto* set = control<QPushButton>(QStringLiteral("page2BtnHeight")))
        set->setText(core::langText(QStringLiteral("Lang_Word_SetButton")));
    if (auto* label = control<QLabel>(QStringLiteral("edtLbl_Dpi"))) {
        // The tag choice is kept on the label itself, so a later caption refresh keeps it. Until
        // LayoutDpiRow has set the property it reads as false.
        const bool tagged = label->property("puTestTag").toBool();
        label->setText(core::langText(QStringLiteral("Lang_All_00210262_13")) +
                       (tagged ? GetRealTestTag() : QString()));
    }
}

void TfrmSetTool::LayoutDpiRow(bool visible, bool testTag)
{
    if (auto* label = control<QLabel>(QStringLiteral("edtLbl_Dpi"))) {
        // Set before ApplyExtraRowCaptions below, which reads it to build the caption.
        label->setProperty("puTestTag", testTag);
        label->setVisible(visible);
    }
    if (QWidget* dpi = control(QStringLiteral("cmbDpi"))) {
        dpi->setVisible(visible);
        dpi->setEnabled(false); // the resolution is shown, never written
    }
    ApplyExtraRowCaptions();
}

void TfrmSetTool::page2HeightSet()
{
    QWidget* set = control(QStringLiteral("page2BtnHeight"));
    if (set != nullptr)
        set->setEnabled(false);
    // Enabled again when the click is over, however it ends.
    const auto back = qScopeGuard([set] {
        if (set != nullptr)
            set->setEnabled(true);
    });
    // Cleared first, so that the outcome of an earlier click is not taken for this one; each
    // return below sets its own value.
    LastPrintHeightOutcome = PrintHeightOutcome::None;
    try {
        TDevPrt* device = CurrentDevPrt();
        if (device == nullptr) {
            LastPrintHeightOutcome = PrintHeightOutcome::OpenFailed;
            return;
        }
        const RowContext ctx = CurrentRowContext();
        const auto* flag = control<QCheckBox>(QStringLiteral("CheckBox11"));
        // The value counts only with the box checked, generation 1 and the one model. Otherwise
        // dots stays empty and nothing is written.
        const bool applies = flag != nullptr && flag->isChecked() && ctx.generation == 1 &&
                             ctx.model == QLatin1String(kPrintHeightModel);
        std::optional<QString> dots;
        if (applies) {
            // The value passes the edit's own range check first, as when the user leaves the edit.
            auto* edit = control<QLineEdit>(QStringLiteral("txt2PrintHeight"));
            // CheckValue may return a corrected text. The edit is updated to match, so the user
            // sees the value that is really converted and sent.
            const QString shown = edit != nullptr ? CheckValue(edit->objectName(), edit->text()) : QString();
            if (edit != nullptr && shown != edit->text())
                edit->setText(shown);
            dots = BbB(shown, CurrentUnitContext());
            // A missing and an empty conversion both end here, before the port is touched. The
            // write below can therefore dereference dots whenever applies is true.
            if (!dots || dots->isEmpty()) {
                LastPrintHeightOutcome = PrintHeightOutcome::BadValue;
                const auto* caption = control<QLabel>(QStringLiteral("lbl2PrintHeight"));
                core::showErrorBox(MsgTitleError, (caption != nullptr ? caption->text() : QString()) +
                                                      QStringLiteral(": ") +
                                                      core::langText(QStringLiteral("Lang_RawNotANumber")));
                return;
            }
        }
        // The inner block ends the port scope before any of the messages below it, so the port is
        // not held while the user reads them.
        bool written = false;
        {
            // Opened even when the value does not apply, so a port that fails to open is reported
            // as OpenFailed and not as NotSent.
            const DevicePortScope port(*device);
            if (!port.opened()) {
                LastPrintHeightOutcome = PrintHeightOutcome::OpenFailed; // the device object said why
                return;
            }
            // SetValLower answers true for a failure, hence the negation.
            if (applies)
                written = !SetValLower(QByteArrayView(kPrintHeightWord.data(), qsizetype(kPrintHeightWord.size())), *dots);
        }
        if (!applies) {
            // The printer takes the print height from this button only as a numbered-parameter DYY-11VKC.
            LastPrintHeightOutcome = PrintHeightOutcome::NotSent;
            ShowWindowInfo(core::langText(QStringLiteral("PrintHeight_NotSent")));
            return;
        }
        if (!written) {
            LastPrintHeightOutcome = PrintHeightOutcome::WriteFailed;
            qCWarning(lcExtraRows) << "print height not sent";
            ShowBreakDown(core::langText(QStringLiteral("_Err_WriteData")));
            return;
        }
        LastPrintHeightOutcome = PrintHeightOutcome::Set;
        ShowSetSuccess();
    } catch (const std::exception& e) {
        LastPrintHeightOutcome = PrintHeightOutcome::Failed;
        ShowBreakDown(QString::fromLocal8Bit(e.what()));
    }
}
