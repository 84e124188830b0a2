// Which protocol generation each simulated model plays, and the printer-sim command line that chooses one.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sim
{

// How a model answers getval "printer_version", which decides the generation the host detects.
enum class GenerationKind {
    Unlisted,  // never asked: the host treats it as generation 2 (V10, named parameters, block transfers)
    EitherWay, // asked; answers "V20..." (generation 1) or "V10..." (generation 2), as the printer's firmware is
    OwnForm,   // asked; answers with its own text, which the host takes as generation 1 whatever it says
};

struct ModelGeneration {
    GenerationKind kind = GenerationKind::Unlisted;
    int generation = 2;  // the generation the model plays by default (1 = V20, 2 = V10)
};

// The model's generation rules. Names are compared whole and case-sensitively; the empty name is listed.
ModelGeneration modelGeneration(const QString& model);
// True for the models whose settings are numbered keys whatever the generation (",qR355 Plus,qR5Y,MV580,").
bool isKeyOnlyModelName(const QString& model);
// The reply to getval "printer_version" of a model playing `generation` with the firmware text `firmware`.
QByteArray printerVersionFor(const QString& model, int generation, const QByteArray& firmware);

// What the command line asks for.
struct SimOptions {
    long port = 9100;
    QString model = QStringLiteral("qM5C");
    int generation = 1;
    bool help = false;
};
struct SimOptionsResult {
    std::optional<SimOptions> options;  // empty when the line is refused
    QString error;                      // why it is refused (empty with --help or a plain usage fault)
};
// Parses the arguments after the program name ("--port", "--model", "--generation", "--help"). A
// --generation the model cannot play is refused with a message naming the model's own generation.
SimOptionsResult parseSimCommandLine(const QStringList& arguments);
// The --help text, with a few models of each kind.
QString simUsage(const QString& program);
// "V20 (generation 1)" or "V10 (generation 2)".
QString generationName(int generation);
// What the model plays: its generation, how it keeps its settings and how it takes files.
QString modelDescription(const QString& model, int generation);

}  // namespace sim
