// The main window's language: captions from the language files, language and model lists, language switch.
#include "mainwindow/frm_SetTool.h"
#include "mainwindow/qt_translations.h"
#include "mainwindow/FrameDownFirmwareOta.h"
#include "mainwindow/frm_SetTool_captions.h"
#include "mainwindow/pages/basic_page.h"
#include "mainwindow/pages/other_pages.h"
#include "mainwindow/param_rows.h"

#include "core/debug_log.h"
#include "core/dialog_service.h"
#include "core/mdlConstLangVar.h"
#include "core/mdlFunction.h"
#include "core/mdlFunctionUi.h"
#include "core/mdlGlobal.h"
#include "core/mdlGlobalFunc.h"
#include "core/mdlGlobalVar.h"
#include "core/mdlOemClass.h"
#include "mainwindow/mdlMainTexts.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

// The two blanks between the parts of the window caption.
const QString kTwoBlanks = QStringLiteral("  ");

TOemClass* edition()
{
    return GlobalVar != nullptr ? GlobalVar->Edition.get() : nullptr;
}

bool debugMode()
{
    return GlobalVar != nullptr && GlobalVar->DebugMode == 1;
}

QString globalText(const char* key)
{
    return ReadLanguageText(LangIniFileName, QStringLiteral("Global"), QLatin1String(key));
}

// The combo's items replaced without firing its change handlers.
void setComboItems(QComboBox* combo, const QStringList& items, int select)
{
    if (combo == nullptr)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(select < combo->count() ? select : -1);
}

// The caption of a button of fixed width broken into lines at blanks where it is wider than the button's
// room (a word wider than the room stays whole); a caption that fits stays on one line.
void wrapCaptionToWidth(QPushButton* button)
{
    const QString flat = button->text().replace(u'\n', u' ');
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = flat;
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    const QFontMetrics fm = button->fontMetrics();
    if (fm.horizontalAdvance(flat) <= room) {
        if (button->text() != flat)
            button->setText(flat);
        return;
    }
    QStringList lines;
    QString line;
    for (const QString& word : flat.split(u' ', Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > room) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    button->setText(lines.join(u'\n'));
}

// The choice of one list of the settings pages, told by what it stands for: a language switch gives the
// items new captions, and the same value must stay chosen.
struct SettingChoice {
    int index = -1;     // the item chosen
    int count = 0;      // the number of items
    QStringList values; // what each item stands for, where its list tells it (else empty)
    int basicRow = -1;  // the basic page's row it belongs to, else -1
    bool valid = false; // basic page: the row may be written
};

// The values behind the settings combos' items, by objectName: the basic page's lists as last filled, and
// those of the other pages as the current model offers them.
QMap<QString, QStringList> settingValues()
{
    QMap<QString, QStringList> out;
    if (ZumoVar == nullptr)
        return out;
    for (int i = 0; i < kBasicRowCount; ++i) {
        const std::string_view name = kBasicPageRows[std::size_t(i)].control;
        out.insert(QString::fromLatin1(name.data(), qsizetype(name.size())), BasicRowValues(*ZumoVar, BasicRow(i)));
    }
    const PageState other = OtherPageStateOf(BasicPageState::Current(*ZumoVar), *ZumoVar);
    for (auto it = other.values.cbegin(); it != other.values.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

int basicRowOf(const QString& name)
{
    for (int i = 0; i < kBasicRowCount; ++i) {
        const std::string_view control = kBasicPageRows[std::size_t(i)].control;
        if (name == QLatin1String(control.data(), qsizetype(control.size())))
            return i;
    }
    return -1;
}

// Every settings combo's choice now (the language and model lists are not settings).
QMap<QString, SettingChoice> settingChoices(const TfrmSetTool& window)
{
    QMap<QString, SettingChoice> out;
    const QMap<QString, QStringList> values = settingValues();
    const QWidget* pages = window.control(QStringLiteral("pnlConfig"));
    if (pages == nullptr)
        return out;
    for (const QComboBox* combo : pages->findChildren<QComboBox*>()) {
        const QString name = combo->objectName();
        if (name.isEmpty() || out.contains(name))
            continue;
        SettingChoice c;
        c.index = combo->currentIndex();
        c.count = combo->count();
        const QStringList v = values.value(name);
        if (v.size() == c.count)
            c.values = v;
        c.basicRow = basicRowOf(name);
        if (c.basicRow >= 0 && window.BasicValues)
            c.valid = window.BasicValues->rows[std::size_t(c.basicRow)].valid;
        out.insert(name, c);
    }
    return out;
}

// Chooses again, in every settings combo, the item that stands for what was chosen before: by its value
// where the list tells the values, else by its place in a list of as many items. The basic page's rows
// become writable again as they were. False when a choice could not be made again.
bool restoreSettingChoices(TfrmSetTool& window, const QMap<QString, SettingChoice>& before)
{
    bool all = true;
    const QMap<QString, QStringList> values = settingValues();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const SettingChoice& was = it.value();
        auto* combo = window.control<QComboBox>(it.key());
        if (combo == nullptr || was.index < 0)
            continue;
        int index = -1;
        const QStringList now = values.value(it.key());
        if (!was.values.isEmpty() && now.size() == combo->count()) {
            index = int(now.indexOf(was.values.value(was.index)));
        } else if (was.values.isEmpty() && combo->count() == was.count) {
            index = was.index;
        }
        if (index < 0) {
            qCWarning(lcMainWindow) << "after the language switch" << it.key() << "no longer offers its choice";
            all = false;
            continue;
        }
        if (combo->currentIndex() != index) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(index);
        }
        if (was.basicRow >= 0 && window.BasicValues)
            window.BasicValues->rows[std::size_t(was.basicRow)].valid = was.valid;
    }
    return all;
}

} // namespace

