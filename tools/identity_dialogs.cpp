// The printer identity form (factory mode) and the small editor of its choice lists.
#include "tools/identity_dialogs.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlGlobalFTN.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/service_dialog_common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Lets a user read, edit and write a printer's identity, and maintain the name lists offered for
// it. TForm5 builds its rows from kRows and, on its first showing, fills the combos and selects
// what identity::ReadIdentity returned. Its OK button gathers the ticked rows into one
// WriteRequest for identity::WriteIdentity. TForm4 edits one list through the idlist functions and
// saves after each change, so TForm5 rereads lists from their files once the editor closes. TForm5
// looks its widgets up by object name, so a name set in its constructor must match the strings
// used in its other methods.
QString text(const char* key)
{
    return core::langText(QLatin1String(key));
}

// Decodes a literal as UTF-8 and shows it as it stands; unlike text(), no language lookup takes
// place.
QString fixed(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Auto-default is turned off because a push button in a QDialog has it on otherwise, and Enter in
// a name box could then press a button. The caption is left to the caller.
QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The caption key of each list kind.
const char* kindKey(idlist::ListKind kind)
{
    switch (kind) {
    case idlist::ListKind::ModelNames:
        return "lblModelName";
    case idlist::ListKind::Manufacturers:
        return "lblFactoryName";
    case idlist::ListKind::HeadMakers:
        return "lblHeadFilmManuFacturerName";
    case idlist::ListKind::ScreenNames:
        return "lblScreenName";
    case idlist::ListKind::PrinterNames:
        return "lblPrinterName";
    }
    // Reached only with a value outside the enumerators, since the switch handles the five kinds.
    return "lblModelName";
}

// The form's rows: tick, label, combo, edit button, the label's caption key and the list the button edits.
struct IdentityRow {
    const char* tick;
    const char* label;
    const char* combo;
    const char* button;
    // Also decides which file the row's editor works on, through idlist::ListFilePath.
    idlist::ListKind kind;
};
// The order here is the order of the rows on the form. The object names say little about the
// content: the model row uses lblSubnetMask and cmbZHeadClose, and it is the kind ModelNames that
// ties it to the model list. The same strings appear in ApplyLanguage, ReadPrinter and
// btnIPOKClick, so change them together.
constexpr IdentityRow kRows[] = {
    {"chkPrtName", "lblSubnetMask", "cmbZHeadClose", "btnZHeadClose", idlist::ListKind::ModelNames},
    {"CheckBox1", "Label1", "ComboBox1", "Button1", idlist::ListKind::Manufacturers},
    {"CheckBox2", "Label2", "ComboBox2", "Button2", idlist::ListKind::PrinterNames},
    {"CheckBox3", "Label3", "ComboBox3", "Button3", idlist::ListKind::HeadMakers},
    {"CheckBox4", "lblScreenName", "ComboBox4", "Button4", idlist::ListKind::ScreenNames},
};

}  // namespace

// ---- List editor ----

