// Small rules the engine's readers of evoked, epochs and raw files share
// (zor_read_evoked.cpp, zor_read_epochs.cpp, zor_split.cpp,
// zor_raw_table.cpp): a tag number that may be missing, a fault whose text
// holds names of any length, numbers written into messages as the
// toolbox's own messages write them, a field of a decoded struct array,
// and rounding as Python rounds.
#ifndef ZOR_READ_UTIL_H
#define ZOR_READ_UTIL_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "zor_info_parts.h"

namespace zor_decode {

// tag_number's rules for a tag that may be absent (i < 0: no value).
inline std::optional<double> maybe_number(Reader &R, int64_t i, const char *what) {
    if (i < 0) return std::nullopt;
    return tag_number(R, i, what, nullptr);
}

// Fault `id` with the message "<file>: <text>", the text whole (printf's
// buffers would cut a long comment or event name).
[[noreturn]] inline void fail_text(const TagReader &R, const char *id, const std::string &text) {
    throw Thrown{{id, zor_EngineFileLabel(R.t().file) + ": " + text}};
}

// A number as the host's sprintf('%d', v) writes it: a whole number as an
// integer, NaN and Inf by name, any other value as %g does.
inline std::string num_text(double v) {
    char buf[64];
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    if (v == std::trunc(v) && std::fabs(v) <= 9223372036854775808.0) {
        const long long k = v >= 9223372036854775807.0 ? INT64_MAX : static_cast<long long>(v);
        std::snprintf(buf, sizeof buf, "%lld", k);
    } else {
        std::snprintf(buf, sizeof buf, "%g", v);
    }
    return buf;
}
inline std::string num_text(int v) { return std::to_string(v); }
inline std::string num_text(int64_t v) { return std::to_string(v); }
inline std::string num_text(size_t v) { return std::to_string(v); }

// Field `name` of every element of a struct array, as numbers (a
// channel's cal of an info's chs, say).
inline std::vector<double> numbers_of(const ZorValue &s, const char *name) {
    std::vector<double> out(static_cast<size_t>(s.numel()));
    for (int64_t e = 0; e < s.numel(); ++e) out[static_cast<size_t>(e)] = s.get(e, name)->value();
    return out;
}

// Python's round: to the nearest integer, halves to the even one (MNE
// turns times into sample numbers with it; raw_round_even in the toolbox).
inline double round_even(double x) {
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2 * std::round(x / 2);
    return std::round(x);
}

}  // namespace zor_decode

#endif