QString TfrmSetTool::Lang(const QString& key) const
{
    return ReadLanguageText(LangIniFileName, CurLanguageId, key);
}

// ---- Captions ----

void TfrmSetTool::SetCaption(const QString& name, const QString& text)
{
    if (auto* action = control<QAction>(name)) {
        action->setText(text);
        return;
    }
    QWidget* w = control<QWidget>(name);
    if (w == nullptr)
        return; // a control of a page that this window does not have
    if (auto* menu = qobject_cast<QMenu*>(w)) {
        menu->menuAction()->setText(text);
    } else if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
               stack != nullptr && qobject_cast<QTabWidget*>(stack->parentWidget()) != nullptr) {
        auto* tabs = static_cast<QTabWidget*>(stack->parentWidget());
        tabs->setTabText(tabs->indexOf(w), text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* caption = w->findChild<QLabel*>(name + QStringLiteral("_Caption"))) {
        caption->setText(text); // a panel with a caption
    }
}

void TfrmSetTool::ApplyWindowCaption()
{
    const TOemClass* ed = edition();
    const QString version = ed != nullptr && ed->UseVersion == 1 ? ed->Version : globalText("_Version");
    const QString caption = Lang(QStringLiteral("Caption"));
    QString title;
    const int style = ed != nullptr ? ed->CaptionStyle : 0;
    if (style == 2) {
        title = caption + kTwoBlanks + version + kTwoBlanks +
                (ConstLangV != nullptr ? ConstLangV->Lang_CaptionPartComp : QString());
    } else if (style == 1) {
        const bool fromLanguage = ed->CaptionFromLanguage == 1 && ConstLangV != nullptr;
        title = (fromLanguage ? ConstLangV->Lang_All_00210171_12 : caption) + kTwoBlanks + version;
        if (!ed->FirmName.isEmpty())
            title += kTwoBlanks + QStringLiteral("(") + ed->FirmName + QStringLiteral(")");
    } else {
        title = caption + kTwoBlanks + version;
    }
    if (debugMode())
        title += QStringLiteral(" (") + GlobalVar->ToolType + QStringLiteral(" ") + GlobalVar->OemCo +
                 QStringLiteral(")");
    setWindowTitle(title);
}

void TfrmSetTool::ApplyToolBarCaptions()
{
    for (const ToolBarCaption& t : kToolBarCaptions) {
        // The first row keeps the padding blanks the language file gives the word; the second row takes the
        // bare word.
        const QString word = Lang(QLatin1String(t.key));
        SetCaption(QLatin1String(t.firstRow), word);
        SetCaption(QLatin1String(t.secondRow), word.trimmed());
        if (t.menuItem != nullptr)
            SetCaption(QLatin1String(t.menuItem), word.trimmed());
    }
}

