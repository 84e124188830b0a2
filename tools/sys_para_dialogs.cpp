// The system-options dialog of the utility itself and the About box.
#include "tools/sys_para_dialogs.h"

#include "core/cmds_library.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunctionUi.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "core/text_provider.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "printer/mdlZumoVar.h"
#include "tools/service_dialog_common.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds two dialogs in code, one for the utility's own options and one for the About lines. The
// options dialog creates its rows, then sets their texts, then loads their values; the later steps
// find the widgets by object name, so that order and the spelling of the names both matter. The
// lists that fill the boxes are kept and handed to syspara::Save on OK, which turns the chosen
// captions back into stored values. The About box sets its texts again at each showing but loads
// its logo once, in the constructor.
Q_LOGGING_CATEGORY(lcSysPara, "tools.syspara")

namespace {

QString text(const char* key)
{
    return core::langText(QLatin1String(key));
}

// The object name is the only handle kept: later code reaches the label through findChild, so a
// name changed here must change there too.
QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* makeCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

void fill(QComboBox* c, const OptionList& list)
{
    // Clearing first keeps a repeated LoadValues from adding the captions twice.
    c->clear();
    c->addItems(list.captions());
}

// Selects the caption of `value`; nothing when the list does not hold it.
void selectValue(QComboBox* c, const QString& value, const OptionList& list)
{
    // For an unknown value the box keeps its selection, which right after fill() is the first
    // caption.
    if (const std::optional<QString> caption = TZumoVarLists::GetValueByName(value, list))
        c->setCurrentIndex(c->findText(*caption));
}

constexpr char kFwPermission[] = "5636759874";

}  // namespace

// ---- System options ----

