// Fuzz target for the FIFF commands (1 to 22) and the probes: the input's
// image bytes become a byte image; the control bytes choose the command
// number (band edges favoured), the number of outputs, the image's class and
// the other arguments. Position lists are built mostly from the positions of
// the image's own tags (found by walking its headers back to back from 0), a
// few bytes off them, or any double; lengths, counts, kinds, coil types and
// factors come from the edge values.
#include <algorithm>
#include <cmath>

#include "fuzz_common.h"

namespace {

int32_t be32(const uint8_t *p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                                static_cast<uint32_t>(p[2]) << 8 | p[3]);
}

// The positions of the tags stored back to back from offset 0, as far as
// whole headers reach.
std::vector<int64_t> walk(const std::vector<uint8_t> &img) {
    std::vector<int64_t> tags;
    int64_t p = 0;
    auto n = static_cast<int64_t>(img.size());
    while (p + 16 <= n && tags.size() < 20000) {
        tags.push_back(p);
        int64_t advance = 16 + static_cast<int64_t>(be32(img.data() + p + 8));
        if (advance <= 0) break;
        p += advance;
    }
    return tags;
}

struct Ctx {
    zf::Control &c;
    zf::Args &args;
    const std::vector<uint8_t> &img;
    const std::vector<int64_t> &tags;

    double tag_pos() {
        return tags.empty() ? 0.0 : static_cast<double>(tags[c.byte() % tags.size()]);
    }

    // A position: a real tag position, one near it, a payload start, or any
    // double.
    double position() {
        uint8_t m = c.byte();
        if (m < 110) return tag_pos();
        if (m < 150) return tag_pos() + static_cast<int8_t>(c.byte());
        if (m < 165) return tag_pos() + 16;
        if (m < 180) {
            static const double fractions[] = {0.5, 0.999999, -0.3, 1e-12, -1e-12};
            return tag_pos() + fractions[c.byte() % 5];
        }
        if (m < 195) return static_cast<double>(img.size()) - (c.byte() % 40);
        if (m < 225) return zf::special(c);
        return zf::any_double(c);
    }

    // A position list: row, column, 2-row matrix or empty.
    mxArray *position_list() {
        int n = c.byte() % 18;
        if (n == 17) n = 0;
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(position());
        switch (c.byte() % 6) {
            case 0: return args.doubles(n, 1, v);
            case 1: return args.doubles(2, (n + 1) / 2, v);
            case 2: return n == 0 ? args.doubles(0, 0, v) : args.doubles(1, n, v);
            default: return args.doubles(1, n, v);
        }
    }

    // A length for the tag listing: the image's length, a little off it, or
    // an edge value.
    double length() {
        uint8_t m = c.byte();
        double n = static_cast<double>(img.size());
        if (m < 100) return n;
        if (m < 150) return n + static_cast<int8_t>(c.byte());
        if (m < 170) return tag_pos() + (c.byte() % 20);
        return zf::any_double(c);
    }

    // A count N for commands 2 to 5: what fits, a little more, or an edge.
    double count(int width) {
        uint8_t m = c.byte();
        double fits = std::floor(static_cast<double>(img.size()) / width);
        if (m < 100) return fits;
        if (m < 160) return fits + static_cast<int8_t>(c.byte()) / 8;
        if (m < 180) return c.byte() % 8;
        return zf::any_double(c);
    }

    // Per-tag factors (command 10's CalXRnge) or other double vectors.
    mxArray *doubles_row() {
        int n = c.byte() % 18;
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(zf::any_double(c));
        return c.byte() < 200 ? args.doubles(1, n, v) : args.doubles(n, 1, v);
    }

