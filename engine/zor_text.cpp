// Numbers of a text, line by line (zor_text.h).
#include "zor_text.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

// The white space of str.split(), a byte's entry 1 (a table: the decoder
// asks of every byte of a file).
struct SpaceTable {
    unsigned char is[256] = {};
    SpaceTable() {
        for (int b = 0; b < 256; ++b) is[b] = b == ' ' || (b >= '\t' && b <= '\r') || (b >= 0x1c && b <= 0x1f);
    }
};
const SpaceTable kSpace;

bool is_space(unsigned char b) { return kSpace.is[b] != 0; }

bool same_word(const char *p, int64_t n, const char *word) {
    int64_t k = 0;
    for (; word[k] != '\0'; ++k) {
        if (k >= n) return false;
        char c = p[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[k]) return false;
    }
    return k == n;
}

// A field of digits with at most one point among them (the fixed-point
// spellings label files use: "-12.345678" past its sign) whose digits,
// read as a whole number, stay within 2^53 and whose point stands at most
// 22 digits from the end: the number is then that whole number divided by
// a power of ten, both exact in a double, and the one division rounds it
// correctly. False for any other field, which from_chars reads.
bool fixed_point(const char *p, int64_t n, double *v) {
    uint64_t digits = 0;
    int64_t point = -1, count = 0;
    for (int64_t k = 0; k < n; ++k) {
        const char c = p[k];
        if (c == '.') {
            if (point >= 0) return false;
            point = k;
        } else if (c >= '0' && c <= '9') {
            if (digits > (uint64_t(1) << 53) / 10) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            ++count;
        } else {
            return false;
        }
    }
    const int64_t decimals = point < 0 ? 0 : n - 1 - point;
    if (count == 0 || digits > (uint64_t(1) << 53) || decimals > 22) return false;
    static const double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    *v = static_cast<double>(digits) / kTen[decimals];
    return true;
}

// One field [p, p + n) as float() reads it, or false.
bool field_value(const char *p, int64_t n, double *v) {
    bool negative = false;
    if (n > 0 && (p[0] == '+' || p[0] == '-')) {
        negative = p[0] == '-';
        ++p;
        --n;
    }
    if (n <= 0) return false;
    double x = 0;
    if (fixed_point(p, n, &x)) {
        *v = negative ? -x : x;
        return true;
    }
    if (same_word(p, n, "inf") || same_word(p, n, "infinity")) {
        *v = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (same_word(p, n, "nan")) {
        *v = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // from_chars takes no sign here (it was taken above) and no inf or nan
    // spellings past those: only digits, a point and an exponent remain.
    for (int64_t k = 0; k < n; ++k) {
        const char c = p[k];
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    }
    if (p[0] == '+' || p[0] == '-') return false;
    const auto r = std::from_chars(p, p + n, x, std::chars_format::general);
    if (r.ptr != p + n) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // float() gives inf for an overflow and a (signed) zero or the
        // nearest subnormal for an underflow: strtod's rounding of it.
        x = std::strtod(std::string(p, static_cast<size_t>(n)).c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return false;
    }
    *v = negative ? -x : x;
    return true;
}

}  // namespace

ZorTextCounts zor_TextCount(const char *text, int64_t n) {
    ZorTextCounts c{0, 0};
    // A field starts at each byte that is not white space after one that is
    // (or at the start): counted without a branch.
    unsigned prev_space = 1;
    for (int64_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const unsigned space = kSpace.is[b];
        c.fields += prev_space & (space ^ 1u);
        c.lines += b == '\n';
        prev_space = space;
    }
    if (n > 0 && text[n - 1] != '\n') ++c.lines;
    return c;
}

int64_t zor_TextNumbers(const char *text, int64_t n, double *values, double *per_line) {
    int64_t field = 0;
    int64_t line = 0;
    double in_line = 0;
    int64_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\n') {
            per_line[line++] = in_line;
            in_line = 0;
            ++i;
        } else if (is_space(b)) {
            ++i;
        } else {
            int64_t j = i;
            while (j < n && !is_space(static_cast<unsigned char>(text[j]))) ++j;
            if (!field_value(text + i, j - i, &values[field])) {
                per_line[line] = in_line + 1;   // the line of the bad field, counted to it
                return field + 1;
            }
            ++field;
            in_line += 1;
            i = j;
        }
    }
    if (n > 0 && text[n - 1] != '\n') per_line[line] = in_line;
    return 0;
}