TfrmSysPara::TfrmSysPara(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSysPara"));
    auto* v = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pgcSysPara"));
    v->addWidget(tabs_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a QDialog are auto-default, so without this Enter would press one of them.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    PrepareServiceDialog(this);
    // BuildRows has to come first: the two calls after it use the widgets it creates without
    // testing for null, and LoadValues also reads ShownPages.
    BuildRows();
    ApplyLanguage();
    LoadValues();
}

QComboBox* TfrmSysPara::combo(const char* name) const
{
    // The search is recursive, so boxes on a page left out of the tabs are found as well. An
    // unknown name gives null, which the callers do not test.
    return findChild<QComboBox*>(QLatin1String(name));
}

// Creates the widgets of all four pages even when a page is not shown. ApplyLanguage and
// LoadValues can therefore address each row without asking which pages are present.
void TfrmSysPara::BuildRows()
{
    const bool debug = GlobalVar != nullptr && GlobalVar->DebugMode == 1;
    const bool marker = GlobalVar != nullptr && GlobalVar->DebugMarkerExists();
    // Decided once and then reused by LoadValues and btnOkClick, so the optional row that is shown
    // is also the one that is loaded and saved.
    ShownPages = syspara::PagesFor(debug, marker, IsFeature(QLatin1String(FTNNo_ProtocolType_Auto_Support__01_IsY)));

    auto* a = new QWidget(tabs_);
    a->setObjectName(QStringLiteral("tabsA"));
    auto* fa = new QFormLayout(a);
    fa->addRow(makeLabel(a, "lblCheckPrtFwVerWhenRun"), makeCombo(a, "cmbCheckPrtFwVerWhenRun"));
    fa->addRow(makeLabel(a, "lblCheckPrtFwVerWhenSelPrt"), makeCombo(a, "cmbCheckPrtFwVerWhenSelPrt"));
    // The tab stays untitled until ApplyLanguage runs.
    tabs_->addTab(a, QString());

    auto* b = new QWidget(tabs_);
    b->setObjectName(QStringLiteral("tabsB"));
    auto* fb = new QFormLayout(b);
    auto* url = new QLineEdit(b);
    url->setObjectName(QStringLiteral("edtPFwVServiceUrlAddr"));
    // Display only: btnOkClick does not read this edit back.
    url->setEnabled(false);
    fb->addRow(makeLabel(b, "lblPFwVServiceUrlAddr"), url);
    auto* note = makeLabel(b, "txtSupport_PFwVServiceUrlAddr");
    note->setWordWrap(true);
    fb->addRow(note);
    // A page that is not added is still a child of the tab widget. Unless hidden, it would appear
    // with its parent and lie over the visible page.
    if (ShownPages.serviceUrl)
        tabs_->addTab(b, QString());
    else
        b->hide();

    auto* c = new QWidget(tabs_);
    c->setObjectName(QStringLiteral("tabsUserParaC"));
    auto* fc = new QFormLayout(c);
    auto* dplRow = new QHBoxLayout;
    dplRow->addWidget(makeCombo(c, "cmbDplModuleSwitch"));
    dplRow->addWidget(makeCombo(c, "cmbDplModuleStyleA"));
    fc->addRow(makeLabel(c, "lblDplModule"), dplRow);
    if (ShownPages.dplModule)
        tabs_->addTab(c, QString());
    else
        c->hide();

    auto* d = new QWidget(tabs_);
    d->setObjectName(QStringLiteral("tabsUserParaD"));
    auto* fd = new QFormLayout(d);
    fd->addRow(makeLabel(d, "lblProtocolType_Auto_Support"), makeCombo(d, "cmbProtocolType_Auto_Support"));
    // Without this page its box still gets its captions, but no stored value is selected and OK
    // leaves the option out.
    if (ShownPages.autoLanguage)
        tabs_->addTab(d, QString());
    else
        d->hide();
}

void TfrmSysPara::ApplyLanguage()
{
    const QString title = text("Lang_All_00210073_11");
    const QString colon = text("Lang_All_00010002_11");
    setWindowTitle(title);
    // Without the printer-state object the model's own name stands in for the display name.
    const QString display = ZumoVar != nullptr ? ZumoVar->GetCurPrtDisplayName() : FtnCurrentModel();
    const bool marker = GlobalVar != nullptr && GlobalVar->DebugMarkerExists();
    const struct {
        const char* page;
        QString caption;
    } pages[] = {{"tabsA", title},
                 {"tabsB", title},
                 {"tabsUserParaC", title + u'(' + display + u')' + (marker ? TConstLangV::GetTestTag() : QString())},
                 {"tabsUserParaD", text("Lang_All_00210355_11")}};
    // For a page that BuildRows did not add, indexOf gives -1 and the title is skipped; the widget
    // itself exists in either case, so the null test alone would not be enough.
    for (const auto& p : pages) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(p.page)); w != nullptr && tabs_->indexOf(w) >= 0)
            tabs_->setTabText(tabs_->indexOf(w), p.caption);
    }
    findChild<QLabel*>(QStringLiteral("lblPFwVServiceUrlAddr"))->setText(text("Lang_All_00210074_11") + colon);
    // The permission only picks which of two notes appears under the address; it neither enables
    // the edit nor shows the page.
    const bool permitted = GlobalVar != nullptr && GlobalVar->Cmds().GetPermissionByNo(QLatin1String(kFwPermission)) == 1;
    findChild<QLabel*>(QStringLiteral("txtSupport_PFwVServiceUrlAddr"))
        ->setText(text(permitted ? "Lang_All_00010024_11" : "Lang_All_00010023_11"));
    findChild<QLabel*>(QStringLiteral("lblCheckPrtFwVerWhenRun"))->setText(text("Lang_All_00210079_11") + colon);
    findChild<QLabel*>(QStringLiteral("lblCheckPrtFwVerWhenSelPrt"))->setText(text("Lang_All_00210116_11") + colon);
    findChild<QLabel*>(QStringLiteral("lblProtocolType_Auto_Support"))
        ->setText(text("Lang_All_00210004_12") + QStringLiteral("(AUTO)") + colon);
    findChild<QLabel*>(QStringLiteral("lblDplModule"))->setText(text("Lang_All_00210353_15"));
    findChild<QPushButton*>(QStringLiteral("btnOk"))->setText(text("Lang_All_00010007_11"));
    findChild<QPushButton*>(QStringLiteral("btnCancel"))->setText(text("Lang_All_00010008_11"));
}

