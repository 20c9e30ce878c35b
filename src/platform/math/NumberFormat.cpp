/*
 * Formats numbers through a Decimal, a digit string with a point position, so that rounding and
 * grouping work on decimal digits instead of binary fractions. Floating-point values enter through
 * ToDecimal and FormatInteger fills the digits directly; RenderFixed then rounds them and adds the
 * sign, commas and decimals. The general format first trims trailing zeros and chooses between
 * fixed and exponent notation. FormatD needs no Decimal and only pads the digits with zeros.
 */
#include "platform/math/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// Places beyond this many digits print as zeros: the float nearest 123456789 comes out of FormatN0
// as 123,456,800.
constexpr int kFloatDigits = 7;
// Few enough digits to hide binary noise: 0.1 + 0.2 prints as 0.3 from FormatDouble.
constexpr int kDoubleDigits = 15;
constexpr int kMaxDecimals = 99;

// A non-negative decimal number: the value is 0.d1d2d3... x 10^pointPos, i.e. pointPos digits stand
// before the decimal point (none when pointPos <= 0, with zeros padding when it exceeds the digits).
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;
};

// value taken to its first `significant` digits (correctly rounded from the binary value).
Decimal ToDecimal(double value, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, std::fabs(value));
    Decimal d;
    d.negative = std::signbit(value);
    const char* p = buffer;
    for (; *p != 'e'; ++p) {
        if (*p != '.') d.digits.push_back(*p);
    }
    // The printed form has one digit before the point and Decimal has none, hence the + 1: 1234.5
    // at 7 digits prints as 1.234500e+03 and gives digits 1234500 with pointPos 4.
    d.pointPos = std::atoi(p + 1) + 1;
    return d;
}

bool IsZero(const Decimal& d) {
    // Also true for an empty string, which RoundToDecimals leaves when it keeps no digit and does
    // not round up.
    return d.digits.find_first_not_of('0') == std::string::npos;
}

// Keeps `decimals` digits after the point, rounding half away from zero.
void RoundToDecimals(Decimal& d, int decimals) {
    const int keep = d.pointPos + decimals;
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first dropped place lies ahead of the first stored digit, so the value is too small to
    // round up: 0.004 at one decimal has pointPos -2 and keep -1, and becomes 0.
    if (keep < 0) {
        d.digits.assign(1, '0');
        d.pointPos = 1;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (!up) return;
    int i = keep - 1;
    // Carries through trailing nines. 9.996 at two decimals keeps 999, which turns into 000; the
    // inserted 1 and the moved point then give 10.00. With no digits kept, as for 0.5 at zero
    // decimals, the inserted 1 is the whole result.
    for (; i >= 0 && d.digits[static_cast<size_t>(i)] == '9'; --i) d.digits[static_cast<size_t>(i)] = '0';
    if (i >= 0) {
        ++d.digits[static_cast<size_t>(i)];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.pointPos;
    }
}

char DigitAt(const Decimal& d, int index) {
    // Places outside the stored digits read as zero on both sides. For 0.05, pointPos is -1, so
    // the first decimal is index -1 and reads 0, and the second is index 0 and reads 5.
    if (index < 0 || index >= static_cast<int>(d.digits.size())) return '0';
    return d.digits[static_cast<size_t>(index)];
}

std::string GroupThousands(const std::string& integerPart) {
    std::string out;
    const size_t n = integerPart.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes wherever a multiple of three digits remains; i > 0 keeps one from leading a
        // number such as 123456.
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(integerPart[i]);
    }
    return out;
}

std::string RenderFixed(Decimal d, int decimals, bool grouped) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    RoundToDecimals(d, decimals);
    std::string integerPart;
    for (int i = 0; i < d.pointPos; ++i) integerPart.push_back(DigitAt(d, i));
    const size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);

    std::string out;
    // Decided after rounding, so -0.004 at two decimals prints 0.00 without a minus sign.
    if (d.negative && !IsZero(d)) out.push_back('-');
    out += grouped ? GroupThousands(integerPart) : integerPart;
    if (decimals > 0) {
        out.push_back('.');
        for (int i = 0; i < decimals; ++i) out.push_back(DigitAt(d, d.pointPos + i));
    }
    return out;
}

const char* NonFiniteText(double value) {
    // Must come first, because NaN fails the comparison below and would be reported as -Infinity.
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

std::string FormatFixed(double value, int significant, int decimals, bool grouped) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Rounds twice, first to the significant digits and then to the decimals: the double 2.675
    // lies slightly below that value, becomes 2.67500000000000 and prints as 2.68 at two decimals.
    return RenderFixed(ToDecimal(value, significant), decimals, grouped);
}

std::string FormatGeneral(double value, int significant) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    // Negative zero also ends here, without its sign. Returning early guarantees a nonzero digit
    // for the trimming below.
    if (value == 0.0) return "0";
    Decimal d = ToDecimal(value, significant);
    const size_t lastNonZero = d.digits.find_last_not_of('0');
    d.digits.resize(lastNonZero + 1);
    const int exponent = d.pointPos - 1;

    std::string out = d.negative ? "-" : "";
    // Fixed notation for exponents from -4 to significant - 1; outside that the exponent form is used.
    if (exponent < -4 || exponent >= significant) {
        // A float of 10000000 has exponent 7 and becomes 1E+07, while 1234567 has exponent 6 and
        // stays in fixed notation.
        out.push_back(d.digits[0]);
        if (d.digits.size() > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += buffer;
        return out;
    }
    // Asks for exactly the digits left after the point, so nothing is rounded again: 0.00012 has
    // digits 12 and pointPos -3, which gives 5 decimals. The sign is already in out, so the
    // Decimal is passed as non-negative.
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.pointPos);
    return out + RenderFixed(Decimal{false, d.digits, d.pointPos}, decimals, false);
}

}  // namespace

namespace detail {

// Taking the sign apart from the magnitude lets the full unsigned range through with no digit
// lost. The point sits after the last digit, so requested decimals are zeros: a negative 1234 with
// two decimals and grouping gives -1,234.00.
std::string FormatInteger(bool negative, uint64_t magnitude, int decimals, bool grouped) {
    Decimal d;
    d.negative = negative;
    d.digits = std::to_string(magnitude);
    d.pointPos = static_cast<int>(d.digits.size());
    return RenderFixed(d, decimals, grouped);
}

}  // namespace detail

std::string FormatN(double value, int decimals) {
    return FormatFixed(value, kDoubleDigits, decimals, true);
}

std::string FormatN(float value, int decimals) {
    return FormatFixed(value, kFloatDigits, decimals, true);
}

std::string FormatN0(double value) {
    return FormatN(value, 0);
}

std::string FormatN0(float value) {
    return FormatN(value, 0);
}

std::string FormatF(double value, int decimals) {
    return FormatFixed(value, kDoubleDigits, decimals, false);
}

std::string FormatF(float value, int decimals) {
    return FormatFixed(value, kFloatDigits, decimals, false);
}

std::string FormatD(int64_t value, int width) {
    const bool negative = value < 0;
    // Negating the smallest int64_t would overflow; unsigned subtraction wraps to its true
    // magnitude, 9223372036854775808.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    // The width counts digits without the sign, so -5 at width 3 gives -005. The comparison also
    // keeps the unsigned subtraction from wrapping when the number is already wide enough.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string FormatInt(int64_t value) {
    return FormatD(value, 0);
}

std::string FormatFloat(float value) {
    return FormatGeneral(value, kFloatDigits);
}

std::string FormatDouble(double value) {
    return FormatGeneral(value, kDoubleDigits);
}

}  // namespace platform