    // Command 9's 2 x n kind/coil table, sometimes of the wrong shape.
    mxArray *kind_coil() {
        static const double kinds[] = {1, 2, 3, 0, -1, 1.9, 2.5};
        static const double coils[] = {3021, 3022, 3023, 3024, 3011, 3012, 3013, 3014, 2,
                                       3015, 3020, 3010, 3025, 2.5, 3021.7, 0};
        int n = c.byte() % 12;
        int rows = c.byte() < 230 ? 2 : c.byte() % 4;
        std::vector<double> v;
        for (int i = 0; i < n * rows; ++i) {
            uint8_t m = c.byte();
            if (m < 200)
                v.push_back(i % 2 == 0 ? kinds[m % 7] : coils[m % 16]);
            else
                v.push_back(zf::any_double(c));
        }
        return args.doubles(rows, n, v);
    }

    // The image, or a slice of it that starts at a tag's payload (how host
    // code passes commands 2 to 6 a record).
    mxArray *slice() {
        size_t from = 0;
        uint8_t m = c.byte();
        if (m < 200 && !tags.empty()) {
            int64_t p = tags[c.byte() % tags.size()] + 16 + (m < 150 ? 0 : static_cast<int8_t>(c.byte()));
            from = p < 0 ? 0 : std::min(static_cast<size_t>(p), img.size());
        }
        return args.from_bytes(mxUINT8_CLASS, img.data() + from, img.size() - from);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zf::Input in = zf::split(data, size);
    zf::Control &c = in.ctl;
    long live_before = zorhost::live_arrays();

    std::vector<uint8_t> img(in.image, in.image + in.image_n);
    uint8_t flags = c.byte();
    // Now and then the image is repeated past 10000 tags, so that the tag
    // listing's overflow path runs too.
    if ((flags & 0x3f) == 0x3f && !img.empty()) {
        std::vector<uint8_t> one = img;
        while (img.size() < 170000) img.insert(img.end(), one.begin(), one.end());
    }
    std::vector<int64_t> tags = walk(img);

    double cmd = zf::command(c, zf::command_values());
    int nlhs = c.byte() % 9;

    zf::Args args;
    Ctx x{c, args, img, tags};

    // The byte image as the host array: mostly uint8, sometimes another class
    // holding the same bytes.
    static const mxClassID image_classes[] = {mxUINT8_CLASS, mxUINT8_CLASS, mxUINT8_CLASS,
                                              mxUINT8_CLASS, mxINT8_CLASS,  mxDOUBLE_CLASS,
                                              mxINT16_CLASS, mxCHAR_CLASS,  mxSINGLE_CLASS,
                                              mxINT32_CLASS, mxLOGICAL_CLASS, mxUINT64_CLASS};
    mxClassID icls = image_classes[(flags >> 6 | (c.byte() & 0x3) << 2) % 12];
    mxArray *image = args.from_bytes(icls, img.data(), img.size(), c.byte() >= 240);

    std::vector<const mxArray *> argv = {args.scalar(cmd)};
    // The command the number selects, for choosing natural arguments.
    int k = 0;
    if (cmd < 1) k = -1;
    else if (cmd <= 22) k = static_cast<int>(std::ceil(cmd));
    else if (cmd == 23 || cmd == 24 || cmd == 25 || cmd == 26) k = static_cast<int>(cmd);

    switch (k) {
        case -1:
            argv.push_back(c.byte() < 128 ? image : args.scalar(zf::any_double(c)));
            break;
        case 1:
            argv.push_back(image);
            break;
        case 2: case 3: case 4: case 5:
            argv.push_back(c.byte() < 128 ? image : x.slice());
            if (c.byte() < 200) argv.push_back(args.scalar(x.count(k == 5 ? 2 : 4)));
            break;
        case 6:
            argv.push_back(x.slice());
            break;
        case 7:
            argv.push_back(image);
            argv.push_back(args.scalar(x.length()));
            break;
        case 9:
            argv.push_back(x.kind_coil());
            break;
        case 10:
            argv.push_back(image);
            argv.push_back(x.position_list());
            argv.push_back(x.doubles_row());
            break;
        default:
            argv.push_back(image);
            argv.push_back(x.position_list());
            break;
    }

    zf::vary_arguments(argv, args, c, 6, 10);

    zf::check_call(nlhs, argv, args, live_before);
    return 0;
}
