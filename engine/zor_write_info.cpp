// The measurement info's checks and tags (see zor_write_info.h). The checks
// and their words are those the toolbox's writers made in the host before
// the engine took them over, so that a fault reads the same; the tags are
// the bytes those writers made.
#include "zor_write_info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zor_fiff_kinds.h"

namespace K = zor_kind;
namespace T = zor_kind::tag;
namespace B = zor_kind::block;

namespace {

// ---- Values -------------------------------------------------------------

bool is_struct(const ZorArg *a) { return a && a->cls() == ZorClass::kStruct; }
bool is_char(const ZorArg *a) { return a && a->cls() == ZorClass::kChar; }
// A missing field (null) and an empty array count as the same thing here, which is how optional
// fields of the info come to be skipped without a message.
bool is_empty(const ZorArg *a) { return !a || a->numel() == 0; }
// Numbers or logicals, real and full: what the host converts to doubles.
bool is_num(const ZorArg &a) {
    // Logicals are let in beside the numeric classes, so a flag given as true can be stored as the
    // number 1. Complex and sparse arrays are turned away before their values are read.
    return (a.numeric() || a.cls() == ZorClass::kLogical) && !a.complex() && !a.sparse();
}
// An empty vector passes, so callers that need a certain count of values test the size themselves.
bool all_finite(const std::vector<double> &x) {
    for (double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}
// Finite whole numbers that fit 32 bits.
bool all_whole(const std::vector<double> &x) {
    // The bound is strict on both sides: 2147483647 and -2147483647 pass, while -2147483648 does
    // not, since its magnitude reaches the limit. An empty vector passes.
    for (double v : x)
        if (!std::isfinite(v) || std::round(v) != v || !(std::fabs(v) < 2147483648.0)) return false;
    return true;
}
// One finite real number.
bool one_finite(const ZorArg *a) {
    // The count is tested before the value is read, so the index 0 below exists. Null is answered
    // with false, which lets callers hand over an optional field directly.
    if (!a || !a->numeric() || a->complex() || a->numel() != 1) return false;
    return std::isfinite(a->values()[0]);
}
// Field `name` of element k of a struct array, or null.
const ZorArg *get(const ZorArg *s, const char *name, int64_t k = 0) {
    // Anything that is no struct, null included, gives null. Calls can therefore be chained on a
    // field that may be missing, as history does with max_info.
    return is_struct(s) ? s->field(name, k) : nullptr;
}

// Joins the names with colons into the single string that a name-list tag holds: A, B and C become
// A:B:C. No names give an empty string, for which Writer::text writes no tag.
std::string joined(const std::vector<std::string> &names) {
    std::string s;
    for (size_t k = 0; k < names.size(); ++k) s += (k > 0 ? ":" : "") + names[k];
    return s;
}

// Turns the 0-based k into the host's 1-based index for messages: indexed("comps", 0) gives
// comps(1).
std::string indexed(const std::string &name, int64_t k) { return name + "(" + std::to_string(k + 1) + ")"; }

// The Julian day of a date (whole numbers): the proleptic Gregorian
// calendar, months past 12 carried into the years, months before 1 taken
// as January and days past the month's ends counted on, as the host's
// datenum counts them.
double julian_day(double y, double m, double d) {
    // Division rounded towards minus infinity. C++ rounds towards zero, so -1 / 400 would be 0 and
    // a year before 0 would land in the wrong era; the correction makes it -1.
    auto floor_div = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    // Months count from 0 from here on: 14 becomes 13, which the next two lines turn into February
    // of the following year.
    int64_t year = static_cast<int64_t>(y), month = m < 1 ? 0 : static_cast<int64_t>(m) - 1;
    // The year takes its carry while month still holds the full count; reducing the month first
    // would lose the carry.
    year += floor_div(month, 12);
    month -= 12 * floor_div(month, 12);   // 0 .. 11 from January
    // Days from 1970-01-01 to the first of the month (the civil-from-days
    // count with years starting in March).
    const int64_t yy = year - (month < 2 ? 1 : 0);
    // The Gregorian calendar repeats after 400 years, that is 146097 days, so the count is split
    // into whole eras and a year within the era (0 to 399).
    const int64_t era = floor_div(yy, 400);
    const int64_t yoe = yy - era * 400;
    // With the year starting in March, the leap day falls at its very end and does not shift the
    // start of any month. January (0) maps to 10, and March (2) to 0.
    const int64_t mp = (month + 10) % 12;   // March 0 .. February 11
    // Days from 1 March to the first of month mp, in whole-number arithmetic: mp 1 (April) gives
    // 155 / 5 = 31, and mp 10 (January) gives 1532 / 5 = 306.
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1970-01-01: yy is 1969, era 4, yoe 369, doy 306, so doe is 134685 + 92 - 3 + 306
    // = 135080, and days is 584388 + 135080 - 719468 = 0.
    const int64_t days = era * 146097 + doe - 719468;
    // The day is added as a plain offset, which is what lets day 32 of January run on into
    // February. 2440588 is the Julian day of 1970-01-01, for which days is 0.
    return static_cast<double>(days) + (d - 1) + 2440588;
}

// ---- One value, checked and encoded -----------------------------------------

// How a value is checked and stored: one whole number, whole numbers, one
// number, numbers, a character row, a file id, a transformation, a date
// [year month day], 2-D matrices of whole numbers or numbers, a sparse
// (column-compressed) matrix.
enum class How { kInt, kInts, kFloat, kFloats, kString, kId, kTrans, kJulian, kIMatrix, kFMatrix, kSparse };

// One row of the tables below: the struct field to read, the tag kind it is stored under, and the
// check and encoding that Writer::value applies. The field name also ends up in the fault's text.
struct Field {
    const char *name;
    int32_t kind;
    How how;
};

// Checks values and turns them into tags, for one file label and one set of host-made inverses.
// Its methods are const and keep no result: tags go to the list the caller passes, and a bad value
// ends in fail. The inverses may be null where no transform is written, as for the check and the
// channel-only writer.
class Writer {
   public:
    Writer(const std::string &label, const ZorArg *inverses) : label_(label), inverses_(inverses) {}

    // The text goes in as an argument to a fixed format, so a percent sign in a channel name is
    // printed as it stands. Since fail never returns, the code after a failed test can rely on the
    // condition tested.
    [[noreturn]] void fail(const std::string &text) const { zor_WriteFail(label_, "%s", text.c_str()); }
    const std::string &label() const { return label_; }

    // A string tag; none for no characters, as MNE writes none.
    static void text(ZorTagList *t, int32_t kind, const std::string &s) {
        if (!s.empty()) t->add_text(kind, s);
    }
    // Wraps a finished list in its start and end tags. An empty inner list still gives the pair,
    // so a caller that wants no empty block must test inner.kinds first, as the acquisition and
    // MaxFilter parts do.
    static void block(ZorTagList *t, int32_t kind, const ZorTagList &inner) {
        t->start(kind);
        t->append(inner);
        t->end(kind);
    }

    // The tag of value v (field `name` of the info, for messages), checked
    // for `how`; none for a missing or empty value. A transform takes its
    // inverse (the host's) from `inverse`.
    void value(const ZorArg *v, const std::string &name, int32_t kind, How how, ZorTagList *t,
               const ZorArg *inverse = nullptr) const {
        // An empty character array is let through: for kString it ends in no tag, but for a
        // numeric kind it is a fault, whereas [] is skipped. Fields read through put are dropped
        // earlier when empty, characters or not.
        if (!v || (v->numel() == 0 && !is_char(v))) return;
        const bool num = is_num(*v);
        std::vector<double> x;
        bool whole = false;
        // x stays empty and whole stays false for anything that is no real full number, so the
        // numeric cases below refuse it without a test of their own.
        if (num) {
            x = v->values();
            whole = all_whole(x);
        }
        const int64_t n = static_cast<int64_t>(x.size());
        switch (how) {
            case How::kInt:
            case How::kInts:
                // The check by whole also covers the 32-bit range, so a number too large for the
                // integer tag is a fault and not cut off. kInt asks for exactly one value; kInts
                // takes any count.
                if (!whole || (how == How::kInt && n != 1)) bad(name, "whole number", how == How::kInt);
                t->add(kind, K::type::int_, x.data(), n);
                return;
            case How::kFloat:
            case How::kFloats:
                if (!num || !all_finite(x) || (how == How::kFloat && n != 1)) bad(name, "finite number", how == How::kFloat);
                t->add(kind, K::type::float_, x.data(), n);
                return;
            case How::kString:
                // More than one row is refused, as the characters could not be read as one string.
                // An empty character array passes and text then writes nothing.
                if (!is_char(v) || v->dim(0) > 1) fail("info." + name + " must be a character row");
                text(t, kind, v->chars());
                return;
            case How::kId: id(*v, name, kind, t); return;
            case How::kTrans: {
                // get gives null when v is no struct, so the tests for M, from and to below also
                // catch a value of the wrong class.
                const ZorArg *M = get(v, "trans"), *from = get(v, "from"), *to = get(v, "to");
                // The order of the tests matters: the pointers are tested before they are
                // followed, and the 4 x 4 shape before the values are taken.
                const bool ok = v->numel() == 1 && M && from && to && M->numeric() && !M->complex() && M->ndims() == 2 &&
                                M->dim(0) == 4 && M->dim(1) == 4 && all_finite(M->values()) && from->numeric() &&
                                from->numel() == 1 && to->numeric() && to->numel() == 1;
                if (!ok) fail("info." + name + " must be a transform: from, to and a finite 4 x 4 trans");
                trans(*v, name, kind, inverse, t);
                return;
            }
            case How::kJulian: {
                if (!whole || n != 3) fail("info." + name + " must be a date [year month day]");
                // The three numbers are year, month and day, and one day number is stored: [1970 1
                // 1] becomes 2440588.
                const double day = julian_day(x[0], x[1], x[2]);
                t->add(kind, K::type::julian, &day, 1);
                return;
            }
            case How::kIMatrix:
            case How::kFMatrix: {
                const bool ints = how == How::kIMatrix;
                if (!num || v->ndims() != 2 || !all_finite(x) || (ints && !whole))
                    fail("info." + name + " must be a 2-D matrix of finite " + (ints ? "whole numbers" : "numbers"));
                // The values go over column by column, as the host holds them, together with the
                // count of rows and then of columns.
                t->add_matrix(kind, ints ? K::type::int_ : K::type::float_, x.data(), v->dim(0), v->dim(1));
                return;
            }
            case How::kSparse: sparse(*v, name, kind, t); return;
        }
    }

    // The field `name` of the info when it is there and not empty.
    void put(const ZorArg &info, const char *name, int32_t kind, How how, ZorTagList *t,
             const ZorArg *inverse = nullptr) const {
        // Differs from value in skipping an empty character array as well, so an empty text in a
        // numeric field of the info itself is no fault here.
        const ZorArg *v = get(&info, name);
        if (!is_empty(v)) value(v, name, kind, how, t, inverse);
    }

    // The fields of element k of struct array s named in the table, their
    // names in messages path.field.
    void fields(const ZorArg &s, int64_t k, const Field *table, size_t n, const std::string &path, ZorTagList *t,
                const ZorArg *inverse = nullptr) const {
        // The tags come out in the order of the table's rows, so moving a row changes the file. A
        // field that the struct lacks gives null, for which value writes nothing. One inverse
        // serves the whole table, so a table can hold at most one transform.
        for (size_t r = 0; r < n; ++r)
            value(s.field(table[r].name, k), path + "." + table[r].name, table[r].kind, table[r].how, t, inverse);
    }

    // A struct that a list or record item must be.
    void item(const ZorArg *v, const std::string &name) const {
        // Used where one struct is wanted; hpi_results and hpi_meas also call it on a list already
        // known to be no struct, to raise the fault.
        if (!is_struct(v) || v->numel() != 1) fail("info." + name + " must be a struct");
    }

    // One block per element of the struct array `list` (named `name`), its
    // fields those of the table.
    void list(const ZorArg *list, const std::string &name, int32_t kind, const Field *table, size_t n,
              ZorTagList *t) const {
        // An empty list gives no block at all, while an element whose fields are all empty still
        // gives its start and end tags, so the count of blocks equals the count of elements.
        if (is_empty(list)) return;
        if (!is_struct(list)) fail("info." + name + " must be a struct array");
        for (int64_t k = 0; k < list->numel(); ++k) {
            ZorTagList inner;
            // No inverse is handed on, so a table used with list must not hold a kTrans row: trans
            // would report the inverse as missing. The same goes for record.
            fields(*list, k, table, n, indexed(name, k), &inner);
            block(t, kind, inner);
        }
    }

    // The block of a record (subject, device, helium) when there is one.
    void record(const ZorArg &info, const char *name, int32_t kind, const Field *table, size_t n,
                ZorTagList *t) const {
        // A missing or empty record is left out. One that is there must be a single struct, and
        // gets its block even when none of its fields has a value.
        const ZorArg *s = get(&info, name);
        if (is_empty(s)) return;
        item(s, name);
        ZorTagList inner;
        fields(*s, 0, table, n, name, &inner);
        block(t, kind, inner);
    }

    // Digitized points, one tag each.
    void points(const ZorArg &d, const std::string &name, ZorTagList *t) const {
        // The three fields are tested for once up front, so the pointers taken in the loop are not
        // null. The loop stops at the first bad point, since ok is part of its condition.
        bool ok = is_struct(&d) && d.has_field("kind") && d.has_field("ident") && d.has_field("r");
        std::vector<double> x;
        for (int64_t k = 0; ok && k < d.numel(); ++k) {
            const ZorArg *r = d.field("r", k), *kind = d.field("kind", k), *ident = d.field("ident", k);
            ok = r->numeric() && r->numel() == 3 && all_finite(r->values()) && kind->numeric() && kind->numel() == 1 &&
                 ident->numeric() && ident->numel() == 1;
            if (ok) point_values(d, k, &x);
        }
        if (!ok) fail("info." + name + " must be digitized points: kind, ident, r (3 values)");
        // Tags are added only after all points have passed. x holds five numbers a point, so a
        // step of 5 moves from one point to the next.
        for (size_t k = 0; k < x.size(); k += 5) t->add(T::dig_point, K::type::dig_point_struct, &x[k], 5);
    }
    // Point k's five values (kind, ident, r), checked by the caller.
    static void point_values(const ZorArg &d, int64_t k, std::vector<double> *x) {
        // The order kind, ident, then the three coordinates is the order stored in the tag. r must
        // hold three values, or the steps of 5 in the callers would drift out of line with the
        // points.
        x->push_back(d.field("kind", k)->values()[0]);
        x->push_back(d.field("ident", k)->values()[0]);
        const std::vector<double> r = d.field("r", k)->values();
        x->insert(x->end(), r.begin(), r.end());
    }

    // A transformation tag of the struct v (from, to and trans checked).
    void trans(const ZorArg &v, const std::string &name, int32_t kind, const ZorArg *inverse, ZorTagList *t) const {
        const std::vector<double> M = get(&v, "trans")->values();
        // The tag holds the transform together with its inverse. The inverse is taken from the
        // host and not computed here; when it is missing or does not have 16 values, the write
        // stops with a fault.
        const std::vector<double> Mi = inverse && is_num(*inverse) ? inverse->values() : std::vector<double>();
        if (Mi.size() != 16) fail("the inverse of info." + name + " is missing");
        std::vector<double> x;
        zor_TransValues(get(&v, "from")->values()[0], get(&v, "to")->values()[0], M.data(), Mi.data(), &x);
        t->add(kind, K::type::coord_trans_struct, x.data(), static_cast<int64_t>(x.size()));
    }

    // The host's inverse named `name` (a field of the inverses), or null.
    const ZorArg *inverse(const char *name) const { return get(inverses_, name); }
    // The inverses of the HPI results come as a cell with one entry per result, at the same index
    // as in info.hpi_results. Null is no fault yet: trans raises one only if that result has a
    // coord_trans.
    const ZorArg *hpi_inverse(int64_t k) const {
        const ZorArg *c = get(inverses_, "hpi");
        return c && c->cls() == ZorClass::kCell ? c->cell(k) : nullptr;
    }

   private:
    [[noreturn]] void bad(const std::string &name, const char *what, bool one) const {
        // Gives texts such as "must be one whole number" or, for a list, "must hold whole numbers
        // only". The second call is reached for lists alone, since fail does not return.
        if (one) fail("info." + name + " must be one " + what);
        fail("info." + name + " must hold " + what + "s only");
    }

    void id(const ZorArg &v, const std::string &name, int32_t kind, ZorTagList *t) const {
        // The order of the names is the order of the five stored numbers: version, two of machid,
        // secs, usecs.
        const char *parts[] = {"version", "machid", "secs", "usecs"};
        bool ok = is_struct(&v) && v.numel() == 1, any_number = false;
        std::vector<double> w;
        for (const char *p : parts) {
            // Once ok is false the field is no longer looked up, so a value that is no single
            // struct ends the loop at the first name.
            const ZorArg *f = ok ? get(&v, p) : nullptr;
            ok = f && (f->numeric() || f->cls() == ZorClass::kLogical) && !f->complex();
            if (!ok) break;
            // Logical fields are accepted, but not when all four are logical: at least one must be
            // of a numeric class.
            any_number = any_number || f->numeric();
            const std::vector<double> x = f->values();
            w.insert(w.end(), x.begin(), x.end());
        }
        // The count is tested on the joined list: 1 + 2 + 1 + 1 values make 5. All five must also
        // be whole numbers.
        ok = ok && any_number && w.size() == 5 && all_finite(w);
        for (size_t k = 0; ok && k < w.size(); ++k) ok = std::round(w[k]) == w[k];
        if (!ok) fail("info." + name + " must be an id struct: version, machid (2), secs, usecs");
        t->add(kind, K::type::id_struct, w.data(), 5);
    }

    // A column-compressed float matrix: the nonzero values column by column
    // (rows ascending), their 0-based rows, the column starts, then nnz,
    // rows, columns and 2, as MNE stores a sparse matrix.
    void sparse(const ZorArg &v, const std::string &name, int32_t kind, ZorTagList *t) const {
        const std::vector<double> x = v.values();
        bool ok = (v.numeric() || v.cls() == ZorClass::kLogical) && v.ndims() == 2;
        const int64_t nrow = v.dim(0), ncol = v.dim(1);
        // ptr starts with 0 and grows by one entry a column, so it ends with ncol + 1 entries, the
        // last being the count of nonzero values.
        std::vector<double> vals, rows, ptr(1, 0);
        for (int64_t j = 0; ok && j < ncol; ++j) {
            for (int64_t i = 0; i < nrow; ++i) {
                // The values lie column by column, so the entry in row i of column j is at j *
                // nrow + i.
                const double e = x[static_cast<size_t>(j * nrow + i)];
                // NaN is not equal to 0, so it goes on to the finite test below and is refused
                // there.
                if (e == 0) continue;
                ok = ok && std::isfinite(e);
                vals.push_back(e);
                rows.push_back(static_cast<double>(i));
            }
            // Added for an empty column too, which then repeats the start before it. Example: a 2
            // x 3 matrix with columns (0, 5), (0, 0) and (7, 8) gives vals 5 7 8, rows 1 0 1 and
            // ptr 0 1 1 3.
            ptr.push_back(static_cast<double>(vals.size()));
        }
        if (!ok) fail("info." + name + " must be a 2-D matrix of finite numbers");
        std::vector<double> all = vals;
        all.insert(all.end(), rows.begin(), rows.end());
        all.insert(all.end(), ptr.begin(), ptr.end());
        // For the 2 x 3 example the trailer is 3 2 3 2, and the tag holds 3 + 3 + 4 + 4 = 14
        // numbers in all.
        const double trailer[4] = {static_cast<double>(vals.size()), static_cast<double>(nrow),
                                   static_cast<double>(ncol), 2};
        all.insert(all.end(), trailer, trailer + 4);
        t->add(kind, K::type::matrix_ccs | K::type::float_, all.data(), static_cast<int64_t>(all.size()));
    }

    // A reference, not a copy: the string passed to the constructor must outlive the Writer.
    const std::string &label_;
    const ZorArg *inverses_;
};

// The count of rows of a table, taken from the array's type. A row added to a table is thus
// counted at once; a plain pointer to a table does not compile here.
template <size_t N>
constexpr size_t count(const Field (&)[N]) {
    return N;
}

// ---- The channel names ----------------------------------------------------

// The names as a channel record stores them: cut to 15 characters and made
// unique as MNE makes them. Names alike after the cut get '-0', '-1', ...
// (or '-a', '-b', ... when a number is taken) behind a stem short enough for
// the whole to fit in 15 characters. *mapped: whether any name changed.
std::vector<std::string> short_names(const std::vector<std::string> &names, const Writer &w, bool *mapped) {
    // Works on a copy that is cut first and then changed in place. The given names are kept for
    // the fault text and for the comparison that sets *mapped.
    std::vector<std::string> cut = names;
    for (std::string &s : cut)
        if (s.size() > 15) s.resize(15);
    std::map<std::string, std::vector<size_t>> groups;   // sorted, as the host's unique sorts
    // The positions are added in channel order, so the first channel of a group gets -0, the next
    // -1 and so on.
    for (size_t k = 0; k < cut.size(); ++k) groups[cut[k]].push_back(k);
    for (const auto &g : groups) {
        const std::vector<size_t> &at = g.second;
        // A name that is unique after the cut stays as it is, even if it was shortened.
        if (at.size() < 2) continue;
        size_t digits = 0;
        // The digits needed for the largest number in the group: 2 to 10 alike names need one (up
        // to -9), 11 to 100 need two (up to -99).
        for (size_t p = 1; p < at.size(); p *= 10) ++digits;   // ceil(log10(count))
        // Leaves room for the hyphen and the digits. Two names that share the 15 characters
        // ABCDEFGHIJKLMNO get the 13-character stem ABCDEFGHIJKLM, and so ABCDEFGHIJKLM-0 and
        // ABCDEFGHIJKLM-1, 15 characters each.
        const std::string stem = g.first.substr(0, std::min(g.first.size(), 15 - 1 - digits));
        for (size_t idx = 0; idx < at.size(); ++idx) {
            // The name with its own number is tried first, then the 26 letters; a letter takes one
            // character, so it fits wherever a number does.
            std::vector<std::string> cands = {stem + "-" + std::to_string(idx)};
            for (char c = 'a'; c <= 'z'; ++c) cands.push_back(stem + "-" + c);
            bool placed = false;
            for (const std::string &cand : cands) {
                bool taken = false;
                // Compared with all names as they stand now, including those renamed a moment ago
                // and those of other groups. This is what keeps the result free of duplicates.
                for (const std::string &s : cut) taken = taken || s == cand;
                if (taken) continue;
                // Stored at once, so that the next channel of the group sees this form as taken.
                cut[at[idx]] = cand;
                placed = true;
                break;
            }
            if (!placed) w.fail("channel name " + names[at[idx]] + ": no unique 15-character form is left");
        }
    }
    *mapped = cut != names;
    return cut;
}

// The names with every channel name replaced by its stored form.
std::vector<std::string> map_names(std::vector<std::string> list, const std::vector<std::string> &names,
                                   const std::vector<std::string> &cut) {
    // The list is a copy and is changed in place. A name that is no channel stays as given, so a
    // bad channel or a matrix row unknown to the info is still written.
    for (std::string &s : list)
        for (size_t j = 0; j < names.size(); ++j)
            if (s == names[j]) {
                s = cut[j];
                // Stops at the match, so a name just replaced is not compared again and mapped a
                // second time.
                break;
            }
    return list;
}

// ---- The checks -------------------------------------------------------------

const char *const kChannelFields[] = {"ch_name", "logno", "kind", "range", "cal", "coil_type", "loc", "unit", "unit_mul"};
// The channels' numbers, in the order of kChannelFields without the name
// and the location.
const char *const kChannelNumbers[] = {"logno", "kind", "range", "cal", "coil_type", "unit", "unit_mul"};
// These constants index Checked::numbers and must keep the order of kChannelNumbers. kNumbers
// comes last and is therefore the count of them.
enum { kLogno, kKind, kRange, kCal, kCoilType, kUnit, kUnitMul, kNumbers };

// What check_info hands on, so that the channel records need not read those fields again. chs
// points into the info, which must stay alive as long as this is used. The numbers lie as
// numbers[field][channel], and location value i of channel j is loc[12 * j + i].
struct Checked {
    std::vector<std::string> names;
    const ZorArg *chs;
    std::vector<double> numbers[kNumbers], loc;   // a value a channel; 12 a channel
};

// Checks the fields the writers read without further tests, and stops at the first fault. The
// order counts: presence comes first, then nchan, against which the names and channels are
// measured. Optional parts such as subject_info or comps are not looked at here but when their
// tags are made.
Checked check_info(const ZorArg &info, const Writer &w) {
    if (!is_struct(&info) || info.numel() != 1) w.fail("info must be one struct (as zor_read_info returns it)");
    // These four must be there, since the lines below follow the pointers from get without a null
    // test.
    for (const char *f : {"nchan", "sfreq", "ch_names", "chs"})
        if (!info.has_field(f)) w.fail(std::string("info.") + f + " is missing");
    const ZorArg *nv = get(&info, "nchan");
    const std::vector<double> nx = nv->values();
    // Written as !(nx[0] >= 1) so that NaN is refused too, as any comparison with NaN is false.
    // The upper limit is the largest 32-bit integer, and makes the cast below well defined.
    if (!nv->numeric() || nv->complex() || nx.size() != 1 || !(nx[0] >= 1) || std::round(nx[0]) != nx[0] ||
        nx[0] > 2147483647.0)
        w.fail("info.nchan must be a positive whole number");
    const int64_t n = static_cast<int64_t>(nx[0]);
    if (!one_finite(get(&info, "sfreq")) || !(get(&info, "sfreq")->values()[0] > 0))
        w.fail("info.sfreq must be a finite positive number");
    Checked c;
    const ZorArg *names = get(&info, "ch_names");
    if (!zor_CellNames(*names, &c.names) || names->numel() != n)
        w.fail("info.ch_names must be a cell of " + std::to_string(n) + " names (info.nchan)");
    // Names must be unique because map_names and the cut match a channel by its name alone; with
    // two alike, a bad channel could not be told from its namesake.
    std::map<std::string, int> seen;
    for (const std::string &s : c.names)
        if (++seen[s] > 1) w.fail("info.ch_names holds a name twice");
    c.chs = get(&info, "chs");
    if (!is_struct(c.chs) || c.chs->numel() != n)
        w.fail("info.chs must be a struct array of " + std::to_string(n) + " channels (info.nchan)");
    // Tested once for the whole struct array, so that the loops further on can follow the field
    // pointers of each channel.
    for (const char *f : kChannelFields)
        if (!c.chs->has_field(f)) w.fail(std::string("info.chs lacks the field ") + f);
    // Every field of every channel at once, then checked channel by channel.
    std::vector<char> loc_ok, ok[kNumbers];
    bool got = c.chs->field_numbers("loc", 12, &c.loc, &loc_ok);
    // The call stands before && got, so it is made for each field even after one has failed; the
    // other way round, a failure would leave later vectors unfilled.
    for (int f = 0; f < kNumbers; ++f) got = c.chs->field_numbers(kChannelNumbers[f], 1, &c.numbers[f], &ok[f]) && got;
    if (!got) w.fail("info.chs lacks a field of the channel records");
    for (int64_t k = 0; k < n; ++k) {
        const size_t j = static_cast<size_t>(k);
        const std::string at = indexed("info.chs", k);
        const ZorArg *name = c.chs->field("ch_name", k);
        // The names are held twice in the info. They must agree channel by channel, since the
        // records take the name from ch_names and the extended blocks take it from chs.
        if (!is_char(name) || name->chars() != c.names[j])
            w.fail(at + ".ch_name differs from info.ch_names{" + std::to_string(k + 1) + "}");
        if (!loc_ok[j]) w.fail(at + ".loc must hold 12 numbers");
        for (int f = 0; f < kNumbers; ++f)
            if (!ok[f][j] || !std::isfinite(c.numbers[f][j]))
                w.fail(at + "." + kChannelNumbers[f] + " must be one finite number");
    }
    const ZorArg *bads = get(&info, "bads");
    std::vector<std::string> scratch;
    // The decoded list is thrown away: this call only finds out whether the value is a cell of
    // names. Whether the names belong to channels is not asked.
    if (!is_empty(bads) && !zor_CellNames(*bads, &scratch)) w.fail("info.bads must be a cell of channel names");
    const ZorArg *date = get(&info, "meas_date");
    // An empty date is allowed, and no date tag is then written. A date that is given needs
    // exactly two values, which zor_InfoWriteMeas counts on when it writes 2.
    if (!is_empty(date) && (!date->numeric() || date->numel() != 2 || !all_finite(date->values())))
        w.fail("info.meas_date must be [seconds microseconds] or empty");
    for (const char *f : {"highpass", "lowpass", "line_freq"}) {
        const ZorArg *v = get(&info, f);
        if (is_empty(v)) continue;
        // NaN is refused, but an infinite value passes, unlike in the one_finite checks around it.
        if (!v->numeric() || v->complex() || v->numel() != 1 || std::isnan(v->values()[0]))
            w.fail(std::string("info.") + f + " must be one number or empty");
    }
    const ZorArg *dh = get(&info, "dev_head_t");
    // Checked here in full because zor_InfoWriteMeas calls trans on it directly, past the checks
    // in value.
    if (!is_empty(dh)) {
        const ZorArg *M = get(dh, "trans");
        // The transform is stored as given: its matrix and frames must be numbers.
        if (dh->numel() != 1 || !M || M->ndims() != 2 || M->dim(0) != 4 || M->dim(1) != 4 || !is_num(*M) ||
            !get(dh, "from") || !get(dh, "to") || !one_finite(get(dh, "from")) || !one_finite(get(dh, "to")))
            w.fail("info.dev_head_t must be a struct with from, to and a 4 x 4 trans");
    }
    const ZorArg *dig = get(&info, "dig");
    if (!is_empty(dig)) {
        // The loop follows the field pointers, so the fields' presence is tested first. Once this
        // has passed, zor_InfoWriteMeas can call point_values on each point.
        bool ok = is_struct(dig) && dig->has_field("kind") && dig->has_field("ident") && dig->has_field("r");
        for (int64_t k = 0; ok && k < dig->numel(); ++k)
            ok = dig->field("r", k)->numel() == 3 && is_num(*dig->field("r", k)) && one_finite(dig->field("kind", k)) &&
                 one_finite(dig->field("ident", k));
        if (!ok) w.fail("info.dig must be a struct array of kind, ident and r (3 values)");
    }
    const ZorArg *projs = get(&info, "projs");
    if (!is_empty(projs)) {
        // A trial run: the projectors are encoded into a list that is dropped, with no channel
        // names to map, so that their faults show up with the other checks and before any tag is
        // written.
        ZorTagList none;
        zor_ProjBlock(*projs, {}, {}, "info.projs", w.label(), &none);
    }
    return c;
}

// ---- The channel records -----------------------------------------------------

// The channel records, scan numbers 1..n and the names cut (range 1 with
// reset_range), then, when a name was changed by the cut, one extended
// channel block per channel with the channel as given.
void channel_records(const Checked &c, const std::vector<std::string> &cut, bool mapped, bool reset_range,
                     const Writer &w, ZorTagList *t) {
    // Relies on check_info for the nine fields of the records. A record is 36 numbers: 20 for the
    // channel's values and 16 for the bytes of its name.
    const ZorArg &chs = *c.chs;
    const int64_t n = chs.numel();
    double rec[36];
    for (int64_t k = 0; k < n; ++k) {
        const size_t j = static_cast<size_t>(k);
        // The scan number is the channel's position from 1, whatever its scanno field says; that
        // field is stored in the extended block alone.
        rec[0] = static_cast<double>(k + 1);
        rec[1] = c.numbers[kLogno][j];
        rec[2] = c.numbers[kKind][j];
        rec[3] = reset_range ? 1 : c.numbers[kRange][j];
        rec[4] = c.numbers[kCal][j];
        rec[5] = c.numbers[kCoilType][j];
        for (size_t i = 0; i < 12; ++i) rec[6 + i] = c.loc[12 * j + i];
        rec[18] = c.numbers[kUnit][j];
        rec[19] = c.numbers[kUnitMul][j];
        const std::string &name = cut[j];
        // The last of the 16 bytes is always 0, so a name of 15 characters still ends in a zero.
        // The cast to unsigned char keeps bytes above 127 positive: byte 0xB5 goes in as 181, not
        // -75.
        for (size_t i = 0; i < 16; ++i) rec[20 + i] = i < 15 && i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
        t->add(T::ch_info, K::type::ch_info_struct, rec, 36);
    }
    // When no name was changed, the plain records hold the names in full and the extended blocks
    // are left out. The scanno field is then not read at all.
    if (!mapped) return;
    // Uses the Field rows for name, tag and number type only: the values are written without a
    // pass through Writer::value, on the strength of check_info and of the scanno test below.
    const Field ints[] = {{"scanno", T::ch_scan_no, How::kInt},  {"logno", T::ch_logical_no, How::kInt},
                          {"kind", T::ch_kind, How::kInt},       {"range", T::ch_range, How::kFloat},
                          {"cal", T::ch_cal, How::kFloat},       {"coil_type", T::ch_coil_type, How::kInt},
                          {"loc", T::ch_loc, How::kFloats},      {"unit", T::ch_unit, How::kInt},
                          {"unit_mul", T::ch_unit_mul, How::kInt}};
    for (int64_t k = 0; k < n; ++k) {
        t->start(B::ch_info);
        const ZorArg *scanno = chs.field("scanno", k);
        // scanno is not among the fields check_info asks for, so it may be missing; one_finite
        // gives false for null, and this becomes a fault with the channel's index.
        if (!one_finite(scanno)) w.fail(indexed("info.chs", k) + ".scanno must be one finite number");
        for (const Field &f : ints) {
            const std::vector<double> x = chs.field(f.name, k)->values();
            t->add(f.kind, f.how == How::kInt ? K::type::int_ : K::type::float_, x.data(), static_cast<int64_t>(x.size()));
        }
        // The name as given, uncut, which is the reason for this block: a reader can get back what
        // the 15-character record lost.
        Writer::text(t, T::ch_dacq_name, chs.field("ch_name", k)->chars());
        const ZorArg *frame = chs.field("coord_frame", k);
        // A missing or empty coord_frame is stored as a single 0, so the tag is there for each
        // channel.
        const std::vector<double> fx = is_empty(frame) ? std::vector<double>(1, 0.0) : frame->values();
        t->add(T::ch_coord_frame, K::type::int_, fx.data(), static_cast<int64_t>(fx.size()));
        t->end(B::ch_info);
    }
}

// The bad-channel block, its names stored as the channel records store them.
void bad_channels(const ZorArg &info, const std::vector<std::string> &names, const std::vector<std::string> &cut,
                  ZorTagList *t) {
    const ZorArg *bads = get(&info, "bads");
    std::vector<std::string> list;
    // Without bad channels no block is written. When names are there, they go through map_names,
    // so that they match the names in the channel records.
    if (is_empty(bads) || !zor_CellNames(*bads, &list)) return;
    t->start(B::mne_bad_channels);
    Writer::text(t, T::mne_ch_name_list, joined(map_names(list, names, cut)));
    t->end(B::mne_bad_channels);
}

// ---- The parts beyond channels and main fields ---------------------------------

const Field kEvent[] = {{"channels", T::event_channels, How::kInts}, {"list", T::event_list, How::kInts}};
// The only table here with a transform. hpi_results passes the matching inverse along with it,
// picked by the index of the result.
const Field kHpiResult[] = {{"order", T::hpi_digitization_order, How::kInts},
                            {"used", T::hpi_coils_used, How::kInts},
                            {"moments", T::hpi_coil_moments, How::kFMatrix},
                            {"goodness", T::hpi_fit_goodness, How::kFloats},
                            {"good_limit", T::hpi_fit_good_limit, How::kFloat},
                            {"dist_limit", T::hpi_fit_dist_limit, How::kFloat},
                            {"accept", T::hpi_fit_accept, How::kInt},
                            {"coord_trans", T::coord_trans, How::kTrans}};
// The nested hpi_coils are not in this table, as they are a list of structs; hpi_meas adds their
// blocks after these tags.
const Field kHpiMeas[] = {{"creator", T::creator, How::kString},      {"sfreq", T::sfreq, How::kFloat},
                          {"nchan", T::nchan, How::kInt},             {"nave", T::nave, How::kInt},
                          {"ncoil", T::hpi_ncoil, How::kInt},         {"first_samp", T::first_sample, How::kInt},
                          {"last_samp", T::last_sample, How::kInt}};
const Field kHpiCoil[] = {{"number", T::hpi_coil_no, How::kInt},
                          {"epoch", T::epoch, How::kFMatrix},
                          {"slopes", T::hpi_slopes, How::kFloats},
                          {"corr_coeff", T::hpi_corr_coeff, How::kFloats},
                          {"coil_freq", T::hpi_coil_freq, How::kFloat}};
// birthday is given as [year month day] and stored as one day number, see julian_day.
const Field kSubject[] = {{"id", T::subj_id, How::kInt},
                          {"his_id", T::subj_his_id, How::kString},
                          {"last_name", T::subj_last_name, How::kString},
                          {"first_name", T::subj_first_name, How::kString},
                          {"middle_name", T::subj_middle_name, How::kString},
                          {"birthday", T::subj_birth_day, How::kJulian},
                          {"sex", T::subj_sex, How::kInt},
                          {"hand", T::subj_hand, How::kInt},
                          {"weight", T::subj_weight, How::kFloat},
                          {"height", T::subj_height, How::kFloat}};
const Field kDevice[] = {{"type", T::device_type, How::kString},
                         {"model", T::device_model, How::kString},
                         {"serial", T::device_serial, How::kString},
                         {"site", T::device_site, How::kString}};
const Field kHelium[] = {{"he_level_raw", T::he_level_raw, How::kFloat},
                         {"helium_level", T::helium_level, How::kFloat},
                         {"orig_file_guid", T::orig_file_guid, How::kString},
                         {"meas_date", T::meas_date, How::kInts}};
const Field kSubsystem[] = {{"ncoil", T::hpi_ncoil, How::kInt}, {"event_channel", T::event_channel, How::kString}};
const Field kSubsystemCoil[] = {{"event_bits", T::event_bits, How::kInts}};
const Field kRecord[] = {{"parent_file_id", T::parent_file_id, How::kId}, {"block_id", T::block_id, How::kId},
                         {"parent_block_id", T::parent_block_id, How::kId}, {"date", T::meas_date, How::kInts},
                         {"experimenter", T::experimenter, How::kString}, {"creator", T::creator, How::kString}};
// The two HPI limits use the same tag kinds as in kHpiResult; the enclosing block tells them
// apart. Note that nchan is stored as sss_nmag here, not under the nchan kind of the main fields.
const Field kSssInfo[] = {{"job", T::sss_job, How::kInt},
                          {"frame", T::sss_frame, How::kInt},
                          {"origin", T::sss_origin, How::kFloats},
                          {"in_order", T::sss_ord_in, How::kInt},
                          {"out_order", T::sss_ord_out, How::kInt},
                          {"nchan", T::sss_nmag, How::kInt},
                          {"components", T::sss_components, How::kInts},
                          {"nfree", T::sss_nfree, How::kInt},
                          {"hpi_g_limit", T::hpi_fit_good_limit, How::kFloat},
                          {"hpi_dist_limit", T::hpi_fit_dist_limit, How::kFloat}};
const Field kSssSt[] = {{"job", T::sss_job, How::kInt},
                        {"subspcorr", T::sss_st_corr, How::kFloat},
                        {"buflen", T::sss_st_length, How::kFloat}};
// The decoupler is the one field stored in compressed form. The list of channel names that goes
// with it is added by history, since no How stands for a list of names.
const Field kSssCtc[] = {{"block_id", T::block_id, How::kId},
                         {"date", T::meas_date, How::kInts},
                         {"creator", T::creator, How::kString},
                         {"decoupler", T::decoupler_matrix, How::kSparse}};
const Field kSssCal[] = {{"cal_chans", T::sss_cal_chans, How::kIMatrix}, {"cal_corrs", T::sss_cal_corrs, How::kFMatrix}};

// The pieces of the info block beyond channels and main fields, each put
// where MNE's writer puts it, and the processing history after the block.
struct Pieces {
    // One list per place in the info block. pieces fills them before zor_InfoWriteMeas touches the
    // output, so a fault in one of them leaves the caller's list as it was. Two fields put in the
    // same list are written next to each other.
    ZorTagList id, hpi, acq, trans, proj, utc, gantry, ref, tail, history;
};

void hpi_results(const ZorArg &info, const Writer &w, ZorTagList *t) {
    const ZorArg *list = get(&info, "hpi_results");
    if (is_empty(list)) return;
    if (!is_struct(list)) w.item(list, "hpi_results");
    for (int64_t k = 0; k < list->numel(); ++k) {
        const std::string path = indexed("hpi_results", k);
        ZorTagList inner;
        // The digitized points come before the other tags of the result. They need points and not
        // a table row, as they give one tag a point.
        const ZorArg *dig = list->field("dig_points", k);
        if (!is_empty(dig)) w.points(*dig, path + ".dig_points", &inner);
        w.fields(*list, k, kHpiResult, count(kHpiResult), path, &inner, w.hpi_inverse(k));
        Writer::block(t, B::hpi_result, inner);
    }
}

void hpi_meas(const ZorArg &info, const Writer &w, ZorTagList *t) {
    const ZorArg *list = get(&info, "hpi_meas");
    if (is_empty(list)) return;
    if (!is_struct(list)) w.item(list, "hpi_meas");
    for (int64_t k = 0; k < list->numel(); ++k) {
        const std::string path = indexed("hpi_meas", k);
        ZorTagList inner;
        w.fields(*list, k, kHpiMeas, count(kHpiMeas), path, &inner);
        // The coil blocks are nested inside the block of their measurement, so they go to inner.
        // Their faults name the full path, such as info.hpi_meas(1).hpi_coils(2).epoch.
        w.list(list->field("hpi_coils", k), path + ".hpi_coils", B::hpi_coil, kHpiCoil, count(kHpiCoil), &inner);
        Writer::block(t, B::hpi_meas, inner);
    }
}

void subsystem(const ZorArg &info, const Writer &w, ZorTagList *t) {
    const ZorArg *s = get(&info, "hpi_subsystem");
    if (is_empty(s)) return;
    w.item(s, "hpi_subsystem");
    ZorTagList inner;
    w.fields(*s, 0, kSubsystem, count(kSubsystem), "hpi_subsystem", &inner);
    w.list(get(s, "hpi_coils"), "hpi_coils", B::hpi_coil, kSubsystemCoil, count(kSubsystemCoil), &inner);
    Writer::block(t, B::hpi_subsystem, inner);
}

// The compensation block: per matrix its kind, whether it is stored
// calibrated, and the named matrix (calibration undone unless it is to be
// saved calibrated), its names stored as the channel records store them.
void comps(const ZorArg &info, const std::vector<std::string> &names, const std::vector<std::string> &cut,
           const Writer &w, ZorTagList *t) {
    const ZorArg *list = get(&info, "comps");
    if (is_empty(list)) return;
    // Both fields are asked for up front, so the data pointer taken for each element below is not
    // null.
    if (!is_struct(list) || !list->has_field("ctfkind") || !list->has_field("data"))
        w.fail("info.comps must be a struct array with ctfkind and data");
    ZorTagList all;
    for (int64_t k = 0; k < list->numel(); ++k) {
        const std::string path = indexed("comps", k);
        const ZorArg *m = list->field("data", k);
        if (!is_struct(m) || m->numel() != 1 || !m->has_field("data") || !m->has_field("row_names") ||
            !m->has_field("col_names"))
            w.fail("info." + path + ".data must be a struct with data, row_names and col_names");
        const ZorArg *Dv = get(m, "data");
        // A copy, because the loop further down undoes the calibration in place; the caller's
        // matrix must not change.
        std::vector<double> D = Dv->values();
        if (!Dv->numeric() || Dv->ndims() != 2 || !all_finite(D))
            w.fail("info." + path + ".data.data must be a finite 2-D matrix");
        const int64_t nrow = Dv->dim(0), ncol = Dv->dim(1);
        // Rows and columns go through the same checks, so each is described by its name field, its
        // optional count field, the size the matrix really has and the tag kind for its names.
        struct Side {
            const char *names, *count;
            int64_t n;
            int32_t kind;
            std::vector<std::string> list;
        } sides[2] = {{"row_names", "nrow", nrow, T::mne_row_names, {}}, {"col_names", "ncol", ncol, T::mne_col_names, {}}};
        for (Side &s : sides) {
            const ZorArg *l = get(m, s.names);
            const bool empty = l->numel() == 0;
            // Either no names at all or exactly one per row or column: a 3 x 5 matrix takes 0 or 3
            // row names and 0 or 5 column names.
            if (!(zor_CellNames(*l, &s.list) || empty) || (!empty && l->numel() != s.n))
                w.fail("info." + path + ".data." + s.names + " must be a cell of " + std::to_string(s.n) + " names");
            if (empty) s.list.clear();
            const ZorArg *c = get(m, s.count);
            // nrow and ncol may be left out, but if given they must agree with the matrix. The
            // file's own counts are taken from the matrix in either case.
            if (!is_empty(c)) {
                const std::vector<double> x = c->values();
                if (x.size() != 1 || x[0] != static_cast<double>(s.n)) {
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%g", x.empty() ? NAN : x[0]);
                    w.fail("info." + path + ".data." + s.count + " is " + buf + ", but the matrix has " +
                           std::to_string(s.n));
                }
            }
        }
        const ZorArg *sc = list->field("save_calibrated", k);
        // A missing, empty or zero save_calibrated counts as false, so undoing the calibration is
        // the default.
        const bool calibrated = !is_empty(sc) && !sc->values().empty() && sc->values()[0] != 0;
        ZorTagList inner;
        w.value(list->field("ctfkind", k), path + ".ctfkind", T::mne_ctf_comp_kind, How::kInt, &inner);
        if (calibrated) {
            // The flag tag is written for calibrated matrices alone; its absence marks the values
            // as stored without calibration.
            inner.add_int(T::mne_ctf_comp_calibrated, 1);
        } else {
            // Stored as the file's calibration gives it: rowcals and colcals undone.
            std::vector<double> cals[2];
            const char *which[2] = {"rowcals", "colcals"};
            for (int r = 0; r < 2; ++r) {
                const ZorArg *v = list->field(which[r], k);
                // One factor a row, then one a column. A missing field has 0 factors and is thus
                // accepted only where the matrix has no rows or columns.
                const int64_t want = r == 0 ? nrow : ncol;
                // A missing field counts as [].
                bool ok = (!v || v->numeric()) && (v ? v->numel() : 0) == want;
                if (ok && v) cals[r] = v->values();
                ok = ok && all_finite(cals[r]);
                // A zero factor would make the reciprocal below infinite, so it is refused here.
                for (double x : cals[r]) ok = ok && x != 0;
                if (!ok)
                    w.fail("info." + path + "." + which[r] + " must hold " + std::to_string(want) +
                           " finite nonzero factors");
            }
            for (int64_t j = 0; j < ncol; ++j)
                for (int64_t i = 0; i < nrow; ++i) {
                    double &d = D[static_cast<size_t>(j * nrow + i)];
                    // Example: with a row factor of 2 and a column factor of 4, an entry of 16
                    // becomes 0.5 * 16 * 0.25 = 2. The form with two reciprocals is kept for its
                    // rounding: dividing by the product could change the last bits of the stored
                    // value.
                    d = (1 / cals[0][static_cast<size_t>(i)]) * d * (1 / cals[1][static_cast<size_t>(j)]);
                }
        }
        ZorTagList named;
        named.add_int(T::mne_nrow, static_cast<double>(nrow));
        named.add_int(T::mne_ncol, static_cast<double>(ncol));
        // Names that were left empty give no tag. The others are mapped to their stored forms, so
        // that they can be matched with the channel records.
        for (const Side &s : sides)
            if (!s.list.empty()) Writer::text(&named, s.kind, joined(map_names(s.list, names, cut)));
        named.add_matrix(T::mne_ctf_comp_data, K::type::float_, D.data(), nrow, ncol);
        // The matrix block goes inside the compensation block, after its kind and flag.
        Writer::block(&inner, B::mne_named_matrix, named);
        Writer::block(&all, B::mne_ctf_comp_data, inner);
    }
    Writer::block(t, B::mne_ctf_comp, all);
}

// The processing history: a record block per record, each with its ids,
// date, experimenter and creator, then its MaxFilter parts and IAS blocks.
void history(const ZorArg &info, const Writer &w, ZorTagList *t) {
    const ZorArg *list = get(&info, "proc_history");
    if (is_empty(list)) return;
    if (!is_struct(list)) w.fail("info.proc_history must be a struct array");
    struct Part {
        const char *name;
        int32_t block;
        const Field *table;
        size_t n;
    };
    // The order of this table is the order of the blocks in a record. Each part brings its own
    // block kind and field table, so the loop below treats them alike.
    const Part parts[] = {{"sss_info", B::sss_info, kSssInfo, count(kSssInfo)},
                          {"max_st", B::sss_st_info, kSssSt, count(kSssSt)},
                          {"sss_ctc", B::channel_decoupler, kSssCtc, count(kSssCtc)},
                          {"sss_cal", B::sss_cal, kSssCal, count(kSssCal)}};
    ZorTagList recs;
    for (int64_t k = 0; k < list->numel(); ++k) {
        const std::string path = indexed("proc_history", k);
        ZorTagList inner;
        w.fields(*list, k, kRecord, count(kRecord), path, &inner);
        const ZorArg *mx = list->field("max_info", k);
        for (const Part &p : parts) {
            const ZorArg *s = get(mx, p.name);
            // A missing max_info makes s null, and the first test then skips the part before mx is
            // followed.
            if (is_empty(s) || mx->numel() != 1) continue;
            const std::string at = path + ".max_info." + p.name;
            w.item(s, at);
            ZorTagList body;
            w.fields(*s, 0, p.table, p.n, at, &body);
            const ZorArg *chs = std::string(p.name) == "sss_ctc" ? get(s, "proj_items_chs") : nullptr;
            std::vector<std::string> ch_list;
            if (!is_empty(chs)) {
                if (!zor_CellNames(*chs, &ch_list))
                    w.fail("info." + path + ".max_info.sss_ctc.proj_items_chs must be a cell of names");
                Writer::text(&body, T::proj_item_ch_name_list, joined(ch_list));
            }
            // Unlike the records of subject or device, a part without a single value gives no
            // block.
            if (!body.kinds.empty()) Writer::block(&inner, p.block, body);
        }
        const ZorArg *ias = list->field("ias", k);
        // One empty block per element of ias: the elements are counted, but nothing of their
        // content is written.
        for (int64_t j = 0; ias && j < ias->numel(); ++j) Writer::block(&inner, B::ias, ZorTagList());
        Writer::block(&recs, B::processing_record, inner);
    }
    Writer::block(t, B::processing_history, recs);
}

Pieces pieces(const ZorArg &info, const std::vector<std::string> &names, const std::vector<std::string> &cut,
              const Writer &w) {
    // Within a list the order of the calls is the order in the file: hpi, for one, takes the
    // events, then the HPI results, then the HPI measurements.
    Pieces S;
    // The measurement's id goes out as the parent block id, the first tag inside the info block.
    w.put(info, "meas_id", T::parent_block_id, How::kId, &S.id);
    w.list(get(&info, "events"), "events", B::events, kEvent, count(kEvent), &S.hpi);
    hpi_results(info, w, &S.hpi);
    hpi_meas(info, w, &S.hpi);
    ZorTagList acq;
    w.put(info, "acq_pars", T::dacq_pars, How::kString, &acq);
    w.put(info, "acq_stim", T::dacq_stim, How::kString, &acq);
    // Both texts may be missing; the block is then left out, so no empty pair of tags appears.
    if (!acq.kinds.empty()) Writer::block(&S.acq, B::dacq_pars, acq);
    // Both transforms share one tag kind. What tells them apart in the file is their from and to
    // frames.
    w.put(info, "ctf_head_t", T::coord_trans, How::kTrans, &S.trans, w.inverse("ctf_head_t"));
    w.put(info, "dev_ctf_t", T::coord_trans, How::kTrans, &S.trans, w.inverse("dev_ctf_t"));
    w.put(info, "proj_id", T::proj_id, How::kInts, &S.proj);
    w.put(info, "proj_name", T::proj_name, How::kString, &S.proj);
    w.put(info, "utc_offset", T::utc_offset, How::kString, &S.utc);
    w.put(info, "gantry_angle", T::gantry_angle, How::kFloat, &S.gantry);
    // A custom reference of 0 (false) is not written, as MNE writes none.
    const ZorArg *ref = get(&info, "custom_ref_applied");
    const std::vector<double> rx = ref ? ref->values() : std::vector<double>();
    // Only a single 0 or false is passed over. Anything else goes to put, which writes a whole
    // number (true as 1) and raises the fault for a value of the wrong class or count.
    if (!is_empty(ref) && !((ref->numeric() || ref->cls() == ZorClass::kLogical) && rx.size() == 1 && rx[0] == 0))
        w.put(info, "custom_ref_applied", T::mne_custom_ref, How::kInt, &S.ref);
    w.put(info, "xplotter_layout", T::xplotter_layout, How::kString, &S.ref);
    w.record(info, "subject_info", B::subject, kSubject, count(kSubject), &S.tail);
    w.record(info, "device_info", B::device, kDevice, count(kDevice), &S.tail);
    w.record(info, "helium_info", B::helium, kHelium, count(kHelium), &S.tail);
    subsystem(info, w, &S.tail);
    comps(info, names, cut, w, &S.tail);
    w.put(info, "kit_system_id", T::mne_kit_system_id, How::kInt, &S.tail);
    history(info, w, &S.history);
    return S;
}

}  // namespace

// No inverses are needed, since check_info makes no transform tag. Passing here does not vouch for
// the optional parts, which are checked when zor_InfoWriteMeas builds them.
void zor_InfoWriteCheck(const ZorArg &info, const std::string &label) { check_info(info, Writer(label, nullptr)); }

// Runs in two stages: first the checks, the cut names and the pieces, then the tags in file order.
// The order of the appends below is the layout of the block, so a new field must be put at its
// place and not at the end.
void zor_InfoWriteMeas(const ZorArg &info, const ZorInfoWriteOptions &opts, const std::string &label,
                       ZorTagList *t) {
    const Writer w(label, opts.inverses);
    const Checked c = check_info(info, w);
    bool mapped = false;
    const std::vector<std::string> cut = short_names(c.names, w, &mapped);
    const Pieces S = pieces(info, c.names, cut, w);
    t->start(B::meas_info);
    t->append(S.id);
    t->append(S.hpi);
    const ZorArg *dig = get(&info, "dig");
    if (!is_empty(dig)) {   // checked with the info
        std::vector<double> x;
        for (int64_t k = 0; k < dig->numel(); ++k) Writer::point_values(*dig, k, &x);
        t->start(B::isotrak);
        for (size_t k = 0; k < x.size(); k += 5) t->add(T::dig_point, K::type::dig_point_struct, &x[k], 5);
        t->end(B::isotrak);
    }
    t->append(S.acq);
    const ZorArg *dh = get(&info, "dev_head_t");
    // Calls trans without going through value, as check_info has already tested the struct. The
    // inverse is still needed, and a missing one is a fault here.
    if (!is_empty(dh)) w.trans(*dh, "dev_head_t", T::coord_trans, w.inverse("dev_head_t"), t);
    t->append(S.trans);
    const ZorArg *projs = get(&info, "projs");
    // Gets both the given and the cut names, so that the projectors can name the channels as the
    // records do.
    if (!is_empty(projs)) zor_ProjBlock(*projs, c.names, cut, "info.projs", label, t);
    bad_channels(info, c.names, cut, t);
    w.put(info, "experimenter", T::experimenter, How::kString, t);
    w.put(info, "description", T::comment, How::kString, t);
    t->append(S.proj);
    const ZorArg *date = get(&info, "meas_date");
    if (!is_empty(date)) t->add(T::meas_date, K::type::int_, date->values().data(), 2);
    t->append(S.utc);
    t->add_int(T::nchan, static_cast<double>(c.names.size()));
    const double sfreq = get(&info, "sfreq")->values()[0];
    const ZorArg *lp = get(&info, "lowpass"), *hp = get(&info, "highpass"), *lf = get(&info, "line_freq");
    // Both limits are always written, with defaults when empty: for a sfreq of 1000, lowpass
    // becomes 500 and highpass 0. line_freq has no default and is left out instead.
    const double lowpass = is_empty(lp) ? sfreq / 2 : lp->values()[0], highpass = is_empty(hp) ? 0 : hp->values()[0];
    t->add(T::sfreq, K::type::float_, &sfreq, 1);
    t->add(T::lowpass, K::type::float_, &lowpass, 1);
    t->add(T::highpass, K::type::float_, &highpass, 1);
    if (!is_empty(lf)) t->add(T::line_freq, K::type::float_, lf->values().data(), 1);
    t->append(S.gantry);
    // A null data_type means that no data_pack tag is wanted.
    if (opts.data_type) t->add(T::data_pack, K::type::int_, opts.data_type, 1);
    t->append(S.ref);
    channel_records(c, cut, mapped, opts.reset_range, w, t);
    t->append(S.tail);
    t->end(B::meas_info);
    // The history stands after the end tag, beside the info block and not inside it.
    t->append(S.history);
}

// The short form: channel records and bad channels alone, with no enclosing info block, and the
// ranges kept as given. The full check still runs first, so sfreq and the other required fields
// must be there even though they are not written.
void zor_InfoWriteChannels(const ZorArg &info, const std::string &label, ZorTagList *t) {
    const Writer w(label, nullptr);
    const Checked c = check_info(info, w);
    bool mapped = false;
    const std::vector<std::string> cut = short_names(c.names, w, &mapped);
    channel_records(c, cut, mapped, false, w, t);
    bad_channels(info, c.names, cut, t);
}
