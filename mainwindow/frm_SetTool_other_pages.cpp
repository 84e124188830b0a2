// The main window's side of the settings pages after the basic one: their controls, and controls to values and back.
#include "mainwindow/frm_SetTool_other_pages.h"

#include "core/mdlFunction.h"
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/read_thread.h"
#include "mainwindow/pages/code_page_row.h"
#include "mainwindow/pages/dpl_page.h"
#include "mainwindow/pages/eth_page.h"
#include "mainwindow/pages/serial_bt_page.h"
#include "mainwindow/pages/wlan_page.h"
#include "mainwindow/units.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/mdlZumoVar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>

namespace
{

// Separator between the edits of a row of several parts.
QString separatorOf(const PageRow& row)
{
    // The count of parts alone decides: a six-part row, such as a MAC address, gets colons, and a
    // row with another count gets dots, as in 192.168.0.1.
    return row.parts == 6 ? QStringLiteral(":") : QStringLiteral(".");
}

// Puts `items` into the combo when it holds others, keeping the selected caption when still offered.
void setItems(QComboBox* combo, const QStringList& items)
{
    QStringList now;
    for (int i = 0; i < combo->count(); ++i)
        now << combo->itemText(i);
    // Equal lists leave here, so the combo keeps its selection and nothing is refilled. The order
    // of the items counts too, because the row index is tied to it.
    if (now == items)
        return;
    // Clearing and refilling would otherwise report selection changes for states that last only
    // until the selection is restored.
    const QSignalBlocker block(combo);
    // Taken before clear(), which drops the selection and its caption.
    const QString current = combo->currentText();
    combo->clear();
    combo->addItems(items);
    // With B selected in {A, B}, new items {B, C} select index 0. With new items {C}, indexOf
    // gives -1 and the combo shows no selection, instead of the first item that addItems selects
    // in an emptied combo.
    combo->setCurrentIndex(items.indexOf(current));
}

// The length hint or value range beside an edit (its label's objectName and language key), or null.
struct EditHint {
    const char* edit;
    const char* hint; // language key of the text
    const char* name; // objectName of the label, when not the key
};

// Linear search by the id of the row. The table is static, so the returned pointer stays valid
// after the call. The four DPL user-code rows share one language key and therefore need a label
// name each; for the others the key doubles as the objectName.
const EditHint* hintOf(const QString& id)
{
    static constexpr EditHint kHints[] = {
        {"txtBTName", "lblBTNameLen", nullptr},
        {"txtBTPWD", "lblBTPWDLen", nullptr},
        {"txtWName", "lblWNameLen", nullptr},
        {"txtl2Density", "Label24", nullptr},
        {"txt2BuzzerVolume", "Label28", nullptr},
        {"txtDetectNumber", "Label29", nullptr},
        {"txt2HorizontalOffset", "Label30", nullptr},
        {"txt2VerticalOffset", "Label32", nullptr},
        {"txt2HeatTime", "Label31", nullptr},
        {"txtDColumnOffse", "lblDColumnOffsetRangeTip", nullptr},
        {"txtDRowOffset", "lblDRowOffsetRangeTip", nullptr},
        // The range edit of each DPL user-code row, "00~FF".
        {"txtDplUserCodeSoh", "Lang_DplUserCodeRange", "txtDplUserCodeSohRange"},
        {"txtDplUserCodeStx", "Lang_DplUserCodeRange", "txtDplUserCodeStxRange"},
        {"txtDplUserCodeCr", "Lang_DplUserCodeRange", "txtDplUserCodeCrRange"},
        {"txtDplUserCodeCntby", "Lang_DplUserCodeRange", "txtDplUserCodeCntbyRange"},
    };
    for (const EditHint& h : kHints) {
        if (id == QLatin1String(h.edit))
            return &h;
    }
    return nullptr;
}

// The unit label beside a length edit, or null.
const char* unitLabelOf(const QString& id)
{
    // kUnitEdits decides which edits carry a length, so an edit added there gets its unit label in
    // BuildOtherPages without a change here.
    for (const UnitEdit& u : kUnitEdits) {
        if (id == QLatin1String(u.edit))
            return u.label;
    }
    return nullptr;
}

} // namespace