void TfrmSetTool::ShowEditionMismatch(const QString& message) const
{
    if (GlobalVar == nullptr)
        return;
    QString text;
    GlobalVar->TranslateText(message, text);
    GlobalVar->ShowMessageForm(text);
}

void TfrmSetTool::ApplyLanguageList()
{
    const TOemClass* ed = edition();
    QString list = Lang(QStringLiteral("cbbLanguageList"));
    if (ed != nullptr && ed->CheckLanguageList == 1 && list != ed->LanguageList)
        ShowEditionMismatch(QStringLiteral("配置信息不一致:语言列表(ERRNO:20191101_134401)"));
    if (ed != nullptr && ed->UseLanguageList == 1)
        list = ed->LanguageList;
    if (list.isEmpty() && ConstLangV != nullptr)
        list = ConstLangV->Lang_Word_CN;
    auto* combo = control<QComboBox>(QStringLiteral("cbbLanguageList"));
    if (combo != nullptr) {
        const QSignalBlocker block(combo);
        FillComboFromList(combo, list);
    }
}

void TfrmSetTool::ApplyLanguageIds()
{
    const TOemClass* ed = edition();
    const QString ids = ed != nullptr && ed->UseLanguageIdList == 1 ? ed->LanguageIdList
                                                                     : Lang(QStringLiteral("LanguageIDList"));
    LanguageIds = ids.split(u',');
    auto* combo = control<QComboBox>(QStringLiteral("cbbLanguageList"));
    if (combo == nullptr)
        return;
    const QSignalBlocker block(combo);
    const int index = int(LanguageIds.indexOf(CurLanguageId));
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
        CurLanguageIndex = index;
    } else {
        combo->setCurrentIndex(-1); // CurLanguageIndex keeps its value
    }
    // Debug mode: the developer's default language is offered once per window.
    if (debugMode() && !DebugLanguageApplied && ZumoVar != nullptr) {
        DebugLanguageApplied = true;
        const QString def = ZumoVar->ReadPrtInfoValue(ZumoVar->PrtInfoT1Section, ZumoVar->DefLangIdKey);
        const int defIndex = def.isEmpty() ? -1 : int(LanguageIds.indexOf(def));
        if (defIndex >= 0 && defIndex < combo->count())
            combo->setCurrentIndex(defIndex);
    }
}

void TfrmSetTool::ApplyUnitCaptions()
{
    SetCaption(QStringLiteral("lblUnit"), Lang(QStringLiteral("gpbUnit")));
    SetCaption(QStringLiteral("rdoInch"), Lang(QStringLiteral("rdoInch")));
    SetCaption(QStringLiteral("rdoMM"), Lang(QStringLiteral("rdoMM")));
    // The unit labels name the unit the values are in; a new language never relabels without converting.
    ApplyUnitLabels();
}

void TfrmSetTool::ApplyControlCaptions()
{
    for (const char* name : kCaptionsByName)
        SetCaption(QLatin1String(name), Lang(QLatin1String(name)));
    ApplyExtraRowCaptions();
    for (const CaptionTarget& t : kCaptionTargets) {
        QString text = Lang(QLatin1String(t.key));
        switch (t.form) {
        case CaptionForm::Plain:
            break;
        case CaptionForm::AppendTwo:
            text += u'2';
            break;
        case CaptionForm::EightBlanksBefore:
            text = QString(8, u' ') + text;
            break;
        }
        SetCaption(QLatin1String(t.target), text);
    }
    // The raw command page's five tabs share the data-type texts of the first one.
    const QString dataType = Lang(QStringLiteral("FormCommandTest_gpbDataType"));
    for (const char* name : {"Label20", "Label21", "Label22", "Label23"})
        SetCaption(QLatin1String(name), dataType);
    const QString charText = Lang(QStringLiteral("FormCommandTest_rdoChar"));
    const QString hexText = Lang(QStringLiteral("FormCommandTest_rdoHex"));
    for (int page = 2; page <= 5; ++page) {
        SetCaption(QStringLiteral("rb%1%2").arg(page).arg(1), charText);
        SetCaption(QStringLiteral("rb%1%2").arg(page).arg(2), hexText);
    }
    KeptTexts.insert(QStringLiteral("RecycleTimesText"), Lang(QStringLiteral("FormCommandTest_lblRecycleTimes")));
    KeptTexts.insert(QStringLiteral("BtnSend1Text"), Lang(QStringLiteral("FormCommandTest_btnSend1")));
    KeptTexts.insert(QStringLiteral("BtnSend2Text"), Lang(QStringLiteral("FormCommandTest_btnSend2")));
    SetCaption(QStringLiteral("btnSend"), KeptTexts.value(QStringLiteral("BtnSend1Text")));
    // Port button: one caption while enabled, another while USB is chosen.
    PortSetCaption = Lang(QStringLiteral("btnPortSet"));
    PortSetAutoUsbCaption = Lang(QStringLiteral("Lang_AutoUSB"));
    if (auto* portSet = control<QPushButton>(QStringLiteral("btnPortSet"));
        portSet && portSet->testAttribute(Qt::WA_ForceDisabled))
        portSet->setText(PortSetAutoUsbCaption);
    ApplyServiceToolCaptions();
}

