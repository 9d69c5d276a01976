#pragma once
// Reading the numbers in settings texts, profile files and export arguments:
// always the C locale ("." decimal point), whatever the user's locale.

#include <cstdint>
#include <optional>
#include <string_view>

namespace settingstext {

// Text without leading and trailing blanks (spaces, tabs, CR, LF).
std::string_view trimmed(std::string_view text);

// A decimal number such as "23.976", " 320 ", "+5" or "1e3"; nullopt for
// anything else, including an empty text, trailing letters, inf and nan.
std::optional<double> number(std::string_view text);

// A number rounded to a whole one, halves to the even neighbour ("2.5" -> 2);
// nullopt when it is no number or falls outside [min, max].
std::optional<int64_t> whole(std::string_view text, int64_t min, int64_t max);

// A flag: "true"/"false" (any case) or a number, where any non-zero number
// (the windows' -1 or 1) is true.
std::optional<bool> flag(std::string_view text);

} // namespace settingstext
