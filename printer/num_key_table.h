// Numbered printer parameters: the id, value type and size of every parameter the program reads or writes.
#pragma once

#include <cstdint>
#include <iterator>

// Value type of a numbered parameter. The number is also the type selector that the getters and setters
// take as their first argument: a routine given another selector does nothing.
enum NumKeyType : int {
    // The number doubles as the selector, so a new type takes a new number and the existing ones
    // keep theirs. The byte parameters in the table are unsigned, 0 to 255; no row combines this
    // type with isSigned.
    KeyTypeByte = 1,   // 1 byte
    // The value 300 is 0x012C and travels as 2C 01. Rows of this type can be signed or unsigned,
    // so the bytes FF FF mean -1 for KeyRowOffset but 65535 for KeyTearOff.
    KeyTypeWord = 2,   // 2 bytes, little-endian
    // KeyComBaud needs this width because the common rate 115200 exceeds 65535, the largest word;
    // it travels as 00 C2 01 00. KeySelfTestPageInfo uses the type as a set of bits.
    KeyTypeDword = 3,  // 4 bytes, little-endian
    // The size counts encoded bytes, not characters: in a code page with two-byte characters, 32
    // bytes hold 16 of them. A text that fills the size has no zero after it, so a reader has to
    // stop at the size as well as at a zero.
    KeyTypeText = 4,   // text in the printer code page, zero-padded to the size (32 bytes)
    // Separate from the number types because the byte order must not be swapped: a 24-bit subnet
    // mask goes out as FF FF FF 00, while the number 0xFFFFFF00 sent as a dword would go out as 00
    // FF FF FF.
    KeyTypeBytes = 5,  // raw bytes in the order given (IPv4 addresses 4, MAC addresses 6)
};

