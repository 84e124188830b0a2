// Test-case names made from a case's words, for parameterised tests whose cases are described in words.
#pragma once

#include <cctype>
#include <string>

// The case's words as a test name: letters and digits kept, every other run of characters one "_".
inline std::string CaseName(const char* words)
{
    std::string out;
    for (const char* p = words; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}
