// Picture conversion: decodes BMP, PNG, JPEG and GIF files and writes scaled 1-bit black-and-white BMP files.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace picture {

// Limits that keep a huge or hostile file from exhausting memory. A file larger than MaxInputFileBytes is
// refused before it is read; a picture whose width or height exceeds MaxSidePixels, or whose pixel count
// exceeds MaxPixels, is refused before its pixels are decoded (64 Mi pixels are 192 MiB as RGB). The
// scaled result obeys MaxSidePixels as well.
inline constexpr qint64 MaxInputFileBytes = 256LL * 1024 * 1024;  // bytes
inline constexpr int MaxSidePixels = 20000;                       // pixels, width or height
inline constexpr qint64 MaxPixels = 64LL * 1024 * 1024;           // pixels of a decoded picture

enum class Result {
    Ok,
    FileMissing,           // the source does not exist (or is no regular file)
    UnsupportedExtension,  // not exactly ".bmp", ".jpg", ".png" or ".gif"
    FileTooLarge,          // more than MaxInputFileBytes
    ReadFailed,            // the file could not be opened or read
    Corrupt,               // truncated or damaged picture data
    Unsupported,           // a valid variant this decoder does not read (BMP with JPEG data, ...)
    TooLarge,              // picture or result beyond MaxSidePixels / MaxPixels
    BadScale,              // scale not a positive finite number, or a result of 0 pixels
    WriteFailed,           // the destination could not be written
};

// Readable English text of a result, for the log.
const char* ResultText(Result result);

// A decoded picture in full colour: rows from the top, 3 bytes per pixel (red, green, blue).
struct RgbImage {
    int width = 0;   // pixels
    int height = 0;  // pixels
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* row(int y) const { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
    std::uint8_t* row(int y) { return rgb.data() + static_cast<std::size_t>(y) * width * 3; }
};

// A black-and-white picture: rows from the top, each `stride` bytes, the leftmost pixel in the highest bit
// of the first byte; bit 1 = white (palette entry 1), bit 0 = black (palette entry 0); unused bits at the
// end of a row are 0.
struct Bitmap1 {
    int width = 0;   // pixels
    int height = 0;  // pixels
    int stride = 0;  // bytes per row: the width rounded up to a multiple of 32 bits, as a BMP row is stored
    std::vector<std::uint8_t> bits;

    bool isWhite(int x, int y) const
    {
        return (bits[static_cast<std::size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    }
};

// The colour-to-black-or-white rule: the nearer of black and white by straight-line distance in RGB, which
// comes down to black when red + green + blue <= 382 and white from 383 (no tie is possible). No
// dithering and no weighting of the channels.
inline constexpr bool IsNearerToBlack(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return int(r) + int(g) + int(b) <= 382;
}

// round(scale x size) with halves rounded to the even neighbour (scale 1.5 on 5 pixels gives 8, on 3
// gives 4); -1 when the scale is not a positive finite number or the result is below 1 or above
// MaxSidePixels.
int ScaledSize(int size, float scale);

// The decoders take the whole file content and refuse a file that stops early, even where the pixels
// would be whole (a PNG without its end chunk, a JPEG without its end marker). `detail` (optional)
// receives a readable reason on failure.
// Alpha and transparency: PNG pixels are composited over white; GIF transparent pixels and the parts of
// the GIF screen that the first frame does not cover are white; the fourth byte of 32-bit BMP pixels is
// ignored, as a plain bitmap copy ignores it.
Result DecodeBmp(QByteArrayView file, RgbImage& out, QString* detail = nullptr);
Result DecodePng(QByteArrayView file, RgbImage& out, QString* detail = nullptr);
Result DecodeJpeg(QByteArrayView file, RgbImage& out, QString* detail = nullptr);
// First frame only, drawn onto the GIF's logical screen.
Result DecodeGif(QByteArrayView file, RgbImage& out, QString* detail = nullptr);

// Reads the file (within MaxInputFileBytes) and decodes it by its extension: exactly ".bmp", ".jpg",
// ".png" or ".gif", compared case-sensitively (".JPG" and ".jpeg" are not accepted).
Result LoadPicture(const QString& path, RgbImage& out, QString* detail = nullptr);

// Stretches the whole picture onto width x height pixels and maps each pixel with IsNearerToBlack.
// Enlarging repeats source pixels (destination pixel x takes source pixel floor(x * width / newWidth),
// the same per row); shrinking gives a destination pixel black when any of the source pixels it replaces
// is black, so thin black lines survive.
Result ScaleTo1Bit(const RgbImage& source, int width, int height, Bitmap1& out);

// The BMP file of a 1-bit picture, byte for byte:
//   file header (14 bytes): "BM", u32 file size, u16 0, u16 0, u32 62 (offset of the pixel rows);
//   info header (40 bytes): u32 40, i32 width, i32 height (positive: rows stored bottom row first),
//     u16 planes 1, u16 bits per pixel 1, u32 compression 0, u32 size of the pixel rows (stride x height),
//     i32 0 and i32 0 (no resolution), u32 colours used 0 (= 2), u32 important colours 0;
//   palette (8 bytes): entry 0 black 00 00 00 00, entry 1 white FF FF FF 00 (blue, green, red, 0);
//   pixel rows, bottom row first, each padded with 0 to a multiple of 4 bytes.
// All integers little-endian.
QByteArray EncodeBmp1Bit(const Bitmap1& bitmap);

// Decode, scale and write the result as a 1-bit BMP. The destination is replaced atomically (written
// beside it, then renamed): on any failure it is left as it was. No message boxes.
Result ConvertPicture(const QString& source, const QString& destination, float scale, QString* detail = nullptr);

// Width and height in pixels of a BMP file, after checking that it decodes.
Result ReadBmpSize(const QString& path, int& width, int& height, QString* detail = nullptr);

}  // namespace picture

// Converts a BMP, JPEG (".jpg"), PNG or GIF picture into a 1-bit black-and-white BMP, scaled by `scale`
// (the scale box's 1.0 .. 3.0). True when `destination` was written. On failure an error box
// (MsgTitleError) says why: the file is missing ("_Err_FileNotExist") or cannot be converted ("_E_IC"),
// and the destination is left as it was.
bool ConvertPictureTo1BitBmp(const QString& source, const QString& destination, float scale);

// True when the BMP file exists, decodes and is at most maxWidth pixels wide; otherwise an error box
// (MsgTitleError with "_Err_FileNotExist", "_E_IC" or "_E_ITW") and false.
bool CheckBmpWidth(const QString& path, int maxWidth);
