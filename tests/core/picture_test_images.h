// Tiny pictures for the conversion tests, generated in memory: PNG, JPEG and GIF through their libraries, BMP by hand.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace picture_test {

// Makes small pictures in known colours, encodes them in several formats and reads back the black
// and white result of a conversion. A `Pattern` holds the pixels; the PNG, JPEG and BMP writers
// take it directly, while for GIF `gifFrameOf` first turns it into a frame of table indices that
// `gifBytes` encodes. The encoded files are returned as byte arrays, and nothing is shared between
// calls. On the other side `readMono` checks the head of a converted file, and `Mono::rows` gives
// its pixels as letters to compare with the expected rows.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Colours by letter: B black, W white, d dark grey (60: black), l light grey (200: white), r red (255:
// black), y yellow (510: white), t transparent black.
inline Rgba colourOf(char c)
{
    switch (c) {
    case 'B': return {0, 0, 0, 255};
    case 'W': return {255, 255, 255, 255};
    case 'd': return {60, 60, 60, 255};
    case 'l': return {200, 200, 200, 255};
    case 'r': return {255, 0, 0, 255};
    case 'y': return {255, 255, 0, 255};
    case 't': return {0, 0, 0, 0};
    }
    // A mistyped letter stops the test here instead of quietly drawing some other colour.
    throw std::invalid_argument(std::string("no colour for letter ") + c);
}

// Rows from the top; every pixel one colour.
struct Pattern {
    int width = 0;
    int height = 0;
    // Row by row from the top, `width * height` entries; `at` relies on this and checks no range.
    // With width 16, the pixel x 3, y 2 is entry 35.
    std::vector<Rgba> pixels;

    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    static Pattern fromRows(std::initializer_list<const char*> rows)
    {
        Pattern p;
        // The width is that of the last row, so the rows must be equally long; otherwise `at`
        // would pick pixels from the wrong row. "BW" and "WB" give a 2 x 2 pattern.
        for (const char* row : rows) {
            p.width = static_cast<int>(std::strlen(row));
            for (const char* c = row; *c != '\0'; ++c)
                p.pixels.push_back(colourOf(*c));
            ++p.height;
        }
        return p;
    }
    static Pattern filled(int width, int height, Rgba colour)
    {
        Pattern p;
        p.width = width;
        p.height = height;
        p.pixels.assign(static_cast<std::size_t>(width) * height, colour);
        return p;
    }
    // 16 x 16: top left black, top right white, bottom left light grey, bottom right `dark` (dark grey, or
    // red where the colour table has no grey). Blocks of 8 x 8 pixels survive JPEG coding.
    static Pattern quadrants(char dark = 'd')
    {
        Pattern p = filled(16, 16, colourOf('W'));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                p.pixels[static_cast<std::size_t>(y) * 16 + x] = colourOf(y < 8 ? (x < 8 ? 'B' : 'W') : (x < 8 ? 'l' : dark));
        return p;
    }
};

// ---------------------------------------------------------------------------------------------------
// PNG through libpng's simplified writer.
enum class PngKind { Rgb, Rgba, Gray };

inline QByteArray pngBytes(const Pattern& p, PngKind kind)
{
    png_image image;
    // libpng wants the structure zeroed before use: its `opaque` pointer must be null when writing
    // starts.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    int channels = 3;
    switch (kind) {
    case PngKind::Rgb: image.format = PNG_FORMAT_RGB; break;
    case PngKind::Rgba: image.format = PNG_FORMAT_RGBA; channels = 4; break;
    case PngKind::Gray: image.format = PNG_FORMAT_GRAY; channels = 1; break;
    }
    std::vector<std::uint8_t> pixels;
    for (const Rgba& c : p.pixels) {
        if (channels == 1) {
            // Green stands for the grey level, which is exact only where the three channels are
            // equal: light grey gives 200, but red gives 0.
            pixels.push_back(c.g);
            continue;
        }
        // The Rgb kind drops alpha, so a transparent black pixel is written as plain black.
        pixels.insert(pixels.end(), {c.r, c.g, c.b});
        if (channels == 4)
            pixels.push_back(c.a);
    }
    // Two passes: with no memory given, the first call only reports the bytes needed in `size`,
    // and the second writes into a buffer of that length. The row stride 0 means rows packed
    // without padding, as `pixels` holds them.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error(image.message);
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) == 0)
        throw std::runtime_error(image.message);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// ---------------------------------------------------------------------------------------------------