// Creates the rows of each page from the tables of OtherPageLayouts and gives the controls the
// objectNames by which the functions below find them. It creates widgets without looking for
// earlier ones, apart from the flag boxes, so a second call would double the rows. The limits and
// locks after the loop need the controls to exist already.
void TfrmSetTool::BuildOtherPages()
{
    for (const OtherPageLayout& layout : OtherPageLayouts()) {
        QWidget* page = control(QLatin1String(layout.tab));
        if (page == nullptr)
            continue;
        QGridLayout* grid = nullptr;
        // tabOtherA has a grid of its own: its rows go there, between the resolution row (row 0) and
        // the character-set row, so that all the lists of the page start in one column.
        QGridLayout* shared = page->findChild<QGridLayout*>(QStringLiteral("grdOtherA"));
        // Row 0 of the shared grid is taken by the resolution row, so the table's row i goes to
        // grid row i + 1 there and to grid row i on other pages.
        const int firstRow = shared != nullptr ? 1 : 0;
        if (shared != nullptr) {
            grid = shared;
            // The new controls need the widget that the shared grid manages as their parent, which
            // need not be the tab page itself.
            page = shared->parentWidget();
        } else if (page->layout() == nullptr) {
            grid = new QGridLayout(page);
        } else {
            // A page with rows of its own (tabOtherA): the rows go first into its scroll box.
            auto* box = page->findChild<QScrollArea*>();
            auto* holder = box != nullptr && box->widget() != nullptr
                               ? qobject_cast<QBoxLayout*>(box->widget()->layout())
                               : qobject_cast<QBoxLayout*>(page->layout());
            // Rows can only be put in front of a box layout. A page laid out in another way is
            // skipped and gets none of its table rows.
            if (holder == nullptr)
                continue;
            // The rows get a widget of their own, so that they enter the existing box layout as
            // one block at position 0 and leave the page's own rows in order below.
            auto* rows = new QWidget(holder->parentWidget());
            grid = new QGridLayout(rows);
            grid->setContentsMargins(0, 0, 0, 0);
            holder->insertWidget(0, rows);
            page = rows;
        }
        grid->setColumnStretch(1, 1);
        for (std::size_t i = 0; i < layout.count; ++i) {
            const PageRow& row = layout.rows[i];
            const int r = firstRow + int(i);
            const QString id = row.idText();
            auto* caption = new QLabel(page);
            caption->setObjectName(Latin1Text(row.label));
            caption->setText(core::langText(Latin1Text(row.captionKey)));
            grid->addWidget(caption, r, 0);
            if (row.kind == RowControl::Combo) {
                auto* combo = new QComboBox(page);
                combo->setObjectName(id);
                // activated fires only for a choice by the user, not for setCurrentIndex. Filling
                // the list or showing a read value therefore does not mark the row as valid by
                // itself.
                connect(combo, &QComboBox::activated, this, [this, id](int) { OtherValid.insert(id); });
                grid->addWidget(combo, r, 1);
            } else {
                auto* edits = new QHBoxLayout;
                for (const QString& name : row.controls()) {
                    if (edits->count() > 0)
                        edits->addWidget(new QLabel(separatorOf(row), page));
                    auto* edit = new QLineEdit(page);
                    edit->setObjectName(name);
                    // One part of a six-part row holds two characters, as FF in a MAC address; a
                    // part of the other multi-part rows holds three, as 255 in an IP address.
                    if (row.parts > 1)
                        edit->setMaxLength(row.parts == 6 ? 2 : 3);
                    // textEdited is not emitted by setText or clear, so only typing marks the row
                    // here. Each part reports the id of the whole row, so editing one part makes
                    // the row valid.
                    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString&) {
                        OtherValid.insert(id);
                        OtherDots.remove(id); // typed by the user: no longer the printer's dots
                    });
                    edits->addWidget(edit, 1);
                    if (row.secret) {
                        // Passwords are masked; the box beside them shows them while ticked.
                        edit->setEchoMode(QLineEdit::Password);
                        auto* reveal = new QCheckBox(core::langText(QStringLiteral("Lang_Word_ShowPassword")), page);
                        reveal->setObjectName(QStringLiteral("chkShow_") + name);
                        // The edit is the context object of the connection, so the captured
                        // pointer is not used after the edit is gone.
                        connect(reveal, &QCheckBox::toggled, edit, [edit](bool on) {
                            edit->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
                        });
                        edits->addWidget(reveal);
                    }
                }
                if (const EditHint* hint = hintOf(id)) {
                    auto* hintLabel = new QLabel(core::langText(QLatin1String(hint->hint)), page);
                    // ApplyOtherPageCaptions looks the label up by the same choice of name or key;
                    // the two places must stay in step or the hint keeps its old language.
                    hintLabel->setObjectName(QLatin1String(hint->name != nullptr ? hint->name : hint->hint));
                    edits->addWidget(hintLabel);
                }
                if (const char* unitLabel = unitLabelOf(id)) {
                    auto* unit = new QLabel(MeasureUnitText, page); // the unit of the length
                    unit->setObjectName(QLatin1String(unitLabel));
                    edits->addWidget(unit);
                }
                grid->addLayout(edits, r, 1);
            }
            // A box shared by two rows (chkRiband) is made once.
            if (!row.flag.empty() && control<QCheckBox>(Latin1Text(row.flag)) == nullptr) {
                // The box starts ticked and hidden in column 3. ShownOtherValues reports its tick
                // and its visibility separately, under the objectName given here.
                auto* flag = new QCheckBox(page);
                flag->setObjectName(Latin1Text(row.flag));
                flag->setChecked(true);
                flag->hide();
                grid->addWidget(flag, r, 3);
            }
        }
        if (shared == nullptr) {
            // An empty row after the last one takes the spare height, which keeps the rows
            // together at the top of the page.
            grid->setRowStretch(int(layout.count), 1);
        } else {
            // The character-set row moves below the rows of the page.
            const struct {
                const char* name;
                int column;
            } charSet[] = {{"edtlbl_CharSet", 0}, {"cmbCharSet", 1}};
            for (const auto& c : charSet) {
                if (QWidget* w = control(QLatin1String(c.name))) {
                    // The widget must leave its old cell before it is added again. With three
                    // table rows, these take grid rows 1 to 3 and the character set moves to row
                    // 4.
                    grid->removeWidget(w);
                    grid->addWidget(w, firstRow + int(layout.count), c.column);
                }
            }
        }
    }
    if (auto* name = control<QLineEdit>(QStringLiteral("txtBTName")))
        name->setMaxLength(16);
    if (auto* pin = control<QLineEdit>(QStringLiteral("txtBTPWD")))
        pin->setMaxLength(4);
    if (auto* ssid = control<QLineEdit>(QStringLiteral("txtWName")))
        ssid->setMaxLength(32);
    // The DPL user codes take hexadecimal digits, shown in capitals when the edit is left: a byte in decimal
    // needs three, and a code the printer names with "0x" ("0x0D") stays editable.
    for (const DplRow row : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        if (auto* code = control<QLineEdit>(DplRowDef(row).idText())) {
            // Five characters fit the longest accepted form, "0x" and three digits. The validator
            // accepts "1B", "255" and "0x0D" alike and does not settle whether the digits are
            // decimal or hexadecimal.
            code->setMaxLength(5);
            code->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("(0[xX])?[0-9A-Fa-f]{0,3}")), code));
            // Capitals turn "0x0d" into "0X0D", which the validator still accepts because it
            // allows both cases of the x. setText emits no textEdited, so this does not mark the
            // row as typed.
            connect(code, &QLineEdit::editingFinished, code, [code] { code->setText(code->text().toUpper()); });
        }
    }
    // The MAC edits stay locked unless their box is clicked to ticked (SetBtMacEditable, SetEthMacEditable).
    for (const PageRow* row : {&BtRowDef(BtRow::Mac), &EthRowDef(EthRow::Mac)}) {
        const QStringList names = row->controls();
        // The names are captured by value because the lambda is copied into the connection and
        // outlives this turn of the loop.
        const auto setEditable = [this, names](bool on) {
            for (const QString& name : names) {
                if (auto* e = control<QLineEdit>(name)) {
                    e->setEnabled(on);
                    e->setReadOnly(!on);
                }
            }
        };
        // Locks the edits at once, although the box was created ticked. The connection below uses
        // clicked, which setChecked does not emit, so ticking the box from code does not unlock
        // them.
        setEditable(false);
        if (auto* flag = control<QCheckBox>(Latin1Text(row->flag)))
            connect(flag, &QCheckBox::clicked, this, setEditable);
    }
    if (auto* dhcp = control<QComboBox>(QStringLiteral("cmbWifiDhcp")))
        connect(dhcp, &QComboBox::activated, this,
                [this](int) { RunPageAction(*this, QStringLiteral("cmbWifiDhcpChange")); });
    // The WLAN MAC edits are always locked.
    for (const QString& name : WlanRowDef(WlanRow::Mac).controls()) {
        // Both locks matter to other code: a disabled edit is missing from the enabled set of
        // ShownOtherValues, and read-only keeps it from being typed in should it be enabled later.
        if (auto* e = control<QLineEdit>(name)) {
            e->setEnabled(false);
            e->setReadOnly(true);
        }
    }
    if (auto* dhcp = control<QComboBox>(QStringLiteral("cmbDHCP")))
        connect(dhcp, &QComboBox::activated, this, [this](int) { RunPageAction(*this, QStringLiteral("cmbDHCPChange")); });
}

