// Template-offset calibration logic: the thirteen built-in templates, the offset value and reply, edit bounds, and the exchanges through the device object.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

class TDevPrt;

// One built-in template: its definition for setval "template", the name that starts its offset value
// (with its ";"), and the dialog's controls for it.
struct OffsetTemplate {
    const char* definition;
    const char* name;
    const char* xEdit;
    const char* yEdit;
    const char* label;   // shows the name and a colon; names the template in messages
    const char* button;  // its own set button
};

// In the order the reader goes through them; 0 is ZC5, 1..6 the ZS family, 7..12 the ZSF family.
inline constexpr OffsetTemplate OffsetTemplates[] = {
    {.definition = "ZC5,0,3,000000100011", .name = "ZC5;", .xEdit = "txtZS5X", .yEdit = "txtZS5Y", .label = "Label1", .button = "BitBtn1"},
    {.definition = "ZS3.5,0,4,100011100000", .name = "ZS3.5;", .xEdit = "Edit1", .yEdit = "Edit2", .label = "Label6", .button = "BitBtn2"},
    {.definition = "ZS5,0,4,100101100000", .name = "ZS5;", .xEdit = "Edit3", .yEdit = "Edit4", .label = "Label11", .button = "BitBtn3"},
    {.definition = "ZS6,0,4,101001100000", .name = "ZS6;", .xEdit = "Edit6", .yEdit = "Edit5", .label = "Label16", .button = "BitBtn4"},
    {.definition = "ZS8,0,4,110001100000", .name = "ZS8;", .xEdit = "Edit8", .yEdit = "Edit7", .label = "Label19", .button = "BitBtn5"},
    {.definition = "ZS10,0,4,100110100000", .name = "ZS10;", .xEdit = "Edit10", .yEdit = "Edit9", .label = "Label22", .button = "BitBtn6"},
    {.definition = "ZS12,0,4,101010100000", .name = "ZS12;", .xEdit = "Edit21", .yEdit = "Edit22", .label = "Label40", .button = "BitBtn13"},
    {.definition = "ZSF3.5,0,4,110010100000", .name = "ZSF3.5;", .xEdit = "Edit11", .yEdit = "Edit12", .label = "Label23", .button = "BitBtn7"},
    {.definition = "ZSF5,0,4,101100100000", .name = "ZSF5;", .xEdit = "Edit13", .yEdit = "Edit14", .label = "Label28", .button = "BitBtn8"},
    {.definition = "ZSF6,0,4,110100100000", .name = "ZSF6;", .xEdit = "Edit16", .yEdit = "Edit15", .label = "Label33", .button = "BitBtn9"},
    {.definition = "ZSF8,0,4,111000100000", .name = "ZSF8;", .xEdit = "Edit18", .yEdit = "Edit17", .label = "Label36", .button = "BitBtn10"},
    {.definition = "ZSF10,0,4,100111000000", .name = "ZSF10;", .xEdit = "Edit20", .yEdit = "Edit19", .label = "Label39", .button = "BitBtn11"},
    {.definition = "ZSF12,0,4,101011000000", .name = "ZSF12;", .xEdit = "Edit23", .yEdit = "Edit24", .label = "Label43", .button = "BitBtn14"},
};
inline constexpr int OffsetTemplateCount = 13;
static_assert(std::size(OffsetTemplates) == OffsetTemplateCount);

// The two families and their rows of the dialog.
struct OffsetFamily {
    const char* prefix;  // the group caption starts with it
    int first;           // index of its first template
    int count;
    const char* group;
    const char* xEdit;
    const char* yEdit;
    const char* button;
};
inline constexpr OffsetFamily OffsetFamilyZS{.prefix = "ZS", .first = 1, .count = 6, .group = "GroupBox4",
                                             .xEdit = "Edit25", .yEdit = "Edit26", .button = "BitBtn16"};
inline constexpr OffsetFamily OffsetFamilyZSF{.prefix = "ZSF", .first = 7, .count = 6, .group = "GroupBox5",
                                              .xEdit = "Edit27", .yEdit = "Edit28", .button = "BitBtn12"};

inline constexpr int OffsetMin = -60;  // dots
inline constexpr int OffsetMax = 60;
inline constexpr int OffsetEditMaxLength = 3;

// The label caption of a template: its name with a colon instead of the ";" ("ZS3.5:").
QString OffsetLabelCaption(const OffsetTemplate& t);

// The value of setval "template_offset": name + X + ";" + Y ("ZC5;10;-5").
QString TemplateOffsetValue(const OffsetTemplate& t, const QString& x, const QString& y);

// An offset as the edits may send it: a whole number from -60 to 60 (trimmed); nullopt otherwise.
std::optional<int> CheckOffset(const QString& text);
// The text an offset edit takes when left: empty "0", above 60 "60", below -60 "-60"; a text that is
// not a number stays (the set buttons refuse it).
QString OffsetEditOnExit(const QString& text);

// A reply of getval "template_offset": X, ";" and Y. A reply without ";" or with an empty piece is a
// failure (nullopt).
struct OffsetPair {
    QString x;
    QString y;
    bool operator==(const OffsetPair&) const = default;
};
std::optional<OffsetPair> ParseOffsetReply(const QString& reply);

// ---- Exchanges on the open port (the caller opens and closes) ---------------------------------------------

// setval "template" with the definition, then setval "template_offset" with the value. True when both
// were written; the second is not sent when the first was not.
bool WriteTemplateOffset(TDevPrt& dev, const OffsetTemplate& t, const QString& x, const QString& y);
// setval "template" with the definition, then getval "template_offset"; nullopt when the selection was
// not written or the reply is a failure.
std::optional<OffsetPair> ReadTemplateOffset(TDevPrt& dev, const OffsetTemplate& t);
