// The next part of a split file (zor_split.h).
#include "zor_split.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "zor_fiff_kinds.h"
#include "zor_read_util.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

constexpr double kRoleNextFile = 2;   // the reference role of the next part

// The stored name is joined to this part's folder, so both kinds of separator are refused whatever
// the platform. As unsigned char, bytes above 127 exceed the limit of 126 instead of turning
// negative.
bool plain_name(const std::string &s) {
    if (s.empty() || s == "." || s == "..") return false;
    for (unsigned char c : s)
        if (c < 32 || c > 126 || c == '/' || c == '\\') return false;
    return true;
}

// A folder, another file that is not regular: it exists (the open that
// follows says what it is).
bool exists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string numbered_name(const std::string &name, double num) {
    // Without a dot, find gives npos, which min turns into the length: the stem is then the whole
    // name and the suffix is empty.
    const size_t dot = std::min(name.find('.'), name.size());
    std::string stem = name.substr(0, dot);
    // Only a tail of digits counts as a number: for part 2, "rec-1.fif" loses its "-1" and gives
    // "rec-2.fif", while "rec-a.fif" gives "rec-a-2.fif".
    const size_t dash = stem.rfind('-');
    if (dash != std::string::npos && dash + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dash + 1) == std::string::npos)
        stem.resize(dash);
    return stem + "-" + num_text(num) + name.substr(dot);
}

std::string next_part(Reader &R) {
    const std::string &file = R.t().file;
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash);
    const std::string self = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string next;
    for (int64_t b : R.blocks({block::ref})) {
        next.clear();
        for (int64_t i : R.own(b)) {
            const int32_t k = R.kind(i);
            if (k == tag::ref_role) {
                // The role tag may come after the name or number, so what they gave is dropped
                // too.
                if (tag_number(R, i, "reference role", nullptr) != kRoleNextFile) {
                    next.clear();
                    break;
                }
            } else if (k == tag::ref_file_name) {
                const std::string name = R.text_of(i);
                if (!plain_name(name))
                    R.fail("zor:badStructure", "the stored name of the next part is not a plain file name");
                // Set even when a part number came first, while a number is skipped once next is
                // set: the stored name wins in either order.
                next = folder + "/" + name;
            } else if (k == tag::ref_file_num && next.empty()) {
                const double num = tag_number(R, i, "part number", nullptr);
                // NaN is refused here as well, since it is unequal to itself.
                if (num != std::trunc(num) || num < 0)
                    R.fail("zor:badStructure", "the number of the next part is %g", num);
                next = folder + "/" + numbered_name(self, num);
            }
        }
        if (!next.empty()) break;
    }
    // A part that is named but absent is a fault; returning '' would make a broken chain look
    // complete.
    if (!next.empty() && !exists(next))
        fail_text(R, "zor:missingSplit",
                  "the next part of the file, " + next.substr(next.rfind('/') + 1) + ", does not exist");
    return next;
}

}  // namespace zor_decode
