// Advanced calibration lengths and the printer's display language: checks and the exchanges, without widgets.
#pragma once

#include <QString>

#include <optional>

class TDevPrt;

namespace calib {

// Both lengths are whole millimetres in this range (the edits' hint "0 -- 108 mm").
inline constexpr int kMinLengthMm = 0;
inline constexpr int kMaxLengthMm = 108;

// Which length is wrong, or nullopt when both may be sent: each must be a whole number of at most three
// digits within kMinLengthMm..kMaxLengthMm.
enum class CalibField { PaperLength, GapLength };
std::optional<CalibField> CheckCalibrationLengths(const QString& paperMm, const QString& gapMm);

enum class WriteStatus {
    Done,          // every command was written
    InvalidInput,  // refused before anything was sent
    OpenFailed,    // the port could not be opened (its box was shown)
    WriteFailed,   // a command could not be written; the later ones were not sent
};
struct WriteResult {
    WriteStatus status = WriteStatus::InvalidInput;
    QString failed;  // the word that could not be written, or the refused field
};

// setval "calibration_paper_len" and "calibration_gap_len" with the trimmed texts as typed, opening the
// port when needed and closing it afterwards.
WriteResult WriteCalibration(const QString& paperMm, const QString& gapMm);

}  // namespace calib

namespace displang {

// V20: the display-language byte (numbered key, port opened and closed for it) as decimal text; nullopt
// when the read failed.
std::optional<QString> ReadDisplayLanguage();

// Sets the display language to a value of the display-language list ("0", "7", "3"), every step checked:
// V20: do "unlock_para" (factory zone only), open, setkey, do "save_param_zone", 1000 ms, do
// "reset_printer", open again and drop what the restart left on the line. V10: open, then the device
// object's setval "display_language" (its own open and close). The port is closed afterwards.
calib::WriteResult WriteDisplayLanguage(int generation, const QString& value, TDevPrt& dev);

}  // namespace displang
