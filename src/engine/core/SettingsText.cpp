/*
 * Reads setting values with std::from_chars, which ignores the locale. trimmed() strips blanks,
 * number() accepts only finite decimal numbers, and whole() and flag() are built on number().
 */
#include "SettingsText.h"

#include <charconv>
#include <cmath>

namespace settingstext {

std::string_view trimmed(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::optional<double> number(std::string_view text)
{
    text = trimmed(text);
    // from_chars rejects a leading '+', so one is removed here; a '-' is left for from_chars.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    // from_chars would take "inf" and "nan"; a setting never means them.
    char first = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
    // Looks past a leading '-', so "-inf" and a lone "-" fail here too.
    if (!(first == '.' || (first >= '0' && first <= '9')))
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing text such as "5px" and values like "1e400" that from_chars reports as out
    // of range.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int64_t> whole(std::string_view text, int64_t min, int64_t max)
{
    auto value = number(text);
    if (!value)
        return std::nullopt;
    // The range is checked on the double, so a value outside int64_t is never converted.
    double rounded = std::nearbyint(*value);
    if (rounded < double(min) || rounded > double(max))
        return std::nullopt;
    return int64_t(rounded);
}

std::optional<bool> flag(std::string_view text)
{
    text = trimmed(text);
    auto equalsNoCase = [&](std::string_view word) {
        if (text.size() != word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i) {
            char c = text[i];
            // Lowercases ASCII letters only, so "TRUE" and "False" match.
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (equalsNoCase("true"))
        return true;
    if (equalsNoCase("false"))
        return false;
    auto value = number(text);
    if (!value)
        return std::nullopt;
    // "0" and "0.0" give false, "-1" and "0.5" give true, and words such as "yes" give nullopt.
    return *value != 0.0;
}

} // namespace settingstext