TForm4::TForm4(idlist::ListKind kind, const QString& manufacturer, QWidget* parent)
    : QDialog(parent), ListKind(kind), Manufacturer(manufacturer)
{
    setObjectName(QStringLiteral("Form4"));
    auto* v = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    v->addWidget(list_, 1);
    auto* addRow = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    addRow->addWidget(edit_, 1);
    auto* add = makeButton(this, "btnIPOK");
    addRow->addWidget(add);
    v->addLayout(addRow);
    auto* buttons = new QHBoxLayout;
    auto* del = makeButton(this, "Button1");
    auto* delAll = makeButton(this, "Button2");
    auto* close = makeButton(this, "Button3");
    buttons->addWidget(del);
    buttons->addWidget(delAll);
    buttons->addStretch(1);
    buttons->addWidget(close);
    v->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [this] { btnIPOKClick(); });
    connect(del, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(delAll, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Closing has nothing left to save, because a successful add or delete has already written the
    // list.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    PrepareServiceDialog(this);
    // Needs the buttons above to exist, as it finds them by object name.
    ApplyLanguage();
    LoadItems();
}

void TForm4::ApplyLanguage()
{
    setWindowTitle(text(kindKey(ListKind)) + text("lblEdit"));
    findChild<QPushButton*>(QStringLiteral("btnIPOK"))->setText(text("Lang_Svc_ListAdd"));
    findChild<QPushButton*>(QStringLiteral("Button1"))->setText(text("Lang_Svc_ListDelete"));
    findChild<QPushButton*>(QStringLiteral("Button2"))->setText(text("Lang_Svc_ListDeleteAll"));
    findChild<QPushButton*>(QStringLiteral("Button3"))->setText(text("FormRTC_btnClose"));
}

// Clears first because addItems appends, and this also runs again after a failed save. The `true`
// drops a blank first line of a line file, which would otherwise show as an empty entry; it has no
// effect on printer names.
void TForm4::LoadItems()
{
    list_->clear();
    list_->addItems(idlist::ReadList(ListKind, Manufacturer, true));
}

// Writes the whole shown list, not just the change, so the widget is the source and the file the
// copy. Callers change list_ first and then call this. If the write fails, the change in list_ is
// undone by reading the file again.
bool TForm4::SaveModelList()
{
    QStringList items;
    for (int i = 0; i < list_->count(); ++i)
        items << list_->item(i)->text();
    if (idlist::WriteList(ListKind, Manufacturer, items))
        return true;
    ShowServiceError(text("Lang_Svc_ListNotWritten"));
    LoadItems();  // show what the file really holds
    return false;
}

// Checks run from cheap to final: empty, duplicate, then characters the files cannot hold. Nothing
// is added to list_ until they have passed, so a refused name stays in the edit box for
// correction.
void TForm4::btnIPOKClick()
{
    const QString name = edit_->text().trimmed();
    if (name.isEmpty()) {
        ShowServiceInfo(text("Lang_Svc_ListNameEmpty"));
        return;
    }
    for (int i = 0; i < list_->count(); ++i) {
        // The comparison is exact and case-sensitive: with "Abc" in the list, "abc" still counts
        // as new, while " Abc " is a duplicate because the input was trimmed.
        if (list_->item(i)->text() == name) {
            ShowServiceError(fixed(kIdentityTextExists));
            return;
        }
    }
    if (idlist::CheckListName(name) != idlist::NameFault::None) {
        ShowServiceError(text("Lang_Svc_ListNameRefused"));
        return;
    }
    list_->addItem(name);
    // The box is emptied only after the file was written; after a failed save the typed name is
    // still there to try again.
    if (SaveModelList())
        edit_->clear();
}

void TForm4::Button1Click()
{
    QListWidgetItem* selected = list_->currentItem();
    // A list can have a current item that is not selected, so both are tested; otherwise a name
    // could be deleted that the user does not see highlighted.
    if (selected == nullptr || !selected->isSelected()) {
        ShowServiceInfo(text("Lang_Svc_ListNoSelection"));
        return;
    }
    if (!core::askOkCancelBox(MsgTitleWarn, fixed(kIdentityTextConfirmDelete)))
        return;
    // takeItem removes the item from the widget and hands over its ownership, so it must be
    // deleted here.
    delete list_->takeItem(list_->row(selected));
    SaveModelList();
}

void TForm4::Button2Click()
{
    if (list_->count() == 0) {
        ShowServiceInfo(text("Lang_Svc_ListIsEmpty"));
        return;
    }
    if (!core::askOkCancelBox(MsgTitleWarn, fixed(kIdentityTextConfirmDelete)))
        return;
    list_->clear();
    // Saves an empty list. If that fails, SaveModelList brings the names back from the file.
    SaveModelList();
}

// ---- Identity form ----

namespace
{
// Widths of a name box and of the "..." button that edits its list, pixels.
constexpr int kNameBoxWidth = 220;
constexpr int kChooserWidth = 32;
} // namespace

// Builds the widgets, hides the rows the context does not support and sets the captions. The lists
// and the printer's values are not loaded here but in ReadPrinter, on the first showing. Without a
// given context, the one for the current model is used and kept for the later read and write.
TForm5::TForm5(ToolHost* host, std::optional<identity::Context> context, QWidget* parent)
    : QDialog(parent), host_(host), ctx_(context ? *context : identity::Context::ForCurrentModel())
{
    setObjectName(QStringLiteral("Form5"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int line = 0;
    for (const IdentityRow& row : kRows) {
        auto* tick = new QCheckBox(this);
        tick->setObjectName(QLatin1String(row.tick));
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(row.label));
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(row.combo));
        c->setEditable(true);
        // Typing a name and pressing Enter must not add it to the combo; names enter the lists
        // only through the editor.
        c->setInsertPolicy(QComboBox::NoInsert);
        // An editable combo and its inner line edit are separate objects that can both get focus
        // events, so both are watched; eventFilter maps the line edit back to its combo.
        c->installEventFilter(this);
        if (c->lineEdit() != nullptr)
            c->lineEdit()->installEventFilter(this);
        auto* edit = makeButton(this, row.button);
        edit->setText(QStringLiteral("..."));
        const idlist::ListKind kind = row.kind;
        connect(edit, &QPushButton::clicked, this, [this, kind] { EditList(kind); });
        grid->addWidget(tick, line, 0);
        grid->addWidget(label, line, 1);
        // The name takes the room of both columns; the list button beside it only shows three dots.
        c->setMinimumWidth(kNameBoxWidth);
        edit->setFixedWidth(kChooserWidth);
        auto* pair = new QHBoxLayout;
        pair->addWidget(c, 1);
        pair->addWidget(edit);
        grid->addLayout(pair, line++, 2, 1, 2);
    }
    // The switch rows differ from the name rows: their combos are not editable and have two fixed
    // entries, and a note takes the place of the edit button. The suffix builds the object names,
    // so "Eth" gives chkSW_Eth, lblSW_Eth, gpbSW_Eth and txtSupport_SW_Eth.
    for (const char* sw : {"Eth", "Com"}) {
        auto* tick = new QCheckBox(this);
        tick->setObjectName(QStringLiteral("chkSW_") + QLatin1String(sw));
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblSW_") + QLatin1String(sw));
        auto* items = new QComboBox(this);
        items->setObjectName(QStringLiteral("gpbSW_") + QLatin1String(sw));
        auto* note = new QLabel(this);
        note->setObjectName(QStringLiteral("txtSupport_SW_") + QLatin1String(sw));
        grid->addWidget(tick, line, 0);
        grid->addWidget(label, line, 1);
        grid->addWidget(items, line, 2);
        grid->addWidget(note, line++, 3);
    }
    v->addLayout(grid);
    auto* noteB = new QLabel(this);
    noteB->setObjectName(QStringLiteral("txtSupport_PrtModelB"));
    noteB->setWordWrap(true);
    noteB->hide();
    v->addWidget(noteB);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = makeButton(this, "btnIPOK");
    auto* cancel = makeButton(this, "btnIPCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { btnIPOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `activated` fires only when the user picks an entry, not on setCurrentIndex. The values that
    // ReadPrinter selects therefore do not run these handlers, and the switch states read from the
    // printer are not overwritten by the model's default.
    connect(combo("cmbZHeadClose"), &QComboBox::activated, this, [this] { cmbZHeadCloseChange(); });
    connect(combo("ComboBox1"), &QComboBox::activated, this, [this] { ComboBox1Change(); });

    // FormCreate.
    Written = false;
    // The ticks of the switch rows are fixed on, so btnIPOKClick asks for both switches to be
    // written.
    for (const char* sw : {"chkSW_Eth", "chkSW_Com"}) {
        check(sw)->setChecked(true);
        check(sw)->setEnabled(false);
    }
    // Hiding the tick box as well as the rest of the row matters: btnIPOKClick leaves out a row
    // whose tick box is hidden.
    if (!ctx_.v20()) {
        for (const char* name : {"Label3", "ComboBox3", "Button3", "CheckBox3"})
            findChild<QWidget*>(QLatin1String(name))->hide();
    }
    if (!ctx_.screenModel()) {
        for (const char* name : {"lblScreenName", "ComboBox4", "Button4", "CheckBox4"})
            findChild<QWidget*>(QLatin1String(name))->hide();
    }
    PrepareServiceDialog(this);
    ApplyLanguage();
}

QComboBox* TForm5::combo(const char* name) const
{
    return findChild<QComboBox*>(QLatin1String(name));
}

QCheckBox* TForm5::check(const char* name) const
{
    return findChild<QCheckBox*>(QLatin1String(name));
}

void TForm5::ApplyLanguage()
{
    setWindowTitle(text("lblSetPrinterParameters"));
    const struct {
        const char* label;
        const char* key;
    } labels[] = {{"lblSubnetMask", "lblModelName"},
                  {"Label1", "lblFactoryName"},
                  {"Label2", "lblPrinterName"},
                  {"Label3", "lblHeadFilmManuFacturerName"},
                  {"lblScreenName", "lblScreenName"},
                  {"lblSW_Eth", "Lang_Svc_SelfTestEth"},
                  {"lblSW_Com", "Lang_Svc_SelfTestCom"}};
    // These captions are also used by ReadPrinter to name the field whose read failed.
    for (const auto& l : labels)
        findChild<QLabel*>(QLatin1String(l.label))->setText(text(l.key));
    // The entries have to be rebuilt in the new language, so the index is saved before clear() and
    // put back after. The order is a rule for the whole form: index 0 is closed, index 1 is open.
    // On the first call the combo is empty and its index is -1, which becomes 0.
    for (const char* sw : {"gpbSW_Eth", "gpbSW_Com"}) {
        QComboBox* c = combo(sw);
        const int index = c->currentIndex();
        c->clear();
        c->addItems({text("Lang_Word_Close"), text("Lang_Word_Open")});
        c->setCurrentIndex(index < 0 ? 0 : index);
    }
    findChild<QLabel*>(QStringLiteral("txtSupport_PrtModelB"))->setText(text("Lang_Svc_ModelFixed"));
    findChild<QPushButton*>(QStringLiteral("btnIPOK"))->setText(text("Lang_All_00010007_11"));
    findChild<QPushButton*>(QStringLiteral("btnIPCancel"))->setText(text("Lang_All_00010008_11"));
}

// Reads the printer on the first showing only, so that hiding and showing the form again keeps
// what the user has entered. A direct call of ReadPrinter beforehand also counts as that read.
void TForm5::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!readDone_)
        ReadPrinter();
}

