// The main window's parameter files and default sets: controls to file values and back, the save and load buttons.
#include "mainwindow/frm_SetTool_param_files.h"
#include "core/mdlFunction.h"
#include "mainwindow/frm_SetTool_boxes.h"

#include "mainwindow/frm_SetTool.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "mainwindow/file_choice.h"
#include "mainwindow/frm_SetTool_other_pages.h"
#include "mainwindow/key_filters.h"
#include "mainwindow/model_apply.h"
#include "mainwindow/pages/basic_page.h"
#include "mainwindow/read_thread.h"
#include "mainwindow/param_files.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "printer/PrinterCMD.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSignalBlocker>

#include <exception>

Q_LOGGING_CATEGORY(lcParamFiles, "mainwindow.paramfiles")

namespace
{

// Reads a whole file of at most kMaxParamFileBytes (one byte more tells a larger file).
std::optional<QByteArray> readSmallFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error != nullptr)
            *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMaxParamFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error != nullptr)
            *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

// The range an edit pulls a typed number into when it is left; a loaded number must already be inside.
bool numberInRange(const QString& control, const QString& text)
{
    const std::optional<ExitClamp> clamp = ExitClampOfEdit(control);
    if (!clamp)
        return true;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return true; // not a number: the checks before writing name the row
    return value >= clamp->min && value <= clamp->max;
}

// The checks of a value saved or loaded: those of a value about to be written (a text the printer code page
// cannot hold could never be sent), never the typing filters, which a value the printer returned need not pass.
LoadRules windowLoadRules()
{
    return LoadRules{.range = numberInRange,
                     .text = [](const QString& text) { return CheckQuotedValue(text) == TextCmdFault::None; }};
}

QString defaultSettingsPath()
{
    return platform::besideProgramPath(QLatin1String(kDefaultSettingsFileName));
}

} // namespace

void FillPageListsForFiles(TfrmSetTool& window)
{
    if (ZumoVar == nullptr)
        return;
    // The basic page's lists, then those of the other pages, as the current model offers them; a choice
    // still offered stays selected.
    (void)OtherPageStateOf(window, BasicPageStateOf(window));
}

ShownControls ShownFileControls(const TfrmSetTool& window)
{
    ShownControls shown;
    for (const ParamFileKey& key : kDefaultSettingsKeys) {
        const QString name = Latin1Text(key.control);
        ShownControl c;
        if (const auto* combo = window.control<QComboBox>(name)) {
            c.combo = true;
            c.index = combo->currentIndex();
            c.count = combo->count();
        } else if (const auto* edit = window.control<QLineEdit>(name)) {
            c.text = edit->text();
            c.maxLength = edit->maxLength();
        } else {
            continue;
        }
        shown.insert(name, c);
    }
    return shown;
}

// Puts checked values into their controls; each row becomes one that may be written (it holds a loaded
// value), except a combo left without a selection and an empty edit.
void ApplyLoadedValues(TfrmSetTool& window, const ParamLoad& load)
{
    if (load.inch) {
        auto* button = window.control<QRadioButton>(*load.inch ? QStringLiteral("rdoInch") : QStringLiteral("rdoMM"));
        if (button != nullptr)
            button->setChecked(true); // its handler converts the values shown before they are replaced
    }
    bool paperSensorSet = false;
    bool protocolSet = false;
    for (const LoadedValue& v : load.values) {
        bool holdsValue = false;
        if (auto* combo = window.control<QComboBox>(v.control)) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(v.index);
            holdsValue = v.index >= 0;
            paperSensorSet |= v.control == QLatin1String("cmbPaperSensor");
            protocolSet |= v.control == QLatin1String("cmbProtocol");
        } else if (auto* edit = window.control<QLineEdit>(v.control)) {
            edit->setText(v.text);
            holdsValue = !v.text.isEmpty();
        } else {
            continue;
        }
        bool basic = false;
        for (int i = 0; i < kBasicRowCount; ++i) {
            if (Latin1Text(kBasicPageRows[std::size_t(i)].control) != v.control)
                continue;
            basic = true;
            if (window.BasicValues) {
                BasicRowValue& row = window.BasicValues->rows[std::size_t(i)];
                row.valid = holdsValue;
                row.raw.clear(); // a loaded text, no longer the printer's dots
            }
        }
        if (basic)
            continue;
        if (const PageRow* row = OtherPageRowOf(v.control)) {
            const QString id = row->idText();
            if (holdsValue)
                window.OtherValid.insert(id);
            else if (row->parts == 1)
                window.OtherValid.remove(id);
            window.OtherDots.remove(id);
        }
    }
    // The states that follow the values shown, as after a read.
    if (paperSensorSet) {
        const std::uint8_t was = window.AutoSensorSelect;
        window.AutoSensorSelect = 0;
        window.cmbPaperSensorChange();
        window.AutoSensorSelect = was;
    }
    if (protocolSet)
        window.UpdateDensityRange();
    RunPageAction(window, QStringLiteral("cmbDHCPChange"));
    RunPageAction(window, QStringLiteral("cmbWifiDhcpChange"));
}

