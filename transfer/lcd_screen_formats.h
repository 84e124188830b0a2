// Screen transfer formats: the display's 16-bit logo picture and the printer's install-progress reports.
#pragma once

#include "core/picture_convert.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <cstdint>
#include <optional>

// Size and alpha flag of a logo, from the IHDR chunk of its PNG form.
struct LcdPngHead {
    int width = 0;   // pixels
    int height = 0;  // pixels
    bool alpha = false;  // colour type 4 or 6
};

// The bytes sent for a logo (integers little-endian), 32 + width x height x 2 in all:
//   offset 0, 2 bytes:  width in pixels
//   offset 2, 2 bytes:  height in pixels
//   offset 4, 2 bytes:  width x 2 (bytes of one pixel row)
//   offset 6, 1 byte:   16 (bits per pixel)
//   offset 7, 17 bytes: zero
//   offset 24, 1 byte:  1 when the PNG has an alpha channel, else 0
//   offset 25, 7 bytes: zero
//   offset 32:          pixels as RGB565 (red in bits 11-15, green 5-10, blue 0-4, each the top bits of the
//                       8-bit channel), 2 bytes each, column by column: all of column 0 from the top, then
//                       column 1, and so on
struct LcdLogoImage {
    static constexpr int HeadBytes = 32;
    static constexpr int MaxWidth = 320;   // pixels; wider is refused
    static constexpr int MaxHeight = 240;  // pixels; higher is refused

    enum class Limit { Ok, TooWide, TooHigh, Empty };
    static Limit checkLimits(int width, int height);

    // The IHDR chunk found within the first 32 bytes of a PNG file: the two big-endian u32 after the chunk
    // type are width and height, the colour type is the second byte after them. nullopt when there is none
    // or the sizes do not fit 16 bits.
    static std::optional<LcdPngHead> readPngHead(QByteArrayView first32);

    static std::uint16_t rgb565(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }

    // The logo bytes of `pixels`; nullopt unless the picture has exactly the head's width and height and
    // they are within the limits.
    static std::optional<QByteArray> build(const LcdPngHead& head, const picture::RgbImage& pixels);
};

// The printer's report in the second stage of a screen download.
//  V20 printers: 12 bytes; bytes 4 .. 7 a u32 count of 1024-byte units installed, byte 8 a state (0 going
//                on or done, 1 busy, above 1 an error); the other bytes are not read.
//  V10 printers: 5 bytes; bytes 0 .. 3 a u32 count: the first report gives the total, the later ones the
//                units installed; byte 4 is not read.
struct LcdProgressReport {
    static constexpr int V10Size = 5;
    static constexpr int V20Size = 12;
    static int sizeFor(int generation) { return generation == 1 ? V20Size : V10Size; }

    std::uint32_t count = 0;
    std::uint8_t state = 0;  // V20 only

    static std::optional<LcdProgressReport> parseV10(QByteArrayView bytes);  // exactly 5 bytes
    static std::optional<LcdProgressReport> parseV20(QByteArrayView bytes);  // exactly 12 bytes
    bool isError() const { return state > 1; }
};

// Reassembles the reports from reads of any size: a report split across reads, or several in one read,
// come out whole and in order; the bytes of an unfinished report wait for the next read.
class LcdReportReader {
public:
    explicit LcdReportReader(int generation) : generation_(generation) {}
    QList<LcdProgressReport> feed(QByteArrayView bytes);
    qsizetype pendingBytes() const { return pending_.size(); }
    void clear() { pending_.clear(); }

private:
    int generation_;
    QByteArray pending_;
};
