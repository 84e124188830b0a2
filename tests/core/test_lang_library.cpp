// Tests of the optional language library: binding, which keys go through it, and its absence.
#include "test_lang_fixture.h"

#include "core/lang_text_fields.h"
#include "platform/dynamic_library.h"

#include <array>
#include <memory>

// The build writes the stand-ins' paths into this header; without it the library tests are skipped.
#if __has_include("lang_stub_paths.h")
#include "lang_stub_paths.h"
constexpr const char* kFullStub = STUB_LANG_FULL_PATH;
constexpr const char* kPartialStub = STUB_LANG_PARTIAL_PATH;
#else
constexpr const char* kFullStub = nullptr;
constexpr const char* kPartialStub = nullptr;
#endif

namespace
{

using langtest::LangFolder;

using StubResetFn = void (*)();
using StubCountFn = std::int32_t (*)(std::int32_t);
using StubTextFn = void (*)(std::int32_t, char16_t*, std::int32_t);

// The stand-in placed where the program looks for it, and opened by the test as well: the same file
// gives the same loaded copy, so the test reads the record the program's calls left in it.
class LangLibrary : public LangFolder
{
protected:
    void SetUp() override
    {
        LangFolder::SetUp();
        writeStandardFiles();
    }

    void TearDown() override
    {
        FreeConstLangV();
        stub_.reset();
        qunsetenv("LANG_STUB_MODE");
        LangFolder::TearDown();
    }

    // Copies the stand-in into PrtDll/ of the program folder and opens it; false when it is not built.
    bool placeStub(const char* builtPath)
    {
        const QString target = exeDir() + QLatin1String(kLangLibraryRelPath);
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(QString::fromUtf8(builtPath), target))
            return false;
        stub_ = std::make_unique<platform::DynamicLibrary>();
        if (!stub_->load(target))
            return false;
        reset_ = reinterpret_cast<StubResetFn>(stub_->symbol("LangStub_Reset"));
        count_ = reinterpret_cast<StubCountFn>(stub_->symbol("LangStub_Count"));
        text_ = reinterpret_cast<StubTextFn>(stub_->symbol("LangStub_Text"));
        if (reset_ == nullptr || count_ == nullptr || text_ == nullptr)
            return false;
        reset_();
        return true;
    }

    int count(int what) const { return count_(what); }
    QString text(int what) const
    {
        std::array<char16_t, 1024> buf{};
        text_(what, buf.data(), static_cast<std::int32_t>(buf.size()));
        return platform::textFromBuffer(buf.data(), buf.size());
    }

    std::unique_ptr<platform::DynamicLibrary> stub_;
    StubResetFn reset_ = nullptr;
    StubCountFn count_ = nullptr;
    StubTextFn text_ = nullptr;
};

#define REQUIRE_STUB(path)                                                                                   \
    do {                                                                                                     \
        if ((path) == nullptr)                                                                               \
            GTEST_SKIP() << "the stand-in language library is not part of this build";                       \
        ASSERT_TRUE(placeStub(path)) << "stand-in language library not usable: " << (path);                  \
    } while (false)

TEST_F(LangLibrary, BoundAtCreationAndToldTheLanguage)
{
    REQUIRE_STUB(kFullStub);
    TConstLangVInputs in = inputs();
    {
        TConstLangV lang(in);
        EXPECT_NE(lang.LangInit, nullptr);
        EXPECT_NE(lang.LangReadIni, nullptr);
        EXPECT_NE(lang.LangGet, nullptr);
        EXPECT_EQ(count(0), 1); // LangInit
        EXPECT_EQ(text(0), QStringLiteral("1033"));
        EXPECT_EQ(QFileInfo(text(1)).canonicalFilePath(),
                  QFileInfo(exeDir() + QStringLiteral("UtilityLanguage_1033.ini")).canonicalFilePath());
        // The texts of the creation were read before the library was bound.
        EXPECT_EQ(count(2), 0);
        EXPECT_EQ(lang.Lang_All_00210215_11, QStringLiteral("Preparing"));

        lang.SetLanguageId(QStringLiteral("2052"));
        lang.SetDllLanguage();
        EXPECT_EQ(text(0), QStringLiteral("2052"));
        EXPECT_TRUE(text(1).endsWith(QStringLiteral("/UtilityLanguage_2052.ini")));
        EXPECT_EQ(count(1), 0);
    }
    EXPECT_EQ(count(1), 1); // LangUnInit at destruction
}