void TfrmSetTool::ApplyKeptTexts()
{
    LoadMainTexts();
    for (const char* key : kKeptTextKeys)
        KeptTexts.insert(QLatin1String(key), Lang(QLatin1String(key)));
    WindowValues.LoadTexts();
    // Captions that show kept texts.
    SetCaption(QStringLiteral("btnDownload"), MainTexts.MsgDFUText);
    for (const char* name : {"btnDLFont", "btnDLFile", "Button4"})
        SetCaption(QLatin1String(name), MainTexts.MsgDLText);
    SetCaption(QStringLiteral("btnReadCancel"), MainTexts.MsgCCText);
}

void TfrmSetTool::ApplyScreenAndFontItems()
{
    // Font storages, kept for the font page, and the font list's column captions.
    const QString storage1 = Lang(QStringLiteral("cmbLakeBoart1"));
    const QString storage2 = Lang(QStringLiteral("cmbLakeBoart2"));
    KeptTexts.insert(QStringLiteral("cmbLakeBoart1"), storage1);
    KeptTexts.insert(QStringLiteral("cmbLakeBoart2"), storage2);
    // The storages the model offers, in the new language, with the default storage chosen.
    FillFontStorageCombo();
    if (auto* fonts = control<QTreeWidget>(QStringLiteral("lvFonts")))
        fonts->setHeaderLabels({Lang(QStringLiteral("lvFontsItem1")), Lang(QStringLiteral("lvFontsItem2"))});
    // File types.
    FillFileTypeList();
    // Screen resources: the file types, and the kinds (logos only on V10 printers).
    setComboItems(control<QComboBox>(QStringLiteral("cmbDFUType")),
                  {Lang(QStringLiteral("cmbDFUType_Item2")), Lang(QStringLiteral("cmbDFUType_Item3"))}, 0);
    RefillScreenKindList();
    ApplyFontLibAndScreenTexts();
    // The Wi-Fi mode list is refilled by the model application.
    if (auto* wifiMode = control<QComboBox>(QStringLiteral("cmbWifiMode"))) {
        const QSignalBlocker block(wifiMode);
        wifiMode->clear();
    }
}

void TfrmSetTool::ApplyPrinterList()
{
    SecondPrinterListText = SecondPrinterList();
    const TOemClass* ed = edition();
    QString list = globalText("_PrinterList");
    const QString editionList = ed != nullptr && ed->PrinterListSet == 1 ? ed->PrinterList : QString();
    if (ed != nullptr && ed->CheckPrinterList == 1 && list != editionList)
        ShowEditionMismatch(QStringLiteral("配置信息不一致:打印机列表不一致(ERRNO:20191101_140401)"));
    if (ed != nullptr && ed->UsePrinterList == 1)
        list = editionList;
    if (ModelList.has_value())
        return; // built once per window: a language switch keeps the entries and the selection
    ModelList = SplitText(list, u',');
    setComboItems(control<QComboBox>(QStringLiteral("ComboBox5")), *ModelList, -1);
}

QString TfrmSetTool::SecondPrinterList() const
{
    const TOemClass* ed = edition();
    if (ed != nullptr && ed->UseSecondPrinterList == 1)
        return ed->SecondPrinterList;
    return globalText("_2_PrinterList");
}

