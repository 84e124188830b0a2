// The printer clock dialog: reads the printer's clock, fills in the computer's time and sets the clock.
#include "tools/rtc_clock_dialog.h"

#include "core/mdlFunctionUi.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "printer/mdlConst_Ftn.h"
#include "printer/mdlZumoFuncFTN.h"
#include "tools/rtc_clock_plan.h"
#include "tools/service_dialog_common.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// Shows the printer clock in six edits, and reads it, fills it from the computer or writes it
// through the rtc functions. The order year, month, date, hour, minute, second ties the parts
// together: kRows, edits_, the arrays of field pointers and the got flags share one index, so a
// change of order must be made in all of them. The constructor gives the controls their object
// names, and InitLanguage finds them again by those names. Between clicks the clock values live
// only in the edits.
struct FieldRow {
    const char* edit;
    const char* label;
    const char* key;
    int maxLength;
};
constexpr FieldRow kRows[6] = {
    {"txtYear", "lblYear", "FormRTC_lblYear", 4},       {"txtMonth", "lblMonth", "FormRTC_lblMonth", 2},
    {"txtDate", "lblDate", "FormRTC_lblDate", 2},       {"txtHour", "lblHour", "FormRTC_lblHour", 2},
    {"txtMinute", "lblMinute", "FormRTC_lblMinute", 2}, {"txtSecond", "lblSecond", "FormRTC_lblSecond", 2},
};

}  // namespace

Tfrm_RTC::Tfrm_RTC(ToolHost* host, QWidget* parent) : QDialog(parent), host_(host)
{
    setObjectName(QStringLiteral("frm_RTC"));
    auto* grid = new QGridLayout(this);
    // Digits only, as the edits' key filter lets through.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(kRows[i].label));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(kRows[i].edit));
        // The pattern also matches an empty text, so an edit can be left blank; ParseClockFields
        // refuses that when the clock is set.
        e->setValidator(digits);
        // The limit also cuts text set by the program, such as a printer reply that is longer than
        // the field.
        e->setMaxLength(kRows[i].maxLength);
        edits_[i] = e;
        // Three label and edit pairs fill a row: index 4, the minute, gives row 1 with the label
        // in column 2 and the edit in column 3.
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(e, i / 3, (i % 3) * 2 + 1);
    }
    auto* buttons = new QHBoxLayout;
    for (const char* name : {"btnGet", "btnGetNow", "btnSetup", "btnClose"}) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Without this, Enter in an edit would press one of the buttons, because QDialog makes its
        // push buttons auto-default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 2, 0, 1, 6);
    // The lookups here and below depend on the names set in the loop above, so a button renamed
    // there must be renamed here and in InitLanguage.
    connect(findChild<QPushButton*>(QStringLiteral("btnGet")), &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(findChild<QPushButton*>(QStringLiteral("btnGetNow")), &QPushButton::clicked, this,
            [this] { btnGetNowClick(); });
    connect(findChild<QPushButton*>(QStringLiteral("btnSetup")), &QPushButton::clicked, this,
            [this] { btnSetupClick(); });
    connect(findChild<QPushButton*>(QStringLiteral("btnClose")), &QPushButton::clicked, this, &QDialog::close);
    PrepareServiceDialog(this);
    // This must follow the creation of the labels and buttons, since a control that is not found
    // gets no caption.
    InitLanguage();
}

void Tfrm_RTC::showEvent(QShowEvent* event)
{
    // Captions and the language font each time it is shown (the window flags stay as set once).
    InitLanguage();
    ApplyLanguageFont(this);
    QDialog::showEvent(event);
}

