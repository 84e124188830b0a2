// Printer side of the bench service tools: status patterns, RFID words and tag reads, template offsets per template.
#include "sim_service_tools.h"

#include "sim_store.h"

namespace sim {
namespace {

// Byte and bit of each condition, in the order of PrinterCondition.
struct ConditionBit {
    PrinterCondition condition;
    int byte;
    unsigned char mask;
};
constexpr ConditionBit kConditionBits[] = {
    {.condition = PrinterCondition::HeadOpen, .byte = 0, .mask = 0x02},
    {.condition = PrinterCondition::PaperOut, .byte = 0, .mask = 0x08},
    {.condition = PrinterCondition::Printing, .byte = 0, .mask = 0x10},
    {.condition = PrinterCondition::RibbonOut, .byte = 0, .mask = 0x20},
    {.condition = PrinterCondition::Paused, .byte = 0, .mask = 0x40},
    {.condition = PrinterCondition::CutterError, .byte = 0, .mask = 0x80},
    {.condition = PrinterCondition::LabelCalibrating, .byte = 1, .mask = 0x01},
    {.condition = PrinterCondition::PaperJam, .byte = 1, .mask = 0x02},
    {.condition = PrinterCondition::MemoryWriteError, .byte = 1, .mask = 0x08},
    {.condition = PrinterCondition::LabelWaiting, .byte = 1, .mask = 0x10},
    {.condition = PrinterCondition::HeadError, .byte = 1, .mask = 0x20},
    {.condition = PrinterCondition::RibbonNearEndOrWifi, .byte = 1, .mask = 0x40},
    {.condition = PrinterCondition::PaperNearEnd, .byte = 1, .mask = 0x80},
    {.condition = PrinterCondition::BufferFull, .byte = 2, .mask = 0x01},
};

// The RFID values of a fresh printer: powers 0..27, the tag offset in dots.
struct RfidSeed {
    const char* word;
    const char* value;
};
constexpr RfidSeed kRfidSeeds[] = {
    {.word = "rfid_read_power", .value = "20"},
    {.word = "rfid_write_power", .value = "18"},
    {.word = "rfid_pos_offset", .value = "0"},
};

// The selected template, kept as a word of the store.
constexpr char kSelectedTemplate[] = "template@selected";

}  // namespace

QList<PrinterCondition> allPrinterConditions()
{
    QList<PrinterCondition> out;
    for (const ConditionBit& c : kConditionBits)
        out << c.condition;
    return out;
}

QByteArray statusBytes(const QList<PrinterCondition>& present)
{
    QByteArray bytes(5, char(0xFF));
    for (const ConditionBit& c : kConditionBits) {
        if (present.contains(c.condition))
            bytes[c.byte] = char(static_cast<unsigned char>(bytes[c.byte]) & ~c.mask);
    }
    return bytes;
}

QByteArray templateOffsetWord(const QByteArray& templateName)
{
    return QByteArray("template_offset@") + templateName;
}

void seedServiceToolWords(ModelStore& store)
{
    for (const RfidSeed& seed : kRfidSeeds) {
        if (!store.word(seed.word))
            store.setWord(seed.word, seed.value);
    }
}

ServiceToolAnswer answerServiceTool(ModelStore& store, const Unit& unit)
{
    ServiceToolAnswer a;
    if (unit.kind != UnitKind::Text || unit.words.isEmpty())
        return a;
    const QByteArray& name = unit.words.first();
    if (unit.verb == "setval" && name == "template" && unit.words.size() >= 2) {
        // "ZS6,0,4,101001100000": the template is named before the first comma.
        store.setWord(kSelectedTemplate, unit.words[1].split(',').first());
        a.taken = true;
    } else if (unit.verb == "setval" && name == "template_offset" && unit.words.size() >= 2) {
        // "ZS6;12;-3": the name, then X and Y.
        const QByteArray& value = unit.words[1];
        const qsizetype cut = value.indexOf(';');
        if (cut > 0)
            store.setWord(templateOffsetWord(value.left(cut)), value.mid(cut + 1));
        a.taken = true;
    } else if (unit.verb == "getval" && name == "template_offset") {
        a.taken = true;
        const QByteArray selected = store.word(kSelectedTemplate).value_or(QByteArray());
        const QByteArray value = store.word(templateOffsetWord(selected)).value_or(QByteArray("0;0"));
        if (!selected.isEmpty() && !value.isEmpty())
            a.reply = value;
    } else if (unit.verb == "setval" && name == "rfid_wr" && unit.words.size() >= 2) {
        // "r,h,2,1,<length>": read <length> bytes of the tag, sent as hexadecimal digits.
        a.taken = true;
        if (const std::optional<QByteArray> fixed = store.word(RfidTagReplyWord)) {
            a.reply = *fixed;
        } else {
            const int length = unit.words[1].split(',').last().toInt();
            if (length > 0)
                a.reply = QByteArray(DefaultRfidTag).left(2 * length);
        }
    }
    return a;
}

}  // namespace sim
