// Numbers of a text, line by line (zor_text.h).
#include "zor_text.h"

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool is_space(unsigned char b) {
    return b == ' ' || (b >= '\t' && b <= '\r') || (b >= 0x1c && b <= 0x1f);
}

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

// One field [p, p + n) as float() reads it, or false.
bool field_value(const char *p, int64_t n, double *v) {
    bool negative = false;
    if (n > 0 && (p[0] == '+' || p[0] == '-')) {
        negative = p[0] == '-';
        ++p;
        --n;
    }
    if (n <= 0) return false;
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
    double x = 0;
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
    bool in_field = false;
    for (int64_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const bool space = is_space(b);
        if (!space && !in_field) ++c.fields;
        in_field = !space;
        if (b == '\n') ++c.lines;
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