TEST_F(LangLibrary, NumberedAndLaterBrandKeysGoThroughTheLibrary)
{
    REQUIRE_STUB(kFullStub);
    TConstLangV lang(inputs());
    lang.LoadAllTexts();
    int viaLibrary = 0;
    for (const LangTextField& f : LangTextFields()) {
        const QString key = QString::fromUtf16(f.key);
        const QString value = lang.*f.field;
        if (f.source == TextSource::Library) {
            ++viaLibrary;
            EXPECT_EQ(value, QStringLiteral("DLL:") + key);
        } else {
            EXPECT_FALSE(value.startsWith(QStringLiteral("DLL:"))) << key.toStdString();
        }
    }
    EXPECT_EQ(count(2), viaLibrary);
    EXPECT_EQ(lang.Lang_All_00210216_20_2, QStringLiteral("DLL:Lang_All_00210216_20"));
    EXPECT_EQ(lang.Lang_Velka_00010007_11, QStringLiteral("DLL:Lang_Velka_00010007_11"));
    EXPECT_EQ(lang.Lang_Velka_00010006_11, QStringLiteral("Bluetooth switch"));
    EXPECT_EQ(lang.MSG_Title_Error, QStringLiteral("Error"));
    EXPECT_EQ(lang.Lang_Word_Space, QStringLiteral(" "));
    // The library gets the base file name (not a path) and the current id.
    EXPECT_EQ(text(2), QStringLiteral("UtilityLanguage.ini"));
    EXPECT_EQ(text(3), QStringLiteral("1033"));
    // Keys without a field never go through the library.
    EXPECT_EQ(lang.ReadText(QStringLiteral("Lang_All_00010002_11")), QStringLiteral(":"));
}

TEST_F(LangLibrary, OverlongAnswerIsCutInsideTheBuffer)
{
    REQUIRE_STUB(kFullStub);
    qputenv("LANG_STUB_MODE", "overflow");
    TConstLangV lang(inputs());
    lang.LoadAllTexts();
    EXPECT_EQ(lang.Lang_All_00210215_11.size(), kLangTextChars - 1);
    EXPECT_EQ(lang.Lang_All_00210215_11.count(QLatin1Char('X')), kLangTextChars - 1);
}

TEST_F(LangLibrary, MissingEntriesFallBackToTheIniFiles)
{
    REQUIRE_STUB(kPartialStub);
    TConstLangV lang(inputs());
    EXPECT_EQ(lang.LangReadIni, nullptr);
    EXPECT_EQ(lang.LangSetLanguageFN_FullName, nullptr);
    EXPECT_NE(lang.LangSetLanguageID, nullptr);
    EXPECT_EQ(text(0), QStringLiteral("1033"));
    EXPECT_TRUE(text(1).isEmpty());
    lang.LoadAllTexts();
    EXPECT_EQ(lang.Lang_All_00210215_11, QStringLiteral("Preparing"));
    EXPECT_EQ(lang.Lang_Velka_00010007_11, QStringLiteral("Display language"));
}

TEST_F(LangLibrary, UnloadableFileIsTheSameAsNoLibrary)
{
    writeFile(QLatin1String(kLangLibraryRelPath), "not a shared object");
    TConstLangV lang(inputs());
    EXPECT_EQ(lang.LangDllHandle, nullptr);
    EXPECT_EQ(lang.LangInit, nullptr);
    lang.LoadAllTexts();
    EXPECT_EQ(lang.Lang_All_00210215_11, QStringLiteral("Preparing"));
}

TEST_F(LangLibrary, WithoutTheLibraryEveryTextIsTheIniText)
{
    TConstLangV lang(inputs());
    EXPECT_EQ(lang.LangDllHandle, nullptr);
    lang.LoadAllTexts();
    // Every field holds what the plain lookup of its key gives (trimmed where the field says so).
    for (const LangTextField& f : LangTextFields()) {
        const QString key = QString::fromUtf16(f.key);
        QString expected = lang.ReadText(key);
        if (f.fix == TextFix::Trim)
            expected = expected.trimmed();
        EXPECT_EQ(lang.*f.field, expected) << key.toStdString();
        EXPECT_EQ(lang.ReadLangStringViaDll(lang.LanguageIniName, lang.LanguageId, key), lang.ReadText(key))
            << key.toStdString();
    }
}

} // namespace
