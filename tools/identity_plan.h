// Printer identity: which word or numbered key each field goes by, the checks before sending, and the read and write sequences.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace identity {

// Models whose settings always go by numbered parameters and whose text replies come in two passes.
inline constexpr char kThreeModelGroup[] = ",qR355 Plus,qR5Y,MV580,";
// Models that swap the words of the model and the printer name ("printer" holds the model).
inline constexpr char kIdentityWordList[] =
    ",qR5N,qM5C,qW5C,qR5C,qR5L,qM5N,qW5N,qR5A,D60,DX530C,DX510C,DX520C,DX530A,qR355,Y520,U540K,RD53V,Ostel,"
    "Sembra,Dorva,Quillo,TORMEL,qR5L,VYN CY59 LCD USE,VYN CY59 USE,OMBREL RD3572,MDR-931,qR5K,FD41,";
// The one model with a screen name.
inline constexpr char kScreenModel[] = "qH5J";
// Bits of the self-test page key: the page prints the Ethernet (bit 0) and serial-port (bit 1) information.
inline constexpr std::uint32_t kSelfTestEthBit = 1u << 0;
inline constexpr std::uint32_t kSelfTestComBit = 1u << 1;
// Bytes of a numbered text field.
inline constexpr int kKeyTextSize = 32;

// Everything the choice of words and keys depends on.
struct Context {
    int generation = 0;       // 1 V20, 2 V10
    QString model;            // base model name
    int altCmdSet = 0;
    std::uint8_t zone = 0;    // ParamZone: 0 in factory mode
    bool prtModel0 = false;   // "FTNNo_PrtModel_0": the printer-name row
    bool modelBIsN = false;   // "FTNNo_PrtModelB_0_SupportStyle__01_IsN": the model is not read
    bool ethIsN = false;      // "FTNNo_SW_Eth_SupportStyle__01_IsN"
    bool comIsN = false;      // "FTNNo_SW_Com_SupportStyle__01_IsN"
    bool unlockFeature = false;  // "FTNNo_DO_unlock_para__01_IsY"
    bool saveFeature = false;    // "FTNNo_DO_DO_save_param_zone__01_IsY"
    // From the process state and the feature catalogue for the current model.
    static Context ForCurrentModel();

    bool v20() const { return generation == 1; }
    bool threeModel() const;
    bool u570() const { return model == QLatin1String("U570"); }
    bool wordListModel() const;
    bool screenModel() const { return model == QLatin1String(kScreenModel); }
    // Reads of the model, manufacturer and printer name go by numbered keys.
    bool numberedRead() const { return v20() || u570() || altCmdSet == 1; }
    // Writes of the manufacturer and the printer name go by numbered keys; the model only on V20.
    bool numberedNameWrite() const { return v20() || threeModel() || u570() || altCmdSet == 1; }
    // The quoted text words of the model and the printer name.
    QByteArray modelWord() const;
    QByteArray printerNameWord() const;
    bool ethSwitchEnabled() const { return !(ethIsN || threeModel()); }
    bool comSwitchEnabled() const { return !(comIsN || threeModel()); }
    bool readsPrinterName() const { return prtModel0 || threeModel(); }
};

// What a read brought; a field not read stays empty.
struct ReadResult {
    bool opened = false;
    bool complete = false;
    QString failedField;  // the field whose read failed and ended the reading
    std::optional<QString> model, headMaker, manufacturer, printerName, screenName;
    std::optional<bool> ethOn, comOn;
};
// Reads every field the model has, in the form's order (model, print-head maker, manufacturer, printer
// name, screen name, Ethernet switch, serial switch); the first failed read ends it. Opens the port when
// it is not open (its box on failure) and closes it at the end. A switch reply other than "on"/"off" or
// a key reply of the wrong length is a failure, never a default.
ReadResult ReadIdentity(const Context& ctx);

// The fields the user ticked; an empty optional is not written.
struct WriteRequest {
    std::optional<QString> headMaker, screenName, manufacturer, printerName, model;
    bool writeEth = true;  // the switches' ticks (ticked and locked in the form)
    bool writeCom = true;
    bool ethOn = false;
    bool comOn = false;
};

enum class Status {
    Done,
    PrinterNameEmpty,  // the printer-name tick with an empty name: nothing is sent
    InvalidInput,      // a name the printer cannot take: nothing is sent
    OpenFailed,        // the port could not be opened (its box was shown)
    WriteFailed,       // a command could not be written, or the switch key could not be read first
};
struct WriteResult {
    Status status = Status::Done;
    QString field;  // the refused or failed field
};

// Why a name cannot be written to the field (empty when it can): on the numbered path at most 32 bytes in
// the printer code page without control characters; on the text path no quote or control character
// and the code page. Checked for every ticked field before anything is sent.
QString NameRefusal(const Context& ctx, bool numbered, const QString& value);

// The write in its order: unlock (V20 or feature, factory zone), print-head maker, screen name,
// manufacturer, printer name, model, the switches (V20: one setkey of the self-test key with the bits the
// switches give, starting from 0, nothing read first; V10: "sw_ether" and "sw_com"), save (V20 or
// feature), do "reset_printer". Nothing is read during the write. Every step is checked; the first failure
// ends the write. The port is closed afterwards when it was opened here.
WriteResult WriteIdentity(const Context& ctx, const WriteRequest& request);

}  // namespace identity
