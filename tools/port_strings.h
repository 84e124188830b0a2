// Port strings of the port dialogs: built from the dialogs' fields and parsed back, without widgets.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Items of the serial dialog's fixed lists, in list order (the port string takes the index's letter).
inline const QStringList& SerialBaudRates()
{
    static const QStringList rates = {
        QStringLiteral("1200"),  QStringLiteral("4800"),  QStringLiteral("9600"),  QStringLiteral("19200"),
        QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")};
    return rates;
}
inline const QStringList& SerialDataBits()
{
    static const QStringList bits = {QStringLiteral("7"), QStringLiteral("8")};
    return bits;
}
inline const QStringList& SerialStopBits()
{
    static const QStringList bits = {QStringLiteral("1"), QStringLiteral("2")};
    return bits;
}
// Parity: 0 None "n", 1 Odd "o", 2 Even "e". Flow control: 0 None "n", 1 RTS/CTS "c", 2 Xon/Xoff "x".
inline constexpr char kParityLetters[] = "noe";
inline constexpr char kFlowLetters[] = "ncx";

// The network dialog's edits as typed.
struct NetPortFields {
    QString a, b, c, d; // the four parts of the address, not trimmed
    QString port;       // the port edit, trimmed when the string is built
    bool operator==(const NetPortFields&) const = default;
};

// The serial dialog's choices. An index of -1 (or an empty text) means the box shows no text: the
// option is then left out of the port string.
struct SerialPortFields {
    QString name;     // "COM3", "COM3:" or a device path ("/dev/ttyUSB0", "/dev/serial/by-id/...")
    QString baud;     // bits per second as text
    int parity = 0;   // index into kParityLetters
    QString dataBits; // "7" or "8"
    QString stopBits; // "1" or "2"
    int flow = 1;     // index into kFlowLetters
    bool operator==(const SerialPortFields&) const = default;
};

// "NET," + a.b.c.d + "," + the trimmed port ("NET,10.0.20.222,9100").
QString BuildNetPortString(const NetPortFields& f);
// The trimmed text of the parallel list's item ("LPT1").
QString BuildLptPortString(const QString& itemText);
// Port name (a Windows name's ":" removed) + "," + baud, then each option the boxes show:
// "COM1,115200,n,8,1,c".
QString BuildSerialPortString(const SerialPortFields& f);
// The serial dialog's registry value for the port: baud + parity + "," + data bits + "," + stop bits +
// flow ("115200,n,8,1,c").
QString SerialRegistryValue(const SerialPortFields& f);
// The serial port name as the port string names it: a Windows name ("COM1:") loses its first ":"; a device
// path stays whole (its ":" belongs to the path).
QString SerialPortName(const QString& name);

// Parsed back: the fields a dialog would show for a port string of its kind; nothing when the string is
// not a valid port string of that kind (the communication library's parser decides).
std::optional<NetPortFields> ParseNetPortString(const QString& port);
std::optional<QString> ParseLptPortString(const QString& port);
std::optional<SerialPortFields> ParseSerialPortString(const QString& port);

// True when the port string is one the communication library accepts.
bool IsValidPortString(const QString& port);

// Keys the network dialog's edits let through: backspace, CR, DEL and the digits 0-9.
bool NetEditKeyAccepted(QChar ch);

// The four parts of an address pasted into the network dialog ("127.0.0.1", blanks around it allowed):
// each of one to three digits; nothing for any other text.
std::optional<QStringList> SplitPastedAddress(const QString& text);

// The first part of the address (0 to 3) that is empty or above 255; -1 when all four are numbers from
// 0 to 255.
int FirstBadAddressPart(const NetPortFields& f);