void TfrmSetTool::ApplyConstLangCaptions()
{
    if (ConstLangV != nullptr) {
        for (const ConstLangCaption& c : kConstLangCaptions)
            SetCaption(QLatin1String(c.target), ConstLangV->*c.field);
        SetCaption(QStringLiteral("mitemSet_bt_svcmask"), ConstLangV->Lang_Word_Set + ConstLangV->Lang_Word_svcmask);
        SetCaption(QStringLiteral("edtLbl_PFwCurrVer"),
                   ConstLangV->Lang_All_00210076_11 + ConstLangV->Lang_All_00010002_11);
        if (auto* waiting = control<QLabel>(QStringLiteral("pnlWaiting")))
            waiting->setText(ConstLangV->Lang_Word_WaitReadPrtBasicInfo);
    }
    // Menu texts through the printer-state object's language settings.
    if (ZumoVar != nullptr) {
        ZumoVar->LangDir = LanguageDir;
        ZumoVar->LangFile = LangIniFileName;
        ZumoVar->LangId = CurLanguageId;
        SetCaption(QStringLiteral("mitemBt_get_version"), ZumoVar->GetLangText(QStringLiteral("Lang_bt_get_version")));
        SetCaption(QStringLiteral("mitemBt_enter_ota"), ZumoVar->GetLangText(QStringLiteral("Lang_IntoUpdate")));
        SetCaption(QStringLiteral("mitemBt_para_reset"), ZumoVar->GetLangText(QStringLiteral("Lang_bt_para_reset")));
        SetCaption(QStringLiteral("mitemDownFontLib"), ZumoVar->GetLangText(QStringLiteral("Lang_DownFontLib")));
    }
    ShowTestOtherTab();
    // Switch lists of the network, Wi-Fi and Bluetooth rows.
    if (ZumoVar != nullptr) {
        struct SwitchList {
            const char* combo;
            void (TZumoVarLists::*fill)(OptionList&) const;
        };
        const SwitchList lists[] = {
            {.combo = "cmbNetSwitch", .fill = &TZumoVarLists::FillNetSwitchList},
            {.combo = "cmbWSwitch", .fill = &TZumoVarLists::FillWlanSwitchList},
            {.combo = "cmbWifiAP_PwdNeeded", .fill = &TZumoVarLists::FillWlanKeyRequireList},
            {.combo = "cmbBtSwitch", .fill = &TZumoVarLists::FillBtSwitchList},
        };
        for (const SwitchList& s : lists) {
            auto* combo = control<QComboBox>(QLatin1String(s.combo));
            if (combo == nullptr)
                continue;
            OptionList options;
            (ZumoVar->*s.fill)(options);
            const QSignalBlocker block(combo);
            TZumoVarLists::FillComboByValues(combo, options);
        }
    }
}

void TfrmSetTool::ApplyFirmwareGroup()
{
    if (auto* check = control(QStringLiteral("btnCheckPrtFwVer")))
        check->setVisible(debugMode());
    for (const char* name : {"edtPFwCurrVer", "edtPFwLastOutVer"}) {
        if (GlobalFunc != nullptr)
            GlobalFunc->MakeEditReadOnly(control(QLatin1String(name)));
    }
    for (const char* name : {"edtPFwCurrVer", "edtPFwLastOutVer"}) {
        if (auto* e = control<QLineEdit>(QLatin1String(name)))
            e->clear();
    }
    if (auto* unlock = control(QStringLiteral("btnUnlockIFace")))
        unlock->hide();
    if (TfraDownFirmware* frame = FirmwareFrame())
        frame->InitLanguage();
}

void TfrmSetTool::SelectModelAfterLanguage()
{
    auto* combo = control<QComboBox>(QStringLiteral("ComboBox5"));
    if (combo == nullptr)
        return;
    if (debugMode() && combo->currentIndex() < 0 && ZumoVar != nullptr)
        SelectPrtModel(ZumoVar->ReadPrtInfoValue(ZumoVar->PrtInfoT1Section, ZumoVar->DefPrtKey));
    if (ZumoVar != nullptr && !ZumoVar->LastSelPrtName.isEmpty())
        SelectPrtModel(ZumoVar->LastSelPrtName);
    if (combo->currentIndex() < 0) {
        const QSignalBlocker block(combo);
        if (ModelAppliedIndex >= 0 && ModelAppliedIndex < combo->count())
            combo->setCurrentIndex(ModelAppliedIndex);
        else if (combo->count() > 0)
            combo->setCurrentIndex(0);
    }
    ComboBox5Change();
}