// Sets the texts again in the current language on the controls BuildOtherPages made, found by
// objectName. Values, selections and the marks for valid rows are not touched, so it can run while
// the pages hold unsaved input.
void TfrmSetTool::ApplyOtherPageCaptions()
{
    const QString show = core::langText(QStringLiteral("Lang_Word_ShowPassword"));
    for (const OtherPageLayout& layout : OtherPageLayouts()) {
        for (std::size_t i = 0; i < layout.count; ++i) {
            const PageRow& row = layout.rows[i];
            if (auto* caption = control<QLabel>(Latin1Text(row.label)))
                caption->setText(core::langText(Latin1Text(row.captionKey)));
            if (const EditHint* hint = hintOf(row.idText())) {
                if (auto* hintLabel = control<QLabel>(QLatin1String(hint->name != nullptr ? hint->name : hint->hint)))
                    hintLabel->setText(core::langText(QLatin1String(hint->hint)));
            }
            if (!row.secret)
                continue;
            for (const QString& name : row.controls()) {
                if (auto* reveal = control<QCheckBox>(QStringLiteral("chkShow_") + name))
                    reveal->setText(show);
            }
        }
    }
}

// Carries out a named follow-up of a page. The same names come from the user's choice in a DHCP
// combo and from the action list of a read in ShowOtherValues, so both paths end in the same
// enabled state. An unknown name does nothing.
void RunPageAction(TfrmSetTool& window, const QString& action)
{
    if (action == QLatin1String("cmbDHCPChange")) {
        // The address edits are editable only with DHCP off.
        const auto* dhcp = window.control<QComboBox>(QStringLiteral("cmbDHCP"));
        // The place of the off item depends on the model; index 1 stands in while there is no
        // printer object. If the combo is missing, off is false and the address edits are locked.
        const int offIndex = ZumoVar != nullptr ? ZumoVar->DhcpOffItemIndex : 1;
        const bool off = dhcp != nullptr && dhcp->currentIndex() == offIndex;
        for (const EthRow row : {EthRow::Ip, EthRow::Mask, EthRow::Gateway}) {
            for (const QString& name : EthRowDef(row).controls()) {
                if (auto* e = window.control<QLineEdit>(name))
                    e->setEnabled(off);
            }
        }
    } else if (action == QLatin1String("LabelWidthReadOk")) {
        if (ZumoVar != nullptr)
            ZumoVar->LabelWidthReadOk = 1;
    } else if (action == QLatin1String("cmbWifiDhcpChange")) {
        // Editable unless the DHCP-on caption is shown.
        const auto* dhcp = window.control<QComboBox>(QStringLiteral("cmbWifiDhcp"));
        // The default is the reverse of the Ethernet one: without a combo or printer object, on is
        // false and the address edits stay editable. The caption is compared instead of an index.
        const bool on = dhcp != nullptr && ZumoVar != nullptr && dhcp->currentText() == ZumoVar->GetWlanDhcpOnCaption();
        for (const WlanRow row : {WlanRow::Ip, WlanRow::Mask, WlanRow::Gateway}) {
            for (const QString& name : WlanRowDef(row).controls()) {
                if (auto* e = window.control<QLineEdit>(name))
                    e->setEnabled(!on);
            }
        }
    }
}