// Selects the first entry equal to `value`; with `ignoreCase`, "ab1" finds "AB1". Without a match
// the index becomes -1, which also empties the text of an editable combo, so a value the list
// lacks is not shown.
void TForm5::selectText(QComboBox* c, const QString& value, bool ignoreCase)
{
    const QString wanted = ignoreCase ? value.toUpper() : value;
    for (int i = 0; i < c->count(); ++i) {
        const QString item = ignoreCase ? c->itemText(i).toUpper() : c->itemText(i);
        if (item == wanted) {
            c->setCurrentIndex(i);
            return;
        }
    }
    c->setCurrentIndex(-1);
}

// Joins the names from IdentityFormModelList, which come first, with those of the model file if it
// exists. Blank parts are dropped, so "A,,B" gives A and B.
void TForm5::LoadModelList()
{
    QStringList models;
    for (const QString& m : IdentityFormModelList().split(u',')) {
        if (!m.trimmed().isEmpty())
            models << m;
    }
    if (QFileInfo::exists(idlist::ListFilePath(idlist::ListKind::ModelNames)))
        models << idlist::ReadList(idlist::ListKind::ModelNames, QString(), false);
    QComboBox* c = combo("cmbZHeadClose");
    c->clear();
    c->addItems(models);
    // Qt selects the first entry when items are added to an empty combo; this undoes it, so no
    // model appears chosen before one was read or picked. The other list loads do the same.
    c->setCurrentIndex(-1);
}

