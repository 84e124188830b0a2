// Device object: object-shaped access to the one printer object, and the per-model switch settings.
#pragma once

#include "platform/printer_link.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>

// A second access path to the global port's printer object, used by frames, dialogs and worker threads.
// It has its own port string and open flag, but no handle of its own: every call goes to the printer
// object of the global port (EscPrinterHandle), and the open flag reads that object's real state, so a
// close made through the text layer is seen here and a close made here clears the text layer's flag.
// Results: getters 1 on success and -1 on failure, setters 1 and 0. One exchange at a time (the windows
// ensure it); no lock of its own.
class TDevPrt {
public:
    TDevPrt();
    virtual ~TDevPrt();
    TDevPrt(const TDevPrt&) = delete;
    TDevPrt& operator=(const TDevPrt&) = delete;

    // ---- State ----

    // The standard reflected CRC-32 table (polynomial 0xEDB88320), copied at creation; the
    // environment-variable download reads it directly.
    std::array<std::uint32_t, 256> CrcTable{};
    // The printer object this device object talks to: always the global port's current one
    // (nullptr until the main window has created it).
    ::PrinterHandle PrinterHandle() const;
    // 1 when the main window created the printer object, 0 before and after a failure.
    std::uint8_t PrinterCreated = 0;
    // Result of an open without a printer object.
    static constexpr std::int32_t NoPrinterResult = -6;
    // -1 when this object opened the port and the printer object's port is still open, else 0.
    std::int32_t PortIsOpen() const;
    // Library result of the last open, close or do of this object.
    std::int32_t LastResult = 0;
    // The port string this object opens; its writers keep it equal to PortSetting.
    QString PortName = QStringLiteral("USB");
    // Kind of the port: 1 USB, 2 COM, 3 LPT, 4 NET.
    std::int32_t PortTypeId = 1;

    // ---- Command words (bytes as sent; the words carry their double quotes) ----

    const QByteArray CmdPrefix = QByteArray("\x1b\x1c& V1 ", 7);  // ESC FS "& V1 "
    const QByteArray CmdEnd = QByteArray("\r\n");
    const QByteArray CmdGetVal = QByteArray("getval ");
    const QByteArray CmdDo = QByteArray("do ");
    const QByteArray WordDfu = QByteArray("\"dfu\"");
    const QByteArray WordOta = QByteArray("\"ota\"");
    const QByteArray WordResetPrinter = QByteArray("\"reset_printer\"");
    const QByteArray WordFormatDisk = QByteArray("\"fs_fatfs_format_disk\"");
    const QByteArray WordBtEnterOta = QByteArray("\"bt_enter_ota\"");
    const QByteArray WordBtParaReset = QByteArray("\"bt_para_reset\"");
    const QByteArray WordFontDownloadQuick = QByteArray("\"font_download_quick\"");  // font-library transfer
    const QByteArray WordRfidCalibrate = QByteArray("\"rfid_calibrate\"");
    const QByteArray WordBtSwitch = QByteArray("\"bt_switch\"");
    const QByteArray WordBtSvcMask = QByteArray("\"bt_svcmask\"");
    const QByteArray WordBtGetVersion = QByteArray("\"bt_get_version\"");
    const QByteArray WordPrinter = QByteArray("\"printer\"");  // held, not sent
    const QByteArray WordModel = QByteArray("\"model\"");      // held, not sent
    const QByteArray WordPackLength = QByteArray("\"pack_length\"");
    const QByteArray WordPaperWidth = QByteArray("\"paper_width\"");
    const QByteArray WordEthernetSwitch = QByteArray("\"ethernet_switch\"");
    const QByteArray WordEthSwitch = QByteArray("\"eth_switch\"");
    const QByteArray WordWlanSwitch = QByteArray("\"wlan_switch\"");
    const QByteArray WordWlanKeyRequire = QByteArray("\"wlan_key_require\"");
    const QByteArray WordUseCapacity = QByteArray("\"use_capacity\"");  // held, not sent
    const QByteArray WordV00 = QByteArray("\"V00\"");
    const QByteArray WordV01 = QByteArray("\"V01\"");
    const QByteArray WordV02 = QByteArray("\"V02\"");  // V02 to V04 held, not sent
    const QByteArray WordV03 = QByteArray("\"V03\"");
    const QByteArray WordV04 = QByteArray("\"V04\"");
    const QByteArray WordDisplayLanguage = QByteArray("\"display_language\"");
    const QByteArray WordRfidWr = QByteArray("\"rfid_wr\"");  // the five RFID words: RFID test frame
    const QByteArray WordRfidReadPower = QByteArray("\"rfid_read_power\"");
    const QByteArray WordRfidWritePower = QByteArray("\"rfid_write_power\"");
    const QByteArray WordRfidPosOffset = QByteArray("\"rfid_pos_offset\"");

