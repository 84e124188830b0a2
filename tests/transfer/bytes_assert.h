// Byte comparison for golden-bytes tests: on a mismatch both sides are printed as hex dumps.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayView>
#include <string>

namespace transfer_test {

// "DD CC BB AA ..." with 16 bytes a line.
inline std::string hexDump(QByteArrayView bytes)
{
    std::string out;
    static const char* digits = "0123456789ABCDEF";
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The separator goes before each byte but the first, so no line ends in a blank; byte 16
        // starts the second line.
        if (i > 0)
            out += (i % 16 == 0) ? '\n' : ' ';
        // Where char is signed, 0xCC would be negative and index outside digits; as unsigned it
        // gives C and C.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

inline ::testing::AssertionResult sameBytes(QByteArrayView actual, QByteArrayView expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // Stops at the shorter length when one side is a prefix of the other: 1B against 1B 1C reports
    // offset 1.
    qsizetype first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    return ::testing::AssertionFailure() << "bytes differ from offset " << first << " (actual " << actual.size()
                                         << " bytes, expected " << expected.size() << ")\nactual:\n"
                                         << hexDump(actual) << "\nexpected:\n"
                                         << hexDump(expected);
}

// Lets tests write bytes in the spaced form that hexDump prints.
inline QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

}  // namespace transfer_test
