// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {
namespace {

// German and English settings are built once and shared by the tests in this file.
const TFormatSettings kGerman = TFormatSettings::German();
const TFormatSettings kEnglish = TFormatSettings::EnglishUS();

// `value` is also what the output must hold after a failure; the cases expect 0.0 there.
struct TParseCase {
    const char* text;
    bool german;
    bool ok;
    double value;
};

// Text is trimmed of spaces, tabs and line ends. It is read first with the format's own
// separators, then again with "." and "," in swapped roles. A failure leaves 0 in the output,
// which is why d starts at 99. An exponent that overflows fails, while one that underflows gives 0
// and succeeds.
TEST(TryParseDecimal, FollowsTheFiveSteps)
{
    const TParseCase cases[] = {
        {"1.234,5", true, true, 1234.5},
        {"1,234.5", true, true, 1234.5}, // second try with "." decimal and "," thousands
        {" 6,25 ", true, true, 6.25},
        {"\t6,25\r\n", true, true, 6.25},
        {"6.25", true, true, 6.25}, // no decimal comma: the "." is a decimal point
        {"52.5", true, true, 52.5},
        {"-0,5", true, true, -0.5},
        {"+3", true, true, 3.0},
        {"1e3", true, true, 1000.0},
        {"2,5E-2", true, true, 0.025},
        {"1.234.567,25", true, true, 1234567.25},
        {"", true, false, 0.0},
        {"   ", true, false, 0.0},
        {"abc", true, false, 0.0},
        {"1,2,3", true, false, 0.0},
        {"1e", true, false, 0.0},
        {"12 345", true, false, 0.0},
        {",", true, false, 0.0},
        {"1e999", true, false, 0.0},
        {"10e99999999999999999999", true, false, 0.0}, // exponent beyond any integer type
        {"0,01e-99999999999999999999", true, true, 0.0},
        {"1,234.5", false, true, 1234.5},
        {"1.234,5", false, true, 1234.5},
        {"6,25", false, true, 6.25},
        {"6.25", false, true, 6.25},
        {" -7.5e1 ", false, true, -75.0},
        {"x1", false, false, 0.0},
    };
    for (const auto& c : cases) {
        double d = 99.0;
        const bool ok = TryParseDecimal(c.text, d, c.german ? kGerman : kEnglish);
        EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" german=" << c.german;
        EXPECT_DOUBLE_EQ(d, c.value) << '"' << c.text << "\" german=" << c.german;
    }
}

// With "/" as the decimal separator there is no swap to try, so "2.5" fails and the output is set
// to 0.
TEST(TryParseDecimal, OtherDecimalSeparatorHasNoSecondTry)
{
    TFormatSettings fs;
    fs.DecimalSeparator = "/";
    fs.ThousandSeparator = "";
    double d = 1.0;
    EXPECT_TRUE(TryParseDecimal("2/5", d, fs));
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_FALSE(TryParseDecimal("2.5", d, fs));
    EXPECT_EQ(d, 0.0);
}

TEST(TryParseDecimal, ACommaAloneIsDecimalInAPointFormat)
{
    double d = 0.0;
    EXPECT_TRUE(TryParseDecimal("1,234", d, kEnglish));
    EXPECT_DOUBLE_EQ(d, 1.234); // "," thousands only count before a decimal point
}

// TryStrToFloat accepts only the format's decimal separator. It rejects surrounding spaces,
// thousands separators, a bare sign, hex, inf and nan. ",5" and "5," are accepted, as is an
// underflow to 0, while an overflow is refused. StrToFloat throws EConvertError where the Try form
// returns no value.
TEST(StrToFloat, IsStrict)
{
    struct {
        const char* text;
        bool ok;
        double value;
    } const cases[] = {
        {"1,5", true, 1.5}, {"-1,5e3", true, -1500.0}, {"0", true, 0.0},    {",5", true, 0.5},     {"5,", true, 5.0},
        {"1.5", false, 0},  {" 1,5", false, 0},        {"1,5 ", false, 0},  {"1.000,5", false, 0}, {"", false, 0},
        {"-", false, 0},    {"1e-400", true, 0.0},     {"1e400", false, 0}, {"0x10", false, 0},    {"inf", false, 0},
        {"nan", false, 0},
    };
    for (const auto& c : cases) {
        const auto v = TryStrToFloat(c.text, kGerman);
        ASSERT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
        }
    }
    EXPECT_THROW(StrToFloat("x", kGerman), EConvertError);
}

