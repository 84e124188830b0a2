// The network, parallel and serial port dialogs: each edits the port string of its kind for the selected
// model.
#include "tools/port_dialogs.h"

#include "core/dialog_service.h"
#include "core/mdlFunction.h"
#include "core/mdlFunctionUi.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/folders.h"
#include "platform/printer_link.h"
#include "platform/registry.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoVar.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Lets the user choose a network, parallel or serial port in one of three modal dialogs. Showing a
// dialog runs its FormShow, which sets the texts and loads the current values; the parallel and
// serial dialogs also list the devices anew. OK builds a port string from the fields and hands it
// to ApplyChosenPort, which changes the shared port settings and remembers the port for the model
// in `keyPrefix_`. Cancel leaves those settings alone. The dialogs are kept between showings, from
// CreatePortSettingDialogs to FreePortSettingDialogs.
Q_LOGGING_CATEGORY(lcPortDialogs, "tools.portdialogs")

QPointer<TfrmNetSet> frmNetSet;
QPointer<TfrmLPTSet> frmLPTSet;
QPointer<TfrmRS232Set> frmRS232Set;

namespace
{

// The narrowest edit, pixels: a short value still reads at a glance.
constexpr int kNarrowestEdit = 60;

constexpr int kPortKindCom = 2;
constexpr int kPortKindLpt = 3;
constexpr int kPortKindNet = 4;

QString lang(const char* key)
{
    return core::langText(QLatin1String(key));
}

// Icon and language font every port dialog takes when shown.
void dressDialog(QDialog* dialog)
{
    // The folder and the file name are joined without a separator, so exeDir() has to end in one
    // for the icon to be found.
    const QString icon = platform::exeDir() + QStringLiteral("icon/icon16.ico");
    if (QFileInfo::exists(icon))
        dialog->setWindowIcon(QIcon(icon));
    ApplyLanguageFont(dialog);
}

// A dialog whose note now wraps onto more lines grows to show it whole (it never shrinks under the user).
void growToFit(QDialog* dialog)
{
    if (dialog->layout() == nullptr)
        return;
    // Works the layout out now. Otherwise the height below would still come from the note's former
    // text or visibility.
    dialog->layout()->activate();
    const int width = dialog->width();
    // A wrapped label needs more height the narrower it is, so the height is asked for at the
    // present width. sizeHint serves layouts without such a label.
    const int height = dialog->layout()->hasHeightForWidth() ? dialog->layout()->totalHeightForWidth(width)
                                                             : dialog->sizeHint().height();
    dialog->resize(width, std::max(dialog->height(), height));
}

QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    // The object name is a lookup key: FormShow and InitLanguage find the widget by it and use the
    // result without a null test, so a name must be changed in both places.
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items = {})
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The note under a device list: none found, or the group to join for the selected device.
QString deviceNote(const QList<PortDevice>& devices, int index, const char* noneKey)
{
    // An empty list is handled first, as it has no index to look up. After that a note appears
    // only for a valid row that cannot be opened; index -1 gives none.
    if (devices.isEmpty())
        return lang(noneKey);
    if (index < 0 || index >= devices.size() || devices[index].canOpen)
        return QString();
    // The text needs %1 for the path and %2 for the group. Both are filled in one pass, so a
    // percent sign in a path is not taken for a placeholder.
    return lang("FormPort_JoinGroup").arg(devices[index].path, devices[index].group);
}

QString deviceRoot(const PortDeviceSource& source)
{
    return source.root.isEmpty() ? QString::fromStdString(printer_link::deviceFolder()) : source.root;
}

} // namespace

