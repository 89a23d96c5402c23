// zor_read_ica: an ICA solution (-ica.fif) as mne.preprocessing.read_ica
// reads it: the pieces the file holds, which the toolbox turns into MNE's
// attributes (zor_read_ica.m).
//
// MNE writes its parameters as text: "key:<json>;key:<json>" (the
// interface and the fitting results, split at every ';' and then at the
// first ':', as MNE splits them) and the rejection limits as one JSON
// object. The JSON is decoded here into host values that keep what MNE
// keeps apart: an object is an n x 2 cell of key and value (keys need not
// be field names), an array an n x 1 cell (so that neither is taken for
// the other: an object of one key is 1 x 2, an array of two 2 x 1), a string a char row, true and
// false logicals, null [], a number written without a fraction or an
// exponent (a Python int) a struct with the one field `int`, any other
// number a double.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zor_checks.h"
#include "zor_fiff_types.h"
#include "zor_info_kinds.h"
#include "zor_info_parts.h"
#include "zor_read_util.h"
#include "zor_readers.h"

namespace {

using namespace zor_decode;
using namespace zor_kind;

constexpr int kOldIcaBlock = 123;   // the ICA block's kind before MNE 0.11
constexpr int kMaxDepth = 64;       // nesting MNE's own values never reach

// A JSON text (Python's json.dumps output: NaN, Infinity and -Infinity
// included) decoded into a host value; `what` names the text in faults.
class Json {
   public:
    Json(Reader &R, int64_t tag, const std::string &s, const char *what) : R_(R), tag_(tag), s_(s), what_(what) {}

    ZorValue whole() {
        ZorValue v = value(0);
        space();
        if (at_ != s_.size()) bad("text after the value");
        return v;
    }

   private:
    [[noreturn]] void bad(const char *why) const {
        R_.fail("zor:badStructure", "the text of the %s at byte %lld is not valid JSON (%s at character %zu)", what_, R_.pos(tag_),
                why, at_ + 1);
    }
    void space() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    bool take(const char *word) {
        const size_t n = std::char_traits<char>::length(word);
        if (s_.compare(at_, n, word) != 0) return false;
        at_ += n;
        return true;
    }
    ZorValue value(int depth) {
        if (depth > kMaxDepth) bad("values nested too deep");
        space();
        if (at_ >= s_.size()) bad("the text ends where a value is due");
        const char c = s_[at_];
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') return ZorValue::str(string());
        if (take("true")) return ZorValue::logical(true);
        if (take("false")) return ZorValue::logical(false);
        if (take("null")) return ZorValue::empty();
        if (take("NaN")) return ZorValue::scalar(NAN);
        if (take("Infinity")) return ZorValue::scalar(INFINITY);
        if (take("-Infinity")) return ZorValue::scalar(-INFINITY);
        return number();
    }
    ZorValue object(int depth) {
        ++at_;
        std::vector<ZorValue> keys, vals;
        space();
        if (at_ < s_.size() && s_[at_] == '}') {
            ++at_;
        } else {
            for (;;) {
                space();
                if (at_ >= s_.size() || s_[at_] != '"') bad("a key is not a string");
                keys.push_back(ZorValue::str(string()));
                space();
                if (at_ >= s_.size() || s_[at_] != ':') bad("no ':' after a key");
                ++at_;
                vals.push_back(value(depth + 1));
                space();
                if (at_ < s_.size() && s_[at_] == ',') { ++at_; continue; }
                if (at_ < s_.size() && s_[at_] == '}') { ++at_; break; }
                bad("an object is not closed");
            }
        }
        ZorValue c;
        c.kind = ZorValue::kCell;
        const int64_t n = static_cast<int64_t>(keys.size());
        c.dims = {n, 2};
        for (ZorValue &k : keys) c.elems.push_back(std::move(k));   // column-major: the keys, then the values
        for (ZorValue &v : vals) c.elems.push_back(std::move(v));
        return c;
    }
    ZorValue array(int depth) {
        ++at_;
        std::vector<ZorValue> items;
        space();
        if (at_ < s_.size() && s_[at_] == ']') {
            ++at_;
        } else {
            for (;;) {
                items.push_back(value(depth + 1));
                space();
                if (at_ < s_.size() && s_[at_] == ',') { ++at_; continue; }
                if (at_ < s_.size() && s_[at_] == ']') { ++at_; break; }
                bad("an array is not closed");
            }
        }
        ZorValue c = ZorValue::cell_row(std::move(items));
        c.dims = {c.dims[1], 1};
        return c;
    }
    static void utf8(uint32_t cp, std::string *out) {
        if (cp < 0x80) {
            out->push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    uint32_t hex4() {
        if (at_ + 4 > s_.size()) bad("a \\u escape is cut short");
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[at_++];
            v <<= 4;
            if (h >= '0' && h <= '9') v |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') v |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') v |= static_cast<uint32_t>(h - 'A' + 10);
            else bad("a \\u escape holds a character that is not hexadecimal");
        }
        return v;
    }
    std::string string() {
        ++at_;
        std::string out;
        for (;;) {
            if (at_ >= s_.size()) bad("a string is not closed");
            const char c = s_[at_++];
            if (c == '"') return out;
            if (c != '\\') { out.push_back(c); continue; }
            if (at_ >= s_.size()) bad("a string ends in an escape");
            const char e = s_[at_++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && s_.compare(at_, 2, "\\u") == 0) {
                        const size_t back = at_;
                        at_ += 2;
                        const uint32_t lo = hex4();
                        if (lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        else at_ = back;
                    }
                    utf8(cp, &out);
                    break;
                }
                default: bad("a string holds an unknown escape");
            }
        }
    }
    // JSON's number grammar; a number without fraction and exponent is an
    // integer (Python's int), any other a double (Python's float).
    ZorValue number() {
        const size_t start = at_;
        auto digits = [&] {
            const size_t d = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ > d;
        };
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        if (!digits()) bad("a value is neither a number nor a JSON word");
        bool whole = true;
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            whole = false;
            if (!digits()) bad("a number has no digits after its point");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            whole = false;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!digits()) bad("a number has no digits in its exponent");
        }
        const double v = std::strtod(s_.substr(start, at_ - start).c_str(), nullptr);
        if (!whole) return ZorValue::scalar(v);
        ZorValue i = ZorValue::record({"int"});
        i["int"] = ZorValue::scalar(v);
        return i;
    }

    Reader &R_;
    int64_t tag_;
    const std::string &s_;
    const char *what_;
    size_t at_ = 0;
};