// JPEG through libjpeg, quality 100 without colour subsampling.
enum class JpegKind { Rgb, Gray, Progressive, CmykAdobe };

inline QByteArray jpegBytes(const Pattern& p, JpegKind kind)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler must be in place before `jpeg_create_compress`, which may already report
    // through it.
    c.err = jpeg_std_error(&err);  // the default handler ends the test program on an error
    jpeg_create_compress(&c);
    // Starting from null lets libjpeg allocate and enlarge the output itself; the memory then
    // belongs to this function.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(p.width);
    c.image_height = static_cast<JDIMENSION>(p.height);
    // The component count and the colour space must agree and be set before `jpeg_set_defaults`,
    // which chooses the stored colour space from the input one.
    c.input_components = kind == JpegKind::Gray ? 1 : kind == JpegKind::CmykAdobe ? 4 : 3;
    c.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE : kind == JpegKind::CmykAdobe ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (kind == JpegKind::CmykAdobe)
        jpeg_set_colorspace(&c, JCS_CMYK);  // stored as is, with the Adobe marker
    jpeg_set_quality(&c, 100, TRUE);
    // The defaults halve the colour resolution of RGB pictures. Equal factors of 1 keep it full,
    // so colours do not bleed over the quadrant borders. This must follow the calls above, which
    // set the factors again.
    for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
    }
    if (kind == JpegKind::Progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(p.width) * c.input_components);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba& px = p.at(x, y);
            std::uint8_t* o = row.data() + static_cast<std::size_t>(x) * c.input_components;
            if (kind == JpegKind::Gray) {
                o[0] = px.g;
            } else if (kind == JpegKind::CmykAdobe) {
                // Inverted as Adobe writers store it: 255 = no ink. Only black and white are used here.
                const bool white = px.r + px.g + px.b > 382;
                // Black alone carries the picture: a black pixel sums to 0 and gets 0, full ink,
                // while a white one sums to 765 and gets 255.
                o[0] = o[1] = o[2] = 255;
                o[3] = white ? 255 : 0;
            } else {
                o[0] = px.r;
                o[1] = px.g;
                o[2] = px.b;
            }
        }
        JSAMPROW rowPointer = row.data();
        // libjpeg counts the rows; `jpeg_finish_compress` reports an error if fewer than
        // `image_height` were written.
        jpeg_write_scanlines(&c, &rowPointer, 1);
    }
    // Writes out what is still buffered; only after this do `buffer` and `size` describe the
    // complete file.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    // `jpeg_destroy_compress` does not release the output buffer, so it is freed here, after its
    // bytes were copied into `out`.
    std::free(buffer);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// GIF through giflib. Colours come from a fixed 4-entry table: 0 black, 1 white, 2 red, 3 light grey.
struct GifFrame {
    // Offset of the frame on the GIF screen; a frame may cover just a part of it.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Must hold `width * height` entries from 0 to 3: `gifBytes` cuts rows out of it without a
    // check.
    std::vector<std::uint8_t> indices;  // rows from the top
    int transparent = -1;               // index, or -1
    bool interlaced = false;
};

// Output callback of giflib: `UserData` is the byte array passed to `EGifOpen`. Returning the full
// length reports success; a smaller number would count as a write error.
inline int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

