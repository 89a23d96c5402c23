// Name lists of the measurement info (zor_info_parts.h): stored text split
// at ':', names as host values, and the map of cut channel names to the
// whole names of the extended channel blocks.
#include "zor_info_parts.h"

namespace zor_decode {

Names split(const std::string &s, bool one_empty) {
    Names out;
    if (s.empty()) {
        if (one_empty) out.push_back({std::string(), true});
        return out;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(':', from);
        out.push_back({s.substr(from, at == std::string::npos ? std::string::npos : at - from), false});
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

ZorValue name_value(const Name &n) { return n.none ? ZorValue::no_text() : ZorValue::str(n.s); }

ZorValue names_value(const Names &names) {
    std::vector<ZorValue> v;
    for (const Name &n : names) v.push_back(name_value(n));
    return ZorValue::cell_row(std::move(v));
}

void Mapping::rename(Names *names) const {
    if (cut.empty()) return;
    for (Name &s : *names) {
        for (size_t k = 0; k < cut.size(); ++k)
            if (cut[k] == s) {
                s = whole[k];
                break;
            }
    }
}

ZorValue Mapping::value() const {
    ZorValue m;
    m.kind = ZorValue::kCell;
    m.dims = {2, static_cast<int64_t>(cut.size())};
    for (size_t k = 0; k < cut.size(); ++k) {
        m.elems.push_back(name_value(cut[k]));
        m.elems.push_back(name_value(whole[k]));
    }
    return m;
}

}  // namespace zor_decode
