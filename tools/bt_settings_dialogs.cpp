// The Bluetooth dialogs: the advanced-settings grid, the Bluetooth module settings and the service-mask window.
#include "tools/bt_settings_dialogs.h"

#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "core/waits.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlDevPrt.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "tools/service_dialog_common.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

// Receives the option replies that selectReply cannot match; they are logged and not shown to the
// user.
Q_LOGGING_CATEGORY(lcBtDialogs, "tools.bluetooth")

namespace {

// Lets a caller pass its own device and otherwise takes the current one. The result can still be
// null, so the handlers test it before use.
TDevPrt* deviceOr(TDevPrt* given)
{
    if (given != nullptr)
        return given;
    return CurrentDevPrt();
}

QString text(const char* key)
{
    return core::langText(QLatin1String(key));
}

QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter in a line edit from pressing one of these buttons, which QDialog would otherwise
    // treat as auto-default.
    b->setAutoDefault(false);
    return b;
}

// The option rows: label, combo and word, with the BtOptionWords entries of their value pair.
struct OptionRow {
    // Object names of the row's label and combo, used again for findChild when captions and
    // visibility are set.
    const char* label;
    const char* combo;
    // Key of the row's caption in the language texts.
    const char* labelKey;
    int firstWord;  // BtOptionWords: values at firstWord, +1; captions at +2, +3
};
// The row number is shared: combos_, words_, the flags in ApplyFeatures and the calls in
// btnGetClick and btnSetClick all use 0 for simple pairing, 1 for multiconn and 2 for randomaddr.
// Each row takes four words, so row 1 has its values at 4 and 5 and its captions at 6 and 7.
constexpr OptionRow kOptionRows[3] = {
    {"lblbt_simple_pairing", "cmbbt_simple_pairing", "Lang_Word_simple_pairing", 0},
    {"lblbt_multiconn", "cmbbt_multiconn", "Lang_Word_multiconn", 4},
    {"lblbt_randomaddr", "cmbbt_randomaddr", "Lang_Word_randomaddr", 8},
};

// The failure of a Bluetooth write as its error box.
void showFailure(const btset::Result& r)
{
    // Other states pass without a box. When the port did not open, the device object has already
    // shown its own.
    if (r.status == btset::Status::WriteFailed)
        ShowServiceError(WriteFailedText(r.failed));
}

}  // namespace

// ---- Advanced settings ----