// One optional sign, decimal digits only, and a result within 32 bits; spaces, hex, prefixes and
// fractions are all refused. StrToInt quotes the bad text in its message.
TEST(StrToInt, AcceptsOnlyPlainDecimalIn32Bits)
{
    EXPECT_EQ(TryStrToInt("42"), 42);
    EXPECT_EQ(TryStrToInt("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(TryStrToInt("+7"), 7);
    for (const char* bad : {"2147483648", " 1", "1 ", "", "+", "+-1", "0x1", "1.0", "$10"})
        EXPECT_FALSE(TryStrToInt(bad).has_value()) << bad;
    try {
        StrToInt("zwölf");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'zwölf' ist kein gültiger Integerwert");
    }
}

struct TFloatCase {
    double value;
    const char* floatToStr;
    const char* fixed1;
    const char* point;
};

// FloatToStr uses at most 15 significant digits, so 1/3 gives fifteen threes and 0.1+0.2 gives
// "0,3". It switches to exponent form from 1E15 upward and below 0.0001. FormatPointDecimal gives
// the same text with a point. Negative zero prints as "0", and -0.04 at one decimal prints "0,0"
// without a sign.
TEST(NumberText, GeneralFixedAndPointForms)
{
    const TFloatCase cases[] = {
        {12.3, "12,3", "12,3", "12.3"},
        {1e20, "1E20", "100000000000000000000,0", "1E20"},
        {0.0001, "0,0001", "0,0", "0.0001"},
        {0.00001, "1E-5", "0,0", "1E-5"},
        {1.5e-7, "1,5E-7", "0,0", "1.5E-7"},
        {1e15, "1E15", "1000000000000000,0", "1E15"},
        {1e14, "100000000000000", "100000000000000,0", "100000000000000"},
        {0.1 + 0.2, "0,3", "0,3", "0.3"},
        {-99.9, "-99,9", "-99,9", "-99.9"},
        {123456.789, "123456,789", "123456,8", "123456.789"},
        {0.0, "0", "0,0", "0"},
        {-0.0, "0", "0,0", "0"},
        {13.75, "13,75", "13,8", "13.75"},
        {0.15, "0,15", "0,2", "0.15"}, // the decimal text is rounded, not the binary value
        {-0.04, "-0,04", "0,0", "-0.04"},
        {9.96, "9,96", "10,0", "9.96"},
        {1.0 / 3.0, "0,333333333333333", "0,3", "0.333333333333333"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatToStr(c.value, kGerman), c.floatToStr) << c.value;
        EXPECT_EQ(FormatFixed(c.value, 1, kGerman), c.fixed1) << c.value;
        EXPECT_EQ(FormatPointDecimal(c.value), c.point) << c.value;
    }
}

TEST(NumberText, FixedDecimalsAndSeparators)
{
    // Halves round away from zero on the decimal text: 0.5 gives 1, -2.5 gives -3, and 2.675 and
    // 1.005 round up. A carry can add a digit, as in 999.95 giving "1000.0".
    EXPECT_EQ(FormatFixed(0.5, 0, kGerman), "1");
    EXPECT_EQ(FormatFixed(-2.5, 0, kGerman), "-3");
    EXPECT_EQ(FormatFixed(2.675, 2, kEnglish), "2.68");
    EXPECT_EQ(FormatFixed(1.005, 2, kGerman), "1,01");
    EXPECT_EQ(FormatFixed(12.0, 3, kGerman), "12,000");
    EXPECT_EQ(FormatFixed(999.95, 1, kEnglish), "1000.0");
    struct {
        double value;
        int decimals;
        const char* text;
    } const cases[] = {{0.05, 1, "0,1"},     {-0.05, 1, "-0,1"},     {0.0049, 2, "0,00"},      {99.5, 0, "100"},
                       {0.95, 0, "1"},       {0.4, 0, "0"},          {123.456, 2, "123,46"},   {1e-20, 1, "0,0"},
                       {5e-324, 3, "0,000"}, {12345.0, -1, "12345"}, {0.000123, 6, "0,000123"}};
    // A negative decimal count gives no decimals at all, and values too small for the chosen
    // decimals print as zeros.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals, kGerman), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(FloatToStr(1234.5, kEnglish), "1234.5");
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity(), kGerman), "INF");
    EXPECT_EQ(FloatToStr(std::nan(""), kGerman), "NAN");
    // Whatever the process format, XML gets a decimal point.
    TFormatSettings odd;
    // FormatPointDecimal takes no settings, while FloatToStr uses the ones passed in, so "/" shows
    // up only there.
    odd.DecimalSeparator = "/";
    const TScopedUserFormat scope(odd);
    EXPECT_EQ(FormatPointDecimal(2.5), "2.5");
    EXPECT_EQ(FloatToStr(2.5, UserFormat()), "2/5");
}

TEST(NumberText, FloatToStrReadsBack)
{
    // Fifteen digits need not reproduce the exact binary value, so the text read back only has to
    // lie within a relative 1e-14 of it.
    for (const double v : {0.1, 2.0 / 3.0, 1e-300, 6.02214076e23, -123.456, 44907.44311342592}) {
        const auto back = TryStrToFloat(FloatToStr(v, kGerman), kGerman);
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14) << v;
    }
}

TEST(NumberText, IntDigits)
{
    // Zeros pad the digits up to the given count, and a minus sign comes before them without
    // counting toward it (-5 with 3 gives "-005"). A longer number is never cut, and the lowest
    // 64-bit value is printed in full.
    EXPECT_EQ(FormatIntDigits(7, 2), "07");
    EXPECT_EQ(FormatIntDigits(123, 2), "123");
    EXPECT_EQ(FormatIntDigits(-5, 3), "-005");
    EXPECT_EQ(FormatIntDigits(0, 0), "0");
    EXPECT_EQ(FormatIntDigits(42, 100), std::string(98, '0') + "42");
    EXPECT_EQ(FormatIntDigits(-42, 100), "-" + std::string(98, '0') + "42");
    EXPECT_EQ(FormatIntDigits(std::numeric_limits<std::int64_t>::min(), 1), "-9223372036854775808");
}

} // namespace
} // namespace nimbora
