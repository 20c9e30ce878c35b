#pragma once

#include <concepts>
#include <cstdint>
#include <string>

// Number-to-text in the formats the game's labels use, culture-invariant ('.' for decimals, ',' for
// thousands). Fixed-point formats round half away from zero, on the value as written: a float is
// first taken to its 7 significant digits and a double to its 15, so 2.675f with two decimals is
// "2.68" although the nearest float lies just below 2.675. A value that rounds to zero shows no minus
// sign. Non-finite values read "NaN", "Infinity" and "-Infinity".
namespace platform {

namespace detail {
std::string FormatInteger(bool negative, uint64_t magnitude, int decimals, bool grouped);

template <std::integral T>
std::string FormatIntegral(T value, int decimals, bool grouped) {
    if constexpr (std::signed_integral<T>) {
        const bool negative = value < 0;
        const uint64_t magnitude =
            negative ? uint64_t{0} - static_cast<uint64_t>(static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
        return FormatInteger(negative, magnitude, decimals, grouped);
    } else {
        return FormatInteger(false, static_cast<uint64_t>(value), decimals, grouped);
    }
}
}  // namespace detail

// "N<decimals>": thousands separators, a fixed number of decimals ("N0": 1234567.5 -> "1,234,568").
std::string FormatN(double value, int decimals);
std::string FormatN(float value, int decimals);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string FormatN(T value, int decimals) {
    return detail::FormatIntegral(value, decimals, true);
}
std::string FormatN0(double value);
std::string FormatN0(float value);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string FormatN0(T value) {
    return detail::FormatIntegral(value, 0, true);
}

// "F<decimals>": a fixed number of decimals, no separators ("F2": -0.5 -> "-0.50").
std::string FormatF(double value, int decimals);
std::string FormatF(float value, int decimals);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string FormatF(T value, int decimals) {
    return detail::FormatIntegral(value, decimals, false);
}

// "D<width>": decimal digits padded with leading zeros to width, the sign outside ("D5": -42 -> "-00042").
std::string FormatD(int64_t value, int width);
// Plain decimal integer text.
std::string FormatInt(int64_t value);

// The default text of a float: up to 7 significant digits, no trailing zeros, and exponent form
// ("1E-05", "1.234568E+07") only when the decimal exponent is -5 or lower, or 7 or higher
// (0.0001 stays "0.0001").
std::string FormatFloat(float value);
// The same for a double, with up to 15 significant digits.
std::string FormatDouble(double value);

}  // namespace platform
