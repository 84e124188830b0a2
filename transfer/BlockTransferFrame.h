// Block transfer frame and its 12-byte acknowledgement: the binary blocks of V10 (generation 2) downloads.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <optional>

// One block of a file as a V10 printer receives it (integers little-endian):
//   offset 0, 4 bytes:  magic DD CC BB AA
//   offset 4, 4 bytes:  block number, u32: the number of blocks sent before this one
//   offset 8, 2 bytes:  count, u16: valid data bytes in this block
//   offset 10, blockSize bytes: `count` bytes of the file, the rest of the area 00
//   offset 10 + blockSize, 2 bytes: sum, u16: ByteSum16 over bytes 0 .. 9 + count (head and valid data)
// With the block size of 1024 bytes a frame is 1036 bytes long, whatever its count.
struct BlockTransferFrame {
    static constexpr std::array<std::uint8_t, 4> Magic{0xDD, 0xCC, 0xBB, 0xAA};
    static constexpr int HeadBytes = 10;           // magic, block number, count
    static constexpr int SumBytes = 2;
    static constexpr int DefaultBlockSize = 1024;  // data bytes per block; every V10 starter sets it
    static constexpr int MaxBlockSize = 65535;     // bytes; the count field has 16 bits
    static constexpr qsizetype frameBytes(int blockSize) { return qsizetype(blockSize) + HeadBytes + SumBytes; }

    // Blocks of a file: fileSize / blockSize rounded up. An empty file has 0 blocks, yet its transfer sends
    // one frame with count 0. -1 for a negative size or a block size outside 1 .. MaxBlockSize.
    static qint64 blockCount(qint64 fileSize, int blockSize = DefaultBlockSize);

    // The frame of block `blockNumber`, carrying min(file.size() - offset, blockSize) bytes of `file` from
    // `offset`. An offset equal to the file size gives a frame with count 0 (the empty file's only frame).
    // nullopt for a block size outside 1 .. MaxBlockSize or an offset outside 0 .. file.size().
    static std::optional<QByteArray> build(std::uint32_t blockNumber, QByteArrayView file, qsizetype offset,
                                           int blockSize = DefaultBlockSize);

    // Decodes one frame of exactly frameBytes(blockSize) bytes. nullopt when the length or the magic is
    // wrong or the count exceeds the block size; a wrong sum is reported in sumMatches, not refused.
    static std::optional<BlockTransferFrame> parse(QByteArrayView bytes, int blockSize = DefaultBlockSize);

    std::uint32_t blockNumber = 0;
    QByteArray data;          // the valid bytes; the frame's count is data.size()
    std::uint16_t sum = 0;    // the sum the frame carries
    bool sumMatches = false;  // sum equals ByteSum16 of the head and the valid data
    bool paddingZero = false; // every byte of the data area past the count is 00
};

// Outcome of checking a reply to one block, in the order the checks are made.
enum class BlockAckCheck {
    Accepted,
    WrongLength,  // not exactly 12 bytes
    WrongEcho,    // bytes 0 .. 7 differ from the frame's magic and block number
    BadStatus,    // byte 8 or 9 is not 0: the printer refused the block
    BadSum,       // bytes 10 .. 11 are not ByteSum16 of bytes 0 .. 9
};

// The printer's reply to one block (12 bytes, integers little-endian):
//   offset 0, 8 bytes:  echo of frame bytes 0 .. 7 (magic and block number)
//   offset 8, 2 bytes:  status: 00 00 when the block was accepted
//   offset 10, 2 bytes: sum, u16: ByteSum16 over reply bytes 0 .. 9
struct BlockTransferAck {
    static constexpr int Size = 12;

    // The reply to `frame` with `status` (0 = accepted, stored low byte first). nullopt when the frame is
    // shorter than 8 bytes.
    static std::optional<QByteArray> build(QByteArrayView frame, std::uint16_t status = 0);

    // Checks a reply against the frame it answers: length, echo, status, sum, in that order. A reply of the
    // right length is checked in full whatever result the read that gathered it reported, so a refusal or
    // a damaged reply is never taken for an acceptance.
    static BlockAckCheck check(QByteArrayView reply, QByteArrayView frame);
};

// Language key of the error box for a failed check: "_Err_CheckSum" for a wrong sum,
// "FormDownloadFont_ErrIO" for the others; nullptr for Accepted.
const char* BlockAckErrorKey(BlockAckCheck check);
// English description, for the log.
const char* BlockAckCheckText(BlockAckCheck check);
