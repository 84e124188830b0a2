// Port strings of the port dialogs: built from the dialogs' fields and parsed back, without widgets.
#include "tools/port_strings.h"

#include "platform/printer_link.h"

#include <algorithm>
#include <string_view>

namespace
{

printer_link::ParsedPort parse(const QString& port)
{
    // The view passed to the parser only points at these bytes, so the array has to stay alive as
    // a local until the call returns.
    const QByteArray utf8 = port.toUtf8();
    return printer_link::parsePortString(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString letter(const char* letters, int index)
{
    // An index outside 0 to 2, such as the -1 of an empty box, gives an empty string, which the
    // builders below take as "leave this option out". The bound 3 is the length of both letter
    // tables, so a longer table needs a new bound here.
    return index >= 0 && index < 3 ? QString(QLatin1Char(letters[index])) : QString();
}

} // namespace

QString BuildNetPortString(const NetPortFields& f)
{
    return QStringLiteral("NET,") + f.a + u'.' + f.b + u'.' + f.c + u'.' + f.d + u',' + f.port.trimmed();
}

QString BuildLptPortString(const QString& itemText)
{
    return itemText.trimmed();
}

QString SerialPortName(const QString& name)
{
    if (name.startsWith(u'/'))
        return name;
    QString out = name;
    // Only the first colon goes, and a name without one passes unchanged: "COM3:" and "COM3" both
    // give "COM3".
    const qsizetype colon = out.indexOf(u':');
    if (colon >= 0)
        out.remove(colon, 1);
    return out;
}

QString BuildSerialPortString(const SerialPortFields& f)
{
    QString s = SerialPortName(f.name) + u',' + f.baud;
    // A missing option takes its comma with it, so later options move forward: COM3, 9600, parity
    // -1, 8, 1 and flow 1 give "COM3,9600,8,1,c". Name and baud are written even when empty.
    for (const QString& option :
         {letter(kParityLetters, f.parity), f.dataBits, f.stopBits, letter(kFlowLetters, f.flow)}) {
        if (!option.isEmpty())
            s += u',' + option;
    }
    return s;
}

QString SerialRegistryValue(const SerialPortFields& f)
{
    QString s = f.baud;
    if (const QString p = letter(kParityLetters, f.parity); !p.isEmpty())
        s += u',' + p;
    // Unlike in the port string, data and stop bits keep their commas when empty; only parity and
    // flow drop out whole. Parity -1 with 9600, 8, 1 and flow 1 gives "9600,8,1,c".
    s += u',' + f.dataBits + u',' + f.stopBits;
    if (const QString x = letter(kFlowLetters, f.flow); !x.isEmpty())
        s += u',' + x;
    return s;
}

std::optional<NetPortFields> ParseNetPortString(const QString& port)
{
    const printer_link::ParsedPort p = parse(port);
    if (p.result != printer_link::Ok || p.spec.kind != printer_link::PortKind::Network)
        return std::nullopt;
    const QStringList parts = QString::fromStdString(p.spec.host).split(u'.');
    if (parts.size() != 4)
        return std::nullopt; // a host name: the dialog's four edits cannot show it
    return NetPortFields{parts[0], parts[1], parts[2], parts[3], QString::number(p.spec.tcpPort)};
}

std::optional<QString> ParseLptPortString(const QString& port)
{
    const printer_link::ParsedPort p = parse(port);
    if (p.result != printer_link::Ok || p.spec.kind != printer_link::PortKind::Parallel)
        return std::nullopt;
    return QStringLiteral("LPT%1").arg(p.spec.lptNumber);
}

std::optional<SerialPortFields> ParseSerialPortString(const QString& port)
{
    const printer_link::ParsedPort p = parse(port);
    if (p.result != printer_link::Ok || p.spec.kind != printer_link::PortKind::Serial)
        return std::nullopt;
    const printer_link::PortSpec& s = p.spec;
    SerialPortFields f;
    // A device path wins over a COM number; with neither, the bare "COM" is shown.
    f.name = !s.devicePath.empty() ? QString::fromStdString(s.devicePath)
             : s.comNumber > 0     ? QStringLiteral("COM%1").arg(s.comNumber)
                                   : QStringLiteral("COM");
    f.baud = QString::number(s.baud);
    // The numbers are positions in kParityLetters, so building the string again yields the same
    // letter. Whatever is neither None nor Odd counts as 2, Even.
    f.parity = s.parity == printer_link::Parity::None ? 0 : s.parity == printer_link::Parity::Odd ? 1 : 2;
    f.dataBits = QString::number(s.dataBits);
    f.stopBits = QString::number(s.stopBits);
    f.flow = s.flow == printer_link::FlowControl::None     ? 0
             : s.flow == printer_link::FlowControl::RtsCts ? 1
                                                           : 2;
    return f;
}

bool IsValidPortString(const QString& port)
{
    return parse(port).result == printer_link::Ok;
}

bool NetEditKeyAccepted(QChar ch)
{
    // Comparing code units admits ASCII digits only; QChar::isDigit would also let digits of other
    // scripts through.
    const char16_t c = ch.unicode();
    return c == 8 || c == 13 || c == 127 || (c >= u'0' && c <= u'9');
}

namespace {

bool asciiDigits(const QString& text, int minLength, int maxLength)
{
    if (text.size() < minLength || text.size() > maxLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

std::optional<QStringList> SplitPastedAddress(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString& part : parts) {
        if (!asciiDigits(part, 1, 3))
            return std::nullopt;
    }
    return parts;
}

int FirstBadAddressPart(const NetPortFields& f)
{
    const QString parts[4] = {f.a, f.b, f.c, f.d};
    for (int i = 0; i < 4; ++i) {
        // The edits take at most three digits; a longer text is refused as well.
        if (!asciiDigits(parts[i], 1, 3) || parts[i].toInt() > 255)
            return i;
    }
    return -1;
}
