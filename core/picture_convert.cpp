// Picture conversion: decodes BMP, PNG, JPEG and GIF files and writes scaled 1-bit black-and-white BMP files.
#include "core/picture_convert.h"

#include "core/dialog_service.h"
#include "core/mdlGlobal.h"
#include "core/text_provider.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

// Turns a picture file into a scaled black-and-white BMP in stages. LoadPicture picks a decoder by
// extension and fills an RgbImage, top row first with three bytes per pixel; ScaledSize gives the
// new sides, ScaleTo1Bit reduces the pixels to bits, and EncodeBmp1Bit lays out the file in memory
// before it is written. Each decoder checks the stated dimensions before it allocates the pixel
// buffer, and reports through a Result plus an optional detail text. The two global functions at
// the end turn these results into log lines, an error box and a bool.
Q_LOGGING_CATEGORY(lcPicture, "core.picture")

namespace picture {
namespace {

void setDetail(QString* detail, const QString& text)
{
    // A null pointer means the caller does not want the text, so the functions here pass their own
    // `detail` on without testing it.
    if (detail != nullptr)
        *detail = text;
}

// Refuses sizes beyond the decoding limits; both sides must be at least 1.
Result checkSize(qint64 width, qint64 height, QString* detail)
{
    if (width < 1 || height < 1) {
        setDetail(detail, QStringLiteral("picture of %1 x %2 pixels").arg(width).arg(height));
        return Result::Corrupt;
    }
    // The side tests come first, so the 64-bit product is formed only from two sides that are
    // already within the limit.
    if (width > MaxSidePixels || height > MaxSidePixels || width * height > MaxPixels) {
        setDetail(detail, QStringLiteral("picture of %1 x %2 pixels is larger than the limit of %3 pixels a "
                                         "side and %4 pixels in all")
                              .arg(width)
                              .arg(height)
                              .arg(MaxSidePixels)
                              .arg(MaxPixels));
        return Result::TooLarge;
    }
    return Result::Ok;
}

// Sizes the pixel buffer; false when the memory is not there.
bool allocate(RgbImage& image, int width, int height, std::uint8_t fill)
{
    try {
        // The casts come before the multiplication so that it runs in size_t: 30000 x 30000 x 3 is
        // 2,700,000,000, more than an int holds. The fill is also the background: GIF relies on
        // 255 (white) for pixels it does not draw.
        image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, fill);
    } catch (const std::bad_alloc&) {
        image.rgb.clear();
        return false;
    }
    // The sides are set after the buffer exists, so a successful image satisfies rgb.size() ==
    // width * height * 3, which ScaleTo1Bit checks.
    image.width = width;
    image.height = height;
    return true;
}

// A memory shortage shares the TooLarge result with pictures beyond the limits; the detail text
// tells the two apart.
Result outOfMemory(QString* detail)
{
    setDetail(detail, QStringLiteral("not enough memory for the picture"));
    return Result::TooLarge;
}

// ---------------------------------------------------------------------------------------------------
// BMP

std::uint32_t le32(const std::uint8_t* p)
{
    // Building the number byte by byte works on a host of either byte order and at unaligned
    // addresses. The bytes 36 04 00 00 give 0x436 = 1078. Each byte is widened before the shift,
    // since shifting a byte of 0x80 or more by 24 would not fit a signed int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Values of the compression field in the info header. 4 and 5, embedded JPEG or PNG data, have no
// name here because decodeBmp refuses them by number.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// One colour channel described by a bit mask of a 16- or 32-bit pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;  // mask >> shift

    // Finds the lowest set bit of the mask. For 0x03E0 the shift is 5 and max is 31. A zero mask
    // must return early: the loop below looks for a set bit and would find none.
    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        max = mask >> shift;
    }
    // Stretches the channel to 0..255 with rounding. With max 31, a raw value of 16 gives (16 *
    // 255 + 15) / 31 = 132. The product is 64 bits wide because a mask may cover up to 32 bits.
    std::uint8_t value(std::uint32_t pixel) const
    {
        // A channel without a mask reads as 0; the test also keeps the division below from
        // dividing by zero.
        if (max == 0)
            return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// Run-length decoding of RLE8 (4 = false) and RLE4 rows into one palette index per pixel, rows from the
// bottom. Pixels the data skips keep index 0.
Result decodeRle(const std::uint8_t* p, std::size_t size, bool rle4, int width, int height,
                 std::vector<std::uint8_t>& indices, QString* detail)
{
    // The data is a chain of byte pairs. A first byte above 0 is a run of that many pixels; a
    // first byte of 0 turns the second into a command: 0, 1 and 2 move or end, and 3 or more
    // announces that many literal pixels.
    std::size_t i = 0;
    int x = 0;
    int y = 0;  // counted from the bottom row
    auto put = [&](std::uint8_t index) {
        // Pixels past the right edge or above the top row are dropped while x still advances, so
        // an overlong run cannot write outside `indices`. The row is flipped here: with a height
        // of 10, y = 0 lands in row 9, which makes the result top row first.
        if (x < width && y < height)
            indices[static_cast<std::size_t>(height - 1 - y) * width + x] = index;
        ++x;
    };
    while (true) {
        // Tested before the next pair is read, so data whose last row closes with an end-of-line
        // code is complete even without an end-of-bitmap code. Data that stops before either code
        // is reported as corrupt.
        if (y >= height)
            return Result::Ok;  // everything filled; whatever follows is ignored
        if (i + 2 > size) {
            setDetail(detail, QStringLiteral("BMP run-length data ends early"));
            return Result::Corrupt;
        }
        const std::uint8_t count = p[i];
        const std::uint8_t value = p[i + 1];
        i += 2;
        if (count > 0) {
            // In RLE4 the value byte holds two indices that alternate, high half first: a count of
            // 5 with value 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < count; ++k)
                put(rle4 ? ((k % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return Result::Ok;
        } else if (value == 2) {  // move right and up
            if (i + 2 > size) {
                setDetail(detail, QStringLiteral("BMP run-length data ends early"));
                return Result::Corrupt;
            }
            // The move is relative to the current position. It may carry y past the top row, in
            // which case the test at the head of the loop ends the decoding.
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {  // `value` pixels given one by one, padded to an even byte count
            // RLE4 packs two pixels into a byte, rounded up: 5 pixels take 3 bytes, and the
            // padding below brings the step to 4.
            const std::size_t bytes = rle4 ? (value + 1u) / 2u : value;
            if (i + bytes > size) {
                setDetail(detail, QStringLiteral("BMP run-length data ends early"));
                return Result::Corrupt;
            }
            for (int k = 0; k < value; ++k)
                put(rle4 ? ((k % 2 == 0) ? p[i + k / 2] >> 4 : p[i + k / 2] & 0x0F) : p[i + k]);
            // The length check above covers the pixel bytes but not the pad byte. If the pad is
            // missing at the end of the data, i ends up one past `size`, and the check for the
            // next pair catches that.
            i += bytes + (bytes % 2);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// JPEG: libjpeg reports fatal errors through error_exit, which must not return; it jumps back to the
// set-up point. Everything that must outlive the jump lives in JpegState, owned by the caller, and the
// function that calls setjmp holds no object with a destructor, so the jump skips none.

struct JpegErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to this base struct, and the
    // callbacks cast it to JpegErrorManager to reach the fields that follow.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 32];  // room for a warning with a short prefix
    char warning[JMSG_LENGTH_MAX];  // the first warning, for the detail text
    // Set when libjpeg runs out of input; it gives the refusal a clearer text than the general one
    // for damaged data.
    bool truncated;
    bool tooManyScans;
};

struct JpegProgress {
    jpeg_progress_mgr pub;
};

// A progressive file may hold thousands of tiny scans that cost much time and no space.
constexpr int kMaxJpegScans = 1000;
constexpr long kMaxJpegWorkMemory = 512L * 1024 * 1024;  // bytes libjpeg may allocate

void jpegErrorExit(j_common_ptr cinfo)
{
    // The message is formatted before the jump, while the error code and its parameters are at
    // hand; decodeJpeg later reads it from the same struct.
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    // libjpeg passes -1 for a warning and 0 or higher for trace text. Since this handler replaces
    // the library's own, it must also count num_warnings itself; decodeJpegInner tests that count
    // at the end.
    if (level >= 0)
        return;  // trace messages
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    // Every warning of the decoder means damaged data that it papered over (grey filling, skipped bytes,
    // a resynchronised stream): the picture is refused after decoding, with the first warning as reason.
    if (cinfo->err->num_warnings++ == 0)
        (*cinfo->err->format_message)(cinfo, err->warning);
    // The source ran dry: libjpeg then fills the rest of the picture with grey.
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->truncated = true;
}

void jpegProgress(j_common_ptr cinfo)
{
    // libjpeg calls this monitor repeatedly while it works, also while jpeg_start_decompress takes
    // in the scans of a multi-scan file. The jump below ends the decoding in the same way as a
    // fatal error; scan 1001 is the first one refused. The cast that follows is valid only for a
    // decompression object, hence this test.
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        err->tooManyScans = true;
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

struct JpegState {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    JpegProgress progress;
    RgbImage* image = nullptr;
    std::FILE* file = nullptr;  // the source when set, else the memory block given to decodeJpegInner
    // One scanline as libjpeg delivers it, with 1 byte per pixel for grey, 3 for RGB and 4 for
    // CMYK. It is kept here and not as a local of decodeJpegInner, because a longjmp would skip
    // its destructor.
    std::vector<std::uint8_t> line;
    Result result = Result::Ok;
    // True between the creation and the destruction of cinfo. The error branch reads it to know
    // whether there is an object to destroy, so it has to change together with each of the two
    // calls.
    bool created = false;
};

void convertJpegLine(const JpegState& s, int y)
{
    const int width = s.image->width;
    std::uint8_t* out = s.image->row(y);
    const std::uint8_t* in = s.line.data();
    // out_color_space was set by decodeJpegInner to one of three values, and each has its own byte
    // layout in `line`; the output is three bytes per pixel in all cases.
    switch (s.cinfo.out_color_space) {
    case JCS_GRAYSCALE:
        for (int x = 0; x < width; ++x) {
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        }
        break;
    case JCS_CMYK:
        // Files with the Adobe marker store the channels inverted (255 = no ink).
        for (int x = 0; x < width; ++x) {
            int c = in[4 * x], m = in[4 * x + 1], yy = in[4 * x + 2], k = in[4 * x + 3];
            if (!s.cinfo.saw_Adobe_marker) {
                c = 255 - c;
                m = 255 - m;
                yy = 255 - yy;
                k = 255 - k;
            }
            // At this point 255 means no ink in all four channels, so the product darkens the
            // colour by the black share: c = 200 with k = 128 gives 200 * 128 / 255 = 100. Without
            // the inversion above, a file lacking the Adobe marker would come out as a negative.
            out[3 * x] = static_cast<std::uint8_t>(c * k / 255);
            out[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
            out[3 * x + 2] = static_cast<std::uint8_t>(yy * k / 255);
        }
        break;
    default:
        std::memcpy(out, in, static_cast<std::size_t>(width) * 3);
        break;
    }
}

// Holds no object with a destructor: see JpegErrorManager.
bool decodeJpegInner(JpegState& s, const unsigned char* data, unsigned long size, QString* detail)
{
    // jpeg_std_error fills the whole table with the library's defaults and clears the warning
    // count, so the two handlers below must be installed after it.
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = &jpegErrorExit;
    s.err.pub.emit_message = &jpegEmitMessage;
    s.err.truncated = false;
    s.err.tooManyScans = false;
    s.err.message[0] = '\0';
    s.err.warning[0] = '\0';
    // The target must be set before the first libjpeg call that can fail, which includes the
    // creation below. A jump lands here with a value other than 0, destroys what exists and
    // reports Corrupt; the reason is in err.message. Only state inside `s` is used after the jump,
    // since changed locals may have lost their values.
    if (setjmp(s.err.jump) != 0) {
        if (s.created)
            jpeg_destroy_decompress(&s.cinfo);
        s.created = false;
        s.result = Result::Corrupt;
        return false;
    }
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
    // Possible only after the creation, which sets up the memory manager.
    s.cinfo.mem->max_memory_to_use = kMaxJpegWorkMemory;
    s.progress.pub.progress_monitor = &jpegProgress;
    s.cinfo.progress = &s.progress.pub;
    // The source has to be attached before the header is read. The stdio source reads on from the
    // file's current position, so the file must still stand at its start.
    if (s.file != nullptr)
        jpeg_stdio_src(&s.cinfo, s.file);
    else
        jpeg_mem_src(&s.cinfo, data, size);
    jpeg_read_header(&s.cinfo, TRUE);

    // The header alone gives the sides, so an oversized picture is refused before
    // jpeg_start_decompress allocates its working buffers.
    if ((s.result = checkSize(s.cinfo.image_width, s.cinfo.image_height, detail)) != Result::Ok) {
        jpeg_destroy_decompress(&s.cinfo);
        s.created = false;
        return false;
    }
    // The output colours must be chosen between reading the header and starting the decompression.
    // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so that last step is left to
    // convertJpegLine.
    switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: s.cinfo.out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: s.cinfo.out_color_space = JCS_CMYK; break;
    default: s.cinfo.out_color_space = JCS_RGB; break;
    }
    jpeg_start_decompress(&s.cinfo);
    const int width = static_cast<int>(s.cinfo.output_width);
    const int height = static_cast<int>(s.cinfo.output_height);
    // The buffers are sized from the output dimensions, which are valid once the decompression has
    // started. A failure here or for the line buffer ends below as TooLarge.
    bool allocated = checkSize(width, height, detail) == Result::Ok && allocate(*s.image, width, height, 255);
    if (allocated) {
        try {
            s.line.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(s.cinfo.output_components), 0);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        jpeg_destroy_decompress(&s.cinfo);
        s.created = false;
        s.result = Result::TooLarge;
        return false;
    }
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline and the line
        // belongs to the old value.
        const int y = static_cast<int>(s.cinfo.output_scanline);
        JSAMPROW row = s.line.data();
        if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1)
            break;  // only with a suspending source, which memory sources are not
        convertJpegLine(s, y);
    }
    // Finishing reads on to the end of the image and may raise further warnings, so the warning
    // tests have to follow it. They use s.err, which remains valid after cinfo is destroyed.
    jpeg_finish_decompress(&s.cinfo);
    jpeg_destroy_decompress(&s.cinfo);
    s.created = false;
    // Tested before the general warning count: running out of data is counted as a warning too,
    // and would otherwise get the less exact text.
    if (s.err.truncated) {
        std::snprintf(s.err.message, sizeof s.err.message, "JPEG data ends early");
        s.result = Result::Corrupt;
        return false;
    }
    if (s.err.pub.num_warnings > 0) {
        std::snprintf(s.err.message, sizeof s.err.message, "damaged data (%s)", s.err.warning);
        s.result = Result::Corrupt;
        return false;
    }
    s.result = Result::Ok;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// GIF

struct GifSource {
    const std::uint8_t* data;
    std::size_t size;
    // Next unread byte of the memory block; gifRead moves it and keeps it at or below `size`. It
    // is not used when `file` is set, as the file has its own position.
    std::size_t pos;
    std::FILE* file = nullptr;  // the source when set, else data/size
};

int gifRead(GifFileType* gif, GifByteType* buffer, int wanted)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (wanted <= 0)
        return 0;
    if (src->file != nullptr)
        return static_cast<int>(std::fread(buffer, 1, static_cast<std::size_t>(wanted), src->file));
    // `pos` does not exceed `size`, so the difference cannot wrap. With 10 bytes left and 16
    // wanted, 10 are copied; giflib takes the short count as the end of the data.
    const std::size_t take = std::min<std::size_t>(static_cast<std::size_t>(wanted), src->size - src->pos);
    if (take == 0)
        return 0;  // an empty file has no data pointer at all
    std::memcpy(buffer, src->data + src->pos, take);
    src->pos += take;
    return static_cast<int>(take);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        // The closing error is dropped, because the outcome of the decoding is already settled by
        // then. As the deleter of a unique_ptr this runs on each way out of decodeGif once the
        // file has been opened.
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

QString gifError(int code)
{
    // giflib returns null for a code it has no text for, so the pointer is tested before it is
    // used.
    const char* text = GifErrorString(code);
    return QStringLiteral("GIF: %1").arg(QString::fromLatin1(text != nullptr ? text : "unknown error"));
}

// ---------------------------------------------------------------------------------------------------

// round(v) with halves to the even neighbour, independent of the floating-point rounding mode.
double roundHalfEven(double v)
{
    // Compares the fraction above the floor with one half. 2.5 has the floor 2, which is even, and
    // gives 2; 3.5 has the floor 3, which is odd, and gives 4.
    const double f = std::floor(v);
    const double diff = v - f;
    if (diff > 0.5)
        return f + 1;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

// Source span [first, last) of destination pixel d when `src` pixels become `dst` pixels.
struct Span {
    int first;
    int last;
};
// Shrinking cuts the source into adjoining spans without gaps or overlap: 10 to 4 pixels gives
// [0,2), [2,5), [5,7), [7,10). Enlarging repeats single pixels: 2 to 5 pixels takes the sources 0,
// 0, 0, 1, 1.
std::vector<Span> spans(int src, int dst)
{
    std::vector<Span> out(static_cast<std::size_t>(dst));
    for (int d = 0; d < dst; ++d) {
        // Multiplied in 64 bits and divided last; dividing first would lose the fraction and shift
        // the spans.
        const int first = static_cast<int>(static_cast<qint64>(d) * src / dst);
        int last = first + 1;
        if (dst < src)
            last = static_cast<int>(static_cast<qint64>(d + 1) * src / dst);
        out[static_cast<std::size_t>(d)] = Span{first, std::max(last, first + 1)};
    }
    return out;
}

// The extension of a path with its dot, as the last dot of the file name starts it; empty without one.
QString extensionOf(const QString& path)
{
    // Only the file name is searched, so a dot in a folder name does not count: "a.b/photo" has no
    // extension, while "photo.old.bmp" gives ".bmp".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

}  // namespace

// These texts go to the log and to the detail text, not into the error box. They are string
// literals, so the returned pointer stays valid.
const char* ResultText(Result result)
{
    switch (result) {
    case Result::Ok: return "converted";
    case Result::FileMissing: return "the file does not exist";
    case Result::UnsupportedExtension: return "not a .bmp, .jpg, .png or .gif file";
    case Result::FileTooLarge: return "the file is too large";
    case Result::ReadFailed: return "the file cannot be read";
    case Result::Corrupt: return "the picture is truncated or damaged";
    case Result::Unsupported: return "this kind of picture is not supported";
    case Result::TooLarge: return "the picture is too large";
    case Result::BadScale: return "the scale gives no usable size";
    case Result::WriteFailed: return "the result cannot be written";
    }
    return "unknown result";
}

// Gives the new length of one side, or -1 when there is no usable one. At a scale of 0.5, 101
// becomes 50 (50.5 goes to the even side) and 103 becomes 52. The first test also turns away NaN
// and infinity, which must not reach the rounding.
int ScaledSize(int size, float scale)
{
    if (!std::isfinite(scale) || scale <= 0.0f || size < 1)
        return -1;
    const double v = roundHalfEven(static_cast<double>(scale) * size);
    // The range is tested on the double, before the cast, because converting a value that does not
    // fit an int is undefined. A side that rounds to 0 is refused here.
    if (v < 1.0 || v > MaxSidePixels)
        return -1;
    return static_cast<int>(v);
}

namespace {

// Reads `count` bytes at `offset` of the file into `buffer`; false when they are not all there.
bool readAt(std::FILE* file, std::size_t offset, std::uint8_t* buffer, std::size_t count)
{
    // pread takes its own offset and leaves the file position alone, so these reads do not disturb
    // stdio on the same file.
    const int fd = ::fileno(file);
    std::size_t got = 0;
    while (got < count) {
        // A read may return fewer bytes than asked, so the loop goes on from where it stopped, and
        // an interrupted call is repeated. A count of 0 means the file has ended, which fails
        // because the caller needs the full amount.
        const ssize_t n = ::pread(fd, buffer + got, count - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// `head` holds the file's first bytes: the whole file, or (with `file` set) at least everything before
// the pixel data, whose rows are then read from the file one at a time. `fileSize` is the whole file's.
Result decodeBmp(QByteArrayView head, std::size_t fileSize, std::FILE* file, RgbImage& out, QString* detail)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(head.data());
    const std::size_t size = static_cast<std::size_t>(head.size());
    auto corrupt = [&](const QString& why) {
        setDetail(detail, QStringLiteral("BMP: %1").arg(why));
        return Result::Corrupt;
    };
    // 14 bytes of file header plus the smallest info header, 12 bytes; after this test the fields
    // up to offset 25 can be read.
    if (size < 14 + 12 || p[0] != 'B' || p[1] != 'M')
        return corrupt(QStringLiteral("no BMP file header"));
    const std::uint32_t offBits = le32(p + 10);
    const std::uint32_t headerSize = le32(p + 14);
    // Guarantees that the whole info header lies in `head`. The fixed offsets read below depend on
    // it: the furthest field common to the longer headers ends at byte 50, within 14 + 40.
    if (headerSize < 12 || 14 + static_cast<std::size_t>(headerSize) > size)
        return corrupt(QStringLiteral("info header of %1 bytes does not fit the file").arg(headerSize));

    qint64 width = 0;
    qint64 height = 0;
    int bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    // Moves along as parts are found: first just past the info header, then past separate colour
    // masks, then past the palette. In the end it serves as the start of the pixels when the
    // header gives no offset.
    std::size_t paletteAt = 14 + headerSize;
    int paletteEntryBytes = 4;
    if (headerSize == 12) {  // the old core header
        // This header has unsigned 16-bit sides, so such a picture is stored bottom-up, and its
        // palette entries have three bytes without a reserved one.
        width = le16(p + 18);
        height = le16(p + 20);
        bits = le16(p + 24);
        paletteEntryBytes = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 64 || headerSize == 108 ||
               headerSize == 124) {
        // The sides are signed here: a negative height marks rows stored from the top down.
        width = static_cast<std::int32_t>(le32(p + 18));
        height = static_cast<std::int32_t>(le32(p + 22));
        bits = le16(p + 28);
        compression = le32(p + 30);
        colorsUsed = le32(p + 46);
        // The 64-byte OS/2 header uses 3 and 4 for compressions of its own, so 3 must not be taken
        // for colour masks here.
        if (headerSize == 64 && compression > kBiRle4) {
            setDetail(detail, QStringLiteral("BMP: OS/2 compression %1 is not supported").arg(compression));
            return Result::Unsupported;
        }
        if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
            // The masks start at byte 54 in either case: right behind a 40-byte header, or as the
            // first fields beyond those 40 bytes inside a longer one. Only in the first case do
            // they push the palette back. The fourth mask, alpha, is stepped over and not used.
            std::size_t maskAt = 14 + 40;
            if (headerSize == 40) {  // the masks follow the header
                const std::size_t maskBytes = compression == kBiAlphaBitfields ? 16 : 12;
                if (maskAt + maskBytes > size)
                    return corrupt(QStringLiteral("colour masks missing"));
                paletteAt += maskBytes;
            }
            for (int i = 0; i < 3; ++i)
                masks[i] = le32(p + maskAt + 4 * i);
            haveMasks = true;
        }
    } else {
        setDetail(detail, QStringLiteral("BMP: info header of %1 bytes is not supported").arg(headerSize));
        return Result::Unsupported;
    }

    // Noted before the sign is removed, since it decides the row order below. `height` has 64
    // bits, so even -2147483648 can be negated.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (compression == 4 || compression == 5) {
        setDetail(detail, QStringLiteral("BMP with embedded JPEG or PNG data is not supported"));
        return Result::Unsupported;
    }
    const bool valid = (compression == kBiRgb && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                       (compression == kBiRle8 && bits == 8) || (compression == kBiRle4 && bits == 4) ||
                       ((compression == kBiBitfields || compression == kBiAlphaBitfields) && (bits == 16 || bits == 32));
    if (!valid) {
        setDetail(detail, QStringLiteral("BMP: %1 bits per pixel with compression %2 is not supported").arg(bits).arg(compression));
        return Result::Unsupported;
    }
    if ((compression == kBiRle8 || compression == kBiRle4) && topDown)
        return corrupt(QStringLiteral("run-length data stored top-down"));
    // Has to precede the casts of the sides to int and all sizes computed from them.
    if (const Result r = checkSize(width, height, detail); r != Result::Ok)
        return r;

    // Palette: pictures of up to 8 bits per pixel; entries as blue, green, red (, reserved).
    std::vector<Rgb> palette;
    if (bits <= 8) {
        const std::uint32_t maxEntries = 1u << bits;
        // 0 stands for the full table: 2, 16 or 256 entries for 1, 4 or 8 bits. A larger number
        // than the depth allows is cut to the same maximum.
        std::uint32_t entries = colorsUsed == 0 || colorsUsed > maxEntries ? maxEntries : colorsUsed;
        // The palette must end before the pixel data and within the bytes at hand, whichever comes
        // first.
        const std::size_t end = offBits != 0 ? std::min<std::size_t>(offBits, size) : size;
        // Some writers store fewer entries than they announce; take what lies before the pixel rows.
        if (paletteAt + static_cast<std::size_t>(entries) * paletteEntryBytes > end) {
            if (end <= paletteAt)
                return corrupt(QStringLiteral("palette missing"));
            // Takes as many whole entries as fit. With a 40-byte header, a pixel offset of 118 and
            // 256 entries announced, (118 - 54) / 4 = 16 entries are read.
            entries = static_cast<std::uint32_t>((end - paletteAt) / paletteEntryBytes);
            if (entries == 0)
                return corrupt(QStringLiteral("palette missing"));
        }
        palette.resize(entries);
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::uint8_t* e = p + paletteAt + static_cast<std::size_t>(i) * paletteEntryBytes;
            palette[i] = Rgb{e[2], e[1], e[0]};
        }
        paletteAt += static_cast<std::size_t>(entries) * paletteEntryBytes;
    }
    const std::size_t pixelsAt = offBits != 0 ? offBits : paletteAt;
    // Compared with the file's size and not with `size`, because `head` may hold just the
    // beginning of the file. It also keeps the differences fileSize - pixelsAt below from
    // wrapping.
    if (pixelsAt > fileSize)
        return corrupt(QStringLiteral("pixel data offset %1 lies past the end of the file").arg(pixelsAt));

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (!allocate(out, w, h, 0))
        return outOfMemory(detail);
    // The palette may be shorter than the pixel depth allows, so an index past its end gives black
    // instead of reading outside the vector.
    auto paletteColour = [&](std::uint32_t index) { return index < palette.size() ? palette[index] : Rgb{}; };

    if (compression == kBiRle8 || compression == kBiRle4) {
        std::vector<std::uint8_t> indices;
        try {
            indices.assign(static_cast<std::size_t>(w) * h, 0);
        } catch (const std::bad_alloc&) {
            return outOfMemory(detail);
        }
        std::vector<std::uint8_t> runs;  // the run-length data when it is read from the file
        if (file != nullptr) {
            try {
                // Run-length rows have no fixed length, so no row can be located in advance; all
                // data from the pixel offset to the end of the file is read at once.
                runs.resize(fileSize - pixelsAt);
            } catch (const std::bad_alloc&) {
                return outOfMemory(detail);
            }
            if (!readAt(file, pixelsAt, runs.data(), runs.size()))
                return corrupt(QStringLiteral("cannot read the run-length data"));
        }
        const std::uint8_t* data = file != nullptr ? runs.data() : p + pixelsAt;
        const Result r = decodeRle(data, fileSize - pixelsAt, compression == kBiRle4, w, h, indices, detail);
        if (r != Result::Ok)
            return r;
        // decodeRle has already put the top row first, so the rows are copied in order, each index
        // replaced by its palette colour.
        for (int y = 0; y < h; ++y) {
            std::uint8_t* row = out.row(y);
            for (int x = 0; x < w; ++x) {
                const Rgb c = paletteColour(indices[static_cast<std::size_t>(y) * w + x]);
                row[3 * x] = c.r;
                row[3 * x + 1] = c.g;
                row[3 * x + 2] = c.b;
            }
        }
        return Result::Ok;
    }

    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, 32 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    // Once this holds, each row computed below lies within the file, so the loop needs no further
    // bounds test.
    if (fileSize - pixelsAt < stride * static_cast<std::size_t>(h))
        return corrupt(QStringLiteral("pixel data ends early: %1 of %2 bytes").arg(fileSize - pixelsAt).arg(stride * h));
    std::vector<std::uint8_t> rowBuffer;  // one row read from the file
    if (file != nullptr) {
        try {
            rowBuffer.resize(stride);
        } catch (const std::bad_alloc&) {
            return outOfMemory(detail);
        }
    }
    // Without masks in the file, 16-bit pixels have 5 bits per colour with the top bit unused, and
    // 32-bit pixels have 8 bits per colour with the top byte ignored.
    if (!haveMasks && bits == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (!haveMasks && bits == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int y = 0; y < h; ++y) {
        // `y` counts output rows from the top. A bottom-up file holds them in reverse: with h =
        // 10, output row 0 is the tenth stored row.
        const std::size_t rowAt = pixelsAt + stride * static_cast<std::size_t>(topDown ? y : h - 1 - y);
        const std::uint8_t* in = file != nullptr ? rowBuffer.data() : p + rowAt;
        if (file != nullptr) {
            if (!readAt(file, rowAt, rowBuffer.data(), stride)) {
                out = RgbImage{};
                return corrupt(QStringLiteral("cannot read pixel row %1").arg(y));
            }
        }
        std::uint8_t* row = out.row(y);
        for (int x = 0; x < w; ++x) {
            Rgb c;
            switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
            case 1: c = paletteColour((in[x / 8] >> (7 - x % 8)) & 1u); break;
            // The left pixel of each pair is in the high half of the byte.
            case 4: c = paletteColour((in[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0Fu); break;
            case 8: c = paletteColour(in[x]); break;
            case 16: {
                const std::uint32_t v = le16(in + 2 * x);
                c = Rgb{red.value(v), green.value(v), blue.value(v)};
                break;
            }
            // The file stores blue, green, red; the image keeps red first.
            case 24: c = Rgb{in[3 * x + 2], in[3 * x + 1], in[3 * x]}; break;
            default: {
                const std::uint32_t v = le32(in + 4 * x);
                c = Rgb{red.value(v), green.value(v), blue.value(v)};
                break;
            }
            }
            row[3 * x] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
    }
    return Result::Ok;
}

}  // namespace

Result DecodeBmp(QByteArrayView file, RgbImage& out, QString* detail)
{
    // The view holds the whole file, so both sizes are equal, and the null file makes decodeBmp
    // take its rows from memory.
    return decodeBmp(file, static_cast<std::size_t>(file.size()), nullptr, out, detail);
}

namespace {

// The PNG end chunk: length 0, "IEND", its CRC.
const QByteArray& pngEndChunk()
{
    // The length is given because the chunk begins with zero bytes; without it the constructor
    // would stop at the first one and yield an empty array.
    static const QByteArray chunk("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    return chunk;
}

// True when the file holds the pattern; reads it in small pieces and leaves it at its start.
bool fileContains(std::FILE* file, const QByteArray& pattern)
{
    // The pattern must not be empty, as one less than its length is used below as an unsigned
    // count.
    constexpr std::size_t kPiece = 64 * 1024;  // bytes
    std::vector<char> buffer(kPiece + static_cast<std::size_t>(pattern.size()));
    std::size_t kept = 0;  // bytes of the previous piece kept so that a pattern across two pieces is found
    bool found = false;
    std::rewind(file);
    while (!found) {
        const std::size_t got = std::fread(buffer.data() + kept, 1, kPiece, file);
        if (got == 0)
            break;
        const std::size_t total = kept + got;
        found = QByteArrayView(buffer.data(), static_cast<qsizetype>(total)).contains(pattern);
        // One byte less than the pattern is carried over, 11 for a pattern of 12. That is enough
        // to complete a match split between two pieces, and the extra room in the buffer holds it
        // in front of the next full piece.
        kept = std::min<std::size_t>(total, static_cast<std::size_t>(pattern.size()) - 1);
        std::memmove(buffer.data(), buffer.data() + total - kept, kept);
    }
    // Needed by the PNG reader, which starts at the file's current position.
    std::rewind(file);
    return found;
}

// Decodes a PNG whose reading `begin` has set up on `image` (from memory or from a file).
template <class Begin>
Result decodePngWith(Begin begin, RgbImage& out, QString* detail)
{
    png_image image;
    // libpng's simplified interface requires a zeroed struct with the version filled in before the
    // reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (begin(image) == 0) {
        setDetail(detail, QStringLiteral("PNG: %1").arg(QString::fromLatin1(image.message)));
        png_image_free(&image);
        return Result::Corrupt;
    }
    if (const Result r = checkSize(image.width, image.height, detail); r != Result::Ok) {
        png_image_free(&image);
        return r;
    }
    // Set between beginning and finishing the read: it makes libpng convert grey, palette and
    // 16-bit pictures to three bytes per pixel, the layout of RgbImage.
    image.format = PNG_FORMAT_RGB;
    if (!allocate(out, static_cast<int>(image.width), static_cast<int>(image.height), 255)) {
        png_image_free(&image);
        return outOfMemory(detail);
    }
    const png_color white{255, 255, 255};  // pixels with alpha are composited over white
    // A row stride of 0 tells libpng that the rows follow each other without padding, as they do
    // in `rgb`.
    if (png_image_finish_read(&image, &white, out.rgb.data(), 0, nullptr) == 0) {
        setDetail(detail, QStringLiteral("PNG: %1").arg(QString::fromLatin1(image.message)));
        png_image_free(&image);
        out = RgbImage{};
        return Result::Corrupt;
    }
    png_image_free(&image);
    return Result::Ok;
}

Result pngEndsEarly(QString* detail)
{
    // libpng returns a picture whose pixel data is whole even when the file stops before its end chunk;
    // such a file is cut short all the same, and is refused like any other truncated file.
    setDetail(detail, QStringLiteral("PNG: the file ends before its IEND chunk"));
    return Result::Corrupt;
}

Result decodePngFile(std::FILE* file, RgbImage& out, QString* detail)
{
    // This search has to come before the decoding; it leaves the file at its start, where libpng
    // then begins.
    if (!fileContains(file, pngEndChunk()))
        return pngEndsEarly(detail);
    return decodePngWith([&](png_image& image) { return png_image_begin_read_from_stdio(&image, file); }, out,
                         detail);
}

// `file` set: decode from it; else from the memory block.
Result decodeJpeg(const unsigned char* data, unsigned long size, std::FILE* file, RgbImage& out, QString* detail)
{
    // The state is owned here, outside the function that calls setjmp, so it survives a jump and
    // is freed normally on return.
    auto state = std::make_unique<JpegState>();
    state->image = &out;
    state->file = file;
    // Filled by checkSize when the dimensions are refused. It stays empty when libjpeg itself
    // fails, and then the text comes from err.message.
    QString sizeDetail;
    if (!decodeJpegInner(*state, data, size, &sizeDetail)) {
        if (!sizeDetail.isEmpty())
            setDetail(detail, sizeDetail);
        else
            setDetail(detail, QStringLiteral("JPEG: %1").arg(QString::fromLatin1(state->err.message)));
        out = RgbImage{};
        return state->result == Result::Ok ? Result::Corrupt : state->result;
    }
    return Result::Ok;
}

Result decodeGif(GifSource source, RgbImage& out, QString* detail);

}  // namespace

Result DecodePng(QByteArrayView file, RgbImage& out, QString* detail)
{
    if (!file.contains(pngEndChunk()))
        return pngEndsEarly(detail);
    return decodePngWith(
        [&](png_image& image) {
            return png_image_begin_read_from_memory(&image, file.data(), static_cast<std::size_t>(file.size()));
        },
        out, detail);
}

Result DecodeJpeg(QByteArrayView file, RgbImage& out, QString* detail)
{
    if (file.isEmpty()) {
        setDetail(detail, QStringLiteral("JPEG: empty file"));
        return Result::Corrupt;
    }
    return decodeJpeg(reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()),
                      nullptr, out, detail);
}

Result DecodeGif(QByteArrayView file, RgbImage& out, QString* detail)
{
    // Only the first three fields are given, so `file` stays null and gifRead takes its bytes from
    // the block, starting at position 0.
    return decodeGif(GifSource{reinterpret_cast<const std::uint8_t*>(file.data()), static_cast<std::size_t>(file.size()), 0},
                     out, detail);
}

namespace {

Result decodeGif(GifSource source, RgbImage& out, QString* detail)
{
    int error = 0;
    // giflib keeps the pointer to `source` and reads through it on each later call. The parameter
    // outlives `gif`, so the pointer is valid until the file is closed.
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, &gifRead, &error));
    if (!gif) {
        setDetail(detail, gifError(error));
        return Result::Corrupt;
    }
    auto fail = [&]() {
        // Uses the error code stored in the open GIF object, so it can serve any call after a
        // successful DGifOpen.
        setDetail(detail, gifError(gif->Error));
        out = RgbImage{};
        return Result::Corrupt;
    };
    // -1 means no transparent colour and cannot equal a pixel index, which is 0 to 255. The last
    // graphics control before the picture counts.
    int transparent = -1;
    // Steps over the records up to the first picture. Only that frame is decoded, so an animation
    // yields its first image.
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            return fail();
        if (type == TERMINATE_RECORD_TYPE) {
            setDetail(detail, QStringLiteral("GIF: the file holds no picture"));
            return Result::Corrupt;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                return fail();
            // Graphics control: flags, delay (2 bytes), transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
                transparent = (block[1] & 1) != 0 ? block[4] : -1;
            // The remaining sub-blocks must be read until giflib returns a null block, otherwise
            // the next record type would be looked for in the middle of the extension.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    return fail();
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return fail();
        break;
    }

    const GifImageDesc& frame = gif->Image;
    if (frame.Width < 1 || frame.Height < 1 || frame.Left < 0 || frame.Top < 0) {
        setDetail(detail, QStringLiteral("GIF: frame of %1 x %2 pixels").arg(frame.Width).arg(frame.Height));
        return Result::Corrupt;
    }
    // The frame is checked apart from the screen, as it may be larger, and the line buffer below
    // is sized by its width.
    if (const Result r = checkSize(frame.Width, frame.Height, detail); r != Result::Ok)
        return r;
    // A screen of 0 x 0 (some writers) takes the frame's extent.
    qint64 screenWidth = gif->SWidth;
    qint64 screenHeight = gif->SHeight;
    if (screenWidth < 1 || screenHeight < 1) {
        screenWidth = static_cast<qint64>(frame.Left) + frame.Width;
        screenHeight = static_cast<qint64>(frame.Top) + frame.Height;
    }
    if (const Result r = checkSize(screenWidth, screenHeight, detail); r != Result::Ok)
        return r;
    // A colour table of the frame itself takes precedence over the global one.
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount < 1) {
        setDetail(detail, QStringLiteral("GIF: no colour table"));
        return Result::Corrupt;
    }
    // White shows wherever the frame has transparent pixels or does not cover the screen.
    if (!allocate(out, static_cast<int>(screenWidth), static_cast<int>(screenHeight), 255))
        return outOfMemory(detail);

    std::vector<GifPixelType> line;
    try {
        line.assign(static_cast<std::size_t>(frame.Width), 0);
    } catch (const std::bad_alloc&) {
        return outOfMemory(detail);
    }
    // Row order of an interlaced frame: every 8th row from 0, every 8th from 4, every 4th from 2, every
    // 2nd from 1.
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    // The lines arrive in stored order, and the tables give the row each belongs to. For a height
    // of 10 the passes fill rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    for (int pass = 0; pass < passes; ++pass) {
        const int start = frame.Interlace ? kPassStart[pass] : 0;
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int fy = start; fy < frame.Height; fy += step) {
            // Each line is read even if it falls below the screen: the compressed data is one
            // stream, and skipping a line would shift all that follow. The parts outside the
            // screen are dropped afterwards.
            if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR)
                return fail();
            const qint64 y = static_cast<qint64>(frame.Top) + fy;
            if (y >= screenHeight)
                continue;
            std::uint8_t* row = out.row(static_cast<int>(y));
            for (int fx = 0; fx < frame.Width; ++fx) {
                const qint64 x = static_cast<qint64>(frame.Left) + fx;
                if (x >= screenWidth)
                    break;
                const int index = line[static_cast<std::size_t>(fx)];
                if (index == transparent)
                    continue;
                GifColorType c{0, 0, 0};  // an index past the table is black
                if (index < map->ColorCount)
                    c = map->Colors[index];
                row[3 * x] = c.Red;
                row[3 * x + 1] = c.Green;
                row[3 * x + 2] = c.Blue;
            }
        }
    }
    return Result::Ok;
}

}  // namespace

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Opens a picture file for reading and checks its size against MaxInputFileBytes.
Result openPicture(const QString& path, std::unique_ptr<std::FILE, FileCloser>& file, std::size_t& size,
                   QString* detail)
{
    // The "e" in the mode makes the descriptor close in child processes that run another program.
    file.reset(std::fopen(QFile::encodeName(path).constData(), "rbe"));
    if (!file) {
        // Saved at once, because later calls, building the text included, may change errno.
        const int err = errno;
        if (err == ENOENT) {
            setDetail(detail, QStringLiteral("%1 does not exist").arg(path));
            return Result::FileMissing;
        }
        setDetail(detail, QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
        return Result::ReadFailed;
    }
    struct stat st {};
    // Examines the opened file and not the path, so the check applies to the file that is read
    // later. Anything other than a regular file, such as a directory, is reported as missing.
    if (::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        setDetail(detail, QStringLiteral("%1 does not exist").arg(path));
        return Result::FileMissing;
    }
    if (st.st_size > MaxInputFileBytes) {
        setDetail(detail, QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(MaxInputFileBytes));
        return Result::FileTooLarge;
    }
    size = static_cast<std::size_t>(st.st_size);
    return Result::Ok;
}

// A BMP file: its headers and palette are read into memory, its pixel rows one at a time.
Result decodeBmpFile(std::FILE* file, std::size_t fileSize, RgbImage& out, QString* detail)
{
    // Beyond this many bytes before the pixel rows the whole file is read as one block. Bytes.
    constexpr std::size_t kMaxHead = 1024 * 1024;
    // Just enough to reach the info header's size field: 14 bytes of file header plus 4.
    std::uint8_t start[18] = {};
    std::size_t head = fileSize;
    if (fileSize >= sizeof start && readAt(file, 0, start, sizeof start)) {
        // Everything the headers, the colour masks and the largest palette may take, and the pixel offset.
        const std::size_t offBits = le32(start + 10);
        const std::size_t headerSize = le32(start + 14);
        // 16 bytes for up to four masks and 1024 for 256 palette entries. A 40-byte header gives
        // 14 + 40 + 16 + 1024 = 1094, so with a pixel offset of 1078 the first 1094 bytes are
        // read. The cut to the file's size keeps small files valid.
        head = std::min(fileSize, std::max(offBits, 14 + headerSize + 16 + 256 * 4));
    }
    // A pixel offset or header size that pushes the head past the limit switches to reading the
    // whole file; decodeBmp then gets no file and works from memory alone.
    const bool rowsFromFile = head <= kMaxHead;
    if (!rowsFromFile)
        head = fileSize;
    QByteArray bytes;
    try {
        bytes.resize(static_cast<qsizetype>(head));
    } catch (const std::bad_alloc&) {
        return outOfMemory(detail);
    }
    if (!readAt(file, 0, reinterpret_cast<std::uint8_t*>(bytes.data()), head)) {
        setDetail(detail, QStringLiteral("cannot read the file"));
        return Result::ReadFailed;
    }
    return decodeBmp(bytes, fileSize, rowsFromFile ? file : nullptr, out, detail);
}

}  // namespace

Result LoadPicture(const QString& path, RgbImage& out, QString* detail)
{
    enum class Kind { None, Bmp, Jpeg, Png, Gif };
    const QString ext = extensionOf(path);
    Kind kind = Kind::None;
    // The comparison is exact, including upper and lower case: ".BMP" and ".jpeg" leave the kind
    // at None.
    if (ext == QLatin1String(".bmp"))
        kind = Kind::Bmp;
    else if (ext == QLatin1String(".jpg"))
        kind = Kind::Jpeg;
    else if (ext == QLatin1String(".png"))
        kind = Kind::Png;
    else if (ext == QLatin1String(".gif"))
        kind = Kind::Gif;
    // Existence is tested before the extension is judged, so a missing file is reported as missing
    // whatever its name.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        setDetail(detail, QStringLiteral("%1 does not exist").arg(path));
        return Result::FileMissing;
    }
    if (kind == Kind::None) {
        setDetail(detail, QStringLiteral("extension \"%1\" is not .bmp, .jpg, .png or .gif").arg(ext));
        return Result::UnsupportedExtension;
    }
    // Every format is decoded straight from the file, so that its bytes and the decoded picture are never
    // held at once.
    std::unique_ptr<std::FILE, FileCloser> file;
    std::size_t fileSize = 0;
    if (const Result r = openPicture(path, file, fileSize, detail); r != Result::Ok)
        return r;
    Result r = Result::Ok;
    switch (kind) {
    case Kind::Bmp:
        r = decodeBmpFile(file.get(), fileSize, out, detail);
        break;
    case Kind::Png:
        r = decodePngFile(file.get(), out, detail);
        break;
    case Kind::Jpeg:
        if (fileSize == 0) {
            setDetail(detail, QStringLiteral("JPEG: empty file"));
            return Result::Corrupt;
        }
        r = decodeJpeg(nullptr, 0, file.get(), out, detail);
        break;
    // Only GIF can arrive here, since a kind of None has returned above.
    default:
        r = decodeGif(GifSource{nullptr, 0, 0, file.get()}, out, detail);
        break;
    }
    // A failed stdio read looks like the end of the file to a decoder, so a picture it accepted is
    // still dropped when the stream has its error flag set. BMP rows do not come through stdio;
    // readAt reports their errors directly.
    if (r == Result::Ok && std::ferror(file.get()) != 0) {
        setDetail(detail, QStringLiteral("cannot read %1").arg(path));
        out = RgbImage{};
        return Result::ReadFailed;
    }
    return r;
}

Result ScaleTo1Bit(const RgbImage& source, int width, int height, Bitmap1& out)
{
    // The row access below trusts the sides, so an image whose buffer does not match them is
    // refused.
    if (source.width < 1 || source.height < 1 ||
        source.rgb.size() != static_cast<std::size_t>(source.width) * source.height * 3)
        return Result::Corrupt;
    if (width < 1 || height < 1)
        return Result::BadScale;
    if (width > MaxSidePixels || height > MaxSidePixels)
        return Result::TooLarge;
    // An output pixel turns black as soon as one source pixel in its rectangle is nearer to black,
    // so a line one pixel thin survives shrinking. The work is split: the rows of a span are
    // merged into one mask per source column, then the columns of a span are searched in that
    // mask.
    const std::vector<Span> columns = spans(source.width, width);
    const std::vector<Span> rows = spans(source.height, height);
    out.width = width;
    out.height = height;
    // The row length in bytes is a multiple of 4, as BMP needs: a width of 100 gives 131 / 32 = 4
    // words, 16 bytes.
    out.stride = ((width + 31) / 32) * 4;
    std::vector<std::uint8_t> black;  // per source column: black in any source row of the span
    try {
        // All bits start as 0, which is black; the loop below sets the white ones, and the padding
        // bits stay 0.
        out.bits.assign(static_cast<std::size_t>(out.stride) * height, 0);
        black.assign(static_cast<std::size_t>(source.width), 0);
    } catch (const std::bad_alloc&) {
        return Result::TooLarge;
    }
    // -1 equals no real span, so the mask is built for the first row.
    int lastFirst = -1;
    int lastLast = -1;
    for (int y = 0; y < height; ++y) {
        const Span rs = rows[static_cast<std::size_t>(y)];
        if (rs.first != lastFirst || rs.last != lastLast) {  // enlarging repeats rows: reuse the mask
            std::fill(black.begin(), black.end(), 0);
            for (int sy = rs.first; sy < rs.last; ++sy) {
                const std::uint8_t* in = source.row(sy);
                for (int sx = 0; sx < source.width; ++sx)
                    black[static_cast<std::size_t>(sx)] |= IsNearerToBlack(in[3 * sx], in[3 * sx + 1], in[3 * sx + 2]) ? 1 : 0;
            }
            lastFirst = rs.first;
            lastLast = rs.last;
        }
        std::uint8_t* row = out.bits.data() + static_cast<std::size_t>(y) * out.stride;
        for (int x = 0; x < width; ++x) {
            const Span cs = columns[static_cast<std::size_t>(x)];
            bool anyBlack = false;
            for (int sx = cs.first; sx < cs.last && !anyBlack; ++sx)
                anyBlack = black[static_cast<std::size_t>(sx)] != 0;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
            if (!anyBlack)
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return Result::Ok;
}

QByteArray EncodeBmp1Bit(const Bitmap1& bitmap)
{
    // File header, info header and two palette entries of 4 bytes, 62 bytes together. A picture of
    // 100 x 50 has rows of 16 bytes, so 800 bytes of pixels and a file of 862.
    constexpr std::uint32_t kHeaderBytes = 14 + 40 + 8;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(bitmap.stride) * static_cast<std::uint32_t>(bitmap.height);
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kHeaderBytes + imageBytes));
    // Writes the low byte first, the order BMP uses on every platform; u32 is built on it and
    // keeps that order.
    auto u16 = [&](std::uint32_t v) {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.append("BM", 2);
    u32(kHeaderBytes + imageBytes);
    u16(0);
    u16(0);
    u32(kHeaderBytes);
    u32(40);
    u32(static_cast<std::uint32_t>(bitmap.width));
    u32(static_cast<std::uint32_t>(bitmap.height));
    u16(1);  // planes
    u16(1);  // bits per pixel
    u32(0);  // no compression
    u32(imageBytes);
    u32(0);  // pixels per metre, horizontal
    u32(0);  // pixels per metre, vertical
    u32(0);  // colours used: all 2
    u32(0);  // important colours: all
    // The order of the two entries must match ScaleTo1Bit, where a cleared bit is black and a set
    // bit is white.
    u32(0x00000000);  // palette entry 0: black
    u32(0x00FFFFFF);  // palette entry 1: white
    // The height is written as a positive number, which means bottom row first, while Bitmap1
    // holds the top row first. The stride is already padded, so whole rows are appended.
    for (int y = bitmap.height - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(bitmap.bits.data()) + static_cast<std::size_t>(y) * bitmap.stride,
                   bitmap.stride);
    return out;
}

Result ConvertPicture(const QString& source, const QString& destination, float scale, QString* detail)
{
    RgbImage image;
    if (const Result r = LoadPicture(source, image, detail); r != Result::Ok)
        return r;
    // Each side is rounded by itself, so the proportions may shift slightly: 3 x 5 at a scale of
    // 0.5 becomes 2 x 2.
    const int width = ScaledSize(image.width, scale);
    const int height = ScaledSize(image.height, scale);
    if (width < 0 || height < 0) {
        setDetail(detail, QStringLiteral("scale %1 on %2 x %3 pixels gives no size between 1 and %4 pixels")
                              .arg(static_cast<double>(scale))
                              .arg(image.width)
                              .arg(image.height)
                              .arg(MaxSidePixels));
        return Result::BadScale;
    }
    Bitmap1 bitmap;
    if (const Result r = ScaleTo1Bit(image, width, height, bitmap); r != Result::Ok) {
        // ScaleTo1Bit gives no detail text of its own, so the general text of the result is used.
        setDetail(detail, QString::fromLatin1(ResultText(r)));
        return r;
    }
    image = RgbImage{};  // free the full-colour copy before the file is built
    QByteArray bytes;
    try {
        bytes = EncodeBmp1Bit(bitmap);
    } catch (const std::bad_alloc&) {
        return outOfMemory(detail);
    }
    QString error;
    // The destination is first touched here, when the bytes are complete, so a failure in any
    // earlier stage leaves an existing file there as it was.
    if (!platform::writeFileAtomically(destination, bytes, &error)) {
        setDetail(detail, error);
        return Result::WriteFailed;
    }
    return Result::Ok;
}

Result ReadBmpSize(const QString& path, int& width, int& height, QString* detail)
{
    if (!QFileInfo(path).isFile()) {
        setDetail(detail, QStringLiteral("%1 does not exist").arg(path));
        return Result::FileMissing;
    }
    std::unique_ptr<std::FILE, FileCloser> file;
    std::size_t fileSize = 0;
    if (const Result r = openPicture(path, file, fileSize, detail); r != Result::Ok)
        return r;
    RgbImage image;
    // Decodes the entire picture and not just its header, so a file with a good header but damaged
    // pixels gives an error. The extension is not looked at, and the two outputs are written on
    // success alone.
    if (const Result r = decodeBmpFile(file.get(), fileSize, image, detail); r != Result::Ok)
        return r;
    width = image.width;
    height = image.height;
    return Result::Ok;
}

}  // namespace picture

namespace {

QString fileNotExistText() { return core::langText(QStringLiteral("_Err_FileNotExist")); }

}  // namespace

bool ConvertPictureTo1BitBmp(const QString& source, const QString& destination, float scale)
{
    QString detail;
    picture::Result result = picture::Result::Ok;
    // Covers exceptions the stages do not handle themselves, such as a failed allocation of the
    // span tables; they count as a damaged picture, and the exception's text goes to the log.
    try {
        result = picture::ConvertPicture(source, destination, scale, &detail);
    } catch (const std::exception& e) {
        result = picture::Result::Corrupt;
        detail = QString::fromLocal8Bit(e.what());
    }
    if (result == picture::Result::Ok)
        return true;
    qCWarning(lcPicture) << "converting" << source << "to" << destination << "failed:" << picture::ResultText(result)
                         << detail;
    // The user sees one of two texts, for a missing file or for any other failure; the exact
    // reason is in the log line above.
    core::showErrorBox(MsgTitleError,
                       result == picture::Result::FileMissing ? fileNotExistText() : ErrImageConvertText);
    return false;
}

bool CheckBmpWidth(const QString& path, int maxWidth)
{
    int width = 0;
    int height = 0;
    QString detail;
    picture::Result result = picture::Result::Ok;
    try {
        result = picture::ReadBmpSize(path, width, height, &detail);
    } catch (const std::exception& e) {
        result = picture::Result::Corrupt;
        detail = QString::fromLocal8Bit(e.what());
    }
    // A missing file has its own message and is not logged, unlike the other failures below.
    if (result == picture::Result::FileMissing) {
        core::showErrorBox(MsgTitleError, fileNotExistText());
        return false;
    }
    if (result != picture::Result::Ok) {
        qCWarning(lcPicture) << "cannot read the width of" << path << ":" << picture::ResultText(result) << detail;
        core::showErrorBox(MsgTitleError, ErrImageConvertText);
        return false;
    }
    // The limit itself is allowed: with a maximum of 384, a picture 384 pixels wide passes and one
    // of 385 is refused.
    if (width <= maxWidth)
        return true;
    qCInfo(lcPicture) << path << "is" << width << "pixels wide, more than" << maxWidth;
    core::showErrorBox(MsgTitleError, ErrImageWidthText);
    return false;
}