// Works out the state with the overload that knows the model, then brings the window in line with
// it: locks, captions, visibility and list items. Call it before showing or collecting values,
// since the combos must already hold the items of the current model.
PageState OtherPageStateOf(TfrmSetTool& window, const BasicPageState& basic)
{
    // Without a printer object the caller gets a default state and the window keeps its lists and
    // locks.
    if (ZumoVar == nullptr)
        return PageState{};
    PageState state = OtherPageStateOf(basic, *ZumoVar);
    state.modelInHideList = window.ModelInHideList != 0;
    // A user code whose feature the model lacks is locked.
    for (const DplRow row : {DplRow::Soh, DplRow::Stx, DplRow::Cr, DplRow::Cntby}) {
        // The edit is disabled but keeps its text; ShownOtherValues then leaves it out of the
        // enabled set.
        if (QWidget* code = window.control(DplRowDef(row).idText()))
            code->setEnabled(DplUserCodeApplies(state, row));
        if (auto* label = window.control<QLabel>(QString::fromLatin1(DplRowDef(row).label.data(),
                                                                      qsizetype(DplRowDef(row).label.size()))))
            label->setText(state.CaptionOf(DplRowDef(row)));
    }
    // The code-page row is shown for the models that read and write it.
    for (const char* name : {"edtlbl_Codepage", "cmbCodepage"}) {
        if (QWidget* w = window.control(QLatin1String(name)))
            w->setVisible(state.codePageRowRead);
    }
    if (auto* label = window.control<QLabel>(QStringLiteral("edtlbl_Codepage")))
        label->setText(core::langText(QStringLiteral("Lang_All_00210218_11")) +
                       core::langText(QStringLiteral("Lang_All_00010002_11")));
    // The combos hold what the model offers; the reader selects, and the writer sends, those items.
    for (auto it = state.items.cbegin(); it != state.items.cend(); ++it) {
        // The keys are objectNames of combos. setItems keeps a caption that is still offered, so
        // repeating this call with the same state changes nothing.
        if (auto* combo = window.control<QComboBox>(it.key()))
            setItems(combo, it.value());
    }
    return state;
}

