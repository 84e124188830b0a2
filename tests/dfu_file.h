// Firmware files for the DFU procedure as tests make them: the file's own head, then the body.
#pragma once

#include "core/checksums.h"
#include "transfer/firmware_formats.h"

#include <QByteArray>

#include <cstdint>

// A DFU file's bytes: its head (standard CRC-32 and length of `body`, image type 1), then `body`.
inline QByteArray DfuFileBytes(const QByteArray& body)
{
    firmware::DfuHead head;
    head.crc = StdCrc32(0, body);
    head.length = static_cast<std::uint32_t>(body.size());
    head.type = 1;
    return head.bytes() + body;
}
