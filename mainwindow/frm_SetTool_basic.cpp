// The basic settings page of the main window: its rows in tabComSet and the moves between controls and values.
#include "mainwindow/frm_SetTool.h"
#include "core/mdlFunction.h"
#include "mainwindow/read_thread.h"

#include "core/mdlGlobal.h"
#include "mainwindow/units.h"
#include "printer/mdlZumoVar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

const ParamRow& rowAt(int i)
{
    return kBasicPageRows[std::size_t(i)];
}

// Selects the item `index`, or else the item with the text; nothing changes when neither exists.
void selectItem(QComboBox* combo, int index, const QString& text)
{
    if (index >= 0 && index < combo->count()) {
        combo->setCurrentIndex(index);
        return;
    }
    const int found = combo->findText(text, Qt::MatchFixedString);
    if (found >= 0)
        combo->setCurrentIndex(found);
}

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// TfrmSetTool.AutoSensorSelect is 0 while it lives and 1 again afterwards, also when a step throws.
class AutoSensorSelectOff
{
public:
    explicit AutoSensorSelectOff(TfrmSetTool& window) : window_(window) { window_.AutoSensorSelect = 0; }
    ~AutoSensorSelectOff() { window_.AutoSensorSelect = 1; }
    AutoSensorSelectOff(const AutoSensorSelectOff&) = delete;
    AutoSensorSelectOff& operator=(const AutoSensorSelectOff&) = delete;

private:
    TfrmSetTool& window_;
};

// Stops and joins the reading thread when the window is about to close, before its close handler runs.
class ReadStopOnClose final : public QObject
{
public:
    explicit ReadStopOnClose(TfrmSetTool* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Close)
            window_->StopReading();
        return false;
    }

private:
    TfrmSetTool* window_;
};

} // namespace

void TfrmSetTool::BuildBasicPage()
{
    BasicValues = std::make_shared<BasicPageValues>();
    installEventFilter(new ReadStopOnClose(this));
    QWidget* page = control(QStringLiteral("tabComSet"));
    if (page == nullptr)
        return;
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = rowAt(i);
        auto* caption = new QLabel(page);
        caption->setObjectName(Latin1Text(row.label));
        grid->addWidget(caption, i, 0);
        QWidget* input = nullptr;
        if (row.kind == RowControl::Combo) {
            auto* combo = new QComboBox(page);
            // The user's own choice may be written from now on.
            connect(combo, &QComboBox::activated, this, [this, i](int) {
                if (BasicValues)
                    BasicValues->rows[std::size_t(i)].valid = true;
            });
            input = combo;
        } else {
            auto* edit = new QLineEdit(page);
            connect(edit, &QLineEdit::textEdited, this, [this, i](const QString&) {
                if (BasicValues) {
                    BasicRowValue& v = BasicValues->rows[std::size_t(i)];
                    v.valid = true;
                    v.raw.clear(); // typed by the user: no longer the printer's dots
                }
            });
            input = edit;
        }
        input->setObjectName(Latin1Text(row.control));
        grid->addWidget(input, i, 1);
        auto* flag = new QCheckBox(page);
        flag->setObjectName(Latin1Text(row.flag));
        flag->setChecked(true);
        flag->hide();
        grid->addWidget(flag, i, 3);
    }
    // Units and ranges beside their rows.
    auto addNote = [&](const char* name, BasicRow row, const QString& text) {
        auto* note = new QLabel(text, page);
        note->setObjectName(QLatin1String(name));
        grid->addWidget(note, int(row), 2);
    };
    addNote("lblmm1", BasicRow::MaxiMumLen, MeasureUnitText);
    addNote("Label1", BasicRow::TearOff, QStringLiteral("-120 to +120"));
    addNote("Label7", BasicRow::Density, DensityRange{}.label());
    addNote("Label13", BasicRow::PrintSpeed, QString());
    grid->setRowStretch(kBasicRowCount, 1);

    // The user's own choices of paper type and command language; each after the row became writable.
    if (auto* paper = control<QComboBox>(QStringLiteral("cmbPaperSensor")))
        connect(paper, &QComboBox::activated, this, [this](int) { cmbPaperSensorChange(); });
    if (auto* protocol = control<QComboBox>(QStringLiteral("cmbProtocol")))
        connect(protocol, &QComboBox::activated, this, [this](int) { cmbProtocolChange(); });
    // Items that do not depend on the model.
    FillFixedBasicItems();

    ConnectClick("btnGet", &TfrmSetTool::btnGetClick);
    if (auto* set = control<QAbstractButton>(QStringLiteral("btnSet"))) {
        set->setEnabled(false); // until a read has ended or a parameter file was loaded
        connect(set, &QAbstractButton::clicked, this, [this] { btnSetClick(); });
    }
}

