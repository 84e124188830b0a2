// The main window's option lists: filling the settings combos per model and language, and the basic page's
// paper-sensor and command-language handlers.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "mainwindow/pages/basic_page.h"
#include "mainwindow/page_adaptation.h"
#include "mainwindow/print_speeds.h"
#include "mainwindow/units.h"
#include "printer/mdlZumoVar.h"

#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalBlocker>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace
{

QComboBox* basicCombo(const TfrmSetTool& w, BasicRow row)
{
    const std::string_view name = BasicRowDef(row).control;
    return w.control<QComboBox>(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Gives a basic-page combo its items without firing a change event. Items equal to those shown change
// nothing. Otherwise the selected caption stays selected when the new items hold it; when they do not, the
// combo shows no selection and the row is no longer written (the printer keeps its value until a read or
// the user chooses again).
void setBasicItems(TfrmSetTool& w, BasicRow row, const QStringList& items)
{
    QComboBox* combo = basicCombo(w, row);
    if (combo == nullptr || itemsOf(combo) == items)
        return;
    const int was = combo->currentIndex();
    const QString shown = combo->currentText();
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(items);
    const int index = was >= 0 ? int(items.indexOf(shown)) : -1;
    combo->setCurrentIndex(index);
    if (was >= 0 && index < 0 && w.BasicValues)
        w.BasicValues->rows[std::size_t(row)].valid = false;
}

// The option list behind a basic-page row as the current model and generation give it.
void fillFromList(TfrmSetTool& w, BasicRow row, int sensorMode = option_lists::ModelMode)
{
    if (ZumoVar == nullptr)
        return;
    setBasicItems(w, row, FillBasicRowList(*ZumoVar, row, ProtocolGeneration.load(), sensorMode));
}

} // namespace

void TfrmSetTool::FillPrintSpeedList()
{
    PrintSpeedInputs in;
    if (ZumoVar != nullptr) {
        in.model = ZumoVar->GetCurPrtName();
        in.speedModel = ZumoVar->GetSpeedPrtName();
    }
    in.dpiText = PrinterDpiText;
    setBasicItems(*this, BasicRow::PrintSpeed, PrintSpeedItems(in));
}

void TfrmSetTool::FillSettingLists()
{
    fillFromList(*this, BasicRow::ZPrintMode);
    fillFromList(*this, BasicRow::Protocol);
    FillCharSetCombo();
    // The density range always belongs to the command language shown, also when a refill lost it.
    UpdateDensityRange();
}

void TfrmSetTool::FillPaperSensorCombo(int mode)
{
    fillFromList(*this, BasicRow::PaperSensor, mode);
}

void TfrmSetTool::FillSensorSelectCombo(int mode)
{
    fillFromList(*this, BasicRow::SensorSelect, mode);
}

void TfrmSetTool::FillZMediaPowerUpCombo()
{
    fillFromList(*this, BasicRow::ZMediaPowerUp);
}

void TfrmSetTool::FillZHeadCloseCombo()
{
    fillFromList(*this, BasicRow::ZHeadClose);
}

void TfrmSetTool::FillReprintAfterErrorCombo()
{
    fillFromList(*this, BasicRow::ReprintAfterError);
}

void TfrmSetTool::FillRibbonCombo()
{
    fillFromList(*this, BasicRow::Ribbon);
}

void TfrmSetTool::FillFixedBasicItems()
{
    setBasicItems(*this, BasicRow::BuzzerVolume, BuzzerVolumeItems());
    setBasicItems(*this, BasicRow::HeatAdj, HeatAdjItems());
}

void TfrmSetTool::FillListsForLanguage()
{
    FillSettingLists();
    FillZMediaPowerUpCombo();
    FillZHeadCloseCombo();
    FillPaperSensorCombo(option_lists::LanguageMode);
    FillSensorSelectCombo(option_lists::LanguageMode);
    FillReprintAfterErrorCombo();
    FillFixedBasicItems();
}

void TfrmSetTool::RefreshBasicPageLists()
{
    if (ZumoVar != nullptr)
        ZumoVar->BuildPrintModeArrays();
    FillReprintAfterErrorCombo();
    FillPaperSensorCombo(option_lists::ModelMode);
    FillSensorSelectCombo(option_lists::ModelMode);
    FillRibbonCombo();
    FillSettingLists();
    FillPrintSpeedList();
    FillZMediaPowerUpCombo();
    FillZHeadCloseCombo();
    FillFixedBasicItems();
}

void TfrmSetTool::cmbPaperSensorChange()
{
    try {
        const QComboBox* paper = basicCombo(*this, BasicRow::PaperSensor);
        if (paper == nullptr || ZumoVar == nullptr)
            return;
        PaperSensorState s;
        s.paperSensorIndex = paper->currentIndex();
        s.continuousIndex = ZumoVar->PaperSensorContinuousIndex;
        s.gapIndex = ZumoVar->PaperSensorGapIndex;
        s.transmissiveIndex = ZumoVar->SensorSelectTransmissiveIndex;
        s.reflectiveIndex = ZumoVar->SensorSelectReflectiveIndex;
        s.autoSensorSelect = AutoSensorSelect == 1;
        const PaperSensorReaction r = PaperSensorChange(CurrentRowContext(*ZumoVar), s);
        if (QComboBox* headClose = basicCombo(*this, BasicRow::ZHeadClose))
            headClose->setEnabled(r.headCloseEnabled);
        if (QComboBox* powerUp = basicCombo(*this, BasicRow::ZMediaPowerUp))
            powerUp->setEnabled(r.mediaPowerUpEnabled);
        QComboBox* sensor = basicCombo(*this, BasicRow::SensorSelect);
        if (sensor != nullptr && r.sensorSelectIndex >= 0 && r.sensorSelectIndex < sensor->count()) {
            sensor->setCurrentIndex(r.sensorSelectIndex);
            // Chosen for the user's paper type: written with it.
            if (BasicValues)
                (*BasicValues)[BasicRow::SensorSelect].valid = true;
        }
    } catch (const std::exception& e) {
        qCWarning(lcMainWindow) << "paper-sensor change failed:" << e.what();
    } catch (...) {
        qCWarning(lcMainWindow) << "paper-sensor change failed";
    }
}

void TfrmSetTool::cmbProtocolChange()
{
    try {
        UpdateDensityRange();
    } catch (...) {
        qCWarning(lcMainWindow) << "command-language change failed";
    }
}

void TfrmSetTool::UpdateDensityRange()
{
    const QComboBox* protocol = basicCombo(*this, BasicRow::Protocol);
    const DensityRange range = DensityRangeForProtocol(protocol != nullptr ? protocol->currentText() : QString());
    if (ZumoVar != nullptr) {
        ZumoVar->DensityMin = range.min;
        ZumoVar->DensityMax = range.max;
    }
    if (auto* label = control<QLabel>(QStringLiteral("Label7")))
        label->setText(range.label());
}
