// Bluetooth module settings: which rows a model has, the checks before sending, and the read and write exchanges.
#pragma once

#include <QString>

#include <optional>

class TDevPrt;

namespace btset {

// The rows and buttons of the Bluetooth dialog that the model has (one feature each).
struct BtRows {
    bool simplePairing = false;  // "bt_simple_pairing"
    bool multiConn = false;      // "bt_multiconn"
    bool randomAddr = false;     // "bt_randomaddr"
    bool svcMask = false;        // "bt_svcmask"
    bool version = false;        // "bt_get_version"
    bool enterOta = false;       // do "bt_enter_ota"
    bool paraReset = false;      // do "bt_para_reset"
    // From the feature catalogue for the current model.
    static BtRows ForCurrentModel();
};

// The two option values of the three option rows.
inline constexpr char kEnable[] = "enable";
inline constexpr char kDisable[] = "disable";

// A service mask the printer takes: exactly 4 characters after trimming, none of them a double quote or a
// control character, all in the printer's code page. Anything else is refused before sending.
bool IsValidSvcMask(const QString& mask);

// What a read brought; a row not read stays empty.
struct BtReadResult {
    std::optional<QString> simplePairing, multiConn, randomAddr;  // replies as they came
    std::optional<QString> svcMask;  // upper case
    std::optional<QString> version;
    bool complete = false;  // every present row was read
    QString failedWord;     // the row whose read ended the reading
};
// Reads the present rows in order on an open port: the option rows by getval (a row without reply ends
// the reading), the service mask (a failure ends it) and the version (a failure only leaves it empty).
BtReadResult ReadAll(const BtRows& rows, TDevPrt& dev);

// What a write sends: the values of the option rows that have one (empty: not sent) and the mask.
struct BtValues {
    QString simplePairing, multiConn, randomAddr;  // "enable", "disable" or empty
    QString svcMask;                               // trimmed; empty: not sent
};

enum class Status {
    Done,          // every command was written
    InvalidInput,  // refused before anything was sent
    OpenFailed,    // the port could not be opened (the device object's box was shown)
    WriteFailed,   // a command could not be written; the later ones were not sent
};
struct Result {
    Status status = Status::InvalidInput;
    QString failed;  // the word that could not be written
};

// The write of the dialog: checks the mask (when its row is present), opens, sends the option rows with a
// value and the mask, closes, then do "reset_printer". The reset is sent only after every write succeeded.
Result WriteAll(const BtRows& rows, const BtValues& values, TDevPrt& dev);

// do "bt_enter_ota" or "bt_para_reset", then 100 ms; with `resetPrinter` (always for the parameter reset)
// do "reset_printer". The port is opened before and closed after.
Result EnterOta(TDevPrt& dev, bool resetPrinter);
Result ParaReset(TDevPrt& dev);

// The service-mask window's write: the mask, then do "reset_printer".
Result SetSvcMaskAndReset(const QString& mask, TDevPrt& dev);

}  // namespace btset