void TfrmSetTool::ApplyLanguage()
{
    // Qt's own texts (the standard buttons of every box and dialog) follow the interface language.
    InstallQtTranslations(CurLanguageId);
    // 1. Window caption.
    ApplyWindowCaption();
    // 2. Reading panel and tool bars.
    if (auto* reading = control<QProgressBar>(QStringLiteral("pgbReading")))
        reading->setMaximum(ReadItemTotal);
    ApplyToolBarCaptions();
    // 3. and 4. Languages offered, and the current one.
    ApplyLanguageList();
    ApplyLanguageIds();
    // 5. Units.
    ApplyUnitCaptions();
    // 6. Captions, texts kept for later, the font, file and screen items; the language font.
    ApplyControlCaptions();
    ApplyOtherPageCaptions();
    ApplyKeptTexts();
    ApplyShownReadingsLanguage(); // the printer's status and free memory, as last read
    ApplyScreenAndFontItems();
    RefreshIntelligentVarFrames(); // the variable frames' own captions
    // The settings pages' option lists in the new language; a choice whose value is still offered stays.
    FillListsForLanguage();
    UpdateDensityRange(); // the range label in the language's wording
    ApplyLanguageFont(this);
    // 7. and 8. Model lists.
    ApplyPrinterList();
    // 9. Captions from the language object, switch lists.
    ApplyConstLangCaptions();
    // 10. Box captions.
    if (GlobalVar != nullptr) {
        GlobalVar->ErrorCaption = Lang(QStringLiteral("_MSG_Title_Error"));
        GlobalVar->InfoCaption = Lang(QStringLiteral("_MSG_Title_Message"));
        GlobalVar->QuestionCaption = Lang(QStringLiteral("_MSG_Title_Warn"));
    }
    // 11. Firmware-version group.
    ApplyFirmwareGroup();
    // 12. Select a model and apply it (this talks to the printer).
    SelectModelAfterLanguage();
}

// ---- Language switch ----

void TfrmSetTool::cbbLanguageListChange()
{
    auto* combo = control<QComboBox>(QStringLiteral("cbbLanguageList"));
    if (combo == nullptr || combo->currentIndex() == CurLanguageIndex)
        return;
    SwitchLanguage();
}

void TfrmSetTool::SwitchLanguage()
{
    auto* combo = control<QComboBox>(QStringLiteral("cbbLanguageList"));
    const int index = combo != nullptr ? combo->currentIndex() : -1;
    // The names and the ids come from two keys and may differ in length: an entry without an id (or an
    // empty id) switches nothing, and the combo shows the current language again.
    if (index < 0 || index >= LanguageIds.size() || LanguageIds.at(index).trimmed().isEmpty()) {
        qCWarning(lcMainWindow) << "language entry" << index << "has no language id; not switched";
        if (combo != nullptr) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(CurLanguageIndex < combo->count() ? CurLanguageIndex : -1);
        }
        return;
    }
    // A language offered without texts (no file, or no section for it) would empty every caption: it
    // is refused with the file's name, and the window stays in its language.
    const QString newId = LanguageIds.at(index).trimmed();
    const QString textFile = LanguageFilePath(LanguageDir, LangIniFileName, newId, LangIniFileName, newId);
    if (platform::IniFile(textFile).keys(newId).isEmpty()) {
        qCWarning(lcMainWindow) << "no texts for language" << newId << "in" << textFile;
        core::showErrorBox(MsgTitleError, MainTexts.ErrFileNotExistText + QStringLiteral(" ") + textFile);
        if (combo != nullptr) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(CurLanguageIndex < combo->count() ? CurLanguageIndex : -1);
        }
        return;
    }
    // What the settings pages show stays: the same choices in the new language's captions, and Write as it
    // was when every choice could be made again.
    const QMap<QString, SettingChoice> choices = settingChoices(*this);
    const QWidget* write = control(QStringLiteral("btnSet"));
    const bool writeWasEnabled = write != nullptr && write->isEnabled();
    // 1. and 2. The new language and its texts.
    CurLanguageId = newId;
    if (ConstLangV != nullptr) {
        ConstLangV->SetLanguageId(CurLanguageId);
        ConstLangV->SetDllLanguage();
        ConstLangV->LoadAllTexts();
    }
    if (GlobalVar != nullptr)
        GlobalVar->UpdateWaitingFormTexts();
    // 3. Captions and the model again.
    ApplyLanguage();
    Di0();
    LoadCommonMessages();
    // 4. The choice, for whoever reads it (the program does not).
    const QString utilityIni = platform::besideProgramPath(QStringLiteral("Utility.ini"));
    if (!platform::IniFile(utilityIni).writeString(QStringLiteral("Utility"), QStringLiteral("LanguageID"),
                                                   CurLanguageId))
        qCWarning(lcMainWindow) << "language choice not written to" << utilityIni;
    // 5. Layout. A read must come before the next write unless every setting shown kept its value.
    LayoutForLanguage();
    const bool kept = restoreSettingChoices(*this, choices);
    LayoutDplRows();
    setWriteEnabled(kept && writeWasEnabled);
    // Settings the user could have written are no longer all shown: Write waits for a read, and says so.
    if (!kept && writeWasEnabled)
        core::showInfoBox(MsgTitleMessage, Lang(QStringLiteral("Lang_ReadAgainAfterLanguage")));
}

