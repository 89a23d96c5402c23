// The engine's text-number decoder (engine/zor_text.h), the reader of
// FreeSurfer label rows: line and field counts, numbers read exactly as a
// correctly rounded strtod reads them (random decimal spellings, the
// limits of double, subnormals), the spellings Python's float() takes and
// those it refuses, with the index of the first bad field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "zor_text.h"

namespace {

struct Parsed {
    ZorTextCounts counts;
    std::vector<double> values;
    std::vector<double> per_line;
    int64_t bad;
};

Parsed parse(const std::string &t) {
    Parsed p;
    p.counts = zor_TextCount(t.data(), static_cast<int64_t>(t.size()));
    p.values.assign(static_cast<size_t>(p.counts.fields), -12345.0);
    p.per_line.assign(static_cast<size_t>(p.counts.lines), -1.0);
    p.bad = zor_TextNumbers(t.data(), static_cast<int64_t>(t.size()), p.values.data(), p.per_line.data());
    return p;
}

TEST(EngineText, CountsLinesAndFields) {
    struct Case {
        const char *text;
        int64_t lines, fields;
        std::vector<double> per_line;
    } cases[] = {
        {"", 0, 0, {}},
        {"\n", 1, 0, {0}},
        {"1 2 3", 1, 3, {3}},
        {"1 2 3\n", 1, 3, {3}},
        {"1\t2\n\n  3 4 5 6 7  \n8", 4, 8, {2, 0, 5, 1}},
        {"  \n 1\x0b""2\x0c""3\x1c""4\x1f""5", 2, 5, {0, 5}},
    };
    for (const Case &c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_EQ(p.counts.lines, c.lines) << c.text;
        EXPECT_EQ(p.counts.fields, c.fields) << c.text;
        EXPECT_EQ(p.bad, 0) << c.text;
        EXPECT_EQ(p.per_line, c.per_line) << c.text;
    }
}

// n random digits, a minus sign one time in four, a point among them or
// after them three times in four.
std::string random_decimal(std::mt19937_64 &rng, int n) {
    std::uniform_int_distribution<int> digit(0, 9), coin(0, 3);
    std::string f = coin(rng) == 0 ? "-" : "";
    const int point = coin(rng) == 0 ? -1 : std::uniform_int_distribution<int>(0, n)(rng);
    for (int i = 0; i < n; ++i) {
        if (i == point) f += '.';
        f += static_cast<char>('0' + digit(rng));
    }
    if (point == n) f += '.';
    return f;
}

// The text of the fields, each read exactly as strtod reads it.
Parsed expect_strtod(const std::vector<std::string> &fields, const std::string &text) {
    Parsed p = parse(text);
    EXPECT_EQ(p.bad, 0);
    EXPECT_EQ(p.counts.fields, static_cast<int64_t>(fields.size()));
    for (size_t k = 0; k < fields.size() && k < p.values.size(); ++k) {
        const double want = std::strtod(fields[k].c_str(), nullptr);
        EXPECT_TRUE(p.values[k] == want && std::signbit(p.values[k]) == std::signbit(want)) << fields[k];
    }
    return p;
}

TEST(EngineText, ReadsAsStrtodRoundsRandomSpellings) {
    std::mt19937_64 rng(24);
    std::uniform_int_distribution<int> len(1, 25), expo(-330, 310), coin(0, 3);
    std::string text;
    std::vector<std::string> fields;
    for (int k = 0; k < 20000; ++k) {
        std::string f = random_decimal(rng, len(rng));
        if (coin(rng) != 0) f += (coin(rng) == 0 ? "E" : "e") + std::to_string(expo(rng));
        fields.push_back(f);
        text += f + (k % 5 == 4 ? "\n" : " ");
    }
    const Parsed p = expect_strtod(fields, text);
    for (double n : p.per_line) ASSERT_EQ(n, 5);
}

TEST(EngineText, ReadsFixedPointSpellingsAsStrtodRounds) {
    // The spellings of label files: a sign, up to 17 digits with a point
    // anywhere among them or none, so that whole numbers on both sides of
    // 2^53 and up to 22 decimals (and more) come; and the edges themselves.
    std::mt19937_64 rng(53);
    std::uniform_int_distribution<int> len(1, 17);
    std::vector<std::string> fields = {"9007199254740992", "9007199254740993", "9007199254740993.0",
                                       "900719925474099.3", "0.1234567890123456789012", "1.0000000000000000000001",
                                       "0.0000000000000000000001", "00000000000000000000000000012.5", "-0.000",
                                       "123456789012345678901234567890"};
    for (int k = 0; k < 20000; ++k) fields.push_back(random_decimal(rng, len(rng) + (k % 50 == 0 ? 8 : 0)));
    std::string text;
    for (const std::string &f : fields) text += f + "\n";
    expect_strtod(fields, text);
}

TEST(EngineText, LimitsAndPythonSpellings) {
    const Parsed p = parse("+1.5 -0 1e-400 -1e-400 1e400 -1e400 4.9e-324 2.2250738585072011e-308 "
                           "1.7976931348623157e308 5. .25 inf -Infinity +INF nan NaN -nan 0.1 1E+3");
    ASSERT_EQ(p.bad, 0);
    const double inf = INFINITY;
    const std::vector<double> want = {1.5, -0.0, 0.0, -0.0, inf, -inf, 4.9e-324, 2.2250738585072011e-308,
                                      1.7976931348623157e308, 5.0, 0.25, inf, -inf, inf, NAN, NAN, NAN,
                                      0.1, 1000.0};
    ASSERT_EQ(p.values.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        if (std::isnan(want[k])) {
            EXPECT_TRUE(std::isnan(p.values[k])) << k;
        } else {
            EXPECT_TRUE(p.values[k] == want[k] && std::signbit(p.values[k]) == std::signbit(want[k])) << k;
        }
    }
}

TEST(EngineText, FirstBadFieldIsNamed) {
    const char *bad[] = {"x", "1e", ".", "-", "+-1", "--1", "1.2.3", "e5", "0x10", "infinit", "nan(1)",
                         "1,5", "1e5.0", "12a", "++1"};
    for (const char *b : bad) {
        const Parsed p = parse(std::string("1 2\n3 ") + b + " 5\n");
        EXPECT_EQ(p.bad, 4) << b;
        EXPECT_EQ(p.values[0], 1) << b;
        EXPECT_EQ(p.values[2], 3) << b;
        EXPECT_EQ(p.per_line[0], 2) << b;
        EXPECT_EQ(p.per_line[1], 2) << b;   // counted to the bad field
    }
}

}  // namespace
