#pragma once

#include <QString>

#include <cctype>
#include <string>
#include <string_view>

namespace tw::test {

// A parameterised case's name as GoogleTest accepts it, from any text: each run of characters
// other than ASCII letters and digits ends a word, and the words are joined with the first
// letter of each raised ("empty folder" -> "EmptyFolder", "Form=Main.frm" -> "FormMainFrm").
// Use it as the name generator of INSTANTIATE_TEST_SUITE_P:
//   [](const testing::TestParamInfo<Case> &param) { return test::caseName(param.param.name); }
inline std::string caseName(std::string_view text)
{
    std::string name;
    bool wordStart = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'') // "Qt's" is one word
            continue;
        if (byte >= 0x80 || std::isalnum(byte) == 0) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name.empty() ? std::string("Unnamed") : name;
}

inline std::string caseName(const char *text)
{
    return caseName(std::string_view(text == nullptr ? "" : text));
}

inline std::string caseName(const std::string &text)
{
    return caseName(std::string_view(text));
}

inline std::string caseName(const QString &text)
{
    return caseName(text.toStdString());
}

} // namespace tw::test