void TfrmSysPara::LoadValues()
{
    // Kept as locals rather than in lists_, because no caption of these two is ever mapped back to
    // a value.
    OptionList dplSwitch, dplStyle;
    // The two branches fill the same five lists. Without the printer-state object the boxes still
    // get captions, but the function returns before selecting any stored value.
    if (ZumoVar != nullptr) {
        ZumoVar->FillFwCheckOnRunList(lists_.checkOnRun);
        ZumoVar->FillFwCheckOnSelPrtList(lists_.checkOnSelPrt);
        ZumoVar->FillProtocolAutoSupportList(lists_.autoLanguage);
        ZumoVar->FillDplModuleSwitchList(dplSwitch);
        ZumoVar->FillDplModuleStyleAList(dplStyle);
    } else {
        lists_.checkOnRun = option_lists::FwCheckOnRunList();
        lists_.checkOnSelPrt = option_lists::FwCheckOnSelPrtList();
        lists_.autoLanguage = option_lists::ProtocolAutoSupportList();
        dplSwitch = option_lists::DplModuleSwitchList();
        dplStyle = option_lists::DplModuleStyleAList();
    }
    // The boxes are filled before anything is selected, since selectValue searches the captions
    // already in the box.
    fill(combo("cmbCheckPrtFwVerWhenRun"), lists_.checkOnRun);
    fill(combo("cmbCheckPrtFwVerWhenSelPrt"), lists_.checkOnSelPrt);
    fill(combo("cmbProtocolType_Auto_Support"), lists_.autoLanguage);
    // The DPL module choices are shown for trying out only: neither loaded from nor saved to any store.
    fill(combo("cmbDplModuleSwitch"), dplSwitch);
    fill(combo("cmbDplModuleStyleA"), dplStyle);
    if (ZumoVar == nullptr)
        return;
    findChild<QLineEdit*>(QStringLiteral("edtPFwVServiceUrlAddr"))->setText(ZumoVar->FwVerServiceUrl);
    selectValue(combo("cmbCheckPrtFwVerWhenRun"), ZumoVar->FwCheckOnRun, lists_.checkOnRun);
    selectValue(combo("cmbCheckPrtFwVerWhenSelPrt"), ZumoVar->FwCheckOnSelPrt, lists_.checkOnSelPrt);
    // This value is not held in a member of the printer-state object like the two above; it is
    // read from the user configuration, and only when its row is shown.
    if (ShownPages.autoLanguage)
        selectValue(combo("cmbProtocolType_Auto_Support"),
                    ZumoVar->ReadUserCfgValue(QLatin1String(kProtocolAutoSupportName), QLatin1String(kProtocolAutoSupportId)),
                    lists_.autoLanguage);
}

void TfrmSysPara::btnOkClick()
{
    // With no object to save into, OK does nothing and the dialog stays open.
    if (ZumoVar == nullptr)
        return;
    syspara::Choice choice;
    choice.checkOnRun = combo("cmbCheckPrtFwVerWhenRun")->currentText();
    choice.checkOnSelPrt = combo("cmbCheckPrtFwVerWhenSelPrt")->currentText();
    // Left empty when the row is not shown, which tells Save to leave the stored option alone.
    if (ShownPages.autoLanguage)
        choice.autoLanguage = combo("cmbProtocolType_Auto_Support")->currentText();
    // The lists must be the ones that filled the boxes, as Save finds each value by its caption.
    const syspara::SaveResult r = syspara::Save(*ZumoVar, lists_, choice);
    // The dialog stays open so that the user can try again or cancel. Options written before the
    // failing one remain written.
    if (!r.ok) {
        qCWarning(lcSysPara) << "system option not saved:" << r.failed;
        ShowServiceError(text("Lang_Svc_OptionNotSaved") + QStringLiteral(" (") + r.failed + u')');
        return;
    }
    ShowServiceMessage(text("msgSSC"));
    accept();
}

