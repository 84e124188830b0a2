// Printer side of the start-up exchanges: generation query, resolution by word or numbered key, firmware
// version.
#include "sim_startup.h"

namespace sim
{

QByteArray printerVersionReply(const StartupProfile& profile)
{
    switch (profile.versionQuery) {
    case VersionQueryReply::V20:
        return "V20." + profile.firmware;
    case VersionQueryReply::V10:
        return "V10." + profile.firmware;
    case VersionQueryReply::Other:
        return "V30." + profile.firmware;
    case VersionQueryReply::Silent:
        return QByteArray();
    }
    // Reached only when versionQuery holds a value outside the enumerators; it is then treated
    // like Silent.
    return QByteArray();
}

void applyStartupProfile(PrinterSimulator& simulator, const StartupProfile& profile)
{
    // An empty word value makes the printer answer nothing to that getval.
    simulator.setWord("printer_version", printerVersionReply(profile));
    simulator.setWord("version", profile.firmware);
    simulator.setWord("dpi", profile.dpiWord);
    QByteArray value;
    // Low byte first: 203 is 0x00CB, so the stored bytes are CB 00, and an answer of one byte
    // carries CB.
    value.append(static_cast<char>(profile.dpiKey & 0xFF));
    value.append(static_cast<char>(profile.dpiKey >> 8));
    simulator.setKey(kStartupDpiKey, KeyValue{.kind = ValueKind::Number, .bytes = value});
    simulator.withKeys([&](KeyStore& keys) {
        KeyFault fault;
        // The fault is set in both cases, so applying a profile without dpiKeyOneByte passes -1
        // instead of leaving the key's fault untouched.
        fault.shortBytes = profile.dpiKeyOneByte ? 1 : -1;
        keys.setFault(kStartupDpiKey, fault);
    });
}

QStringList commandTrace(const QList<LoggedUnit>& log)
{
    QStringList lines;
    for (const LoggedUnit& logged : log) {
        const Unit& u = logged.unit;
        const QString head = QString::number(logged.connection) + QStringLiteral(": ");
        // Words are joined without quotes, so an argument holding a space looks like two words. A
        // text command without words keeps the space after its verb, which an exact comparison
        // must include.
        if (u.kind == UnitKind::Text) {
            QStringList words;
            for (const QByteArray& w : u.words)
                words.append(QString::fromLatin1(w));
            lines.append(head + QString::fromLatin1(u.verb) + QLatin1Char(' ') +
                         words.join(QLatin1Char(' ')));
        } else if (u.kind == UnitKind::Key) {
            // The id is printed in decimal: key 0x00FD shows up as 253.
            lines.append(head + QString::fromLatin1(u.verb) +
                         QStringLiteral(" %1 zone %2 size %3").arg(u.keyId).arg(u.zone).arg(u.size));
        }
    }
    return lines;
}

} // namespace sim