// Takes the manufacturer from the text of ComboBox1, so that combo must be set first. With no
// manufacturer the list stays empty.
void TForm5::LoadPrinterNames(bool read)
{
    QComboBox* c = combo("ComboBox2");
    c->clear();
    c->addItems(idlist::ReadList(idlist::ListKind::PrinterNames, combo("ComboBox1")->currentText(), false));
    c->setCurrentIndex(-1);
    if (read && printerNameRead_)
        selectText(c, *printerNameRead_, false);
}

// Fills the lists before the read, because selectText can only select entries that are already
// there. Values that arrived are shown even if a later field failed; the error box comes last.
void TForm5::ReadPrinter()
{
    // Set before the read, so a failed attempt is not repeated when the form is shown again.
    readDone_ = true;
    // 1. The rows the model has and the lists.
    if (ctx_.threeModel()) {
        // Disabling the tick box keeps the model out of the write request, because btnIPOKClick
        // leaves out disabled rows.
        for (const char* name : {"chkPrtName", "cmbZHeadClose", "btnZHeadClose"})
            findChild<QWidget*>(QLatin1String(name))->setEnabled(false);
    }
    for (const char* name : {"CheckBox2", "Label2", "ComboBox2", "Button2"})
        findChild<QWidget*>(QLatin1String(name))->setVisible(ctx_.prtModel0);
    LoadModelList();
    findChild<QLabel*>(QStringLiteral("txtSupport_PrtModelB"))->setVisible(ctx_.threeModel());
    combo("gpbSW_Eth")->setCurrentIndex(0);
    combo("gpbSW_Com")->setCurrentIndex(0);
    combo("ComboBox3")->clear();
    combo("ComboBox3")->addItems(idlist::ReadList(idlist::ListKind::HeadMakers, QString(), false));
    combo("ComboBox3")->setCurrentIndex(-1);
    combo("ComboBox1")->clear();
    combo("ComboBox1")->addItems(idlist::ReadList(idlist::ListKind::Manufacturers, QString(), false));
    combo("ComboBox1")->setCurrentIndex(-1);
    if (ctx_.screenModel()) {
        combo("ComboBox4")->clear();
        combo("ComboBox4")->addItems(idlist::ReadList(idlist::ListKind::ScreenNames, QString(), true));
        combo("ComboBox4")->setCurrentIndex(-1);
    }
    // 6. and 7. Which switches the model has.
    const struct {
        const char* items;
        const char* note;
        bool enabled;
    } switches[] = {{"gpbSW_Eth", "txtSupport_SW_Eth", ctx_.ethSwitchEnabled()},
                    {"gpbSW_Com", "txtSupport_SW_Com", ctx_.comSwitchEnabled()}};
    for (const auto& s : switches) {
        findChild<QLabel*>(QLatin1String(s.note))
            ->setText(text(s.enabled ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
        combo(s.items)->setEnabled(s.enabled);
    }
    // 2. to 7. The printer's values.
    identity::ReadResult r;
    {
        // The block ends the port scope before the results are handled, so no message box opens
        // while it is still held.
        ServicePortScope busy(host_);
        r = identity::ReadIdentity(ctx_);
    }
    if (!r.opened)
        return;
    if (r.model)
        selectText(combo("cmbZHeadClose"), *r.model, true);
    if (r.headMaker)
        selectText(combo("ComboBox3"), *r.headMaker, false);
    if (r.manufacturer)
        selectText(combo("ComboBox1"), *r.manufacturer, false);
    // Order matters: the manufacturer was selected above and the printer name is stored here,
    // since LoadPrinterNames uses both.
    printerNameRead_ = r.printerName;
    if (r.manufacturer)
        LoadPrinterNames(ctx_.readsPrinterName());
    if (r.screenName)
        selectText(combo("ComboBox4"), *r.screenName, false);
    if (r.ethOn)
        combo("gpbSW_Eth")->setCurrentIndex(*r.ethOn ? 1 : 0);
    if (r.comOn)
        combo("gpbSW_Com")->setCurrentIndex(*r.comOn ? 1 : 0);
    // Turns the failed field into the caption the user sees: "headMaker" leads to Label3 and so to
    // the text of that label. A non-empty ErrReadDataText takes precedence over the language text.
    if (!r.complete) {
        // The read-failure text follows the caption of the field whose read failed.
        const char* label = "";
        for (const auto& [field, name] : {std::pair{"model", "lblSubnetMask"}, std::pair{"headMaker", "Label3"},
                                          std::pair{"manufacturer", "Label1"}, std::pair{"printerName", "Label2"},
                                          std::pair{"screenName", "lblScreenName"}, std::pair{"ethSwitch", "lblSW_Eth"},
                                          std::pair{"comSwitch", "lblSW_Com"}}) {
            if (r.failedField == QLatin1String(field))
                label = name;
        }
        const auto* caption = findChild<QLabel*>(QLatin1String(label));
        const QString named = caption != nullptr ? caption->text().trimmed() : r.failedField;
        ShowServiceError(named + (ErrReadDataText.isEmpty() ? text("_Err_ReadData") : ErrReadDataText));
    }
}

// Presets both switches from the chosen model: open if it has the feature FTNNo_ZHeadClose, closed
// if not. The user can still change an enabled switch afterwards.
void TForm5::cmbZHeadCloseChange()
{
    const QString model = combo("cmbZHeadClose")->currentText();
    const int item = IsFeatureForModel(QLatin1String(FTNNo_ZHeadClose), model) ? 1 : 0;
    combo("gpbSW_Eth")->setCurrentIndex(item);
    combo("gpbSW_Com")->setCurrentIndex(item);
}

void TForm5::ComboBox1Change()
{
    // Another manufacturer has other printer names, so the list is refilled and the name read from
    // the printer is not selected again.
    LoadPrinterNames(false);
}

// Reminds the user that the printer names depend on the manufacturer; the focus stays where it is.
void TForm5::ComboBox2Enter()
{
    if (combo("ComboBox1")->currentText().isEmpty())
        core::showInfoBox(MsgTitleMessage, fixed(kIdentityTextPickMaker));
}

namespace {

// Refills an editable combo from its list and keeps what it shows, also a typed name the list lacks.
void reloadKeepingText(QComboBox* c, const QStringList& items)
{
    // Must be taken before clear(), which empties the text too.
    const QString shown = c->currentText();
    c->clear();
    c->addItems(items);
    const int at = c->findText(shown);
    c->setCurrentIndex(at);
    // Setting the index to -1 has emptied the line edit, so a typed name is put back by hand. With
    // "X" typed and only A and B in the list, the combo still shows "X".
    if (at < 0)
        c->setEditText(shown);
}

}  // namespace

void TForm5::ComboBox3Enter()
{
    reloadKeepingText(combo("ComboBox3"), idlist::ReadList(idlist::ListKind::HeadMakers, QString(), false));
}

void TForm5::ComboBox4Enter()
{
    reloadKeepingText(combo("ComboBox4"), idlist::ReadList(idlist::ListKind::ScreenNames, QString(), true));
}

// Runs the Enter handlers from focus events and passes the event on to the base class. `entered_`
// holds the combo being visited. Example: Tab into ComboBox2 sets it and shows the reminder box;
// the box takes the focus with ActiveWindowFocusReason, which leaves `entered_` alone, and the
// focus coming back for the same reason is ignored. Moving on to another widget clears it, so the
// next visit acts again.
bool TForm5::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    if (in || event->type() == QEvent::FocusOut) {
        QObject* owner = watched;
        if (qobject_cast<QLineEdit*>(watched) != nullptr && watched->parent() != nullptr)
            owner = watched->parent();
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that only comes back, because the window is active again (after a message box or another
        // program) or the combo's own list closed, is no entry: the user did not move to the combo. Each
        // entry acts once, so a box closing cannot give focus back and show itself again.
        const bool comesBack = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        if (!in) {
            if (!comesBack && entered_ == owner)
                entered_ = nullptr;
        } else if (!comesBack && entered_ != owner) {
            // Set before the handler runs, because a message box can cause further focus events
            // while the handler has not yet returned.
            entered_ = owner;
            const QString name = owner->objectName();
            if (name == QLatin1String("ComboBox2"))
                ComboBox2Enter();
            else if (name == QLatin1String("ComboBox3"))
                ComboBox3Enter();
            else if (name == QLatin1String("ComboBox4"))
                ComboBox4Enter();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the editor and then refreshes the combo that shows the list. The result of exec() is not
// needed, since the editor writes its changes at once, however it is closed. Printer names are
// stored per manufacturer, so that kind needs a manufacturer first.
void TForm5::EditList(idlist::ListKind kind)
{
    QString manufacturer;
    if (kind == idlist::ListKind::PrinterNames) {
        manufacturer = combo("ComboBox1")->currentText();
        if (manufacturer.isEmpty()) {
            core::showInfoBox(MsgTitleMessage, fixed(kIdentityTextPickMaker));
            return;
        }
    }
    {
        TForm4 editor(kind, manufacturer, this);
        editor.exec();
    }
    switch (kind) {
    case idlist::ListKind::Manufacturers: {
        QComboBox* c = combo("ComboBox1");
        const QString shown = c->currentText();
        c->clear();
        c->addItems(idlist::ReadList(kind, QString(), false));
        // If the shown manufacturer was deleted in the editor, findText gives -1 and the combo
        // ends up empty.
        c->setCurrentIndex(c->findText(shown));
        combo("ComboBox2")->clear();
        break;
    }
    case idlist::ListKind::ModelNames: {
        const QString shown = combo("cmbZHeadClose")->currentText();
        LoadModelList();
        combo("cmbZHeadClose")->setCurrentIndex(combo("cmbZHeadClose")->findText(shown));
        break;
    }
    case idlist::ListKind::PrinterNames:
        LoadPrinterNames(ctx_.readsPrinterName());
        break;
    case idlist::ListKind::HeadMakers:
    case idlist::ListKind::ScreenNames:
        break;  // reloaded when their combo is entered next
    }
}

// Collects the request, refuses an empty printer name, writes, and reports by status. The form
// closes only on Done; otherwise it stays open with the entries kept.
void TForm5::btnIPOKClick()
{
    identity::WriteRequest q;
    // Yields no value for a row that is hidden, disabled or not ticked. A ticked row with an empty
    // combo yields an empty string instead, so "leave alone" and "empty" stay distinct; the
    // printer name check below relies on that.
    const auto ticked = [this](const char* tick, const char* comboName) -> std::optional<QString> {
        QCheckBox* t = check(tick);
        if (t->isHidden() || !t->isEnabled() || !t->isChecked())
            return std::nullopt;
        return combo(comboName)->currentText().trimmed();
    };
    q.model = ticked("chkPrtName", "cmbZHeadClose");
    q.manufacturer = ticked("CheckBox1", "ComboBox1");
    q.printerName = ticked("CheckBox2", "ComboBox2");
    q.headMaker = ticked("CheckBox3", "ComboBox3");
    q.screenName = ticked("CheckBox4", "ComboBox4");
    // Read directly and not through `ticked`, which would leave these rows out because their tick
    // boxes are disabled.
    q.writeEth = check("chkSW_Eth")->isChecked();
    q.writeCom = check("chkSW_Com")->isChecked();
    q.ethOn = combo("gpbSW_Eth")->currentIndex() == 1;
    q.comOn = combo("gpbSW_Com")->currentIndex() == 1;
    if (q.printerName && q.printerName->isEmpty()) {
        ShowServiceError(fixed(kIdentityTextNameEmpty));
        return;
    }
    identity::WriteResult r;
    {
        ServicePortScope busy(host_);
        // Written tells the opener to connect again; it is set before the port is opened.
        Written = true;
        r = identity::WriteIdentity(ctx_, q);
    }
    switch (r.status) {
    case identity::Status::Done:
        ShowServiceInfo(fixed(kIdentityTextDone));
        accept();
        break;
    case identity::Status::PrinterNameEmpty:
        // Taken back because the input was refused, so the opener has no reason to connect again.
        // After OpenFailed and WriteFailed it stays true.
        Written = false;
        ShowServiceError(fixed(kIdentityTextNameEmpty));
        break;
    case identity::Status::InvalidInput:
        Written = false;  // nothing was sent
        ShowServiceError(fixed(kIdentityTextFailed) + QStringLiteral("\r\n") + text("Lang_Svc_IdentityNameRefused") +
                         QStringLiteral(" (") + r.field + u')');
        break;
    case identity::Status::OpenFailed:
        break;  // its box was shown
    case identity::Status::WriteFailed:
        ShowServiceError(fixed(kIdentityTextFailed));
        break;
    }
}
