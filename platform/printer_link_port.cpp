// Port-string parser of the printer communication library: text in, port description or error code out.
#include "platform/printer_link.h"

#include <array>
#include <vector>

namespace printer_link {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's characters, not a copy, so it is valid only while that
// text lives; text made up of blanks gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && equalsNoCase(s.substr(0, prefix.size()), prefix);
}

// Decimal digits only, value 1..maxValue; returns 0 for anything else.
long parseSmallNumber(std::string_view s, long maxValue) {
  // Nine digits hold at most 999,999,999, which fits a 32-bit long, so the loop below cannot
  // overflow. Leading zeros count towards the nine.
  if (s.empty() || s.size() > 9) return 0;
  long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  // Zero doubles as the failure value, which works because no accepted range starts below 1.
  return (v >= 1 && v <= maxValue) ? v : 0;
}

// Empty fields are kept, so positions stay meaningful: "NET,,9100" gives "NET", "" and "9100", and
// a trailing comma adds an empty last field. The result has at least one entry, and the entries
// are views into `text`.
std::vector<std::string_view> splitFields(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      out.push_back(trim(text.substr(start)));
      return out;
    }
    out.push_back(trim(text.substr(start, comma - start)));
    start = comma + 1;
  }
}

// Rates the termios layer offers, bits per second, ascending.
constexpr std::array<int, 11> kBaudRates = {1200,  2400,   4800,   9600,   19200, 38400,
                                            57600, 115200, 230400, 460800, 921600};

// Accepts a rate with or without the prefix, in either case: "baudrate_9600" loses nine characters
// and gives 9600. A number outside the table, such as 9601, gives 0, as does unreadable text,
// because the parser's 0 matches no table entry.
int parseBaud(std::string_view field) {
  if (startsWithNoCase(field, "BAUDRATE_")) field.remove_prefix(9);
  const long v = parseSmallNumber(field, 10'000'000);
  for (int rate : kBaudRates)
    if (rate == v) return rate;
  return 0;
}

// The serial dialog writes each option only when it was chosen, always in the order parity, data bits,
// stop bits, flow control; so a field goes to the first remaining slot (in that order) that accepts it.
int parseSerialOptions(const std::vector<std::string_view>& fields, std::size_t first, PortSpec& spec) {
  int slot = 0;  // 0 parity, 1 data bits, 2 stop bits, 3 flow control, 4 none left
  for (std::size_t i = first; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    // An empty field fails here too, so an option is left out by dropping its field, not by
    // leaving nothing between two commas.
    if (f.size() != 1) return PortStringBadSerialOption;
    const char c = upper(f[0]);
    bool placed = false;
    // `slot` lives outside the field loop, so each field goes on searching from where the previous
    // one stopped.
    while (slot < 4 && !placed) {
      switch (slot) {
        case 0:
          if (c == 'N' || c == 'O' || c == 'E') {
            spec.parity = c == 'N' ? Parity::None : (c == 'O' ? Parity::Odd : Parity::Even);
            placed = true;
          }
          break;
        case 1:
          if (c == '7' || c == '8') {
            spec.dataBits = c - '0';
            placed = true;
          }
          break;
        case 2:
          if (c == '1' || c == '2') {
            spec.stopBits = c - '0';
            placed = true;
          }
          break;
        case 3:
          if (c == 'N' || c == 'C' || c == 'X') {
            spec.flow = c == 'N' ? FlowControl::None : (c == 'C' ? FlowControl::RtsCts : FlowControl::XonXoff);
            placed = true;
          }
          break;
      }
      // The slot is used up whether it took the field or refused it, so no slot is filled twice or
      // revisited. In "COM1,9600,8,N" the 8 is refused by parity and taken as data bits, then N is
      // refused by stop bits and becomes flow control. "8,E" fails, because no slot after data
      // bits takes E.
      ++slot;
    }
    if (!placed) return PortStringBadSerialOption;
  }
  return Ok;
}

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == ':' || c == '_';
}

// Starts from a new ParsedPort, so an error result carries none of the fields already filled in by
// the caller.
ParsedPort fail(int code) {
  ParsedPort p;
  p.result = code;
  return p;
}

}  // namespace

ParsedPort parsePortString(std::string_view text) {
  text = trim(text);
  if (text.empty()) return fail(PortStringEmpty);
  // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
  // count as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 && !isBlank(c)) return fail(PortStringUnknownKind);

  const std::vector<std::string_view> fields = splitFields(text);
  const std::string_view name = fields[0];
  ParsedPort out;
  PortSpec& spec = out.spec;

  if (equalsNoCase(name, "USB")) {
    spec.kind = PortKind::Usb;
    if (fields.size() > 1) return fail(PortStringTooManyFields);
    return out;
  }

  if (equalsNoCase(name, "NET")) {
    spec.kind = PortKind::Network;
    if (fields.size() > 3) return fail(PortStringTooManyFields);
    if (fields.size() < 2 || fields[1].empty() || fields[1].size() > 253) return fail(PortStringBadHost);
    for (char c : fields[1])
      if (!isHostChar(c)) return fail(PortStringBadHost);
    spec.host = std::string(fields[1]);
    // Without a third field tcpPort keeps its initial value, but an empty one, as in "NET,host,",
    // parses to 0 and is an error. The limit of 65535 makes the narrowing cast lossless.
    if (fields.size() == 3) {
      const long port = parseSmallNumber(fields[2], 65535);
      if (port == 0) return fail(PortStringBadTcpPort);
      spec.tcpPort = static_cast<std::uint16_t>(port);
    }
    return out;
  }

  if (startsWithNoCase(name, "LPT")) {
    spec.kind = PortKind::Parallel;
    // "LPT3" gives 3; a bare "LPT" leaves an empty number, which is refused just like "LPT0" or
    // "LPT5".
    const long n = parseSmallNumber(name.substr(3), 4);
    if (n == 0) return fail(PortStringBadLpt);
    if (fields.size() > 1) return fail(PortStringTooManyFields);
    spec.lptNumber = static_cast<int>(n);
    return out;
  }

  if (startsWithNoCase(name, "COM")) {
    spec.kind = PortKind::Serial;
    // A bare "COM" is accepted and leaves comNumber at its initial value; anything after the
    // prefix must be a number from 1 to 256.
    if (name.size() > 3) {
      const long n = parseSmallNumber(name.substr(3), 256);
      if (n == 0) return fail(PortStringBadCom);
      spec.comNumber = static_cast<int>(n);
    }
  } else if (name.front() == '/') {
    spec.kind = PortKind::Serial;
    if (name.size() > 255 || name.find(' ') != std::string_view::npos) return fail(PortStringBadCom);
    spec.devicePath = std::string(name);
  } else {
    return fail(PortStringUnknownKind);
  }

  // Serial: name [, baud [, parity] [, data bits] [, stop bits] [, flow]]; 9600 8N1 without flow control
  // when only the name is given.
  if (fields.size() >= 2) {
    // An empty rate field, as in "COM1,", is an error; only leaving the field out keeps the
    // initial rate.
    spec.baud = parseBaud(fields[1]);
    if (spec.baud == 0) return fail(PortStringBadBaud);
  }
  // Six fields are the name, the rate and the four option slots.
  if (fields.size() > 6) return fail(PortStringTooManyFields);
  // With no option fields the loop starts past the end and returns Ok, leaving the settings in
  // `spec` untouched.
  const int optionsResult = parseSerialOptions(fields, 2, spec);
  if (optionsResult != Ok) return fail(optionsResult);
  return out;
}

}  // namespace printer_link