// ---- About ----

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    auto* v = new QVBoxLayout(this);
    auto* image = makeLabel(this, "Image1");
    // Together with the scaled contents this stretches a picture of any size to the box without
    // keeping its proportions: a 420 x 124 logo is squeezed to half its width.
    image->setFixedSize(210, 124);
    image->setScaledContents(true);
    // Hidden until LoadLogo succeeds; a hidden widget takes no room in the layout, so no gap is
    // left without a logo.
    image->hide();
    v->addWidget(image, 0, Qt::AlignHCenter);
    for (const char* name : {"lblUnit", "lblVersion", "lblCR"})
        v->addWidget(makeLabel(this, name));
    // The first pair is spelt out so that the element type can be deduced; the plain braces after
    // it convert to that type.
    for (const auto& [label, value] : {std::pair{"lblWS", "lblWS1"}, {"lblE", "lblE1"}, {"lblT", "lblT1"}}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);  // the value sits 12 pixels right of its label
        row->addWidget(makeLabel(this, label));
        row->addWidget(makeLabel(this, value), 1);
        v->addLayout(row);
    }
    auto* web = findChild<QLabel*>(QStringLiteral("lblWS1"));
    web->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the dialog watches its mouse events in eventFilter.
    web->installEventFilter(this);
    auto* close = new QPushButton(this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    v->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    PrepareServiceDialog(this);
    InitLanguage();
    // Later showings refresh the texts and the font but do not come back here.
    LoadLogo();
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Done before the base handler, so that a box shown again takes up a language changed in the
    // meantime.
    InitLanguage();
    ApplyLanguageFont(this);
    QDialog::showEvent(event);
}

void TfrmAbout::InitLanguage()
{
    TOemClass* edition = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    const syspara::AboutTexts t = syspara::AboutTextsFor(edition);
    setWindowTitle(t.caption);
    // The value member is a reference into t, so t has to be a named local that outlives this
    // table.
    const struct {
        const char* label;
        const QString& value;
    } lines[] = {{"lblUnit", t.name}, {"lblVersion", t.version}, {"lblCR", t.rights},   {"lblWS", t.webLabel},
                 {"lblWS1", t.web},   {"lblE", t.emailLabel},    {"lblE1", t.email},     {"lblT", t.phoneLabel},
                 {"lblT1", t.phone}};
    // The lookup is not tested for null: each name in the table must match a label made in the
    // constructor.
    for (const auto& l : lines)
        findChild<QLabel*>(QLatin1String(l.label))->setText(l.value);
    findChild<QPushButton*>(QStringLiteral("btnClose"))->setText(t.close);
}

void TfrmAbout::LoadLogo()
{
    TOemClass* edition = GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
    auto* image = findChild<QLabel*>(QStringLiteral("Image1"));
    // Returning here leaves the label hidden, as the constructor made it.
    if (edition == nullptr || edition->ShowLogo == 0)
        return;
    if (FtnCurrentModel() == QLatin1String("BD5111M"))
        image->clear();
    const QString file = AppDir + QStringLiteral("icon/") + edition->LogoFile;
    QImageReader reader(file, "png");
    const QImage picture = reader.read();
    // A null image covers both a file that is absent and one that cannot be decoded.
    if (picture.isNull()) {
        qCInfo(lcSysPara) << "About logo not loaded:" << file << reader.errorString();
        // With any other setting the label stays as it was: hidden after a first attempt, or still
        // showing a logo loaded earlier.
        if (edition->ClearLogoOnError == 1) {
            image->clear();
            image->hide();
        }
        return;
    }
    image->setPixmap(QPixmap::fromImage(picture));
    // Needed because the constructor hid the label.
    image->show();
}

// Opens the text the label shows at that moment, so the target follows whichever source
// InitLanguage took it from.
void TfrmAbout::lblWS1Click()
{
    // Only web and mail addresses open; anything else is refused by the shell helper.
    if (GlobalFunc != nullptr)
        GlobalFunc->ShellOpen(findChild<QLabel*>(QStringLiteral("lblWS1"))->text());
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The name is compared as well, so that events from another watched object would not open the
    // page.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("lblWS1"))
        lblWS1Click();
    // The event is passed on rather than swallowed, so the label still handles its own release.
    return QDialog::eventFilter(watched, event);
}
