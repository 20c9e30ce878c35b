/*
 * Pins down the exact text that the number formatters produce, character for character. Each test
 * hands ExpectTexts a table of formatted results beside the expected strings, and the helper
 * compares them one by one. The cases cover grouping, rounding of halves, padding, the switch to
 * exponent form, and the text for negative zero, NaN and infinity.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/math/NumberFormat.h"

namespace platform {
namespace {

// The formatter runs while the table is being built, so a row holds only its output and a failure
// shows the two texts without the call that made them.
struct TextCase {
    std::string actual;
    const char* expected;
};

// EXPECT_EQ compares the characters here because one side is a std::string. It does not stop at a
// mismatch, so one run reports every wrong row.
void ExpectTexts(std::initializer_list<TextCase> cases) {
    for (const TextCase& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// A value that rounds to zero loses its sign, so -0.4 reads "0". The long integer row is -(2^53 +
// 1), which a double cannot hold, so integers must not pass through floating point on their way to
// text.
TEST(NumberFormat, N0GroupsThousandsAndRoundsHalfAwayFromZero) {
    ExpectTexts({
        {FormatN0(0.0), "0"},
        {FormatN0(999.0), "999"},
        {FormatN0(1000.0), "1,000"},
        {FormatN0(1234567.0), "1,234,567"},
        {FormatN0(1234567.5), "1,234,568"},
        {FormatN0(-1234.0), "-1,234"},
        {FormatN0(0.5), "1"},
        {FormatN0(2.5), "3"},
        {FormatN0(-2.5), "-3"},
        {FormatN0(999999.5), "1,000,000"},
        {FormatN0(-0.4), "0"},
        {FormatN0(87.0f), "87"},
        {FormatN0(87.5f), "88"},
        {FormatN0(100), "100"},
        {FormatN0(int64_t{-9007199254740993}), "-9,007,199,254,740,993"},
        {FormatN(1234.5678, 2), "1,234.57"},
    });
}

// Unlike the N forms, these put no separators between thousands. Rounding can carry into a new
// digit, as 99.995 becomes "100.00", and -0.004 drops its sign once nothing but zeros is left.
TEST(NumberFormat, FixedDecimals) {
    ExpectTexts({
        {FormatF(3.14159, 2), "3.14"},
        {FormatF(-0.5, 2), "-0.50"},
        {FormatF(0.125, 2), "0.13"},
        // Rounded as written, not by the binary value just below the half.
        {FormatF(2.675, 2), "2.68"},
        {FormatF(2.675f, 2), "2.68"},
        {FormatF(1.005, 2), "1.01"},
        {FormatF(99.995, 2), "100.00"},
        {FormatF(0.1f, 2), "0.10"},
        {FormatF(-0.004, 2), "0.00"},
        {FormatF(12.5, 0), "13"},
        {FormatF(1234.5, 1), "1234.5"},
        {FormatF(7, 2), "7.00"},
        {FormatF(-3, 0), "-3"},
        {FormatF(1e21, 0), "1000000000000000000000"},
        {FormatF(0.000123, 5), "0.00012"},
        {FormatF(std::numeric_limits<double>::quiet_NaN(), 2), "NaN"},
        {FormatF(-std::numeric_limits<float>::infinity(), 2), "-Infinity"},
    });
}

// The width counts digits and leaves out the minus sign, so -42 at width 5 has six characters.
// Longer numbers are never cut. The smallest int64_t has no positive counterpart, so its digits
// can't be had by simply negating it.
TEST(NumberFormat, PaddedAndPlainIntegers) {
    ExpectTexts({
        {FormatD(42, 5), "00042"},
        {FormatD(420, 5), "00420"},
        {FormatD(-42, 5), "-00042"},
        {FormatD(123456, 5), "123456"},
        {FormatD(0, 5), "00000"},
        {FormatD(7, 0), "7"},
        {FormatD(std::numeric_limits<int64_t>::min(), 5), "-9223372036854775808"},
        {FormatInt(-5), "-5"},
        {FormatInt(3), "3"},
    });
}

// Floats show at most 7 significant digits and doubles 15, with trailing zeros dropped. That is
// why 0.3f reads "0.3" although the stored value differs slightly. Exponent form starts at 1E+07
// for floats and 1E+15 for doubles, and below 0.0001 for small floats; 12345678 has eight digits
// and so becomes "1.234568E+07".
TEST(NumberFormat, DefaultFloatText) {
    ExpectTexts({
        {FormatFloat(1.5f), "1.5"},
        {FormatFloat(0.1f), "0.1"},
        {FormatFloat(0.3f), "0.3"},
        {FormatFloat(100.0f), "100"},
        {FormatFloat(-2.25f), "-2.25"},
        {FormatFloat(1234567.0f), "1234567"},
        {FormatFloat(12345678.0f), "1.234568E+07"},
        {FormatFloat(9999999.5f), "1E+07"},
        {FormatFloat(9.9045f), "9.9045"},
        {FormatFloat(std::sqrt(98.1f)), "9.904544"},
        {FormatFloat(1.0f / 3.0f), "0.3333333"},
        {FormatFloat(0.0001f), "0.0001"},
        {FormatFloat(1e-5f), "1E-05"},
        {FormatFloat(1.5e-5f), "1.5E-05"},
        {FormatFloat(1e7f), "1E+07"},
        {FormatFloat(3e38f), "3E+38"},
        {FormatFloat(0.0f), "0"},
        {FormatFloat(-0.0f), "0"},
        {FormatFloat(std::numeric_limits<float>::infinity()), "Infinity"},
        {FormatDouble(0.1), "0.1"},
        {FormatDouble(1.0 / 3.0), "0.333333333333333"},
        {FormatDouble(123456789012345.0), "123456789012345"},
        {FormatDouble(1e15), "1E+15"},
    });
}

}  // namespace
}  // namespace platform