// Parameter ids (16-bit, sent little-endian). Three names share id 434: the printers of KeyOnlyModels
// keep the option of print mode 1 where the others keep the sensor selection.
inline constexpr std::uint16_t KeySerialNo = 1;
inline constexpr std::uint16_t KeyCompany = 3;
inline constexpr std::uint16_t KeyPrinterName = 4;
inline constexpr std::uint16_t KeyModelName = 8;
inline constexpr std::uint16_t KeyEthDhcp = 100;
inline constexpr std::uint16_t KeyEthIp = 101;
inline constexpr std::uint16_t KeyEthMask = 102;
inline constexpr std::uint16_t KeyEthGateway = 103;
inline constexpr std::uint16_t KeyBtName = 104;
inline constexpr std::uint16_t KeyBtPwd = 105;
inline constexpr std::uint16_t KeyBtSimplePairing = 106;
// Read only in the table, like KeyWlanMac, whereas KeyEthMac is also 6 raw bytes but may be
// written. Code that treats the MAC addresses alike has to look at readOnly.
inline constexpr std::uint16_t KeyBtMac = 107;
inline constexpr std::uint16_t KeyComBaud = 108;
inline constexpr std::uint16_t KeyComParity = 109;
inline constexpr std::uint16_t KeyComStopBits = 110;
inline constexpr std::uint16_t KeyComDataBits = 111;
inline constexpr std::uint16_t KeyComFlow = 112;
inline constexpr std::uint16_t KeyEthMac = 113;
// Name, password, address, mask and gateway exist once for AP and once for STA, under separate
// ids. Code that shows or writes them has to choose the set that belongs to this mode.
inline constexpr std::uint16_t KeyWlanMode = 120;
inline constexpr std::uint16_t KeyWlanKeyRequire = 121;
inline constexpr std::uint16_t KeyWlanApSsid = 122;
inline constexpr std::uint16_t KeyWlanApKey = 123;
inline constexpr std::uint16_t KeyWlanStaSsid = 124;
inline constexpr std::uint16_t KeyWlanStaKey = 125;
// The address groups share no id pattern: address, mask and gateway are 128, 155 and 154 for AP,
// 129, 134 and 133 for STA, and 101, 102 and 103 for Ethernet. Use the constants instead of adding
// an offset to one id.
inline constexpr std::uint16_t KeyWlanApIp = 128;
inline constexpr std::uint16_t KeyWlanStaIp = 129;
inline constexpr std::uint16_t KeyWlanDhcp = 130;
inline constexpr std::uint16_t KeyEthSwitch = 131;
inline constexpr std::uint16_t KeyWlanSwitch = 132;
inline constexpr std::uint16_t KeyWlanStaGateway = 133;
inline constexpr std::uint16_t KeyWlanStaMask = 134;
inline constexpr std::uint16_t KeyBtSwitch = 138;
inline constexpr std::uint16_t KeyWlanMac = 147;
inline constexpr std::uint16_t KeyWlanApGateway = 154;
inline constexpr std::uint16_t KeyWlanApMask = 155;
inline constexpr std::uint16_t KeyPrintSpeed = 202;
inline constexpr std::uint16_t KeyDensity = 203;
inline constexpr std::uint16_t KeyPaperWidth = 204;
inline constexpr std::uint16_t KeyMediaSensor = 206;
inline constexpr std::uint16_t KeyTearOff = 208;
// The power-up action has two ids, this one for printers outside KeyOnlyModels and 234 for the
// rest, so the printer's group must be known before an id is chosen.
inline constexpr std::uint16_t KeyMediaPowerUp = 209;
inline constexpr std::uint16_t KeyMaxLength = 210;
// For KeyOnlyModels the print mode involves several parameters: this cutter flag, the peel flag
// KeyPeelOffSwitchA (410) and the option at 434, next to KeyPrintMode. A change in how one is
// handled has to keep the others in step.
inline constexpr std::uint16_t KeyCutterSwitchA = 213;
inline constexpr std::uint16_t KeyMediaPowerUpA = 234;
inline constexpr std::uint16_t KeyReprintAfterError = 236;
inline constexpr std::uint16_t KeyHeatAdjust = 240;
inline constexpr std::uint16_t KeyHeadClose = 241;
// The sensor selection moves between the printer groups: KeyOnlyModels keep it here, the others at
// 434. The second page uses this id too, as its media detection switch, so a write from there
// replaces the value that the sensor selection of KeyOnlyModels reads.
inline constexpr std::uint16_t KeySensorSelectA = 242;
inline constexpr std::uint16_t KeyDpi = 253;
// From here on the ids no longer fit in one byte: 256 is 0x0100 and goes out as 00 01. Cut to its
// low byte, 259 would become 3, the id of KeyCompany, so ids must stay 16 bits wide.
inline constexpr std::uint16_t KeyPrintMode = 256;
inline constexpr std::uint16_t KeyHeadFactory = 258;
inline constexpr std::uint16_t KeyCutNoRewind = 259;
// Qualifies print mode 1 only: a rotary cutter is KeyPrintMode 1 together with 1 here. For
// KeyOnlyModels, a 1 at id 434 takes the place of this second value.
inline constexpr std::uint16_t KeyPrintModeOption = 262;
inline constexpr std::uint16_t KeyProtocol = 312;
inline constexpr std::uint16_t KeyRibbonSwitch = 313;
// The vertical start offset and the DPL row offset are one parameter, so writing either replaces
// both; KeyColumnOffset does the same for the horizontal pair. An offset of -8 is 0xFFF8 and
// travels as F8 FF.
inline constexpr std::uint16_t KeyRowOffset = 315;
inline constexpr std::uint16_t KeyColumnOffset = 316;
inline constexpr std::uint16_t KeyZplControlPrefix = 317;
inline constexpr std::uint16_t KeyZplFormatPrefix = 318;
// Described as one character, yet typed as a 32-byte text like the two prefixes: a comma goes out
// as 2C followed by 31 zero bytes. The DPL control codes are single bytes instead.
inline constexpr std::uint16_t KeyZplDelimiterChar = 319;
inline constexpr std::uint16_t KeyCodePage = 322;
// Selects a set of codes, while ids 461 to 464 hold the SOH, STX, CR and count-by codes one by
// one.
inline constexpr std::uint16_t KeyDplControlCodes = 325;
inline constexpr std::uint16_t KeyBuzzerSwitchA = 403;
// The table stores no value limits, so the range 0 to 3 is for the caller to keep; the byte type
// alone would admit 255.
inline constexpr std::uint16_t KeyBuzzerVolume = 404;
inline constexpr std::uint16_t KeyPeelOffSwitchA = 410;
// With three constants of equal value, a comparison against one matches the others too, and they
// cannot be separate labels in one switch. The printer group decides the meaning: writing 1
// selects the rotary cutter on KeyOnlyModels but changes the sensor selection on the others.
inline constexpr std::uint16_t KeySensorSelect = 434;
inline constexpr std::uint16_t KeyPrintModeOptionA = 434;
inline constexpr std::uint16_t KeyPrintModeOptionA2 = 434;
inline constexpr std::uint16_t KeyAutoformSwitch = 436;
inline constexpr std::uint16_t KeyRibbonParam = 444;
inline constexpr std::uint16_t KeyDplSohCode = 461;
inline constexpr std::uint16_t KeyDplStxCode = 462;
inline constexpr std::uint16_t KeyDplCrCode = 463;
inline constexpr std::uint16_t KeyDplCntbyCode = 464;
inline constexpr std::uint16_t KeyDisplayLanguage = 467;
// The value combines bits: 0 prints neither block, 1 the Ethernet block, 2 the serial-port block
// and 3 both. To change one bit, start from the value read and write the whole dword back, or the
// other bits are lost.
inline constexpr std::uint16_t KeySelfTestPageInfo = 474;