// MNE's "key:<json>;key:<json>" text as an n x 2 cell of key and value.
ZorValue params(Reader &R, int64_t i, const char *what) {
    const std::string s = R.text_of(i);
    std::vector<ZorValue> keys, vals;
    size_t from = 0;
    for (;;) {
        const size_t end = std::min(s.find(';', from), s.size());
        const std::string item = s.substr(from, end - from);
        const size_t colon = item.find(':');
        if (colon == std::string::npos)
            R.fail("zor:badStructure", "the %s at byte %lld holds an item without ':' (\"%.40s\")", what, R.pos(i),
                   item.c_str());
        keys.push_back(ZorValue::str(item.substr(0, colon)));
        const std::string json = item.substr(colon + 1);
        vals.push_back(Json(R, i, json, what).whole());
        if (end == s.size()) break;
        from = end + 1;
    }
    ZorValue c;
    c.kind = ZorValue::kCell;
    c.dims = {static_cast<int64_t>(keys.size()), 2};
    for (ZorValue &k : keys) c.elems.push_back(std::move(k));
    for (ZorValue &v : vals) c.elems.push_back(std::move(v));
    return c;
}

// A 2-D matrix (a 1-D one as a 1 x n row), its rows and columns.
ZorValue matrix(Reader &R, int64_t i, const char *what, int64_t *rows, int64_t *cols) {
    if (zor_MatrixCoding(R.type(i)) == ZorMatrixCoding::kPlain) {
        ZorValue v = ZorValue::row(R.numbers(i));
        *rows = 1;
        *cols = v.dims[1];
        return v;
    }
    ZorValue v = R.dense_value(i);
    if (v.dims.size() != 2) R.fail("zor:badStructure", "the %s at byte %lld is not a 2-D matrix", what, R.pos(i));
    *rows = v.dims[0];
    *cols = v.dims[1];
    return v;
}

}  // namespace