// Makes `port` the active port and stores it as the last one of its kind. An unknown kind returns
// before anything is changed. `displayName` is the model name from which the key for remembering
// the port is made.
void ApplyChosenPort(int kind, const QString& displayName, const QString& port)
{
    switch (kind) {
    case kPortKindCom:
        ComPortSetting = port;
        break;
    case kPortKindLpt:
        LptPortSetting = port;
        break;
    case kPortKindNet:
        NetPortSetting = port;
        break;
    default:
        return;
    }
    PortSetting = port;
    // Without ZumoVar the choice still holds for this session through the globals above, but it is
    // not stored.
    if (ZumoVar != nullptr) {
        if (ZumoVar->DevPrt)
            ZumoVar->DevPrt->PortName = port;
        const QString key = ZumoVar->GetLastPrtPortKey(displayName);
        // An empty key would file the port under no model, so it is only logged; the port itself
        // stays chosen.
        if (key.isEmpty())
            qCWarning(lcPortDialogs) << "model name not usable as a key; port not remembered:" << displayName;
        else
            ZumoVar->WriteSysPmValue(ZumoVar->LastPrtPortSection, key, port);
    }
    // Marks the port as not open, so the next user that checks the flag, such as PortScope in the
    // identity code, opens it again and does not go on with the link of the former setting.
    PortIsOpen = 0;
}

// ---- Network ----

TfrmNetSet::TfrmNetSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNetSet"));
    setModal(true);
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "lblIP"), 0, 0);
    auto* address = new QHBoxLayout;
    // Start values, which stay visible only while ShowCurrentPort finds no network port to show.
    const char* design[4] = {"10", "0", "20", "222"};
    // One validator serves all five edits and belongs to the dialog. It limits the characters
    // only; an empty edit or a number that is too large is left to the checks on OK.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 4; ++i) {
        ip_[i] = new QLineEdit(QLatin1String(design[i]), this);
        ip_[i]->setObjectName(QStringLiteral("txtIP%1").arg(i + 1));
        ip_[i]->setMaxLength(3);
        ip_[i]->setValidator(digits); // pasted text too: digits only
        // Sends the edit's keys and context menu through eventFilter, which handles dots and the
        // pasting of whole addresses.
        ip_[i]->installEventFilter(this);
        // Room for three digits, not for a line of text: the address reads as one group (yet no edit is
        // narrower than kNarrowestEdit).
        ip_[i]->setFixedWidth(
            std::max(kNarrowestEdit, ip_[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12));
        if (i > 0)
            address->addWidget(new QLabel(QStringLiteral("."), this));
        address->addWidget(ip_[i]);
    }
    address->addStretch(1);
    grid->addLayout(address, 0, 1);
    grid->addWidget(makeLabel(this, "lblSubnetMask"), 1, 0);
    port_ = new QLineEdit(QStringLiteral("9100"), this);
    port_->setObjectName(QStringLiteral("edtSubnetMask"));
    port_->setMaxLength(5);
    port_->setFixedWidth(std::max(kNarrowestEdit, port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12));
    port_->setValidator(digits);
    port_->installEventFilter(this);
    grid->addWidget(port_, 1, 1, Qt::AlignLeft);
    auto* ok = makeButton(this, "btnIPOK");
    auto* cancel = makeButton(this, "btnIPCancel");
    // Return in an edit presses this button, which is why eventFilter lets keys through that type
    // nothing printable.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { btnIPOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnIPCancelClick(); });
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttonRow(ok, cancel));
}

// Tries the port remembered for this model, then the active port, then the last network port, and
// shows the first that parses as a network port. An active serial port is thus passed over. If
// none parses, the edits keep the text they have.
void TfrmNetSet::ShowCurrentPort()
{
    QStringList candidates;
    if (ZumoVar != nullptr) {
        const QString key = ZumoVar->GetLastPrtPortKey(keyPrefix_);
        if (!keyPrefix_.isEmpty() && !key.isEmpty())
            candidates << ZumoVar->ReadSysPmValue(ZumoVar->LastPrtPortSection, key);
    }
    candidates << PortSetting << NetPortSetting;
    for (const QString& port : candidates) {
        const std::optional<NetPortFields> f = ParseNetPortString(port);
        if (!f)
            continue;
        const QString parts[4] = {f->a, f->b, f->c, f->d};
        for (int i = 0; i < 4; ++i)
            ip_[i]->setText(parts[i]);
        port_->setText(f->port);
        return;
    }
}