// One numbered parameter as the program reads and writes it.
struct NumKeyDef {
    // Points to a string literal, which lives as long as the program and is not to be freed. Only
    // this field and parameter tell the rows sharing id 434 apart.
    const char* name;       // the constant's name, for logs and messages
    std::uint16_t id;       // parameter id
    NumKeyType type;        // value type the program reads and writes it with
    // For numbers this equals NumKeyTypeSize(type). Texts use 32 throughout and raw bytes 4 or 6,
    // which the type alone does not tell. The field is 8 bits wide, so 255 is the ceiling.
    std::uint8_t size;      // bytes of the value (the size byte of the frame)
    // True for five rows, all words: paper width, resolution, both offsets and code page. It moves
    // the range from 0..65535 to -32768..32767, so a conversion has to check this flag and not
    // just the type.
    bool isSigned;          // numbers: the printer takes the value as two's complement (offsets in dots,
                            // code page, resolution), so negative values fit
    bool readOnly;          // the printer reports it; the program never writes it
    const char* parameter;  // what the parameter holds
};

// Every numbered parameter of the program, ordered by id; names sharing an id follow each other.
inline constexpr NumKeyDef NumKeyTable[] = {
    {.name = "KeySerialNo", .id = KeySerialNo, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "serial number"},
    {.name = "KeyCompany", .id = KeyCompany, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "company name"},
    {.name = "KeyPrinterName", .id = KeyPrinterName, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "printer name of the second identity form"},
    {.name = "KeyModelName", .id = KeyModelName, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "model name of the first identity form"},
    {.name = "KeyEthDhcp", .id = KeyEthDhcp, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "Ethernet DHCP on/off"},
    {.name = "KeyEthIp", .id = KeyEthIp, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "Ethernet IPv4 address"},
    {.name = "KeyEthMask", .id = KeyEthMask, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "Ethernet subnet mask"},
    {.name = "KeyEthGateway", .id = KeyEthGateway, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "Ethernet gateway"},
    {.name = "KeyBtName", .id = KeyBtName, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "Bluetooth name"},
    {.name = "KeyBtPwd", .id = KeyBtPwd, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "Bluetooth password"},
    {.name = "KeyBtSimplePairing", .id = KeyBtSimplePairing, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "Bluetooth simple pairing"},
    {.name = "KeyBtMac", .id = KeyBtMac, .type = KeyTypeBytes, .size = 6, .isSigned = false, .readOnly = true, .parameter = "Bluetooth MAC address (read only)"},
    {.name = "KeyComBaud", .id = KeyComBaud, .type = KeyTypeDword, .size = 4, .isSigned = false, .readOnly = false, .parameter = "serial baud rate"},
    {.name = "KeyComParity", .id = KeyComParity, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "serial parity"},
    {.name = "KeyComStopBits", .id = KeyComStopBits, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "serial stop bits"},
    {.name = "KeyComDataBits", .id = KeyComDataBits, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "serial data bits"},
    {.name = "KeyComFlow", .id = KeyComFlow, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "serial flow control"},
    {.name = "KeyEthMac", .id = KeyEthMac, .type = KeyTypeBytes, .size = 6, .isSigned = false, .readOnly = false, .parameter = "Ethernet MAC address"},
    {.name = "KeyWlanMode", .id = KeyWlanMode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "WLAN mode (AP or STA)"},
    {.name = "KeyWlanKeyRequire", .id = KeyWlanKeyRequire, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "WLAN password required"},
    {.name = "KeyWlanApSsid", .id = KeyWlanApSsid, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "WLAN name in AP mode"},
    {.name = "KeyWlanApKey", .id = KeyWlanApKey, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "WLAN password in AP mode"},
    {.name = "KeyWlanStaSsid", .id = KeyWlanStaSsid, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "WLAN name in STA mode"},
    {.name = "KeyWlanStaKey", .id = KeyWlanStaKey, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "WLAN password in STA mode"},
    {.name = "KeyWlanApIp", .id = KeyWlanApIp, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN IPv4 address in AP mode"},
    {.name = "KeyWlanStaIp", .id = KeyWlanStaIp, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN IPv4 address in STA mode"},
    {.name = "KeyWlanDhcp", .id = KeyWlanDhcp, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "WLAN DHCP on/off"},
    {.name = "KeyEthSwitch", .id = KeyEthSwitch, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "Ethernet on/off"},
    {.name = "KeyWlanSwitch", .id = KeyWlanSwitch, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "WLAN on/off"},
    {.name = "KeyWlanStaGateway", .id = KeyWlanStaGateway, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN gateway in STA mode"},
    {.name = "KeyWlanStaMask", .id = KeyWlanStaMask, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN subnet mask in STA mode"},
    {.name = "KeyBtSwitch", .id = KeyBtSwitch, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "Bluetooth on/off"},
    {.name = "KeyWlanMac", .id = KeyWlanMac, .type = KeyTypeBytes, .size = 6, .isSigned = false, .readOnly = true, .parameter = "WLAN MAC address (read only)"},
    {.name = "KeyWlanApGateway", .id = KeyWlanApGateway, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN gateway in AP mode"},
    {.name = "KeyWlanApMask", .id = KeyWlanApMask, .type = KeyTypeBytes, .size = 4, .isSigned = false, .readOnly = false, .parameter = "WLAN subnet mask in AP mode"},
    {.name = "KeyPrintSpeed", .id = KeyPrintSpeed, .type = KeyTypeWord, .size = 2, .isSigned = false, .readOnly = false, .parameter = "print speed"},
    {.name = "KeyDensity", .id = KeyDensity, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "darkness (density)"},
    {.name = "KeyPaperWidth", .id = KeyPaperWidth, .type = KeyTypeWord, .size = 2, .isSigned = true, .readOnly = false, .parameter = "paper width"},
    {.name = "KeyMediaSensor", .id = KeyMediaSensor, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "media type (gap, black mark, continuous)"},
    {.name = "KeyTearOff", .id = KeyTearOff, .type = KeyTypeWord, .size = 2, .isSigned = false, .readOnly = false, .parameter = "tear-off position"},
    {.name = "KeyMediaPowerUp", .id = KeyMediaPowerUp, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "action at power-up (printers outside KeyOnlyModels)"},
    {.name = "KeyMaxLength", .id = KeyMaxLength, .type = KeyTypeWord, .size = 2, .isSigned = false, .readOnly = false, .parameter = "maximum label length"},
    {.name = "KeyCutterSwitchA", .id = KeyCutterSwitchA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "cutter flag of the print mode (KeyOnlyModels)"},
    {.name = "KeyMediaPowerUpA", .id = KeyMediaPowerUpA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "action at power-up (KeyOnlyModels)"},
    {.name = "KeyReprintAfterError", .id = KeyReprintAfterError, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "reprint after an error"},
    {.name = "KeyHeatAdjust", .id = KeyHeatAdjust, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "heat-table adjustment in percent"},
    {.name = "KeyHeadClose", .id = KeyHeadClose, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "action when the print head is closed"},
    {.name = "KeySensorSelectA", .id = KeySensorSelectA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "sensor selection (KeyOnlyModels); media detection switch of the second page"},
    {.name = "KeyDpi", .id = KeyDpi, .type = KeyTypeWord, .size = 2, .isSigned = true, .readOnly = true, .parameter = "resolution in dots per inch (read only)"},
    {.name = "KeyPrintMode", .id = KeyPrintMode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "print mode: 1 cutter, 2 tear, 3 peel"},
    {.name = "KeyHeadFactory", .id = KeyHeadFactory, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "print-head maker name of the identity form"},
    {.name = "KeyCutNoRewind", .id = KeyCutNoRewind, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "cutter retreat switch"},
    {.name = "KeyPrintModeOption", .id = KeyPrintModeOption, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "option of print mode 1: 1 = rotary cutter"},
    {.name = "KeyProtocol", .id = KeyProtocol, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "printer emulation"},
    {.name = "KeyRibbonSwitch", .id = KeyRibbonSwitch, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "print method: thermal transfer (ribbon) on/off"},
    {.name = "KeyRowOffset", .id = KeyRowOffset, .type = KeyTypeWord, .size = 2, .isSigned = true, .readOnly = false, .parameter = "vertical start offset; DPL row offset"},
    {.name = "KeyColumnOffset", .id = KeyColumnOffset, .type = KeyTypeWord, .size = 2, .isSigned = true, .readOnly = false, .parameter = "horizontal start offset; DPL column offset"},
    {.name = "KeyZplControlPrefix", .id = KeyZplControlPrefix, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "ZPL control prefix"},
    {.name = "KeyZplFormatPrefix", .id = KeyZplFormatPrefix, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "ZPL format prefix"},
    {.name = "KeyZplDelimiterChar", .id = KeyZplDelimiterChar, .type = KeyTypeText, .size = 32, .isSigned = false, .readOnly = false, .parameter = "ZPL delimiter character"},
    {.name = "KeyCodePage", .id = KeyCodePage, .type = KeyTypeWord, .size = 2, .isSigned = true, .readOnly = false, .parameter = "code page number"},
    {.name = "KeyDplControlCodes", .id = KeyDplControlCodes, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "DPL control-code set"},
    {.name = "KeyBuzzerSwitchA", .id = KeyBuzzerSwitchA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "buzzer on/off (KeyOnlyModels)"},
    {.name = "KeyBuzzerVolume", .id = KeyBuzzerVolume, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "buzzer volume 0 to 3"},
    {.name = "KeyPeelOffSwitchA", .id = KeyPeelOffSwitchA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "peel flag of the print mode (KeyOnlyModels)"},
    {.name = "KeySensorSelect", .id = KeySensorSelect, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "sensor selection: auto, transmissive, reflective (printers outside KeyOnlyModels)"},
    {.name = "KeyPrintModeOptionA", .id = KeyPrintModeOptionA, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "the same id, read after the cutter flag for KeyOnlyModels"},
    {.name = "KeyPrintModeOptionA2", .id = KeyPrintModeOptionA2, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "the same id, written with the print mode for KeyOnlyModels: 1 for the rotary cutter"},
    {.name = "KeyAutoformSwitch", .id = KeyAutoformSwitch, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "automatic-template switch"},
    {.name = "KeyRibbonParam", .id = KeyRibbonParam, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "ribbon switch of the second page"},
    {.name = "KeyDplSohCode", .id = KeyDplSohCode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "DPL SOH control code"},
    {.name = "KeyDplStxCode", .id = KeyDplStxCode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "DPL STX control code"},
    {.name = "KeyDplCrCode", .id = KeyDplCrCode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "DPL CR control code"},
    {.name = "KeyDplCntbyCode", .id = KeyDplCntbyCode, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "DPL count-by control code"},
    {.name = "KeyDisplayLanguage", .id = KeyDisplayLanguage, .type = KeyTypeByte, .size = 1, .isSigned = false, .readOnly = false, .parameter = "language of the printer's display"},
    {.name = "KeySelfTestPageInfo", .id = KeySelfTestPageInfo, .type = KeyTypeDword, .size = 4, .isSigned = false, .readOnly = false, .parameter = "what the self-test page prints: bit 0 Ethernet information, bit 1 serial-port information"},
};

// Counts rows, not ids: the 76 rows cover 74 ids because 434 takes three. The size comes from the
// array's type at compile time, so an added row is counted without an edit here.
inline constexpr int NumKeyCount = static_cast<int>(std::size(NumKeyTable));

// The first row with this id, or nullptr.
constexpr const NumKeyDef* FindNumKey(std::uint16_t id)
{
    // The ids have gaps, so they cannot index the table and the rows are scanned in order. That
    // order settles shared ids: 434 yields the KeySensorSelect row, and the rows of
    // KeyPrintModeOptionA and KeyPrintModeOptionA2 are never returned. Type, size and flags agree
    // in the three rows, so a value is still converted correctly, but a log shows the first name.
    for (const NumKeyDef& def : NumKeyTable) {
        if (def.id == id)
            return &def;
    }
    // Reached for an id in a gap, for example 2, between KeySerialNo and KeyCompany. Callers must
    // test the result before reading a field.
    return nullptr;
}

// Bytes of a number of the given type (1, 2 or 4); 0 for texts and raw bytes, whose size each key gives.
constexpr int NumKeyTypeSize(NumKeyType type)
{
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // NumKeyType is not handled here.
    switch (type) {
    case KeyTypeByte:
        return 1;
    case KeyTypeWord:
        return 2;
    case KeyTypeDword:
        return 4;
    // Both types leave the switch for the final return because they do not fix a width: raw bytes
    // are 4 for KeyEthIp and 6 for KeyEthMac.
    case KeyTypeText:
    case KeyTypeBytes:
        break;
    }
    // Also reached by a number cast to NumKeyType that matches no label. Zero means that the type
    // gives no width, so the caller takes the size from the parameter's NumKeyDef row.
    return 0;
}
