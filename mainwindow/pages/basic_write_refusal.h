// Why a ticked row of the basic page cannot be written, and the message that names the row.
#pragma once

#include "mainwindow/pages/basic_page.h"
#include "mainwindow/write_validation.h"

#include <QString>
#include <QStringList>

#include <optional>

enum class BasicRefusalKind {
    NotANumber,  // a number row (or a numbered item) whose text is not a whole number or length
    OutOfRange,  // a number that does not fit its parameter, or a tear-off outside its edit's range
    NotSendable, // a character that cannot stand between quotes or in the printer code page
    NotAnItem,   // nothing chosen, or a caption that the row's list does not hold
};

struct BasicRefusal {
    BasicRow row = BasicRow::Ribbon;
    BasicRefusalKind kind = BasicRefusalKind::NotSendable;
    QString messageKey; // language key; its first "%s" is the row's caption
    QStringList args;   // the further arguments (OutOfRange: minimum and maximum as shown)
    QString reason;     // the planner's own words, for the log
};

// The kind of one refusal of PlanBasicWrite. A number that does not fit its parameter gets the parameter's
// range; for a length row that range is given in the unit shown (`units`).
BasicRefusal ClassifyBasicRefusal(const BasicWriteRefusal& refusal, const UnitContext& units);

// The tear-off row is written only with a value that its edit's exit clamp would leave as it is (-120 to
// 120): a value the clamp would change, typed without leaving the edit or read from the printer, is refused
// (also one the planner refused as too large for its parameter). A text that is not a number is left to
// the planner's refusal.
std::optional<BasicRefusal> TearOffRangeRefusal(const BasicWritePlan& plan, const BasicPageValues& values);

// The first row, in writing order, that cannot be written (the planner's refusals and the tear-off range);
// nullopt when every row due can be written.
std::optional<BasicRefusal> FirstBasicRefusal(const BasicPageState& state, const BasicPageValues& values,
                                              const BasicWritePlan& plan);

// The message naming the row: the text of its key with the caption first, then the arguments.
QString BasicRefusalMessage(const BasicRefusal& refusal, const QString& caption, const LangLookup& lang = {});
