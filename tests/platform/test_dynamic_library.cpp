// Checks run-time library loading (absolute paths only, missing entries) and the clamping of returned data.
#include "platform/dynamic_library.h"
#include "platform_test_util.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

using platform::DynamicLibrary;

namespace {

// Absolute path of the zlib already mapped into this process (Qt uses it), found from one of its entries.
QString zlibPath()
{
    // RTLD_DEFAULT searches the libraries already loaded in the process, and dladdr then tells
    // which file the found address came from.
    void* entry = dlsym(RTLD_DEFAULT, "zlibVersion");
    Dl_info info{};
    // An empty result makes the caller's check for a leading slash fail, so a missing zlib shows
    // as a test failure.
    if (entry == nullptr || dladdr(entry, &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

TEST(DynamicLibrary, MissingFileFailsWithAText)
{
    DynamicLibrary lib;
    EXPECT_FALSE(lib.load(QStringLiteral("/nonexistent/PrtDll/PrtCommandsDll.so")));
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_TRUE(lib.errorText().contains(QStringLiteral("/nonexistent/PrtDll/PrtCommandsDll.so")));
    EXPECT_EQ(lib.symbol("anything"), nullptr);
}

TEST(DynamicLibrary, RefusesRelativePaths)
{
    // The system loader would look up a bare name like libz.so.1 in its own folders, so the
    // refusal must come from the path's form and not from a missing file. The empty path counts as
    // relative as well.
    for (const char* path : {"libz.so.1", "PrtDll/PrtLangDll.so", "./libz.so.1", ""}) {
        DynamicLibrary lib;
        EXPECT_FALSE(lib.load(QString::fromLatin1(path))) << path;
        EXPECT_TRUE(lib.errorText().contains(QStringLiteral("relative"))) << path;
        EXPECT_FALSE(lib.isLoaded());
    }
}

TEST(DynamicLibrary, BindsPresentEntriesAndGivesNullForMissingOnes)
{
    const QString path = zlibPath();
    ASSERT_TRUE(path.startsWith(u'/')) << path.toStdString();
    DynamicLibrary lib;
    ASSERT_TRUE(lib.load(path)) << lib.errorText().toStdString();
    EXPECT_TRUE(lib.isLoaded());
    EXPECT_EQ(lib.path(), path);
    // The file is already mapped, so loading it again gives the same addresses as the process-wide
    // lookup.
    EXPECT_EQ(lib.symbol("zlibVersion"), dlsym(RTLD_DEFAULT, "zlibVersion"));
    // A lookup that succeeds leaves no error text. The missing entry below then sets one that
    // names it.
    EXPECT_TRUE(lib.errorText().isEmpty());
    EXPECT_EQ(lib.symbol("PrtNoSuchEntry"), nullptr);
    EXPECT_TRUE(lib.errorText().contains(QStringLiteral("PrtNoSuchEntry")));
    lib.unload();
    EXPECT_FALSE(lib.isLoaded());
    EXPECT_EQ(lib.symbol("zlibVersion"), nullptr);
    lib.unload();  // a second unload closes nothing
}

TEST(DynamicLibrary, CountsAreClampedToTheBuffer)
{
    // Negative counts become 0 and large ones the capacity. 1LL << 40 does not fit in 32 bits, so
    // cutting it to an int before comparing would give 0 instead of 256.
    const struct {
        long long count;
        std::size_t capacity;
        std::size_t expected;
    } cases[] = {{-1, 10, 0},           {0, 10, 0}, {5, 10, 5}, {10, 10, 10}, {11, 10, 10},
                 {1LL << 40, 256, 256}, {3, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::clampCount(c.count, c.capacity), c.expected) << c.count << " in " << c.capacity;
}

TEST(DynamicLibrary, TextStopsAtNulOrBufferEnd)
{
    // Seven characters and the closing NUL make 8 units, yet the text ends at the first NUL, after
    // 3.
    const char16_t terminated[8] = u"abc\0xyz";
    EXPECT_EQ(platform::textFromBuffer(terminated, 8), QStringLiteral("abc"));
    const char16_t unterminated[4] = {u'w', u'x', u'y', u'z'};  // the library filled every unit
    EXPECT_EQ(platform::textFromBuffer(unterminated, 4), QStringLiteral("wxyz"));
    EXPECT_EQ(platform::textFromBuffer(unterminated, 2), QStringLiteral("wx"));
    EXPECT_EQ(platform::textFromBuffer(nullptr, 4), QString());
    const char bytes[3] = {'1', '2', '3'};
    EXPECT_EQ(platform::bytesFromBuffer(bytes, 3), QByteArray("123"));
    EXPECT_EQ(platform::bytesFromBuffer("ab\0c", 4), QByteArray("ab"));
}

TEST(DynamicLibrary, CopiedTextIsCutAndTerminated)
{
    char16_t buffer[5];
    // The filler shows whether the terminator is really written, since a zeroed buffer would hide
    // its absence.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Of 5 units one is kept for the NUL, so 4 characters are copied and 4 is returned.
    EXPECT_EQ(platform::copyToBuffer(QStringLiteral("abcdefgh"), buffer, 5), 4u);
    EXPECT_EQ(QString::fromUtf16(buffer, 5), QString::fromUtf16(u"abcd\0", 5));
    EXPECT_EQ(platform::copyToBuffer(QStringLiteral("ab"), buffer, 5), 2u);
    EXPECT_EQ(buffer[2], u'\0');
    // A character outside the BMP is not cut in half at the end of the buffer.
    EXPECT_EQ(platform::copyToBuffer(QStringLiteral("abc😀"), buffer, 5), 3u);
    // With 4 units free, "abc" leaves room for only the first half of the emoji's surrogate pair,
    // so the copy ends after 3.
    EXPECT_EQ(platform::textFromBuffer(buffer, 5), QStringLiteral("abc"));
    // With no capacity there is no room even for the terminator, and the count is 0.
    EXPECT_EQ(platform::copyToBuffer(QStringLiteral("x"), buffer, 0), 0u);
}

}  // namespace