void TfrmNetSet::FormShow()
{
    // Runs at each showing, so digits typed before an earlier Cancel are replaced by the stored
    // address when there is one.
    ShowCurrentPort();
    setWindowTitle(lang("FormETH_Caption"));
    findChild<QLabel*>(QStringLiteral("lblIP"))->setText(lang("lblIP"));
    findChild<QLabel*>(QStringLiteral("lblSubnetMask"))->setText(lang("FormETH_lblPort"));
    findChild<QPushButton*>(QStringLiteral("btnIPOK"))->setText(lang("FormCOM_btnOK"));
    findChild<QPushButton*>(QStringLiteral("btnIPCancel"))->setText(lang("FormCOM_btnCancel"));
    dressDialog(this);
}

void TfrmNetSet::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

NetPortFields TfrmNetSet::fields() const
{
    return {ip_[0]->text(), ip_[1]->text(), ip_[2]->text(), ip_[3]->text(), port_->text()};
}

void TfrmNetSet::btnIPOKClick()
{
    // The index counts from 0 and is negative when all four parts are good. The message counts
    // from 1, so index 2 is reported as part 3. The early return keeps the dialog open with the
    // bad part selected.
    const int bad = FirstBadAddressPart(fields());
    if (bad >= 0) {
        core::showErrorBox(MsgTitleError, ReplaceFirst(lang("FormETH_ErrAddressPart"), u"{0}",
                                                       QString::number(bad + 1)));
        ip_[bad]->setFocus(Qt::OtherFocusReason);
        ip_[bad]->selectAll();
        return;
    }
    // The address has passed by now, so a string that is still refused is reported as a fault of
    // the port number.
    const QString port = BuildNetPortString(fields());
    if (!IsValidPortString(port)) {
        core::showErrorBox(MsgTitleError, lang("FormETH_ErrPort"));
        return;
    }
    // Applied before accept(), so the new port is already in force when the dialog reports
    // success.
    ApplyChosenPort(kPortKindNet, keyPrefix_, port);
    accept();
}

void TfrmNetSet::btnIPCancelClick()
{
    reject();
}

// Compares pointers, and gives -1 for the port edit or any other object. Callers use that to keep
// the address-only handling away from the port edit.
int TfrmNetSet::addressIndex(const QObject* edit) const
{
    for (int i = 0; i < 4; ++i) {
        if (ip_[i] == edit)
            return i;
    }
    return -1;
}

void TfrmNetSet::PasteInto(QLineEdit* edit)
{
    const QString text = QGuiApplication::clipboard()->text();
    if (const std::optional<QStringList> parts = SplitPastedAddress(text); parts && addressIndex(edit) >= 0) {
        for (int i = 0; i < 4; ++i)
            ip_[i]->setText(parts->at(i));
        ip_[3]->setFocus(Qt::OtherFocusReason);
        return;
    }
    edit->paste();  // the validator keeps it to digits
}

