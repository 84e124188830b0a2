// Tests of the protocol generation rules and the accepted resolution texts.
#include "mainwindow/protocol_generation.h"

#include <QString>
#include <gtest/gtest.h>

namespace
{

// The count is passed apart from the text and matters by model: for qM5C an empty text gives 0
// with a count of 0 or 3, while for DYY-11VK an empty text with a count of 2 already gives 1.
TEST(GenerationOfReply, NamesTheGenerationOfTheReply)
{
    const struct {
        const char* model;
        const char* reply;
        int count;
        int generation;
    } cases[] = {
        {"qM5C", "V20.1.00.48", 11, 1},
        {"qM5C", "V10.1.00.48", 11, 2},
        {"qM5C", "V30.1.00.48", 11, 0},
        {"qM5C", "", 0, 0},
        {"qM5C", "xxV20", 5, 1},
        {"qM5C", "V10 V20", 7, 1}, // V20 is tested first
        {"qM5C", "v20", 3, 0},     // with case
        {"qM5C", "", 3, 0},        // bytes that were all NUL
        {"", "V20", 3, 1},
        // Their own form: anything at all means V20.
        {"DYY-11VK", "V10", 3, 1},
        {"DYY-11VKC", "?", 1, 1},
        {"DYY-11VK", "", 2, 1},
        {"DYY-11VK", "", 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenerationOfReply(QString::fromLatin1(c.model), QString::fromLatin1(c.reply), c.count),
                  c.generation)
            << c.model << " / " << c.reply << " / " << c.count;
}

// White space around the number is dropped, but the rest must equal one of the three texts: "
// 300\r\n" gives 300, while 2030, 300dpi and "3 00" give an empty text.
TEST(AcceptedDpiText, AcceptsOnlyTheThreeResolutions)
{
    const struct {
        const char* reply;
        const char* text;
    } cases[] = {
        {"203", "203"},  {"300", "300"}, {"600", "600"}, {" 300\r\n", "300"}, {"\t600 ", "600"}, {"200", ""},
        {"2030", ""},    {"20", ""},     {"", ""},       {"300dpi", ""},      {"-1", ""},        {"0", ""},
        {"203,300", ""}, {",", ""},      {"3 00", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AcceptedDpiText(QString::fromLatin1(c.reply)), QString::fromLatin1(c.text))
            << '"' << c.reply << '"';
    // The explicit length 4 keeps the trailing NUL in the string; without it the conversion would
    // stop there and this would repeat the first row.
    EXPECT_EQ(AcceptedDpiText(QString::fromLatin1("203\0", 4)), QStringLiteral("203"));
}

} // namespace