BasicPageState BasicPageStateOf(TfrmSetTool& window)
{
    if (ZumoVar == nullptr)
        return BasicPageState{};
    // The lists as the model application filled them; refilled here only when the model, the generation
    // or the resolution changed since (the speeds are refilled before every read), keeping the choices.
    window.RefreshBasicPageLists();
    BasicPageState state = BasicPageState::Current(*ZumoVar);
    // The reader selects, and the writer sends, the items the combos really hold.
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = rowAt(i);
        const auto* combo = window.control<QComboBox>(Latin1Text(row.control));
        if (combo != nullptr && row.kind == RowControl::Combo)
            state.items[std::size_t(i)] = itemsOf(combo);
    }
    return state;
}

BasicPageValues ShownBasicValues(const TfrmSetTool& window)
{
    BasicPageValues values;
    if (window.BasicValues)
        values = *window.BasicValues;
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = rowAt(i);
        BasicRowValue& v = values.rows[std::size_t(i)];
        if (auto* combo = window.control<QComboBox>(Latin1Text(row.control))) {
            v.text = combo->currentText();
            v.index = combo->currentIndex();
        } else if (auto* edit = window.control<QLineEdit>(Latin1Text(row.control))) {
            v.text = edit->text();
            v.index = -1;
        } else {
            v.valid = false;
        }
    }
    return values;
}

void ShowBasicValues(TfrmSetTool& window, const BasicReadResult& result)
{
    if (!window.BasicValues)
        window.BasicValues = std::make_shared<BasicPageValues>();
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = rowAt(i);
        const RowOutcome outcome = result.outcome[std::size_t(i)];
        BasicRowValue& kept = window.BasicValues->rows[std::size_t(i)];
        if (outcome == RowOutcome::Failed) {
            MarkBasicRowNotRead(window, BasicRow(i));
            continue;
        }
        if (outcome != RowOutcome::Read)
            continue;
        const BasicRowValue& read = result.values.rows[std::size_t(i)];
        if (auto* combo = window.control<QComboBox>(Latin1Text(row.control)))
            selectItem(combo, read.index, read.text);
        else if (auto* edit = window.control<QLineEdit>(Latin1Text(row.control)))
            edit->setText(read.text);
        kept = read;
        kept.valid = true;
        kept.notRead = false;
        if (BasicRow(i) == BasicRow::PaperSensor && result.paperSensorRead) {
            // The actions follow the paper type just read; the sensor read before it stays as read.
            const AutoSensorSelectOff off(window);
            window.cmbPaperSensorChange();
        }
    }
    if (result.protocolRead)
        window.UpdateDensityRange(); // the density range follows the command language just read
    if (result.buzzerReadOk && ZumoVar != nullptr)
        ZumoVar->BuzzerReadOk = *result.buzzerReadOk;
}

void MarkBasicRowNotRead(TfrmSetTool& window, BasicRow row)
{
    if (!window.BasicValues)
        window.BasicValues = std::make_shared<BasicPageValues>();
    BasicRowValue& kept = (*window.BasicValues)[row];
    // An older value would pass for the printer's: the control is emptied instead.
    kept = BasicRowValue{};
    kept.notRead = true;
    const ParamRow& def = BasicRowDef(row);
    if (auto* combo = window.control<QComboBox>(Latin1Text(def.control)))
        combo->setCurrentIndex(-1);
    else if (auto* edit = window.control<QLineEdit>(Latin1Text(def.control)))
        edit->clear();
}

RwTicks BasicTicks(const TfrmSetTool& window)
{
    RwTicks ticks;
    for (int i = 0; i < kBasicRowCount; ++i) {
        const ParamRow& row = rowAt(i);
        const int index = RwFlagIndexOf(row);
        const auto* flag = window.control<QCheckBox>(Latin1Text(row.flag));
        if (index >= 0 && flag != nullptr)
            ticks.set(std::size_t(index), flag->isChecked());
    }
    return ticks;
}