TfrmAdvancedSettings::TfrmAdvancedSettings(ToolHost* host, TDevPrt* dev, QWidget* parent)
    : QDialog(parent), host_(host), dev_(dev)
{
    setObjectName(QStringLiteral("frmAdvancedSettings"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    auto* bt = makeButton(this, "btnSetBTFunction");
    connect(bt, &QPushButton::clicked, this, [this] { btnSetBTFunctionClick(); });
    // Three columns; a button takes the next place only when its feature holds.
    int placed = 0;
    // Places fill row by row: the counter 0 gives row 0, column 0, and 3 would give row 1, column
    // 0. The comma puts placement and counting into one statement, so a skipped button uses up no
    // place.
    if (IsFeature(QLatin1String(FTNNo_Bluetooth_0_SetBTFun)))
        grid->addWidget(bt, placed / 3, placed % 3), ++placed;
    else
        bt->hide();
    PrepareServiceDialog(this);
    ApplyLanguage();
}

void TfrmAdvancedSettings::ApplyLanguage()
{
    setWindowTitle(text("Lang_Word_AdvancedS1"));
    findChild<QPushButton*>(QStringLiteral("btnSetBTFunction"))->setText(text("Lang_Word_SetBTFunction"));
}

void TfrmAdvancedSettings::btnSetBTFunctionClick()
{
    // With no rows given, the settings dialog takes those of the current model. It is modal and
    // lives on the stack, so it is gone when this handler returns.
    TfrmSet_Bt_1 dialog(host_, dev_, std::nullopt, this);
    dialog.exec();
}

// ---- Bluetooth settings ----

TfrmSet_Bt_1::TfrmSet_Bt_1(ToolHost* host, TDevPrt* dev, std::optional<btset::BtRows> rows, QWidget* parent)
    : QDialog(parent), host_(host), dev_(deviceOr(dev)), rows_(rows ? *rows : btset::BtRows::ForCurrentModel())
{
    // The device and the rows were fixed in the initializer list; a later change of the current
    // device or model does not reach an open dialog.
    setObjectName(QStringLiteral("frmSet_Bt_1"));
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int line = 0;
    // All rows are created whatever the model offers. ApplyFeatures hides the ones that do not
    // apply, so the lookups by name always find their widget.
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(kOptionRows[i].label));
        combos_[i] = new QComboBox(this);
        combos_[i]->setObjectName(QLatin1String(kOptionRows[i].combo));
        grid->addWidget(l, line, 0);
        grid->addWidget(combos_[i], line++, 1);
    }
    auto* maskLabel = new QLabel(this);
    maskLabel->setObjectName(QStringLiteral("lblbt_svcmask"));
    mask_ = new QLineEdit(this);
    mask_->setObjectName(QStringLiteral("edtbt_svcmask"));
    mask_->setMaxLength(16);
    grid->addWidget(maskLabel, line, 0);
    grid->addWidget(mask_, line++, 1);
    auto* versionLabel = new QLabel(this);
    versionLabel->setObjectName(QStringLiteral("lblBt_get_version"));
    version_ = new QLineEdit(this);
    version_->setObjectName(QStringLiteral("edtBt_get_version"));
    grid->addWidget(versionLabel, line, 0);
    grid->addWidget(version_, line++, 1);
    v->addLayout(grid);
    auto* actions = new QHBoxLayout;
    auto* ota = makeButton(this, "btnBt_enter_ota");
    auto* reset = makeButton(this, "btnBt_para_reset");
    actions->addWidget(ota);
    actions->addWidget(reset);
    actions->addStretch(1);
    v->addLayout(actions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* get = makeButton(this, "btnGet");
    auto* set = makeButton(this, "btnSet");
    set->setEnabled(false);  // until a read has been made once
    buttons->addWidget(get);
    buttons->addWidget(set);
    v->addLayout(buttons);
    connect(get, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(set, &QPushButton::clicked, this, [this] { btnSetClick(); });
    connect(ota, &QPushButton::clicked, this, [this] { btnBt_enter_otaClickClick(); });
    connect(reset, &QPushButton::clicked, this, [this] { btnBt_para_resetClick(); });
    PrepareServiceDialog(this);
    ApplyLanguage();
}

// Also completes construction: it fills words_ and the combos, without which selectedValue and
// selectReply have nothing to compare, and ends by applying the visible rows.
void TfrmSet_Bt_1::ApplyLanguage()
{
    const QString title = text("Lang_Word_SetBTFunction");
    setWindowTitle(title);
    // The captions of the value pairs are the open and close texts; the printer-state object keeps them.
    const QString open = text("Lang_Word_Open");
    const QString close = text("Lang_Word_Close");
    for (int i = 0; i < 3; ++i) {
        const int base = kOptionRows[i].firstWord;
        // Captions are stored first and the row's four words copied afterwards, so words_ holds
        // the new captions. For row 1, entries 6 and 7 are set and then 4 to 7 copied. Without the
        // printer-state object, the built-in enable and disable values are used.
        if (ZumoVar != nullptr) {
            ZumoVar->BtOptionWords[std::size_t(base + 2)] = open;
            ZumoVar->BtOptionWords[std::size_t(base + 3)] = close;
            for (int k = 0; k < 4; ++k)
                words_[std::size_t(i)][std::size_t(k)] = ZumoVar->BtOptionWords[std::size_t(base + k)];
        } else {
            words_[std::size_t(i)] = {QLatin1String(btset::kEnable), QLatin1String(btset::kDisable), open, close};
        }
        findChild<QLabel*>(QLatin1String(kOptionRows[i].label))->setText(text(kOptionRows[i].labelKey));
        // Remembered before clear() empties the combo, to restore the choice after refilling.
        const QString shown = combos_[i]->currentText();
        combos_[i]->clear();
        combos_[i]->addItems({words_[std::size_t(i)][2], words_[std::size_t(i)][3]});
        // Filling an empty combo makes Qt select its first item. For a fresh combo `shown` is
        // empty and findText returns -1, which undoes that, so no option looks chosen before a
        // reply or the user sets it.
        combos_[i]->setCurrentIndex(combos_[i]->findText(shown));
    }
    findChild<QLabel*>(QStringLiteral("lblbt_svcmask"))->setText(text("Lang_Word_svcmask"));
    findChild<QLabel*>(QStringLiteral("lblBt_get_version"))->setText(text("Lang_Word_bt_version"));
    findChild<QPushButton*>(QStringLiteral("btnBt_enter_ota"))->setText(text("Lang_IntoUpdate"));
    findChild<QPushButton*>(QStringLiteral("btnBt_para_reset"))->setText(text("Lang_bt_para_reset"));
    findChild<QPushButton*>(QStringLiteral("btnGet"))->setText(text("Lang_Word_Read"));
    findChild<QPushButton*>(QStringLiteral("btnSet"))->setText(text("Lang_Word_SetButton"));
    // The version is display only; btnGetClick fills it in.
    version_->setReadOnly(true);
    version_->setEnabled(false);
    ApplyFeatures();
}

// Hides the rows the model lacks. The hidden state matters beyond the looks: CheckSvcMask and
// btnSetClick test mask_->isHidden() to decide whether the mask counts.
void TfrmSet_Bt_1::ApplyFeatures()
{
    const bool options[3] = {rows_.simplePairing, rows_.multiConn, rows_.randomAddr};
    for (int i = 0; i < 3; ++i) {
        findChild<QLabel*>(QLatin1String(kOptionRows[i].label))->setVisible(options[i]);
        combos_[i]->setVisible(options[i]);
    }
    findChild<QLabel*>(QStringLiteral("lblbt_svcmask"))->setVisible(rows_.svcMask);
    mask_->setVisible(rows_.svcMask);
    findChild<QLabel*>(QStringLiteral("lblBt_get_version"))->setVisible(rows_.version);
    version_->setVisible(rows_.version);
    findChild<QPushButton*>(QStringLiteral("btnBt_enter_ota"))->setVisible(rows_.enterOta);
    findChild<QPushButton*>(QStringLiteral("btnBt_para_reset"))->setVisible(rows_.paraReset);
}

// Turns the shown caption back into the value for the printer: the open caption gives w[0], the
// close caption w[1]. An empty string means that nothing is chosen.
QString TfrmSet_Bt_1::selectedValue(int row) const
{
    const QString caption = combos_[row]->currentText();
    const auto& w = words_[std::size_t(row)];
    // Tested before the captions, so that a caption with an empty text could not match a combo
    // without a choice.
    if (caption.isEmpty())
        return QString();
    if (caption == w[2])
        return w[0];
    if (caption == w[3])
        return w[1];
    return QString();
}

// The reverse of selectedValue: finds the caption for a reply. A row without a reply, or with one
// that matches neither value, keeps its present choice.
void TfrmSet_Bt_1::selectReply(int row, const std::optional<QString>& reply)
{
    if (!reply)
        return;
    const auto& w = words_[std::size_t(row)];
    // Simple pairing is compared exactly; the other two without case.
    const Qt::CaseSensitivity cs = row == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (reply->compare(w[0], cs) == 0)
        combos_[row]->setCurrentIndex(combos_[row]->findText(w[2]));
    else if (reply->compare(w[1], cs) == 0)
        combos_[row]->setCurrentIndex(combos_[row]->findText(w[3]));
    else
        qCInfo(lcBtDialogs) << "Bluetooth option reply not understood:" << reply->left(32);
}

// Opens the port once for the whole read and shows what came back, even when the read broke off
// part-way. Rows without an answer keep their former contents.
void TfrmSet_Bt_1::btnGetClick()
{
    if (dev_ == nullptr)
        return;
    ServicePortScope busy(host_);
    if (!dev_->OpenPort(true))
        return;
    const btset::BtReadResult r = btset::ReadAll(rows_, *dev_);
    selectReply(0, r.simplePairing);
    selectReply(1, r.multiConn);
    selectReply(2, r.randomAddr);
    if (r.svcMask)
        mask_->setText(*r.svcMask);
    if (r.version)
        version_->setText(*r.version);
    // Enabled after an incomplete read as well; a port that does not open returns earlier and
    // leaves the button as it was.
    findChild<QPushButton*>(QStringLiteral("btnSet"))->setEnabled(true);
    dev_->ClosePort(true);
    // The rows after the one that did not answer were not read: the user learns which.
    if (!r.complete)
        ShowServiceError(ReadFailedText(r.failedWord));
}

// A mask the user cannot see or edit counts as valid, so it does not block writing the other
// options. isHidden() is used because isVisible() would also be false while the dialog itself is
// not shown.
bool TfrmSet_Bt_1::CheckSvcMask()
{
    if (mask_->isHidden() || !mask_->isEnabled() || btset::IsValidSvcMask(mask_->text()))
        return true;
    ShowServiceInfo(text("Lang_bt_svcmask_IsNotValid"));
    return false;
}

void TfrmSet_Bt_1::btnSetClick()
{
    if (dev_ == nullptr || !CheckSvcMask())
        return;
    // Works on a copy, so leaving out the mask for this write does not change the dialog's own
    // rows.
    btset::BtRows rows = rows_;
    rows.svcMask = rows_.svcMask && !mask_->isHidden() && mask_->isEnabled();
    btset::BtValues values;
    values.simplePairing = selectedValue(0);
    values.multiConn = selectedValue(1);
    values.randomAddr = selectedValue(2);
    values.svcMask = mask_->text().trimmed();
    btset::Result r;
    {
        // The block ends the scope object's life before the switch, so it does not span the
        // message boxes below. The other write handlers use the same pattern.
        ServicePortScope busy(host_);
        r = btset::WriteAll(rows, values, *dev_);
    }
    switch (r.status) {
    case btset::Status::Done:
        ShowServiceInfo(text("msgSSC") + QStringLiteral("\r\n") + text("msgSRP"));
        break;
    // WriteAll can refuse the values itself; the user then gets the same text as from
    // CheckSvcMask.
    case btset::Status::InvalidInput:
        ShowServiceInfo(text("Lang_bt_svcmask_IsNotValid"));
        break;
    case btset::Status::OpenFailed:
        break;  // the device object showed its box
    case btset::Status::WriteFailed:
        showFailure(r);
        break;
    }
}

// Passes false as the second argument of EnterOta, where BtEnterOtaFromMenu passes true, so the
// two calls should not be merged without looking at that parameter.
void TfrmSet_Bt_1::btnBt_enter_otaClickClick()
{
    if (dev_ == nullptr)
        return;
    btset::Result r;
    {
        ServicePortScope busy(host_);
        r = btset::EnterOta(*dev_, false);
    }
    if (r.status == btset::Status::Done)
        ShowServiceInfo(text("Lang_EnterOTAUpdate"));
    else
        showFailure(r);
}

// The open fields are not refreshed after the reset; the user has to read again to see the
// printer's values.
void TfrmSet_Bt_1::btnBt_para_resetClick()
{
    if (dev_ == nullptr)
        return;
    btset::Result r;
    {
        ServicePortScope busy(host_);
        r = btset::ParaReset(*dev_);
    }
    if (r.status == btset::Status::Done)
        ShowServiceInfo(text("Lang_bt_ParaReseted"));
    else
        showFailure(r);
}

// ---- Service mask ----

TfraSet_Bt_svcmask::TfraSet_Bt_svcmask(ToolHost* host, TDevPrt* dev, QWidget* parent)
    : QFrame(parent), host_(host), dev_(deviceOr(dev))
{
    // The label and edit have the same object names as in TfrmSet_Bt_1. This causes no clash,
    // because findChild searches only below the widget it is called on.
    setObjectName(QStringLiteral("fraSet_Bt_svcmask"));
    auto* h = new QHBoxLayout(this);
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblbt_svcmask"));
    mask_ = new QLineEdit(this);
    mask_->setObjectName(QStringLiteral("edtbt_svcmask"));
    mask_->setMaxLength(16);
    h->addWidget(label);
    h->addWidget(mask_, 1);
    auto* get = makeButton(this, "btnGet");
    auto* set = makeButton(this, "btnSet");
    h->addWidget(get);
    h->addWidget(set);
    connect(get, &QPushButton::clicked, this, [this] { btnGetbt_svcmaskClick(); });
    connect(set, &QPushButton::clicked, this, [this] { btnSetbt_svcmaskClick(); });
    ApplyLanguage();
}

// The button captions come from the keys "btnGet" and "btnSet", not from the keys the settings
// dialog uses for its buttons of the same names.
void TfraSet_Bt_svcmask::ApplyLanguage()
{
    findChild<QLabel*>(QStringLiteral("lblbt_svcmask"))->setText(text("Lang_Word_svcmask"));
    findChild<QPushButton*>(QStringLiteral("btnGet"))->setText(text("btnGet"));
    findChild<QPushButton*>(QStringLiteral("btnSet"))->setText(text("btnSet"));
}

void TfraSet_Bt_svcmask::btnGetbt_svcmaskClick()
{
    if (dev_ == nullptr)
        return;
    ServicePortScope busy(host_);
    QString mask;
    // Only a result of 1 counts as an answer. Anything else shows the read error and leaves the
    // edit unchanged. The mask is shown in capitals here, while ShowBtSvcMaskInfo shows it as
    // received.
    if (dev_->GetBtSvcMask(true, mask) == 1)
        mask_->setText(mask.toUpper());
    else
        ShowServiceError(ReadFailedText(QStringLiteral("bt_svcmask")));
}

void TfraSet_Bt_svcmask::btnSetbt_svcmaskClick()
{
    if (dev_ == nullptr)
        return;
    // Checked before the scope object is created and the device is called, so an invalid mask
    // sends nothing. The frame has no feature flags, so there is no hidden case as in
    // CheckSvcMask.
    if (!btset::IsValidSvcMask(mask_->text())) {
        ShowServiceInfo(text("Lang_bt_svcmask_IsNotValid"));
        return;
    }
    btset::Result r;
    {
        ServicePortScope busy(host_);
        r = btset::SetSvcMaskAndReset(mask_->text(), *dev_);
    }
    if (r.status == btset::Status::Done)
        ShowServiceInfo(text("Lang_Word_Set") + text("Lang_Word_Success") + text("Lang_Word_Exclamation"));
    else
        showFailure(r);
}

TfrmSet_Bt_svcmask::TfrmSet_Bt_svcmask(ToolHost* host, TDevPrt* dev, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSet_Bt_svcmask"));
    auto* v = new QVBoxLayout(this);
    // The frame does the reading and writing and keeps the host and device itself; this window
    // adds just the title and the margins around it. As its parent, the window deletes it.
    Frame = new TfraSet_Bt_svcmask(host, dev, this);
    v->addWidget(Frame);
    PrepareServiceDialog(this);
    ApplyLanguage();
}

void TfrmSet_Bt_svcmask::ApplyLanguage()
{
    setWindowTitle(text("Lang_Word_Set") + text("Lang_Word_svcmask"));
    // The frame has no way to notice a language change, so the window passes it on.
    Frame->ApplyLanguage();
}

// Passes no device, so the frame falls back to the current one. Blocks until the window is closed.
void ShowBtSvcmaskForm(ToolHost* host, QWidget* parent)
{
    TfrmSet_Bt_svcmask form(host, nullptr, parent);
    form.exec();
}

// ---- Menu items of the main window ----

void ShowBtSvcMaskInfo(ToolHost* host)
{
    TDevPrt* dev = deviceOr(nullptr);
    if (dev == nullptr)
        return;
    QString mask;
    // Starts as a failure; only a result of 1 shows the mask. With any other result this function
    // shows nothing itself, unlike the frame's read button, which reports an error.
    int result = -1;
    {
        ServicePortScope busy(host);
        result = dev->GetBtSvcMask(true, mask);
    }
    if (result == 1)
        ShowServiceInfo(text("Lang_Word_svcmask") + text("Lang_Word_Colon") + mask);
}

// Works like ShowBtSvcMaskInfo: the query runs inside the block, and the version is shown after
// the scope object is gone.
void ShowBtVersionInfo(ToolHost* host)
{
    TDevPrt* dev = deviceOr(nullptr);
    if (dev == nullptr)
        return;
    QString version;
    int result = -1;
    {
        ServicePortScope busy(host);
        result = dev->GetBtVersion(true, version);
    }
    if (result == 1)
        ShowServiceInfo(text("Lang_Word_bt_version") + text("Lang_Word_Colon") + version);
}

void BtEnterOtaFromMenu(ToolHost* host)
{
    TDevPrt* dev = deviceOr(nullptr);
    if (dev == nullptr)
        return;
    btset::Result r;
    {
        ServicePortScope busy(host);
        // Here the second argument is true; the button in the settings dialog passes false.
        r = btset::EnterOta(*dev, true);
    }
    if (r.status == btset::Status::Done)
        ShowServiceInfo(text("Lang_EnterOTAUpdate"));
    else
        showFailure(r);
}

// Does the same as the reset button of the settings dialog, but looks up the current device at
// each call, so it needs no open dialog.
void BtParaResetFromMenu(ToolHost* host)
{
    TDevPrt* dev = deviceOr(nullptr);
    if (dev == nullptr)
        return;
    btset::Result r;
    {
        ServicePortScope busy(host);
        r = btset::ParaReset(*dev);
    }
    if (r.status == btset::Status::Done)
        ShowServiceInfo(text("Lang_bt_ParaReseted"));
    else
        showFailure(r);
}