    // ---- Port and raw access ----

    // PortOpen of `port` on the printer object; NoPrinterResult when there is none.
    int SdkPortOpen(const QString& port);
    // PortClose of the printer object.
    int SdkPortClose();
    // True at once when PortIsOpen(); else opens PortName (LastResult := the result) and sets the flag.
    // On failure, when showBox: an error box (title "_MSG_Title_Error", text "_Err_OpenPort" with the
    // code and its reason); false.
    bool OpenPort(bool showBox);
    // As OpenPort; on failure errorText receives the box text (empty on success). 1 or 0.
    int OpenPortGetError(QString& errorText, bool showBox);
    // When PortIsOpen(): closes (LastResult := the result); success clears this flag and the text
    // layer's PortIsOpen, failure keeps the flag and shows "Lang_Word_ClosePortFail" when showBox.
    // Nothing when this object has no open port. False only when a close failed.
    bool ClosePort(bool showBox);
    // As ClosePort; on failure errorText receives the "Lang_Word_ClosePortFail" text. 1 or 0.
    int ClosePortGetError(QString& errorText, bool showBox);
    // WriteData of `length` bytes and its result (0 = success). With trace, one debug-log line in debug
    // mode with the result and every byte.
    int WriteData(const void* buffer, int length, bool trace);
    int WriteData(const QByteArray& bytes, bool trace);
    // ReadData of up to `length` bytes and its result; count receives the bytes read.
    int ReadData(void* buffer, int length, int& count);
    // ReadDataEOF (at most maximum - start bytes to buffer + start, failing when nothing arrives).
    int ReadDataEOF(void* buffer, int start, int maximum, std::uint8_t byteArg1, std::uint8_t byteArg2,
                    int& count);
    // The wait after a write, by the first three characters of PortName: "NET" 250 ms, "LPT" 300 ms,
    // else 20 ms for tag "DL" and 50 ms otherwise. Returns the milliseconds asked for.
    int WaitReplyDelay(const QString& tag = QString());
    // Drops waiting input one byte at a time until a read fails or brings nothing, at most
    // kDrainLimitBytes bytes and about kDrainLimitMs milliseconds (a printer that never stops sending
    // cannot hold the caller). `pauseMs` is accepted for the callers' sake and not slept. Returns the
    // bytes dropped.
    int DrainInput(int pauseMs);
    static constexpr int kDrainLimitBytes = 64 * 1024;
    static constexpr int kDrainLimitMs = 2000;

    // ---- Commands ----

    // Sends prefix + "do " + action (a quoted word) + CR LF; LastResult := the write result. True when
    // written.
    bool DoCmd(const QByteArray& action, bool trace);
    // getval of `name` (a quoted word), the wait after a write, one read of at most 128 bytes. text gets
    // one character per received byte with NUL bytes dropped; count the bytes received. False (text
    // empty) when the write or the read failed; nothing is read after a failed write. Every getval first
    // drops the input that has already arrived (without waiting); after a read that got nothing or filled
    // its 128 bytes it also drops input still arriving. So a late reply never passes for the answer to
    // the next question.
    bool GetVal(const QByteArray& name, QString& text, int& count);
    // setval of `name` with `value` in double quotes, through the text layer's checks: a value the
    // printer cannot take in quotes (quote, control character, not in the code page) is refused and
    // nothing is sent. 0 when written, -1 when refused or the write failed.
    int SetVal(const QByteArray& name, const QString& value);

    bool DoDfu(bool trace);  // do "dfu"
    // do "bt_enter_ota" / "bt_para_reset" / "fs_fatfs_format_disk" / "reset_printer", opening and
    // closing around it when `open`. 1 when written, 0 when the port could not be opened or the write
    // failed.
    int BtEnterOta(bool open);
    int BtParaReset(bool open);
    int FormatDisk(bool open);
    int ResetPrinter(bool open);

