// Block transfer frame and its 12-byte acknowledgement: the binary blocks of V10 (generation 2) downloads.
#include "transfer/BlockTransferFrame.h"

#include "core/checksums.h"

#include <algorithm>
#include <cstring>

namespace {

// Packs slices of a file into fixed-size binary frames and judges the printer's 12-byte replies to
// them. BlockTransferFrame::build makes the frame, and BlockTransferAck::check compares the reply
// with that same frame, so a sender has to keep the frame until its reply has been read.
// BlockTransferFrame::parse and BlockTransferAck::build work in the opposite direction. No state
// is kept between calls: the caller advances block number and offset.
void putLe16(char* p, std::uint16_t v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

void putLe32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint16_t le16(const char* p)
{
    // Each byte goes through uint8_t first, because a negative char would be sign-extended and set
    // the high bits. Bytes 00 04 give 0x0400, that is 1024.
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | (static_cast<std::uint8_t>(p[1]) << 8));
}

std::uint32_t le32(const char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}

bool validBlockSize(int blockSize) { return blockSize >= 1 && blockSize <= BlockTransferFrame::MaxBlockSize; }

}  // namespace

qint64 BlockTransferFrame::blockCount(qint64 fileSize, int blockSize)
{
    if (fileSize < 0 || !validBlockSize(blockSize))
        return -1;
    // Adding blockSize - 1 rounds the division up: with blocks of 1024, 1025 bytes give 2048 /
    // 1024 = 2, and 0 bytes give 1023 / 1024 = 0.
    return (fileSize + blockSize - 1) / blockSize;
}

std::optional<QByteArray> BlockTransferFrame::build(std::uint32_t blockNumber, QByteArrayView file, qsizetype offset,
                                                    int blockSize)
{
    if (!validBlockSize(blockSize) || offset < 0 || offset > file.size())
        return std::nullopt;
    // The cast cannot lose bits, since validBlockSize keeps blockSize within 65535. A 1500-byte
    // file at offset 1024 leaves a count of 476.
    const auto count = static_cast<std::uint16_t>(std::min<qsizetype>(file.size() - offset, blockSize));
    // The zero fill also provides the padding behind a short last block.
    QByteArray frame(frameBytes(blockSize), '\0');
    char* p = frame.data();
    std::memcpy(p, Magic.data(), Magic.size());
    putLe32(p + 4, blockNumber);
    putLe16(p + 8, count);
    if (count > 0)
        std::memcpy(p + HeadBytes, file.data() + offset, count);
    // The sum sits behind the whole data area but leaves the padding out: with a count of 476 it
    // covers bytes 0 to 485 and is stored at 1034.
    putLe16(p + HeadBytes + blockSize, *ByteSum16(frame, HeadBytes + count));
    return frame;
}

std::optional<BlockTransferFrame> BlockTransferFrame::parse(QByteArrayView bytes, int blockSize)
{
    if (!validBlockSize(blockSize) || bytes.size() != frameBytes(blockSize))
        return std::nullopt;
    const char* p = bytes.data();
    if (std::memcmp(p, Magic.data(), Magic.size()) != 0)
        return std::nullopt;
    const std::uint16_t count = le16(p + 8);
    // This has to come before the copy, the sum and the padding scan, which would otherwise run
    // past the data area.
    if (count > blockSize)
        return std::nullopt;
    BlockTransferFrame frame;
    frame.blockNumber = le32(p + 4);
    frame.data = QByteArray(p + HeadBytes, count);
    frame.sum = le16(p + HeadBytes + blockSize);
    frame.sumMatches = frame.sum == *ByteSum16(bytes, HeadBytes + count);
    frame.paddingZero = std::all_of(p + HeadBytes + count, p + HeadBytes + blockSize, [](char c) { return c == 0; });
    return frame;
}

std::optional<QByteArray> BlockTransferAck::build(QByteArrayView frame, std::uint16_t status)
{
    if (frame.size() < 8)
        return std::nullopt;
    QByteArray reply(Size, '\0');
    std::memcpy(reply.data(), frame.data(), 8);
    putLe16(reply.data() + 8, status);
    // Computed last, because the sum includes the status bytes.
    putLe16(reply.data() + 10, *ByteSum16(reply, 10));
    return reply;
}

BlockAckCheck BlockTransferAck::check(QByteArrayView reply, QByteArrayView frame)
{
    if (reply.size() != Size)
        return BlockAckCheck::WrongLength;
    if (frame.size() < 8 || std::memcmp(reply.data(), frame.data(), 8) != 0)
        return BlockAckCheck::WrongEcho;
    if (reply[8] != 0 || reply[9] != 0)
        return BlockAckCheck::BadStatus;
    if (le16(reply.data() + 10) != *ByteSum16(reply, 10))
        return BlockAckCheck::BadSum;
    return BlockAckCheck::Accepted;
}

const char* BlockAckErrorKey(BlockAckCheck check)
{
    switch (check) {
    case BlockAckCheck::Accepted: return nullptr;
    case BlockAckCheck::BadSum: return "_Err_CheckSum";
    case BlockAckCheck::WrongLength:
    case BlockAckCheck::WrongEcho:
    case BlockAckCheck::BadStatus: return "FormDownloadFont_ErrIO";
    }
    return "FormDownloadFont_ErrIO";
}

const char* BlockAckCheckText(BlockAckCheck check)
{
    switch (check) {
    case BlockAckCheck::Accepted: return "block accepted";
    case BlockAckCheck::WrongLength: return "reply is not 12 bytes long";
    case BlockAckCheck::WrongEcho: return "reply does not echo the block's magic and number";
    case BlockAckCheck::BadStatus: return "printer refused the block (status not 00 00)";
    case BlockAckCheck::BadSum: return "reply sum does not match";
    }
    return "unknown";
}