inline QByteArray gifBytes(int screenWidth, int screenHeight, const QList<GifFrame>& frames)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &gifWrite, &error);
    if (gif == nullptr)
        throw std::runtime_error(GifErrorString(error));
    const GifColorType colours[4] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {200, 200, 200}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Selects GIF89a, the version that has the graphics control block used below. It must come
    // before the screen description, with which the file's signature is written.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 1, map);
    for (const GifFrame& f : frames) {
        // Body of the graphics control block: a flag byte whose lowest bit switches transparency
        // on, the delay of 10 hundredths of a second with its low byte first, and the transparent
        // index. It applies to the image that follows, hence its place before the image
        // description.
        const GifByteType control[4] = {static_cast<GifByteType>(f.transparent >= 0 ? 1 : 0), 10, 0,
                                        static_cast<GifByteType>(f.transparent >= 0 ? f.transparent : 0)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
        // giflib stores lines in the order they are handed over, so an interlaced frame has to be
        // rearranged here. With height 10 the four passes give rows 0 8, then 4, then 2 6, then 1
        // 3 5 7 9.
        std::vector<int> order;
        if (f.interlaced) {
            const int start[4] = {0, 4, 2, 1};
            const int step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.height; y += step[pass])
                    order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y)
                order.push_back(y);
        }
        for (int y : order) {
            // A copy, since `EGifPutLine` takes a pointer to non-const pixels and the frame must
            // stay unchanged.
            std::vector<GifPixelType> line(f.indices.begin() + static_cast<std::ptrdiff_t>(y) * f.width,
                                           f.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    // Writes the closing byte and releases `gif`, so `out` is complete only from here on.
    EGifCloseFile(gif, &error);
    // giflib made its own copy of the map for the screen description; this one is still ours to
    // free.
    GifFreeMapObject(map);
    return out;
}

// A frame covering the pattern, colours by letter: B 0, W 1, r 2, l 3, t the transparent index 0 when the
// frame has one.
inline GifFrame gifFrameOf(const Pattern& p, int left = 0, int top = 0)
{
    GifFrame f;
    f.left = left;
    f.top = top;
    f.width = p.width;
    f.height = p.height;
    for (const Rgba& c : p.pixels) {
        // Black and transparent share index 0, and `transparent` stays -1 here. The caller sets it
        // to 0 to make those pixels see-through, which then includes the black ones. Dark grey and
        // yellow are not in the table and throw.
        if (c == colourOf('B') || c == colourOf('t'))
            f.indices.push_back(0);
        else if (c == colourOf('W'))
            f.indices.push_back(1);
        else if (c == colourOf('r'))
            f.indices.push_back(2);
        else if (c == colourOf('l'))
            f.indices.push_back(3);
        else
            throw std::invalid_argument("colour not in the GIF table");
    }
    return f;
}

// ---------------------------------------------------------------------------------------------------
// BMP written by hand.
enum class BmpKind {
    Rgb24,          // 40-byte header, bottom row first
    Rgb24TopDown,   // negative height
    Rgb32,          // BGRX
    Bitfields565,   // 16 bits, masks after the 40-byte header
    Pal8,           // 8 bits, palette of the pattern's colours
    // 4 bits, two pixels to a byte, the left one in the high half
    Pal4,
    Pal1Inverted,   // 1 bit, palette entry 0 white and entry 1 black
    // 8 bits, run-length coded, bottom row first
    Rle8,
    Core24,         // 12-byte header
};

// Appends the lowest `bytes` bytes of `v`, low byte first: 0x07E0 with 4 bytes becomes E0 07 00
// 00.
inline void putLe(QByteArray& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline QByteArray bmpBytes(const Pattern& p, BmpKind kind)
{
    // The parts are built in the order palette and indices, pixels, info header, and the file head
    // last, because the headers hold sizes known only once the pixels are encoded.
    std::vector<Rgba> palette;
    std::vector<std::uint8_t> idx;
    const bool paletted = kind == BmpKind::Pal8 || kind == BmpKind::Pal4 || kind == BmpKind::Pal1Inverted || kind == BmpKind::Rle8;
    if (kind == BmpKind::Pal1Inverted)
        palette = {colourOf('W'), colourOf('B')};
    if (paletted) {
        for (const Rgba& c : p.pixels) {
            // Colours enter the palette in the order they first appear. For the inverted kind
            // white and black are there already, so white gets 0 and black 1. The pattern must not
            // have more colours than the bits can number: 2 for one bit, 16 for four.
            std::size_t i = 0;
            while (i < palette.size() && !(palette[i] == c))
                ++i;
            if (i == palette.size())
                palette.push_back(c);
            idx.push_back(static_cast<std::uint8_t>(i));
        }
    }
    // Stays 24 for the two Rgb24 kinds and Core24. The compression values are those of the BMP
    // format: 0 none, 1 run-length with 8 bits, 3 colour masks.
    int bits = 24;
    std::uint32_t compression = 0;
    switch (kind) {
    case BmpKind::Rgb32: bits = 32; break;
    case BmpKind::Bitfields565: bits = 16; compression = 3; break;
    case BmpKind::Pal8: bits = 8; break;
    case BmpKind::Rle8: bits = 8; compression = 1; break;
    case BmpKind::Pal4: bits = 4; break;
    case BmpKind::Pal1Inverted: bits = 1; break;
    default: break;
    }
    const bool topDown = kind == BmpKind::Rgb24TopDown;
    QByteArray pixels;
    if (kind == BmpKind::Rle8) {
        for (int y = p.height - 1; y >= 0; --y) {
            for (int x = 0; x < p.width; ++x) {
                // Each pixel is a run of length 1 followed by its index; nothing is really
                // compressed, but a decoder still has to follow the run codes.
                pixels.append('\x01');
                pixels.append(static_cast<char>(idx[static_cast<std::size_t>(y) * p.width + x]));
            }
            // 00 00 ends a row and 00 01 below ends the picture. The explicit length 2 is needed
            // because the text would otherwise end at its first zero byte. A single row "BW" gives
            // 01 00 01 01 00 00.
            pixels.append(QByteArray("\x00\x00", 2));
        }
        pixels.append(QByteArray("\x00\x01", 2));
    } else {
        // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (72
        // + 31) / 32 * 4 gives 12.
        const int stride = ((p.width * bits + 31) / 32) * 4;
        for (int r = 0; r < p.height; ++r) {
            // `r` counts rows as stored in the file, `y` as they lie in the pattern.
            const int y = topDown ? r : p.height - 1 - r;
            QByteArray row(stride, '\0');
            for (int x = 0; x < p.width; ++x) {
                const Rgba& c = p.at(x, y);
                const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
                switch (bits) {
                // The leftmost pixel goes to the highest bit. Pixels sharing a byte are joined by
                // OR, which relies on the row starting as zeros.
                case 1: row[x / 8] = static_cast<char>(row[x / 8] | (idx[i] << (7 - x % 8))); break;
                case 4: row[x / 2] = static_cast<char>(row[x / 2] | (idx[i] << (x % 2 == 0 ? 4 : 0))); break;
                case 8: row[x] = static_cast<char>(idx[i]); break;
                case 16: {
                    // Keeps the top 5, 6 and 5 bits of red, green and blue, matching the masks
                    // written below. Light grey 200 becomes 25, 50, 25, together 0xCE59.
                    const std::uint16_t v = static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
                    row[2 * x] = static_cast<char>(v & 0xFF);
                    row[2 * x + 1] = static_cast<char>(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = static_cast<char>(c.b);
                    row[3 * x + 1] = static_cast<char>(c.g);
                    row[3 * x + 2] = static_cast<char>(c.r);
                    break;
                default:
                    row[4 * x] = static_cast<char>(c.b);
                    row[4 * x + 1] = static_cast<char>(c.g);
                    row[4 * x + 2] = static_cast<char>(c.r);
                    row[4 * x + 3] = '\x7F';  // ignored
                    break;
                }
            }
            pixels.append(row);
        }
    }
    QByteArray info;
    // The old header has 16-bit sizes and no fields for compression or palette length.
    if (kind == BmpKind::Core24) {
        putLe(info, 12, 4);
        putLe(info, static_cast<std::uint32_t>(p.width), 2);
        putLe(info, static_cast<std::uint32_t>(p.height), 2);
        putLe(info, 1, 2);
        putLe(info, 24, 2);
    } else {
        putLe(info, 40, 4);
        putLe(info, static_cast<std::uint32_t>(p.width), 4);
        // A negative height marks the top row as first: -16 is stored as 0xFFFFFFF0.
        putLe(info, static_cast<std::uint32_t>(topDown ? -p.height : p.height), 4);
        putLe(info, 1, 2);
        putLe(info, static_cast<std::uint32_t>(bits), 2);
        putLe(info, compression, 4);
        putLe(info, static_cast<std::uint32_t>(pixels.size()), 4);
        // Resolution in pixels per metre across and down, about 72 per inch.
        putLe(info, 2835, 4);
        putLe(info, 2835, 4);
        // The number of palette entries really written, often fewer than the bit depth allows;
        // without it a reader would expect the full table and take pixel bytes for colours. It is
        // 0 for the kinds without a palette.
        putLe(info, static_cast<std::uint32_t>(palette.size()), 4);
        putLe(info, 0, 4);
        // The masks follow the 40 header bytes and count in `info.size()`, so the pixels of this
        // kind start at 14 + 40 + 12 = 66.
        if (kind == BmpKind::Bitfields565) {
            putLe(info, 0xF800, 4);
            putLe(info, 0x07E0, 4);
            putLe(info, 0x001F, 4);
        }
    }
    // Palette entries are stored blue, green, red and a zero byte; alpha is lost. The loop adds
    // nothing for kinds without a palette.
    for (const Rgba& c : palette) {
        info.append(static_cast<char>(c.b));
        info.append(static_cast<char>(c.g));
        info.append(static_cast<char>(c.r));
        info.append('\0');
    }
    QByteArray out("BM");
    // 14 is the length of this file head: total size, a reserved zero and the offset of the pixels
    // after "BM". A 2 x 2 Rgb24 picture has two rows of 8 bytes, so its size is 70 and its offset
    // 54.
    putLe(out, static_cast<std::uint32_t>(14 + info.size() + pixels.size()), 4);
    putLe(out, 0, 4);
    putLe(out, static_cast<std::uint32_t>(14 + info.size()), 4);
    out.append(info);
    out.append(pixels);
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Reader of the converted file, written independently of the converter: it knows only the layout the
// converter promises (62-byte head, 1 bit per pixel, bottom row first, 1 = white).
struct Mono {
    // Set by `readMono` only when the whole head was as expected; otherwise `problem` says why,
    // and the pixels must not be asked for.
    bool valid = false;
    QString problem;
    int width = 0;
    int height = 0;
    QByteArray file;

    bool white(int x, int y) const
    {
        // Finds the bit from the top-left position. In a 16 x 16 picture the stride is 4, so x 9,
        // y 0 lies in stored row 15, in byte 62 + 60 + 1 = 123 at bit 6. Neither coordinate is
        // checked.
        const int stride = ((width + 31) / 32) * 4;
        const int row = height - 1 - y;
        const auto byte = static_cast<std::uint8_t>(file[62 + row * stride + x / 8]);
        return (byte >> (7 - x % 8)) & 1;
    }
    // Rows of 'B' and 'W' from the top.
    QStringList rows() const
    {
        QStringList out;
        for (int y = 0; y < height; ++y) {
            QString row;
            for (int x = 0; x < width; ++x)
                row += white(x, y) ? QLatin1Char('W') : QLatin1Char('B');
            out << row;
        }
        return out;
    }
};

inline std::uint32_t le32At(const QByteArray& b, int at)
{
    // Starts at the highest byte and shifts the lower ones in. The cast keeps bytes from 0x80 up
    // from being sign-extended over the rest. The caller makes sure that four bytes exist at `at`.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

inline Mono readMono(const QByteArray& file)
{
    Mono m;
    m.file = file;
    // Must come first: the field reads below all lie within these 62 bytes.
    if (file.size() < 62 || !file.startsWith("BM")) {
        m.problem = QStringLiteral("no BMP head");
        return m;
    }
    m.width = static_cast<int>(le32At(file, 18));
    m.height = static_cast<int>(le32At(file, 22));
    const int stride = ((m.width + 31) / 32) * 4;
    // Compares the sizes, the pixel offset, one plane with 1 bit, no compression, and the palette
    // of black then white. A 16 x 16 picture needs 64 pixel bytes and 126 in all. Both size fields
    // and the real length must agree, so a cut-off file or one with extra bytes at the end is
    // refused.
    if (le32At(file, 2) != static_cast<std::uint32_t>(file.size()) || le32At(file, 10) != 62 || le32At(file, 14) != 40 ||
        file.mid(26, 4) != QByteArray("\x01\x00\x01\x00", 4) || le32At(file, 30) != 0 ||
        le32At(file, 34) != static_cast<std::uint32_t>(stride * m.height) ||
        file.mid(54, 8) != QByteArray("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8) ||
        file.size() != 62 + stride * m.height) {
        m.problem = QStringLiteral("BMP head not as promised");
        return m;
    }
    m.valid = true;
    return m;
}

}  // namespace picture_test
