/*
 * Converts stored text to int or bool strictly. White space around the value is dropped, the whole
 * remainder must match, and anything else ends in a FormatException that quotes the input in
 * printable, shortened form.
 */
#include "persistence/CloudConvert.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace {

// The view points into `text` and is valid only while that string lives.
std::string_view Trimmed(const std::string& text) {
    std::string_view view(text);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.front()))) view.remove_prefix(1);
    while (!view.empty() && std::isspace(static_cast<unsigned char>(view.back()))) view.remove_suffix(1);
    return view;
}

// The value as it may appear in a message: printable, and short.
std::string Shown(const std::string& text) {
    std::string shown;
    for (char c : text) {
        // A text of exactly 40 characters is shown whole; a 41st brings the "...".
        if (shown.size() == 40) return shown + "...";
        shown += (c >= 0x20 && c < 0x7f) ? c : '?';
    }
    return shown;
}

}  // namespace

int ParseDecimalInt(const std::string& text) {
    std::string_view digits = Trimmed(text);
    // std::from_chars takes a leading '-' but no '+', so the plus is removed here: "+7" gives 7,
    // while "+-7" is emptied and rejected below.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') digits = {};  // one sign only
    }
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        throw FormatException("The value '" + Shown(text) +
                              "' is too large or too small for a 32-bit integer.");
    }
    // The parse must reach the end of the text: "12abc" yields 12 but stops at 'a', so it is
    // refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        throw FormatException("The value '" + Shown(text) + "' is not a decimal integer.");
    }
    return value;
}

bool ParseBool(const std::string& text) {
    std::string lower;
    for (char c : Trimmed(text)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw FormatException("The value '" + Shown(text) + "' is not a boolean.");
}