    // The OTA command and the pack-length query, built for the OTA transfer and not sent.
    QByteArray BuildOtaCmd() const;
    QByteArray BuildPackLengthQuery() const;
    // Name of printer variable n in double quotes: "V00", "V01", ..., "V42" (at least two digits).
    QByteArray GetVarName(int n) const;
    // Standard CRC-32 of `length` bytes continued from `start` (0 to begin). A length below 1 reads
    // nothing and gives `start`.
    std::uint32_t Crc32(std::uint32_t start, const void* data, int length) const;

    // ---- Settings with an operation of their own (text commands) ----

    // getval "bt_svcmask" / "bt_get_version" (upper-cased) / "paper_width". 1 with the text, -1 (text
    // empty) when nothing readable came back.
    int GetBtSvcMask(bool open, QString& text);
    int GetBtVersion(bool open, QString& text);
    int GetPaperWidth(bool open, QString& text);
    // setval "bt_svcmask" / "display_language" with the value as given. 0 without sending when the
    // value is blank; 1 when written.
    int SetBtSvcMask(bool open, const QString& value);
    int SetDisplayLanguage(bool open, const QString& value);

    // ---- Switches: text command or numbered parameter, chosen per model (NumberedValueRule) ----
    // Getters: 1 with the value text (numbered: the byte in decimal), -1 with the text empty. Setters:
    // a blank value sends nothing and gives 0; on the numbered path the value must be a decimal number
    // from 0 to 255, else nothing is sent and 0 comes back; 1 when written.

    int GetEthSwitch(bool open, QString& text);  // "eth_switch" or "ethernet_switch" by feature; key 131
    int SetEthSwitch(bool open, const QString& value);
    int GetWlanKeyRequire(bool open, QString& text);  // "wlan_key_require"; key 121
    int SetWlanKeyRequire(bool open, const QString& value);
    int GetWlanSwitch(bool open, QString& text);  // "wlan_switch"; key 132
    int SetWlanSwitch(bool open, const QString& value);
    int GetBtSwitch(bool open, QString& text);  // "bt_switch"; key 138
    int SetBtSwitch(bool open, const QString& value);
    // Numbered key 106 only: on the text path the getter gives 1 with an empty text and the setter
    // sends nothing (0).
    int GetBtSimplePairing(bool open, QString& text);
    int SetBtSimplePairing(bool open, const QString& value);

    // True when the switches of the current model go by numbered parameters: NumberedValueRule
    // (printer/mdlZumoVarLists.h) of ProtocolGeneration, the current base model (TZumoVar::GetCurPrtName;
    // FtnCurrentModel while no printer-state object exists) and AltCmdSet, evaluated on every call.
    bool UsesNumberedPath() const;

private:
    // One switch: its text word (empty: no text form) and numbered key.
    struct Switch {
        QByteArray word;
        std::uint16_t key;
    };
    int GetSwitch(bool open, const Switch& sw, QString& text);
    int SetSwitch(bool open, const Switch& sw, const QString& value);
    int GetWord(bool open, const QByteArray& word, bool upperCase, QString& text);
    int SetWord(bool open, const QByteArray& word, const QString& value);
    int DoWord(bool open, const QByteArray& word);
    QByteArray EthSwitchWord() const;

    std::atomic<bool> opened_{false};  // this object opened the port and has not closed it
    std::atomic<bool> replyMayBePending_{false};  // a getval reply may still arrive late
    std::atomic<bool> replyMayBeLate_{false};     // a getval got no reply: wait the short late-reply time once
};

// Opens the device object's port (with its error box on failure) and closes it at the end when it opened
// it, whatever happens in between.
class DevicePortScope
{
public:
    explicit DevicePortScope(TDevPrt& device) : device_(device), opened_(device.OpenPort(true)) {}
    ~DevicePortScope()
    {
        if (opened_)
            device_.ClosePort(true);
    }
    DevicePortScope(const DevicePortScope&) = delete;
    DevicePortScope& operator=(const DevicePortScope&) = delete;
    bool opened() const { return opened_; }

private:
    TDevPrt& device_;
    bool opened_;
};
