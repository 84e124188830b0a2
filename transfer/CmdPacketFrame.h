// Framed command packet and its 8-byte acknowledgement: the file and firmware packets of V20 (generation 1) printers.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>

// The word that names the packet's kind inside its command text.
enum class CmdPacketWord {
    File,  // "file": files, fonts, pictures, templates, screen resources
    Ota,   // "ota": firmware
};

// One packet, written in one piece (integers little-endian):
//   command text: ESC FS "& V1 do " and the word in double quotes, then CR LF (18 bytes for "file",
//                 17 for "ota"): 1B 1C 26 20 56 31 20 64 6F 20 22 66 69 6C 65 22 0D 0A
//   4 bytes: offset, u32: position of this slice in the file
//   4 bytes: length, u32: number of data bytes that follow
//   4 bytes: CRC-32, u32: Crc32 (register started at 0, result complemented) over the data only
//   length bytes: the slice of the file
// No padding: a "file" packet is 30 + length bytes, an "ota" packet 29 + length.
struct CmdPacketFrame {
    static constexpr int DefaultPacketSize = 1024;  // data bytes per packet when the printer names none

    // The command text of a word (18 or 17 bytes).
    static QByteArray commandText(CmdPacketWord word);
    // Bytes before the data: the command text and the 12-byte head.
    static qsizetype headBytes(CmdPacketWord word);

    // The packet carrying min(file.size() - offset, packetSize) bytes of `file` from `offset`. An offset
    // equal to the file size gives a packet of length 0 (the empty file's only packet, CRC FF FF FF FF).
    // nullopt for a packet size below 1 or an offset outside 0 .. file.size() or beyond 32 bits.
    static std::optional<QByteArray> build(CmdPacketWord word, QByteArrayView file, qsizetype offset,
                                           qsizetype packetSize);

    // Decodes exactly one packet: a command text, the head and exactly `length` data bytes. nullopt for
    // anything else; a wrong CRC is reported in crcMatches, not refused.
    static std::optional<CmdPacketFrame> parse(QByteArrayView bytes);

    // Data bytes per packet from the reply to getval "pack_length": exactly 4 bytes give their u32 value;
    // any other length, and a value of 0 or above 2,147,483,647 (no usable size), keep DefaultPacketSize.
    static int packetSizeFromReply(QByteArrayView reply);

    CmdPacketWord word = CmdPacketWord::File;
    std::uint32_t offset = 0;  // bytes
    std::uint32_t crc = 0;     // the CRC the packet carries
    bool crcMatches = false;   // crc equals Crc32 of the data
    QByteArray data;
};

// Outcome of checking a reply to one packet, in the order the checks are made.
enum class PacketAckCheck {
    Accepted,
    WrongLength,  // not exactly 8 bytes
    WrongHead,    // bytes 0 .. 2 are not 1B 1C 26
    Refused,      // byte 7 (the result) is not 0
};

// The printer's reply to one packet (8 bytes):
//   offset 0, 3 bytes: 1B 1C 26 (ESC, FS, "&")
//   offset 3, 4 bytes: not examined
//   offset 7, 1 byte:  result: 0 = accepted, any other value = refused
struct CmdPacketAck {
    static constexpr int Size = 8;

    // A reply with `result` and `middle` in bytes 3 .. 6 (little-endian).
    static QByteArray build(std::uint8_t result, std::uint32_t middle = 0);

    // Checks a reply: length, head, result, in that order. A reply of the right length is checked in full
    // whatever result the read that gathered it reported, so a refusal is never taken for an acceptance.
    static PacketAckCheck check(QByteArrayView reply);
};

// English description, for the log.
const char* PacketAckCheckText(PacketAckCheck check);