void Tfrm_RTC::InitLanguage()
{
    setWindowTitle(core::langText(QStringLiteral("FormRTC_Caption")));
    for (const FieldRow& row : kRows) {
        if (auto* l = findChild<QLabel*>(QLatin1String(row.label)))
            l->setText(core::langText(QLatin1String(row.key)));
    }
    const struct {
        const char* button;
        const char* key;
    } captions[] = {{"btnGet", "btnGet"},
                    {"btnGetNow", "FormRTC_btnGetNow"},
                    {"btnSetup", "FormRTC_btnSetup"},
                    {"btnClose", "FormRTC_btnClose"}};
    for (const auto& c : captions) {
        if (auto* b = findChild<QPushButton*>(QLatin1String(c.button)))
            b->setText(core::langText(QLatin1String(c.key)));
    }
}

void Tfrm_RTC::btnGetClick()
{
    rtc::ClockReadResult r;
    {
        // The block limits the scope object to the exchange, so it is gone before the edits change
        // or a message appears.
        ServicePortScope busy(host_);
        r = rtc::ReadClock(ProtocolGeneration.load());
    }
    const QString* texts[6] = {&r.fields.year, &r.fields.month, &r.fields.day,
                               &r.fields.hour, &r.fields.minute, &r.fields.second};
    for (int i = 0; i < 6; ++i) {
        // An edit whose field did not arrive keeps its old text: if the hour fails, the year,
        // month and date are new and the three time edits are unchanged.
        if (r.got[std::size_t(i)])
            edit(i)->setText(*texts[i]);
    }
    if (r.opened && !r.complete) {
        // The read-failure text follows the caption of the first field that was not read.
        QString named;
        // The search goes on past an unread field with a blank caption. A timestamp that was not
        // understood leaves all six flags unset, so the year's caption is normally the one shown.
        for (int i = 0; i < 6 && named.isEmpty(); ++i) {
            if (!r.got[std::size_t(i)])
                if (const auto* l = findChild<QLabel*>(QLatin1String(kRows[i].label)))
                    named = l->text().trimmed();
        }
        if (named.isEmpty())
            named = windowTitle();
        ShowServiceError(named + (ErrReadDataText.isEmpty() ? core::langText(QStringLiteral("_Err_ReadData"))
                                                             : ErrReadDataText));
    }
}

void Tfrm_RTC::btnGetNowClick()
{
    // The time parts are padded and the date parts are not: 5 March, 09:05:03 fills in "3", "5",
    // "09", "05", "03". Nothing is sent to the printer until btnSetup is clicked.
    const rtc::ClockFields f = rtc::FieldsOf(QDateTime::currentDateTime(), true);
    const QString* texts[6] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
    for (int i = 0; i < 6; ++i)
        edit(i)->setText(*texts[i]);
}

void Tfrm_RTC::btnSetupClick()
{
    rtc::ClockFields f;
    QString* texts[6] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
    for (int i = 0; i < 6; ++i)
        *texts[i] = edit(i)->text();
    // The generation is loaded once, so the write and the restart message below act on the same
    // value.
    const int generation = ProtocolGeneration.load();
    rtc::ClockWriteResult r;
    {
        ServicePortScope busy(host_);
        // The feature flag decides whether the typed time is converted to UTC with Zone;
        // WriteClock uses neither for generation 1.
        r = rtc::WriteClock(generation, f, IsFeature(QLatin1String(FTNNo_Rtc_SetIsY)), Zone);
    }
    switch (r.status) {
    // One text covers every refused input; the reason that WriteClock leaves in failedWord is not
    // shown.
    case rtc::ClockWriteStatus::InvalidInput:
        ShowServiceInfo(core::langText(QStringLiteral("Lang_All_00210007_11")));
        break;
    case rtc::ClockWriteStatus::OpenFailed:
        break;  // the opening showed its box
    case rtc::ClockWriteStatus::WriteFailed:
        ShowServiceError(WriteFailedText(r.failedWord));
        break;
    case rtc::ClockWriteStatus::Done:
        // A V20 printer applies the clock after its restart; a V10 printer at once, without a message.
        if (generation == 1)
            ShowSavedRestartMessage();
        break;
    }
}
