// Screen transfer formats: the display's 16-bit logo picture and the printer's install-progress reports.
#include "lcd_screen_formats.h"

namespace {

// Packs a picture into the byte block for the display and unpacks the printer's raw answers into
// progress reports. The size and alpha flag from readPngHead go to build together with the decoded
// pixels, and build refuses a pair that does not match. In the other direction
// LcdReportReader::feed gathers bytes in pending_ and cuts them into pieces of the size its
// generation uses. Integers are little-endian both ways; the PNG head alone is big-endian.
std::uint32_t be32(QByteArrayView b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

std::uint32_t le32(QByteArrayView b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

void putLe16(QByteArray& b, int at, std::uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

}  // namespace

LcdLogoImage::Limit LcdLogoImage::checkLimits(int width, int height)
{
    if (width <= 0 || height <= 0)
        return Limit::Empty;
    if (width > MaxWidth)
        return Limit::TooWide;
    if (height > MaxHeight)
        return Limit::TooHigh;
    return Limit::Ok;
}

std::optional<LcdPngHead> LcdLogoImage::readPngHead(QByteArrayView first32)
{
    const QByteArrayView head = first32.first(std::min<qsizetype>(32, first32.size()));
    // In a PNG the chunk type stands at offset 12, behind the 8-byte signature and the 4-byte
    // length, so the fields read here end at 12 + 14 = 26, inside the 32 bytes.
    const qsizetype at = head.indexOf(QByteArrayView("IHDR"));
    if (at < 0 || at + 4 + 8 + 2 > head.size())
        return std::nullopt;
    const std::uint32_t w = be32(head, at + 4);
    const std::uint32_t h = be32(head, at + 8);
    if (w == 0 || h == 0 || w > 0xFFFF || h > 0xFFFF)
        return std::nullopt;
    const auto colourType = static_cast<std::uint8_t>(head[at + 4 + 8 + 1]);
    return LcdPngHead{static_cast<int>(w), static_cast<int>(h), colourType == 4 || colourType == 6};
}

std::optional<QByteArray> LcdLogoImage::build(const LcdPngHead& head, const picture::RgbImage& pixels)
{
    // The limits come first: they rule out negative sizes before the casts and keep the products
    // below within int.
    if (checkLimits(head.width, head.height) != Limit::Ok || pixels.width != head.width ||
        pixels.height != head.height ||
        pixels.rgb.size() != static_cast<std::size_t>(head.width) * static_cast<std::size_t>(head.height) * 3)
        return std::nullopt;
    QByteArray out(HeadBytes + head.width * head.height * 2, '\0');
    putLe16(out, 0, static_cast<std::uint16_t>(head.width));
    putLe16(out, 2, static_cast<std::uint16_t>(head.height));
    putLe16(out, 4, static_cast<std::uint16_t>(head.width * 2));
    out[6] = 16;
    out[24] = head.alpha ? 1 : 0;
    int at = HeadBytes;
    // The pixel at (x, y) lands at 32 + (x * height + y) * 2; in a picture 2 high, (1, 0) goes to
    // 36.
    for (int x = 0; x < head.width; ++x) {
        for (int y = 0; y < head.height; ++y) {
            const std::uint8_t* p = pixels.row(y) + static_cast<std::size_t>(x) * 3;
            putLe16(out, at, rgb565(p[0], p[1], p[2]));
            at += 2;
        }
    }
    return out;
}

std::optional<LcdProgressReport> LcdProgressReport::parseV10(QByteArrayView bytes)
{
    if (bytes.size() != V10Size)
        return std::nullopt;
    return LcdProgressReport{le32(bytes, 0), 0};
}

std::optional<LcdProgressReport> LcdProgressReport::parseV20(QByteArrayView bytes)
{
    if (bytes.size() != V20Size)
        return std::nullopt;
    return LcdProgressReport{le32(bytes, 4), static_cast<std::uint8_t>(bytes[8])};
}

QList<LcdProgressReport> LcdReportReader::feed(QByteArrayView bytes)
{
    pending_.append(bytes.data(), bytes.size());
    QList<LcdProgressReport> out;
    const int size = LcdProgressReport::sizeFor(generation_);
    qsizetype at = 0;
    // With 5 bytes pending and 20 new ones, a 12-byte generation yields two reports and keeps 1
    // byte.
    for (; pending_.size() - at >= size; at += size) {
        const QByteArrayView one(pending_.constData() + at, size);
        const auto r = generation_ == 1 ? LcdProgressReport::parseV20(one) : LcdProgressReport::parseV10(one);
        if (r)
            out.append(*r);
    }
    pending_.remove(0, at);
    return out;
}