bool TfrmNetSet::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // This event is answered in full here and true is returned, so the edit does not open a second
    // menu of its own.
    if (event->type() == QEvent::ContextMenu && edit != nullptr) {
        // The edit's own menu, its paste taking a whole address as the paste key does.
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        // The paste item: named so by newer Qt versions, else known by the paste shortcut it shows.
        const QString pasteKeys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String("edit-paste") || action->text().endsWith(pasteKeys)) {
                // Removes the edit's own paste connection; otherwise the text would be pasted once
                // by the edit and once more by PasteInto.
                action->disconnect();
                connect(action, &QAction::triggered, this, [this, edit] { PasteInto(edit); });
            }
        }
        // exec waits until the menu closes, so the chosen action has run before the menu is
        // destroyed at the end of this block.
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the character rules and covers each paste shortcut of the platform, so a
        // whole address is split however it is pasted by key.
        if (edit != nullptr && key->matches(QKeySequence::Paste)) {
            PasteInto(edit);
            return true;
        }
        const QString text = key->text();
        // A dot ends an address part: the next edit takes the following digits, in place of its text.
        const int part = addressIndex(watched);
        // In the fourth part the dot is swallowed without moving on. In the port edit the index is
        // -1, so a dot falls through to the character test below.
        if (part >= 0 && text == QLatin1String(".")) {
            if (part < 3) {
                ip_[part + 1]->setFocus(Qt::TabFocusReason);
                ip_[part + 1]->selectAll();
            }
            return true;
        }
        // Typed characters pass only when CheckImportNumber lets them. Keys that type nothing printable
        // (Tab, arrows, Escape, Return) move the focus or act on the dialog, and shortcuts (Ctrl+A, Ctrl+V)
        // act on the edit; pasted text is held to digits by the edit's validator.
        const bool shortcut =
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
        // The empty test must come first, as at(0) needs a character. Return does carry text, a
        // control character, which isPrint rejects, so it still reaches the default button.
        const bool typesText = !text.isEmpty() && text.at(0).isPrint();
        if (!shortcut && typesText && !NetEditKeyAccepted(text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- Parallel ----

TfrmLPTSet::TfrmLPTSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLPTSet"));
    setModal(true);
    list_ = makeCombo(this, "cbbLPT");
    list_->setMinimumContentsLength(12);
    setMinimumWidth(280); // room for the caption
    note_ = makeLabel(this, "lblPortNote");
    note_->setWordWrap(true);
    ok_ = makeButton(this, "btnOK");
    auto* cancel = makeButton(this, "btnCancel");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(list_, &QComboBox::currentIndexChanged, this, [this] { ShowDeviceNote(); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(list_);
    v->addWidget(note_);
    v->addLayout(buttonRow(ok_, cancel));
}

void TfrmLPTSet::InitLanguage()
{
    setWindowTitle(lang("FormLPT_Caption"));
    ok_->setText(lang("FormCOM_btnOK"));
    findChild<QPushButton*>(QStringLiteral("btnCancel"))->setText(lang("FormCOM_btnCancel"));
}

void TfrmLPTSet::FormShow()
{
    InitLanguage();
    // The rows are added in the order of `devices_`, so a row number is also an index into it.
    // ShowDeviceNote relies on this.
    devices_ = ListPortDevices(PortDeviceKind::Parallel, deviceRoot(source_), source_.access);
    {
        // Clearing and filling move the current index, and each move would run ShowDeviceNote on a
        // half-filled list. The note is worked out once, after the fill.
        const QSignalBlocker block(list_);
        list_->clear();
        for (const PortDevice& d : devices_)
            list_->addItem(d.portName, d.path);
        list_->setCurrentIndex(devices_.isEmpty() ? -1 : 0);
    }
    for (int i = 0; i < devices_.size(); ++i)
        list_->setItemData(i, devices_[i].path, Qt::ToolTipRole);
    // With no device there is nothing to choose, so OK is disabled and the note says why.
    ok_->setEnabled(!devices_.isEmpty());
    ShowDeviceNote();
    dressDialog(this);
}

void TfrmLPTSet::ShowDeviceNote()
{
    const QString note = deviceNote(devices_, list_->currentIndex(), "FormLPT_NoDevice");
    note_->setText(note);
    // An empty note is hidden so that it takes no room. This has to come before growToFit, which
    // measures the layout as it then stands.
    note_->setVisible(!note.isEmpty());
    growToFit(this);
}

void TfrmLPTSet::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmLPTSet::btnOKClick()
{
    if (list_->currentIndex() < 0)
        return;
    // The port string is built from the text shown, the "LPTn" name. Adding anything to the row
    // text would therefore change the port; the device path is kept in the item data and the
    // tooltip.
    ApplyChosenPort(kPortKindLpt, keyPrefix_, BuildLptPortString(list_->currentText()));
    accept();
}

void TfrmLPTSet::btnCancelClick()
{
    reject();
}

// ---- Serial ----

TfrmRS232Set::TfrmRS232Set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRS232Set"));
    setModal(true);
    port_ = makeCombo(this, "cbbComNO");
    port_->setMinimumContentsLength(36);
    // Sizes the list by its 36 characters and not by its longest row, so a long stable name does
    // not widen the dialog.
    port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    baud_ = makeCombo(this, "cbbBaudRate", SerialBaudRates());
    dataBits_ = makeCombo(this, "cbbDataBits", SerialDataBits());
    // Three blank rows hold the places; InitLanguage fills in the words by position. Here row 0 is
    // none, 1 odd and 2 even, and the row number is what goes into the port fields.
    parity_ = makeCombo(this, "cbbParity", {QString(), QString(), QString()});
    stopBits_ = makeCombo(this, "cbbStopBits", SerialStopBits());
    flow_ = makeCombo(this, "cbbFlowControl", {QString(), QString(), QString()});
    note_ = makeLabel(this, "lblPortNote");
    note_->setWordWrap(true);

    auto* grid = new QGridLayout;
    // Each name serves both as the label's object name and as the key of its text, so InitLanguage
    // needs no second table.
    const std::pair<const char*, QComboBox*> rows[] = {
        {"FormCOM_lblComNO", port_}, {"lblBaudRate", baud_},     {"lblDataBits", dataBits_},
        {"lblParity", parity_},      {"lblStopBits", stopBits_}, {"FormCOM_lblFlowControl", flow_}};
    int row = 0;
    for (const auto& [labelName, combo] : rows) {
        grid->addWidget(makeLabel(this, labelName), row, 0);
        grid->addWidget(combo, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    ok_ = makeButton(this, "btnOK");
    auto* cancel = makeButton(this, "btnCancel");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    // Each change is remembered at once (cbbComNOChange ... cbbFlowControlChange).
    connect(port_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 comes when the list has no selection. `portName_` is then left as it was,
        // so the last choice is not lost.
        if (i >= 0 && i < devices_.size())
            portName_ = devices_[i].path;
        ShowDeviceNote();
    });
    // These connections come after the lists were filled, so the filling itself does not overwrite
    // the remembered rows; FormShow puts those back.
    connect(baud_, &QComboBox::currentIndexChanged, this, [this](int i) { baudIndex_ = i; });
    connect(dataBits_, &QComboBox::currentIndexChanged, this, [this](int i) { dataBitsIndex_ = i; });
    connect(parity_, &QComboBox::currentIndexChanged, this, [this](int i) { parityIndex_ = i; });
    connect(stopBits_, &QComboBox::currentIndexChanged, this, [this](int i) { stopBitsIndex_ = i; });
    connect(flow_, &QComboBox::currentIndexChanged, this, [this](int i) { flowIndex_ = i; });

    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addWidget(note_);
    v->addLayout(buttonRow(ok_, cancel));
}

void TfrmRS232Set::InitLanguage()
{
    setWindowTitle(lang("FormCOM_Caption"));
    for (const char* name : {"FormCOM_lblComNO", "lblBaudRate", "lblDataBits", "lblParity", "lblStopBits",
                             "FormCOM_lblFlowControl"})
        findChild<QLabel*>(QLatin1String(name))->setText(lang(name));
    const char* parity[] = {"FormCOM_ParityNone", "FormCOM_ParityOdd", "FormCOM_ParityEven"};
    const char* flow[] = {"FormCOM_FlowNone", "FormCOM_FlowRtsCts", "FormCOM_FlowXonXoff"};
    // Changing an item's text leaves the selected row alone, so the words can be set again at each
    // showing without losing the choice.
    for (int i = 0; i < 3; ++i) {
        parity_->setItemText(i, lang(parity[i]));
        flow_->setItemText(i, lang(flow[i]));
    }
    ok_->setText(lang("FormCOM_btnOK"));
    findChild<QPushButton*>(QStringLiteral("btnCancel"))->setText(lang("FormCOM_btnCancel"));
}

void TfrmRS232Set::FormShow()
{
    InitLanguage();
    devices_ = ListPortDevices(PortDeviceKind::Serial, deviceRoot(source_), source_.access);
    // Starts with the first device and moves to the remembered one if it is still there. If
    // /dev/ttyUSB1 was chosen and has been unplugged, row 0 is selected; with no devices the value
    // stays -1.
    int selected = devices_.isEmpty() ? -1 : 0;
    for (int i = 0; i < devices_.size(); ++i) {
        if (devices_[i].path == portName_)
            selected = i;
    }
    {
        // Without this block the first row added would run the change handler and overwrite
        // `portName_` with the first device.
        const QSignalBlocker block(port_);
        port_->clear();
        for (const PortDevice& d : devices_)
            port_->addItem(d.label(), d.path);
        port_->setCurrentIndex(selected);
    }
    // The handler was blocked, so the selection is recorded here. With no devices the old name
    // stays and is selected again once its device is back.
    if (selected >= 0)
        portName_ = devices_[selected].path;
    // The rows are copied first because setCurrentIndex runs the handlers that write these
    // members. The two arrays must keep the same order.
    const int kept[] = {baudIndex_, dataBitsIndex_, parityIndex_, stopBitsIndex_, flowIndex_};
    QComboBox* lists[] = {baud_, dataBits_, parity_, stopBits_, flow_};
    for (int i = 0; i < 5; ++i)
        lists[i]->setCurrentIndex(kept[i]);
    ok_->setEnabled(!devices_.isEmpty());
    ShowDeviceNote();
    dressDialog(this);
}

void TfrmRS232Set::ShowDeviceNote()
{
    const QString note = deviceNote(devices_, port_->currentIndex(), "FormCOM_NoDevice");
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
    growToFit(this);
}

void TfrmRS232Set::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

SerialPortFields TfrmRS232Set::fields() const
{
    SerialPortFields f;
    // Takes the path from the item data, since the shown label may carry the node in brackets, as
    // in "name (ttyUSB0)". With no row selected this is empty, and btnOKClick then does nothing.
    f.name = port_->currentData().toString();
    f.baud = baud_->currentText();
    // Parity and flow control are passed as row numbers because their texts change with the
    // language; the other lists pass the text itself.
    f.parity = parity_->currentIndex();
    f.dataBits = dataBits_->currentText();
    f.stopBits = stopBits_->currentText();
    f.flow = flow_->currentIndex();
    return f;
}

void TfrmRS232Set::btnOKClick()
{
    const SerialPortFields f = fields();
    if (f.name.isEmpty())
        return;
    // Comes before the registry write, so a failure there is only logged and the chosen port still
    // applies.
    ApplyChosenPort(kPortKindCom, keyPrefix_, BuildSerialPortString(f));
    // The port's defaults for the system; a key that cannot be written is not reported.
    if (!platform::writeRegistryString(QLatin1String(kSerialPortsRegistryKey), SerialPortName(f.name),
                                       SerialRegistryValue(f)))
        qCInfo(lcPortDialogs) << "serial port defaults not written for" << f.name;
    accept();
}

void TfrmRS232Set::btnCancelClick()
{
    reject();
}

// ---- Life time ----

void CreatePortSettingDialogs(QWidget* parent)
{
    // The pointers turn null when a dialog is deleted, also by its parent. A repeated call
    // therefore keeps living dialogs and makes only those that are gone.
    if (!frmNetSet)
        frmNetSet = new TfrmNetSet(parent);
    if (!frmLPTSet)
        frmLPTSet = new TfrmLPTSet(parent);
    if (!frmRS232Set)
        frmRS232Set = new TfrmRS232Set(parent);
}

void FreePortSettingDialogs()
{
    // Deleting a dialog also clears its pointer, and deleting null does nothing, so this can run
    // twice or after the parent has already deleted the dialogs.
    delete frmNetSet.data();
    delete frmLPTSet.data();
    delete frmRS232Set.data();
}