// ---- Layout per language ----

bool TfrmSetTool::SecondRowShown() const
{
    const QWidget* row = control(QStringLiteral("pnlUtility"));
    return row != nullptr && !row->isHidden();
}

void TfrmSetTool::LayoutForLanguage()
{
    ApplyReadOnlyLook();
    const SecondRowWidths* widths = SecondRowWidthsOf(CurLanguageId);
    const bool secondRow = widths != nullptr && ZumoVar != nullptr && ZumoVar->LayoutStyle == 1;
    if (auto* first = control(QStringLiteral("tlbUtility")))
        first->setVisible(!secondRow);
    if (auto* second = control(QStringLiteral("pnlUtility")))
        second->setVisible(secondRow);
    // Second-row widths of the language (pixels), widened where the caption needs more; hidden buttons
    // take no room in the row's layout.
    for (int i = 0; i < secondRow_.size(); ++i) {
        QAbstractButton* b = secondRow_[i];
        if (widths != nullptr) {
            b->setFixedWidth(std::max(widths->width[std::size_t(i)], b->sizeHint().width()));
        } else {
            b->setMinimumWidth(0);
            b->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    // The function-test buttons have a fixed size: a long caption takes a second line.
    if (QWidget* tests = control(QStringLiteral("pnlTestButtons"))) {
        for (QPushButton* b : tests->findChildren<QPushButton*>())
            wrapCaptionToWidth(b);
    }
    // The printer panel keeps its width unless the captions of the language need more.
    if (QWidget* panel = control(QStringLiteral("pnlPrinter")); panel != nullptr && panel->layout() != nullptr) {
        panel->layout()->invalidate();
        panel->setFixedWidth(std::max(kPrinterPanelWidth, panel->layout()->minimumSize().width()));
    }
    // The window is at least 842 pixels wide and as high as its content, within the largest size; it is
    // centred once. The layouts
    // from the button rows up to the window are recomputed now, not when their posted requests arrive.
    for (QWidget* w = control(QStringLiteral("pnlUtility")); w != nullptr && w != this; w = w->parentWidget()) {
        if (w->layout() != nullptr)
            w->layout()->invalidate();
        w->updateGeometry();
    }
    if (layout() != nullptr)
        layout()->activate();
    const QSize largest(kLargestWidth, kLargestHeight);
    const QSize hint = sizeHint().expandedTo(QSize(842, 0)).boundedTo(largest).expandedTo(minimumSizeHint());
    if (!WindowCentred) {
        resize(hint.expandedTo(size().boundedTo(largest)));
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
        WindowCentred = true;
    } else {
        // Later applications keep the window's size unless its content no longer fits: a model whose
        // pages offer more rows must not make the window jump taller at every read.
        resize(size().expandedTo(minimumSizeHint()));
    }
}

void TfrmSetTool::Di0()
{
    // The labels and their edits sit in layouts, so only the profile text's size follows the language.
    if (auto* ci = control<QLabel>(QStringLiteral("lblCI"))) {
        QFont f = ci->font();
        f.setPointSize(CurLanguageId == QLatin1String("1049") ? 8 : 9);
        ci->setFont(f);
    }
}