// The first ICA block of the file (of MNE's kind, or of the kind MNE used
// before 0.11) and the measurement info when the file holds one (bad
// channels that are not channels of the file dropped, as MNE reads it;
// [] without a measurement block, where MNE's info is None). The value:
// info, invert_dev_head, make_dev_ctf (zor_info.h), interface and misc (the
// parameter texts as n x 2 cells), ch_names, whitener, pca_components,
// pca_mean, pca_explained_var, unmixing, exclude (0-based, as stored) and
// reject (the decoded limits, [] without them). The shapes must agree
// (every matrix over the channels names, the unmixing matrix square and no
// larger than the PCA) and the excluded components lie among the
// components: a file that breaks them could not be applied.
bool zor_ReadIca(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    int64_t b = R.first_block(block::mne_ica);
    if (b < 0) b = R.first_block(kOldIcaBlock);
    if (b < 0)
        return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not an ICA solution",
                              zor_CheckHolds(f.table, f.tree).c_str());
    ZorValue v = ZorValue::record({"info", "invert_dev_head", "make_dev_ctf", "interface", "misc", "ch_names",
                                   "whitener", "pca_components", "pca_mean", "pca_explained_var", "unmixing",
                                   "exclude", "reject"});
    ZorInfoTodo todo;
    const std::vector<int64_t> meas = R.blocks({block::meas});
    if (!meas.empty() && R.first_block(block::meas_info, meas[0]) >= 0) {
        int64_t mi = -1;
        if (!zor_InfoMeas(f.table, f.tree, true, false, &v["info"], &mi, &todo, err)) return false;
    }
    v["invert_dev_head"] = ZorValue::logical(todo.invert_dev_head);
    v["make_dev_ctf"] = ZorValue::logical(todo.make_dev_ctf);

    // Of a tag given twice the last counts, as MNE's loop over the block
    // leaves it.
    const Tags tags = R.own(b);
    auto need = [&](int32_t k, const char *what) {
        const int64_t i = R.last_of(tags, k);
        if (i < 0) R.fail("zor:badStructure", "the ICA block at byte %lld has no %s", R.pos(R.tree().first[b]), what);
        return i;
    };
    v["interface"] = params(R, need(tag::mne_ica_interface_params, "interface parameters"), "ICA interface parameters");
    v["misc"] = params(R, need(tag::mne_ica_misc_params, "fitting parameters"), "ICA fitting parameters");
    const Names names = split(R.text_of(need(tag::mne_row_names, "channel names")), true);
    const int64_t nch = static_cast<int64_t>(names.size());
    v["ch_names"] = names_value(names);

    int64_t r = 0, c = 0;
    const int64_t iw = need(tag::mne_ica_whitener, "pre-whitener");
    v["whitener"] = matrix(R, iw, "ICA pre-whitener", &r, &c);
    if (r != nch || (c != 1 && c != nch))
        R.fail("zor:badStructure", "the ICA pre-whitener at byte %lld is %lld x %lld for %lld channels", R.pos(iw),
               static_cast<long long>(r), static_cast<long long>(c), static_cast<long long>(nch));
    const int64_t ip = need(tag::mne_ica_pca_components, "PCA components");
    v["pca_components"] = matrix(R, ip, "ICA PCA components", &r, &c);
    const int64_t npca = r;
    if (c != nch)
        R.fail("zor:badStructure", "the ICA PCA components at byte %lld are %lld x %lld for %lld channels",
               R.pos(ip), static_cast<long long>(r), static_cast<long long>(c), static_cast<long long>(nch));
    const int64_t im = need(tag::mne_ica_pca_mean, "PCA mean");
    v["pca_mean"] = matrix(R, im, "ICA PCA mean", &r, &c);
    if (r * c != nch)
        R.fail("zor:badStructure", "the ICA PCA mean at byte %lld holds %lld values for %lld channels", R.pos(im),
               static_cast<long long>(r * c), static_cast<long long>(nch));
    const int64_t iv = need(tag::mne_ica_pca_explained_var, "PCA explained variance");
    v["pca_explained_var"] = matrix(R, iv, "ICA PCA explained variance", &r, &c);
    if (r * c != npca)
        R.fail("zor:badStructure", "the ICA explained variance at byte %lld holds %lld values for %lld components",
               R.pos(iv), static_cast<long long>(r * c), static_cast<long long>(npca));
    const int64_t iu = need(tag::mne_ica_matrix, "unmixing matrix");
    v["unmixing"] = matrix(R, iu, "ICA unmixing matrix", &r, &c);
    if (r != c || r < 1 || r > npca)
        R.fail("zor:badStructure", "the ICA unmixing matrix at byte %lld is %lld x %lld, not square and within the %lld PCA components",
               R.pos(iu), static_cast<long long>(r), static_cast<long long>(c), static_cast<long long>(npca));
    const int64_t ncomp = r;
    const int64_t ib = need(tag::mne_ica_bads, "excluded components");
    const std::vector<double> ex = R.numbers(ib);
    for (double x : ex)
        if (!(x >= 0 && x < static_cast<double>(ncomp) && x == std::trunc(x)))
            R.fail("zor:badStructure", "the ICA's excluded components at byte %lld hold %s, not one of the %lld components",
                   R.pos(ib), num_text(x).c_str(), static_cast<long long>(ncomp));
    v["exclude"] = ZorValue::row(ex);
    const int64_t ir = R.last_of(tags, tag::mne_epochs_reject_flat);
    if (ir >= 0) {
        ZorValue rej = Json(R, ir, R.text_of(ir), "ICA rejection limits").whole();
        // {"reject": {...}}: the limits themselves.
        if (rej.kind != ZorValue::kCell || rej.dims.size() != 2 || rej.dims[1] != 2)
            R.fail("zor:badStructure", "the ICA rejection limits at byte %lld are not a JSON object", R.pos(ir));
        const int64_t n = rej.dims[0];
        int64_t at = -1;
        for (int64_t k = 0; k < n; ++k)
            if (rej.elems[static_cast<size_t>(k)].text == "reject") at = k;
        if (at < 0) R.fail("zor:badStructure", "the ICA rejection limits at byte %lld have no \"reject\"", R.pos(ir));
        v["reject"] = std::move(rej.elems[static_cast<size_t>(n + at)]);
    }
    out->value = std::move(v);
    return true;
}
