// Which protocol generation each simulated model plays, and the printer-sim command line that chooses one.
#include "sim_models.h"

#include "core/mdlFunction.h"

namespace sim
{
namespace
{

// The models a host asks for their generation, comma-framed; the empty entry (",,") lists the empty name.
constexpr char kAskedModels[] =
    ",qM5C,qR5C,qR5A,qR5N,qW5C,Z-6500,DYY-11VK,D60,DX530C,DX510C,DX520C,DX530A,qR355,Y520,U540K,RD53V,Ostel,"
    "Sembra,Dorva,Quillo,TORMEL,qR5L,VYN CY59 LCD USE,VYN CY59 USE,,OMBREL RD3572,MDR-931,KV700,KV740,KV900,"
    "KV940,BD5111M,qW5N,qM5N,qR5K,FD41,Corvane,Telis,Corvane Pro,Telis Pro,DYY-11VKC,";
// Asked models that answer in a form of their own.
constexpr char kOwnFormModels[] = ",DYY-11VK,DYY-11VKC,";
// Models whose settings are numbered keys on either generation.
constexpr char kKeyOnlyModels[] = ",qR355 Plus,qR5Y,MV580,";

// A name with a comma of its own belongs to no group.
bool inGroup(const char* group, const QString& model)
{
    // The comma test comes first: a name such as "qM5C,qR5C" is itself a run of text in the asked
    // list, so it is turned away before the lookup.
    return !model.contains(QLatin1Char(',')) && IsInCommaList(model, QString::fromLatin1(group));
}

// A few models of each kind for --help, in the order shown.
struct HelpGroup {
    const char* title;
    // Display text only: modelGeneration reads the comma-framed lists above, so a model moved
    // between those lists has to be moved here by hand too.
    const char* models;
};
constexpr HelpGroup kHelpGroups[] = {
    {.title = "asked, V20 or V10 (--generation 1 or 2; default 1)", .models = "qM5C, qR5C, qR5K, D60, Y520"},
    {.title = "asked, own reply, always generation 1", .models = "DYY-11VK, DYY-11VKC"},
    {.title = "never asked, always generation 2 (V10)", .models = "qM3A, qH5J, qH5L, KV2300L, Y543"},
    {.title = "numbered keys for every setting, generation 2 (never asked)", .models = "qR5Y, MV580, qR355 Plus"},
};

}  // namespace

ModelGeneration modelGeneration(const QString& model)
{
    // Own-form models must be tested first. DYY-11VK and DYY-11VKC also stand in the asked list,
    // and the next test would make them EitherWay, letting --generation 2 through.
    if (inGroup(kOwnFormModels, model))
        return {.kind = GenerationKind::OwnForm, .generation = 1};
    if (inGroup(kAskedModels, model))
        return {.kind = GenerationKind::EitherWay, .generation = 1};
    // Every other name ends here, unknown ones included, without an error. "qR355 Plus" does too,
    // since only "qR355" is in the asked list.
    return {.kind = GenerationKind::Unlisted, .generation = 2};
}

// The same three names are repeated in sim_keys.cpp, where they switch on two-pass replies and the
// address order. Change both lists together, or a model's description and its key store disagree.
bool isKeyOnlyModelName(const QString& model) { return inGroup(kKeyOnlyModels, model); }

// For own-form models the generation argument has no effect: DYY-11VK with firmware "1.0" gives
// "DYY-11VK 1.0".
QByteArray printerVersionFor(const QString& model, int generation, const QByteArray& firmware)
{
    // Their own form: the model name and the firmware, no generation tag.
    if (modelGeneration(model).kind == GenerationKind::OwnForm)
        return model.toLatin1() + ' ' + firmware;
    // Any generation other than 1 counts as 2; firmware "1.0" gives "V20.1.0" or "V10.1.0".
    return (generation == 1 ? QByteArray("V20.") : QByteArray("V10.")) + firmware;
}

QString generationName(int generation)
{
    return generation == 1 ? QStringLiteral("V20 (generation 1)") : QStringLiteral("V10 (generation 2)");
}

QString modelDescription(const QString& model, int generation)
{
    // The key-only test outranks the generation, because these models play generation 2 and would
    // otherwise be described as having named parameters.
    const QString settings = isKeyOnlyModelName(model) ? QStringLiteral("numbered keys for every setting")
                             : generation == 1         ? QStringLiteral("numbered parameters")
                                                       : QStringLiteral("named parameters");
    return QStringLiteral("%1, %2, %3").arg(generationName(generation), settings,
                                             generation == 1 ? QStringLiteral("framed transfers")
                                                             : QStringLiteral("block transfers"));
}

// Works in two steps: the loop collects the options, then the model's rules settle the generation.
// The options may therefore come in any order, and the last of a repeated option wins.
SimOptionsResult parseSimCommandLine(const QStringList& arguments)
{
    SimOptions options;
    // Kept apart from options.generation so that an absent --generation differs from an explicit
    // 1, and so that the check can wait until the model is known.
    std::optional<int> asked;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Tested before the value check because help takes no value. It returns at once, so later
        // arguments go unchecked, while an earlier error has already ended the parse.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            return {.options = options, .error = {}};
        }
        if (i + 1 >= arguments.size())
            return {.options = std::nullopt, .error = QStringLiteral("%1 needs a value").arg(arg)};
        // The next argument is taken as the value whatever it looks like: "--model --help" selects
        // a model named "--help".
        const QString& value = arguments[++i];
        if (arg == QLatin1String("--port")) {
            bool ok = false;
            const long port = value.toLong(&ok, 10);
            if (!ok || port < 0 || port > 65535)
                return {.options = std::nullopt, .error = QStringLiteral("--port takes 0 to 65535, not %1").arg(value)};
            options.port = port;
        } else if (arg == QLatin1String("--model")) {
            options.model = value;
        } else if (arg == QLatin1String("--generation")) {
            if (value == QLatin1String("1"))
                asked = 1;
            else if (value == QLatin1String("2"))
                asked = 2;
            else
                return {.options = std::nullopt, .error = QStringLiteral("--generation takes 1 or 2, not %1").arg(value)};
        } else {
            return {.options = std::nullopt, .error = QStringLiteral("unknown option %1").arg(arg)};
        }
    }

    const ModelGeneration rules = modelGeneration(options.model);
    options.generation = rules.generation;
    if (asked) {
        // A fixed model refuses the option even when the number matches: qR5Y with --generation 2
        // is an error, not a no-op.
        if (rules.kind != GenerationKind::EitherWay) {
            const QString why = rules.kind == GenerationKind::OwnForm
                                    ? QStringLiteral("it answers the generation query in its own form, which "
                                                     "the utility always takes as generation 1")
                                    : QStringLiteral("the utility never asks it and always treats it as "
                                                     "generation 2");
            // The three texts go into one arg call, which fills all places in a single pass, so a
            // model name containing "%2" is shown as typed.
            return {.options = std::nullopt,
                    .error = QStringLiteral("model %1 plays %2 only (%3); --generation is only for the models "
                                            "the utility asks, leave it out")
                                 .arg(options.model, generationName(rules.generation), why)};
        }
        options.generation = *asked;
    }
    return {.options = options, .error = {}};
}

QString simUsage(const QString& program)
{
    // The defaults 9100 and qM5C are written out here and set in SimOptions; change them together.
    QString text = QStringLiteral(
                       "usage: %1 [--port N] [--model NAME] [--generation 1|2]\n"
                       "  --port        TCP port on 127.0.0.1 (default 9100; 0 picks a free one)\n"
                       "  --model       model name, exactly as the utility's model list shows it (default qM5C)\n"
                       "  --generation  only for the models the utility asks: 1 = V20, 2 = V10\n"
                       "The model decides the generation the utility detects:\n")
                       .arg(program);
    for (const HelpGroup& group : kHelpGroups)
        text += QStringLiteral("  %1: %2\n").arg(QLatin1String(group.title), QLatin1String(group.models));
    return text;
}

}  // namespace sim