// Takes a snapshot of the pages without changing the window: texts, visibility and enabled state
// per control, ticks per flag box, and the valid, dots and not-read marks per row. A row of
// several parts gives one entry for each part.
PageValues ShownOtherValues(const TfrmSetTool& window)
{
    PageValues values;
    values.valid = window.OtherValid;
    values.dots = window.OtherDots;
    values.notRead = window.OtherNotRead;
    for (const OtherPageLayout& layout : OtherPageLayouts()) {
        for (std::size_t i = 0; i < layout.count; ++i) {
            const PageRow& row = layout.rows[i];
            for (const QString& name : row.controls()) {
                const QWidget* w = window.control(name);
                if (w == nullptr)
                    continue;
                if (const auto* combo = qobject_cast<const QComboBox*>(w))
                    values.text.insert(name, combo->currentIndex() >= 0 ? combo->currentText() : QString());
                else if (const auto* edit = qobject_cast<const QLineEdit*>(w))
                    values.text.insert(name, edit->text());
                // isHidden tells whether the control itself was hidden. isVisible would also be
                // false for rows on a tab that is not in front, and those would drop out of the
                // snapshot.
                if (!w->isHidden())
                    values.visible.insert(name);
                // isEnabled is also false while a parent is disabled, so a snapshot taken with a
                // locked page or window lists none of its controls as enabled.
                if (w->isEnabled())
                    values.enabled.insert(name);
            }
            if (!row.flag.empty()) {
                const auto* flag = window.control<QCheckBox>(Latin1Text(row.flag));
                if (flag != nullptr && flag->isChecked())
                    values.ticked.insert(Latin1Text(row.flag));
                if (flag != nullptr && !flag->isHidden())
                    values.visible.insert(Latin1Text(row.flag));
            }
        }
    }
    return values;
}