void TfrmSetTool::ConnectParamFileButtons()
{
    ConnectClick("btnSave", &TfrmSetTool::btnSaveClick);
    ConnectClick("btnLoad", &TfrmSetTool::btnLoadClick);
}

void TfrmSetTool::btnSaveClick()
{
    try {
        const QString chosen = ChooseFileToSave(this, QStringLiteral("(*.prt) (*.prt)"));
        if (chosen.isEmpty())
            return;
        const QString path = ParamFileSaveName(chosen);
        QString display;
        QString base;
        ::GetSelPrtNames(*this, display, base);
        const auto* inch = control<QRadioButton>(QStringLiteral("rdoInch"));
        // Every value is checked before anything is written: a value that would not load back names its key
        // and leaves any earlier file as it was.
        ParamSave why;
        const std::optional<QByteArray> text =
            ParamFileText(display, inch != nullptr && inch->isChecked(), ShownFileControls(*this), windowLoadRules(), why);
        if (text && !platform::writeFileAtomically(path, *text, &why.error))
            why.writeFailed = true;
        if (!text || !why.ok()) {
            qCWarning(lcParamFiles) << "parameter file not saved:" << path << why.key << why.error;
            core::showErrorBox(MsgTitleError,
                               core::langText(QStringLiteral("ParamFile_SaveFailed")).arg(SaveRefusalMessage(why)));
            return;
        }
        qCInfo(lcParamFiles) << "parameter file saved:" << path;
    } catch (const std::exception& e) {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("ParamFile_SaveFailed")).arg(QString::fromLocal8Bit(e.what())));
    }
}

void TfrmSetTool::btnLoadClick()
{
    try {
        const QString path = ChooseFileToOpen(this, QStringLiteral("(*.prt) (*.prt)"));
        if (path.isEmpty())
            return;
        QString error;
        const std::optional<QByteArray> bytes = readSmallFile(path, &error);
        if (!bytes) {
            core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("ParamFile_ReadFailed")).arg(error));
            return;
        }
        QString display;
        QString base;
        ::GetSelPrtNames(*this, display, base);
        FillPageListsForFiles(*this);
        const ParamLoad load = ReadParamFile(*bytes, display, ShownFileControls(*this), windowLoadRules());
        if (!load.ok()) {
            // Nothing changes, the write button included.
            qCWarning(lcParamFiles) << "parameter file not loaded:" << path << "line" << load.line << load.key;
            ShowWindowInfo(LoadRefusalMessage(load));
            return;
        }
        ApplyLoadedValues(*this, load);
        if (auto* set = control(QStringLiteral("btnSet")))
            set->setEnabled(true);
        for (const QString& key : load.unreadablePasswords)
            ShowWindowInfo(core::langText(QStringLiteral("ParamFile_PasswordUnreadable")).arg(key));
        qCInfo(lcParamFiles) << "parameter file loaded:" << path;
    } catch (const std::exception& e) {
        core::showErrorBox(MsgTitleError, core::langText(QStringLiteral("ParamFile_ReadFailed")).arg(QString::fromLocal8Bit(e.what())));
    }
}

bool TfrmSetTool::SaveDefaultSettings(const QString& section, QString* error)
{
    const QString path = defaultSettingsPath();
    ParamSave why;
    if (!SaveDefaultSet(path, section, ShownFileControls(*this), windowLoadRules(), why)) {
        qCWarning(lcParamFiles) << "default settings not saved:" << path << section << why.key << why.line << why.error;
        if (error != nullptr)
            *error = SaveRefusalMessage(why);
        return false;
    }
    return true;
}

bool TfrmSetTool::LoadDefaultSettings(const QString& section)
{
    const QString path = defaultSettingsPath();
    if (!QFile::exists(path))
        return false;
    QString why;
    const std::optional<QByteArray> bytes = readSmallFile(path, &why);
    if (!bytes) {
        qCWarning(lcParamFiles) << "default settings not read:" << path << why;
        return false;
    }
    FillPageListsForFiles(*this);
    const ParamLoad load = ReadDefaultSettings(*bytes, section, ShownFileControls(*this), windowLoadRules());
    if (load.nothingToLoad)
        return false;
    if (!load.ok()) {
        qCWarning(lcParamFiles) << "default settings not loaded:" << section << "line" << load.line << load.key;
        ShowWindowInfo(
            core::langText(QStringLiteral("ParamFile_DefaultsLoadFailed")).arg(LoadRefusalMessage(load)));
        return false;
    }
    ApplyLoadedValues(*this, load);
    for (const QString& key : load.unreadablePasswords)
        ShowWindowInfo(core::langText(QStringLiteral("ParamFile_PasswordUnreadable")).arg(key));
    return true;
}
