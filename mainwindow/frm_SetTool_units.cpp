// The main window's length units, key filters and exit clamps of its edits, and its list of read/write check boxes.
#include "mainwindow/frm_SetTool.h"

#include "core/mdlGlobal.h"
#include "core/mdlGlobalVar.h"
#include "mainwindow/key_filters.h"
#include "mainwindow/units.h"
#include "printer/mdlZumoVar.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSignalBlocker>

Q_LOGGING_CATEGORY(lcUnits, "mainwindow.units")

namespace
{

bool inchMode()
{
    return MeasureUnitText == QLatin1String(kUnitInch);
}

} // namespace

// ---- Key filters and exit clamps ----

void TfrmSetTool::AssignKeyFilters()
{
    const QStringList bound = InstallEditRules(this);
    qCDebug(lcUnits) << "key filters and exit clamps bound:" << bound;
}

// ---- Units ----

void TfrmSetTool::rdoMMClick()
{
    SwitchUnit(false);
}

void TfrmSetTool::rdoInchClick()
{
    SwitchUnit(true);
}

void TfrmSetTool::SwitchUnit(bool toInch)
{
    // Only a real change converts: selecting the unit in use again must not convert the values twice.
    if (toInch != inchMode()) {
        // With the dot feature the edits hold the printer's own values, which no unit changes.
        if (!CurrentUnitContext().passThrough) {
            for (const UnitEdit& u : kUnitEdits) {
                auto* edit = control<QLineEdit>(QLatin1String(u.edit));
                if (edit == nullptr)
                    continue;
                const std::optional<QString> converted = UnitSwitchText(edit->text(), toInch);
                if (!converted) {
                    qCWarning(lcUnits) << u.edit << "holds no number and keeps its text:" << edit->text();
                    continue;
                }
                edit->setText(*converted); // not an edit of the user: a read value keeps its dots
            }
        }
        MeasureUnitText = QLatin1String(toInch ? kUnitInch : kUnitMm);
    }
    ApplyUnitLabels();
}

void TfrmSetTool::ApplyUnitLabels()
{
    auto* mm = control<QRadioButton>(QStringLiteral("rdoMM"));
    auto* inch = control<QRadioButton>(QStringLiteral("rdoInch"));
    const bool toInch = inchMode();
    QRadioButton* selected = toInch ? inch : mm;
    {
        // The buttons show the unit in use without running their handlers again.
        const QSignalBlocker blockMm(mm);
        const QSignalBlocker blockInch(inch);
        if (selected != nullptr)
            selected->setChecked(true);
    }
    const QString caption = selected != nullptr ? selected->text() : QString();
    for (const UnitEdit& u : kUnitEdits) {
        if (auto* label = control<QLabel>(QLatin1String(u.label)))
            label->setText(caption);
    }
}

// ---- Read/write flags ----

void TfrmSetTool::RegisterRwFlags()
{
    RwFlagList.ClearRwFlags();
    const QStringList missing =
        RwFlagList.RegisterRwFlags([this](const QString& name) { return control<QCheckBox>(name); });
    if (!missing.isEmpty())
        qCDebug(lcUnits) << "read/write boxes the window does not have:" << missing;
}

void TfrmSetTool::ApplyRwFlagStartState()
{
    const bool factory = ZumoVar != nullptr ? ZumoVar->FactoryMode == 1 : FactoryMode == 1;
    const bool debug = GlobalVar != nullptr && GlobalVar->DebugMode == 1;
    RwFlagList.ApplyInitialState(factory, debug);
}

void TfrmSetTool::mitemRwFlagSelAllToYClick()
{
    RwFlagList.CheckRwFlags();
}

void TfrmSetTool::mitemRwFlagSelAllToNClick()
{
    RwFlagList.UncheckRwFlags();
}

void TfrmSetTool::ConnectUnitsAndFlags()
{
    // A button selected by the user or by the parameter-file loader converts; the other button's
    // unchecking is no click.
    if (auto* mm = control<QRadioButton>(QStringLiteral("rdoMM")))
        connect(mm, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rdoMMClick();
        });
    if (auto* inch = control<QRadioButton>(QStringLiteral("rdoInch")))
        connect(inch, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rdoInchClick();
        });
    if (auto* all = findChild<QAction*>(QStringLiteral("mitemRwFlagSelAllToY")))
        connect(all, &QAction::triggered, this, [this] { mitemRwFlagSelAllToYClick(); });
    if (auto* none = findChild<QAction*>(QStringLiteral("mitemRwFlagSelAllToN")))
        connect(none, &QAction::triggered, this, [this] { mitemRwFlagSelAllToNClick(); });
}