// Moves a row from valid to not read and forgets its dots, so that the three sets agree. Emptying
// the controls emits neither activated nor textEdited, so the handlers of BuildOtherPages do not
// mark the row valid again.
void MarkOtherRowNotRead(TfrmSetTool& window, const PageRow& row)
{
    const QString id = row.idText();
    window.OtherValid.remove(id);
    window.OtherDots.remove(id);
    window.OtherNotRead.insert(id);
    // An older value would pass for the printer's: the controls are emptied instead.
    for (const QString& name : row.controls()) {
        if (auto* combo = window.control<QComboBox>(name))
            combo->setCurrentIndex(-1);
        else if (auto* edit = window.control<QLineEdit>(name))
            edit->clear();
    }
}

void MarkPageNotRead(TfrmSetTool& window, ReadPage page)
{
    // The basic page keeps its rows outside OtherPageLayouts and has its own marking, so it
    // returns before the search by tab name.
    if (page == ReadPage::Basic) {
        for (int i = 0; i < kBasicRowCount; ++i)
            MarkBasicRowNotRead(window, BasicRow(i));
        return;
    }
    QStringList tabs;
    switch (page) {
    case ReadPage::Second: tabs << QStringLiteral("tabComSet2"); break;
    case ReadPage::Dpl: tabs << QStringLiteral("tabDPL"); break;
    case ReadPage::Comm: tabs << QStringLiteral("tabRS232"); break;
    case ReadPage::Bt: tabs << QStringLiteral("tabBT"); break;
    // One Ethernet read covers two tabs, so a failed read marks the rows of both.
    case ReadPage::Eth: tabs << QStringLiteral("tabNet") << QStringLiteral("tabV6"); break;
    case ReadPage::Wlan: tabs << QStringLiteral("tabWifi"); break;
    case ReadPage::Zpl: tabs << QStringLiteral("tabZPL"); break;
    case ReadPage::CodePage: tabs << QStringLiteral("tabOtherA"); break;
    case ReadPage::Basic: break;
    }
    for (const OtherPageLayout& layout : OtherPageLayouts()) {
        if (!tabs.contains(QLatin1String(layout.tab)))
            continue;
        for (std::size_t i = 0; i < layout.count; ++i)
            MarkOtherRowNotRead(window, layout.rows[i]);
    }
}

// Puts the results of a read on the pages. For each page the order counts: values first, then
// failed rows, then the marks of the rows read, then dots, and the actions last. A page without a
// result keeps what it shows.
void ShowOtherValues(TfrmSetTool& window, const OtherReadResults& results)
{
    for (const std::optional<PageReadResult>& page : results.pages) {
        if (!page)
            continue;
        // A combo that offers no item with the caption read keeps what it showed, and its row is not written.
        QSet<QString> notShown;
        for (auto it = page->shown.cbegin(); it != page->shown.cend(); ++it) {
            if (auto* combo = window.control<QComboBox>(it.key())) {
                // MatchFixedString alone ignores case; with the second flag, only an item equal to
                // the caption in every letter is found.
                const int index = combo->findText(it.value(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
                if (index >= 0)
                    combo->setCurrentIndex(index);
                else
                    notShown.insert(it.key());
            } else if (auto* edit = window.control<QLineEdit>(it.key())) {
                edit->setText(it.value());
            }
        }
        // Runs after the values are shown, because marking a row as not read empties its controls;
        // in the other order a value of the same row could reappear.
        for (const QString& id : page->failed) {
            if (const PageRow* row = OtherPageRowById(id))
                MarkOtherRowNotRead(window, *row);
        }
        for (const QString& id : page->read) {
            // This works by id because BuildOtherPages gives a combo the id of its row as
            // objectName, so the control names gathered above match the row ids here.
            if (notShown.contains(id)) {
                window.OtherValid.remove(id);
                continue;
            }
            window.OtherValid.insert(id);
            window.OtherNotRead.remove(id);
            // Old dots go first; the loop below then enters those of this read. In the reverse
            // order the new ones would be lost.
            window.OtherDots.remove(id);
        }
        for (auto it = page->dots.cbegin(); it != page->dots.cend(); ++it)
            window.OtherDots.insert(it.key(), it.value());
        // setCurrentIndex emits no activated, so the DHCP handlers have not run for the values
        // just shown. The actions do that work now and must come last, as they look at the
        // selection in the combos.
        for (const QString& action : page->actions)
            RunPageAction(window, action);
    }
}
