// The toolbox's raw-reading engine: its kernels (8-byte swap, calibrated
// samples), the scan, the read and the scattered read of its core on memory
// and file sources, and its MEX gateway as a host calls it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "zor_bigendian.h"
#include "zor_engine.h"
#include "zor_fiff_calib.h"
#include "zor_test_util.h"

namespace {

using zt::FiffImage;

// Gives the bit pattern of a double, so that the tests below can tell -0.0 from +0.0 and compare
// NaNs, which EXPECT_EQ on doubles cannot do.
uint64_t bits64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// Appends v with its highest byte first: the shift runs 56, 48, down to 0, which gives eight bytes
// in big-endian order whatever the host's own order.
void put64(std::vector<uint8_t> &b, uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

TEST(EngineKernels, EightByteSwapKeepsEveryPattern) {
    // Among these are -0.0, a quiet NaN with a payload, a NaN whose quiet bit is clear and the
    // smallest denormal. They survive only if the swap moves bits and does no floating-point
    // arithmetic.
    const uint64_t patterns[] = {0x3FF0000000000000ull, 0x8000000000000000ull,
                                 0x7FF8000000000001ull, 0xFFF0DEADBEEF0001ull,
                                 0x0000000000000001ull, 0x0123456789ABCDEFull};
    std::vector<uint8_t> img(1, 0xAA);  // odd offset: the source needs no alignment
    for (uint64_t p : patterns) put64(img, p);
    const size_t n = sizeof patterns / sizeof patterns[0];
    // One element more than is converted; its 7.0 must survive the call.
    std::vector<double> out(n + 1, 7.0);
    zor_ConvertDOUBLE(reinterpret_cast<const double *>(img.data() + 1), out.data(),
                      static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(bits64(out[i]), patterns[i]) << i;
        EXPECT_EQ(bits64(zor_SwapDouble(reinterpret_cast<const double *>(img.data() + 1 + 8 * i))),
                  patterns[i]);
    }
    EXPECT_EQ(out[n], 7.0);  // nothing past the count
    // These calls read from the 0xAA byte, one byte before the patterns, so a stray conversion
    // would change out[0]. Zero and negative counts must leave it as the first call made it.
    zor_ConvertDOUBLE(reinterpret_cast<const double *>(img.data()), out.data(), 0);
    zor_ConvertDOUBLE(reinterpret_cast<const double *>(img.data()), out.data(), -3);
    EXPECT_EQ(bits64(out[0]), patterns[0]);
}

TEST(EngineKernels, SampleTypesOfFiffTypes) {
    ZorSampleType t;
    // FIFF types 2 and 16 both map to 16-bit samples, so the mapping cannot be turned back into a
    // unique FIFF type.
    const int32_t ok[] = {2, 16, 3, 4, 5};
    const ZorSampleType want[] = {ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT32,
                                  ZOR_SAMPLE_FLOAT, ZOR_SAMPLE_DOUBLE};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(zor_SampleTypeOfFiff(ok[i], &t));
        EXPECT_EQ(t, want[i]);
    }
    // 1073741828 is 0x40000004, that is type 4 with a high bit set. It must be refused, so the
    // lookup has to compare the whole number and not just its low bits.
    for (int32_t bad : {0, 1, 6, 20, 31, -2, 1073741828}) EXPECT_FALSE(zor_SampleTypeOfFiff(bad, &t));
    EXPECT_EQ(zor_SampleWidth(ZOR_SAMPLE_INT16), 2);
    EXPECT_EQ(zor_SampleWidth(ZOR_SAMPLE_FLOAT), 4);
    EXPECT_EQ(zor_SampleWidth(ZOR_SAMPLE_DOUBLE), 8);
}

// Random stored values of a type as big-endian bytes, and the doubles they
// stand for.
void random_samples(ZorSampleType t, size_t count, std::mt19937 &rng, std::vector<uint8_t> &bytes,
                    std::vector<double> &values) {
    // Both vectors are emptied first, so a caller may pass used ones. Afterwards values[i] is the
    // exact double for the i-th stored sample in bytes.
    bytes.clear();
    values.clear();
    for (size_t i = 0; i < count; ++i) {
        // 64 random bits are drawn for each sample whatever its type; the narrower types use the
        // low part.
        uint64_t r = (static_cast<uint64_t>(rng()) << 32) | rng();
        switch (t) {
            case ZOR_SAMPLE_INT16:
                FiffImage::put16(bytes, static_cast<uint16_t>(r));
                values.push_back(static_cast<int16_t>(r));
                break;
            case ZOR_SAMPLE_INT32:
                FiffImage::put32(bytes, static_cast<uint32_t>(r));
                values.push_back(static_cast<int32_t>(r));
                break;
            case ZOR_SAMPLE_FLOAT: {
                // The bits are taken as an integer and scaled by 2^-20, so the float is finite and
                // at most 2048 in magnitude. Using random bits directly as a float could give
                // NaNs, whose products are not a firm yardstick.
                float f = std::ldexp(static_cast<float>(static_cast<int32_t>(r)), -20);
                // Samples 3, 20, 37 and so on are -0.0, so that the sign of a zero is also checked
                // through the swap, the widening and the multiplication.
                if (i % 17 == 3) f = -0.0f;
                FiffImage::putf(bytes, f);
                values.push_back(f);
                break;
            }
            case ZOR_SAMPLE_DOUBLE: {
                // Scaling by a power of two is exact here and keeps the value finite, with a
                // magnitude of at most 2^23. The double stored and the double expected are
                // therefore the same bits.
                double d = std::ldexp(static_cast<double>(static_cast<int64_t>(r)), -40);
                put64(bytes, bits64(d));
                values.push_back(d);
                break;
            }
        }
    }
}

TEST(EngineKernels, CalibratedSamplesOnEveryPathAndType) {
    std::mt19937 rng(7);
    const ZorSimdLevel best = zor_SimdLevel();
    for (ZorSampleType t : {ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT32, ZOR_SAMPLE_FLOAT, ZOR_SAMPLE_DOUBLE}) {
        // Four doubles fill a 256-bit register, so 1 and 3 channels are all tail, 4 and 32 leave
        // none, and 7 and 33 leave some.
        for (int32_t nchan : {1, 3, 4, 7, 32, 33}) {
            const int64_t nsamp = 5;
            std::vector<uint8_t> bytes;
            std::vector<double> values;
            random_samples(t, static_cast<size_t>(nchan * nsamp), rng, bytes, values);
            bytes.insert(bytes.begin(), 0x55);  // an unaligned payload
            std::vector<double> cals(nchan);
            // The factors fall strictly with c, so no two channels share one and a calibration
            // applied to the wrong channel shows. For example, c = 0 gives 1e-13 and c = 1 gives
            // about 0.67e-13.
            for (int32_t c = 0; c < nchan; ++c) cals[c] = std::ldexp(1.0 + c / 3.0, -c) * 1e-13;
            // All channels, on each path.
            for (int level = 0; level <= static_cast<int>(best); ++level) {
                std::vector<double> out(nchan * nsamp, -1.0);
                // A null pick list means all channels in stored order, so the number of
                // calibrations is nchan. The samples are interleaved: value i belongs to channel i
                // % nchan, which is how the check below finds its factor.
                zor_SetCalibratedAt(static_cast<ZorSimdLevel>(level), t,
                                    reinterpret_cast<const char *>(bytes.data() + 1), nsamp, nchan,
                                    nullptr, cals.data(), nchan, out.data());
                for (int64_t i = 0; i < nchan * nsamp; ++i)
                    ASSERT_EQ(bits64(out[i]), bits64(values[i] * cals[i % nchan]))
                        << "type " << t << " nchan " << nchan << " level " << level << " i " << i;
            }
            // Picks in any order, with repeats.
            std::vector<int32_t> picks = {nchan - 1, 0, nchan / 2, nchan - 1};
            // A calibration belongs to the place in the pick list, not to the channel: the last
            // channel is picked twice, scaled by 2.5 the first time and by 0.125 the second.
            std::vector<double> pc = {2.5, 1e-6, -3.0, 0.125};
            // The result has one row per pick and one column per sample, stored column by column,
            // so pick r of sample j is at j * picks.size() + r.
            std::vector<double> out(picks.size() * nsamp);
            zor_SetCalibrated(t, reinterpret_cast<const char *>(bytes.data() + 1), nsamp, nchan,
                              picks.data(), pc.data(), static_cast<int32_t>(picks.size()), out.data());
            for (int64_t j = 0; j < nsamp; ++j)
                for (size_t r = 0; r < picks.size(); ++r)
                    ASSERT_EQ(bits64(out[j * picks.size() + r]),
                              bits64(values[j * nchan + picks[r]] * pc[r]));
        }
    }
}

// Without picks a payload lying in the end of its own result turns into it
// in place on every path: ending exactly at the result's end (the closest
// the bytes may start to the doubles), and ending past it.
TEST(EngineKernels, CalibratedSamplesInPlace) {
    std::mt19937 rng(8);
    const ZorSimdLevel best = zor_SimdLevel();
    // This works when values are converted upwards from the first. With width w, value i + 1
    // starts at byte (8 - w) * count + w * (i + 1), which is not below 8 * (i + 1), where result i
    // ends. For int16 and count 9 the payload starts at byte 54, and the first result fills bytes
    // 0 to 7.
    for (ZorSampleType t : {ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT32, ZOR_SAMPLE_FLOAT, ZOR_SAMPLE_DOUBLE}) {
        for (int32_t nchan : {1, 3, 4, 7, 33}) {
            const int64_t nsamp = 9, count = nchan * nsamp;
            std::vector<uint8_t> bytes;
            std::vector<double> values;
            random_samples(t, static_cast<size_t>(count), rng, bytes, values);
            std::vector<double> cals(nchan);
            for (int32_t c = 0; c < nchan; ++c) cals[c] = std::ldexp(1.0 + c / 5.0, -c) * 3e-11;
            for (int level = 0; level <= static_cast<int>(best); ++level) {
                // With 0 the last payload byte is the last byte of the result. With 5 the payload
                // runs into the spare double and starts at an odd address, so the overlap is also
                // tried unaligned.
                for (int64_t past : {0, 5}) {
                    // The result's count doubles, then room for the bytes that run past it.
                    std::vector<double> buf(static_cast<size_t>(count + 1), -1.0);
                    char *end = reinterpret_cast<char *>(buf.data() + count) + past;
                    // The payload is copied into the result buffer itself, so source and
                    // destination overlap in the call. The rest of the buffer keeps -1.0 until it
                    // is overwritten.
                    std::memcpy(end - bytes.size(), bytes.data(), bytes.size());
                    zor_SetCalibratedAt(static_cast<ZorSimdLevel>(level), t, end - bytes.size(), nsamp, nchan,
                                        nullptr, cals.data(), nchan, buf.data());
                    for (int64_t i = 0; i < count; ++i)
                        ASSERT_EQ(bits64(buf[i]), bits64(values[i] * cals[i % nchan]))
                            << "type " << t << " nchan " << nchan << " level " << level << " past " << past
                            << " i " << i;
                }
            }
        }
    }
}

// ---- Scan -----------------------------------------------------------------

// A recording-like image: the file id, a few small tags, `nbuf` data
// buffers of `bufsize` bytes with a small tag after every 5th.
FiffImage recording(int nbuf, int bufsize) {
    // The file id and the four small tags take positions 0 to 4, so the first data buffer is
    // positions[5]. The gateway tests index by this, and adding a tag before the loop would shift
    // them.
    FiffImage img;
    img.file_id();
    img.tag(104, 3, {0, 0, 0, 101});           // block start
    img.tag(200, 3, {0, 0, 0, 6});             // nchan
    img.tag(105, 3, {0, 0, 0, 101});
    img.tag(104, 3, {0, 0, 0, 102});
    for (int b = 0; b < nbuf; ++b) {
        std::vector<uint8_t> payload(static_cast<size_t>(bufsize));
        // The bytes depend on both the buffer number and the offset, so neighbouring buffers
        // differ and a payload taken from the wrong place is noticed.
        for (int i = 0; i < bufsize; ++i) payload[i] = static_cast<uint8_t>(b * 31 + i);
        img.tag(300, 4, payload);
        // A small tag follows buffers 4, 9, 14 and so on, so the scan must find kept tags between
        // runs of data buffers and not merely at the ends.
        if (b % 5 == 4) img.tag(301, 3, {0, 0, 0, 1});
    }
    img.tag(105, 3, {0, 0, 0, 102});
    return img;
}

// What the scan must find, by a plain walk.
void expect_scan_matches(const ZorScan &s, const FiffImage &img, int64_t keep_max) {
    const std::vector<uint8_t> &b = img.bytes;
    // This must stop the helper when the counts differ, because the loop indexes the scan's
    // vectors by the image's tag positions.
    ASSERT_EQ(s.kind.size(), img.positions.size());
    int64_t kept = 0;
    for (size_t i = 0; i < img.positions.size(); ++i) {
        int32_t p = img.positions[i];
        // Reads one big-endian header field of the current tag: kind at offset 0, type at 4,
        // payload size at 8 and next at 12.
        auto be = [&](int off) { return static_cast<int32_t>(zor_LoadBE32(b.data() + p + off)); };
        EXPECT_EQ(s.kind[i], be(0));
        EXPECT_EQ(s.type[i], be(4));
        EXPECT_EQ(s.size[i], be(8));
        EXPECT_EQ(s.next[i], be(12));
        EXPECT_EQ(s.fpos[i], p);
        // Data buffers, kind 300, are left out whatever their size, and other tags are kept when
        // their payload is within the limit. With a limit of 3, the tags with 4-byte payloads are
        // therefore listed but not kept.
        bool keep = be(0) != 300 && be(8) <= keep_max;
        if (keep) {
            // bpos is the offset of a tag's header within the kept bytes. Kept tags lie there one
            // after another in file order, 16 header bytes and then the payload, so a 4-byte tag
            // moves the next one on by 20.
            ASSERT_EQ(s.bpos[i], kept);
            EXPECT_EQ(0, std::memcmp(s.kept.data() + kept, b.data() + p, 16 + be(8)));
            kept += 16 + be(8);
        } else {
            EXPECT_EQ(s.bpos[i], -1);
        }
    }
    EXPECT_EQ(static_cast<int64_t>(s.kept.size()), kept);
}

// A temporary file holding bytes, removed with the object.
struct TempFile {
    std::string path;
    explicit TempFile(const std::vector<uint8_t> &bytes) {
        // mkstemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to the literal.
        char name[] = "/tmp/zor_engine_testXXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp");
        path = name;
        size_t off = 0;
        // write may take fewer bytes than asked, so the loop goes on from the bytes already
        // written.
        while (off < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
            if (w <= 0) break;
            off += static_cast<size_t>(w);
        }
        ::close(fd);
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(EngineScan, ListsEveryTagOfMemoryAndFileAlike) {
    // Tiny buffers (many tags a window, windows ending inside tags; 7 MB of
    // them, so that windows grow large enough to be read in slices side by
    // side) and large ones (hopped over), and a small keep limit.
    for (auto shape : {std::pair<int, int>{40000, 24}, {180000, 24}, {30, 300000}, {7, 70000}}) {
        FiffImage img = recording(shape.first, shape.second);
        // 2^53 is far above these payloads, so no small tag is dropped for its size. The limit 3
        // lies just under the 4-byte payloads and exercises the other branch.
        for (int64_t keep_max : {int64_t(1) << 53, int64_t(3)}) {
            ZorSource mem;
            mem.set_memory(reinterpret_cast<const char *>(img.bytes.data()),
                           static_cast<int64_t>(img.bytes.size()), "/x/mem.fif");
            ZorScan s;
            ZorEngineError err;
            ASSERT_TRUE(zor_EngineScan(mem, keep_max, &s, &err)) << err.message;
            expect_scan_matches(s, img, keep_max);
            // Zero in cut means that no tag is cut short, and zero in tail that no bytes are left
            // after the last whole tag.
            EXPECT_EQ(s.cut, 0);
            EXPECT_EQ(s.tail, 0);

            // Declared before the source that opens it, so the source is destroyed first and the
            // file is removed afterwards.
            TempFile tf(img.bytes);
            ZorSource file;
            ASSERT_TRUE(file.open_file(tf.path, &err)) << err.message;
            ZorScan sf;
            ASSERT_TRUE(zor_EngineScan(file, keep_max, &sf, &err)) << err.message;
            // The memory scan was checked against the plain walk above, so equality with it is
            // enough to check the file scan, including the kept bytes.
            EXPECT_EQ(sf.kind, s.kind);
            EXPECT_EQ(sf.fpos, s.fpos);
            EXPECT_EQ(sf.bpos, s.bpos);
            EXPECT_EQ(sf.kept, s.kept);
        }
    }
}

TEST(EngineScan, CutPayloadTailAndNegativeSize) {
    FiffImage img = recording(3, 100);
    std::vector<uint8_t> whole = img.bytes;
    // The image ends with a 100-byte buffer (116 bytes with its header) and a 4-byte tag (20
    // bytes). Dropping 15 bytes leaves 5 bytes of the last header, so that tag is not listed and
    // the tail is 5. Dropping 70 removes the last tag and 50 bytes of the buffer, which stays
    // listed as cut.
    struct Case {
        size_t drop;       // bytes cut off the end
        int64_t cut_tags;  // tags listed
        bool cut;
        int64_t tail;
    };
    const size_t n = img.positions.size();
    const Case cases[] = {
        {0, static_cast<int64_t>(n), false, 0},
        {1, static_cast<int64_t>(n), true, 0},     // inside the last tag's payload
        {16 + 4 - 5, static_cast<int64_t>(n) - 1, false, 5},  // inside the last header
        {4 + 16 + 50, static_cast<int64_t>(n) - 1, true, 0},  // inside the last buffer
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> b(whole.begin(), whole.end() - static_cast<long>(c.drop));
        ZorSource src;
        src.set_memory(reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()), "cut.fif");
        ZorScan s;
        ZorEngineError err;
        ASSERT_TRUE(zor_EngineScan(src, int64_t(1) << 53, &s, &err)) << err.message;
        EXPECT_EQ(static_cast<int64_t>(s.kind.size()), c.cut_tags) << c.drop;
        // cut is the one-based number of the cut tag and 0 if there is none. A cut tag is the last
        // one listed, so its number equals the count of tags.
        EXPECT_EQ(s.cut, c.cut ? c.cut_tags : 0) << c.drop;
        EXPECT_EQ(s.tail, c.tail) << c.drop;
        // A cut tag is listed but not kept, even where its size is within the limit, because its
        // payload is incomplete.
        if (c.cut) EXPECT_EQ(s.bpos.back(), -1);
    }
    // A negative size: zor:badStructure naming the file and the byte.
    std::vector<uint8_t> bad = whole;
    // The size field is at bytes 8 to 11 of this tag's header. All four are rewritten on each
    // pass, so the same image serves for each value.
    int32_t p = img.positions[2];
    // -16 is the worst case for a walk: together with the 16-byte header it makes a step of zero,
    // and a scan that did not refuse it would stay on the same tag forever.
    for (int32_t v : {-1, -16, INT32_MIN}) {
        for (int k = 0; k < 4; ++k) bad[p + 8 + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * k));
        ZorSource src;
        src.set_memory(reinterpret_cast<const char *>(bad.data()), static_cast<int64_t>(bad.size()), "/d/neg.fif");
        ZorScan s;
        ZorEngineError err;
        EXPECT_FALSE(zor_EngineScan(src, 0, &s, &err));
        // The message names the file without its directories, neg.fif and not /d/neg.fif, and
        // gives the position of the tag's header and not of the size field.
        EXPECT_EQ(err.id, "zor:badStructure");
        EXPECT_EQ(err.message, "neg.fif: the tag at byte " + std::to_string(p) +
                                   " has a negative size (" + std::to_string(v) + ")");
    }
    // Shorter than a header: all tail.
    ZorSource tiny;
    // Nine bytes cannot hold a 16-byte header. This is no error: no tag is listed and all nine
    // bytes count as tail.
    tiny.set_memory(reinterpret_cast<const char *>(whole.data()), 9, "t.fif");
    ZorScan s;
    ZorEngineError err;
    ASSERT_TRUE(zor_EngineScan(tiny, 0, &s, &err));
    EXPECT_TRUE(s.kind.empty());
    EXPECT_EQ(s.tail, 9);
}

TEST(EngineScan, MissingFileIsNamed) {
    ZorSource src;
    ZorEngineError err;
    EXPECT_FALSE(src.open_file("/nonexistent/dir/raw.fif", &err));
    EXPECT_EQ(err.id, "zor:fileNotFound");
    EXPECT_EQ(err.message.rfind("raw.fif: cannot be opened", 0), 0u) << err.message;
    // A directory exists and on Linux can even be opened for reading, so a successful open alone
    // does not prove that the source is a usable file.
    EXPECT_FALSE(src.open_file("/tmp", &err));
    EXPECT_EQ(err.id, "zor:fileNotFound");
}

// ---- Read -----------------------------------------------------------------

// A two-part recording of nchan channels in memory: each part's buffers of
// `per` samples (type t) with a skip between, and the segment table.
struct Recording {
    int32_t nchan;
    ZorSampleType t;
    std::vector<std::vector<uint8_t>> parts;
    std::vector<double> segs;            // 7 x nseg
    std::vector<double> truth;           // nchan x n, raw values (zeros in skips)
    int64_t n = 0;

    // One call appends one table entry, its seven values in the order of the ZOR_SEG_ fields. pos
    // is the payload's byte position in its part, or -1 for a skip, and part counts from 1.
    void add_seg(double first, double n_, double have, double pos, double type, double width,
                 double part) {
        for (double v : {first, n_, have, pos, type, width, part}) segs.push_back(v);
    }
};

Recording make_recording(ZorSampleType t, int32_t nchan, int per, int nbuf, std::mt19937 &rng) {
    Recording r;
    r.nchan = nchan;
    r.t = t;
    // Indexed by the sample type, so the order here must follow the values of ZorSampleType:
    // int16, int32, float, double.
    const int fifftype[] = {2, 3, 4, 5};
    for (int part = 1; part <= 2; ++part) {
        FiffImage img;
        img.file_id();
        for (int b = 0; b < nbuf; ++b) {
            // The skip lies between the first two buffers of part 2. With 10 samples per buffer
            // and 6 buffers per part, part 1 covers samples 0 to 59, the next buffer 60 to 69, and
            // the skip 70 to 79; the recording has 130 samples in all.
            if (part == 2 && b == 1) {
                // A skip of one buffer's length: zeros.
                r.add_seg(static_cast<double>(r.n), per, per, -1, 0, 0, part);
                // (NaN marks the skip's samples, which read as +0.)
                r.truth.resize(r.truth.size() + static_cast<size_t>(per * nchan), std::nan(""));
                r.n += per;
            }
            std::vector<uint8_t> bytes;
            std::vector<double> values;
            random_samples(t, static_cast<size_t>(per * nchan), rng, bytes, values);
            int32_t pos = img.tag(300, fifftype[t], bytes);
            // tag returns the position of the header, while the table needs the payload, which
            // starts 16 bytes later. first is the running sample number, so the entries follow one
            // another without gaps across both parts.
            r.add_seg(static_cast<double>(r.n), per, per, pos + 16, fifftype[t], zor_SampleWidth(t), part);
            r.truth.insert(r.truth.end(), values.begin(), values.end());
            r.n += per;
        }
        r.parts.push_back(img.bytes);
    }
    return r;
}

struct Sources {
    std::vector<ZorSource> owned;
    std::vector<const ZorSource *> ptrs;
    // owned gets its full size at once because ptrs holds the addresses of its elements; letting
    // it grow later would invalidate them. Tests may reopen an element as a file, and ptrs then
    // still leads to it.
    explicit Sources(const Recording &r) : owned(r.parts.size()) {
        for (size_t k = 0; k < r.parts.size(); ++k) {
            owned[k].set_memory(reinterpret_cast<const char *>(r.parts[k].data()),
                                static_cast<int64_t>(r.parts[k].size()), "part" + std::to_string(k + 1) + ".fif");
            ptrs.push_back(&owned[k]);
        }
    }
};

bool read_range(const Recording &r, const Sources &src, int64_t start, int64_t stop,
                const std::vector<int32_t> &picks, const std::vector<double> &cals,
                std::vector<double> *out, ZorEngineError *err, int threads = 0) {
    // Runs the engine's two steps as a caller must: the plan checks the table and the request and
    // gives the result's size, then the run fills a buffer of that size. False from either step
    // leaves the reason in err.
    ZorReadRequest req;
    req.set_table(r.segs.data(), static_cast<int64_t>(r.segs.size() / ZOR_SEG_FIELDS));
    req.nchan = r.nchan;
    req.picks = picks;
    // The request takes a pointer to the calibrations, so the caller's vector has to live until
    // this function returns.
    req.cals = cals.data();
    req.ncals = static_cast<int64_t>(cals.size());
    req.start = start;
    req.stop = stop;
    ZorReadPlan plan;
    if (!zor_EnginePlanRead(src.ptrs, req, &plan, err)) return false;
    out->assign(static_cast<size_t>(plan.npick * plan.ncols), 0.0);
    return zor_EngineRunRead(src.ptrs, plan, out->data(), threads, err);
}

TEST(EngineRead, EveryTypeAcrossBuffersSkipsAndParts) {
    std::mt19937 rng(11);
    for (ZorSampleType t : {ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT32, ZOR_SAMPLE_FLOAT, ZOR_SAMPLE_DOUBLE}) {
        for (int per : {1, 10, 257}) {
            Recording r = make_recording(t, 5, per, 6, rng);
            Sources src(r);
            std::vector<double> cals = {1e-13, 2.0, 0.5, -1.0, 3e-6};
            // These are the whole recording, its first and last sample, an empty range, and a
            // range that starts and ends inside a buffer where the buffer length allows it. With
            // 10 samples per buffer the last is 5 to 127 of 130.
            std::vector<std::pair<int64_t, int64_t>> ranges = {{0, r.n}, {0, 1}, {r.n - 1, r.n}, {3, 3},
                                                               {per / 2, r.n - per / 3}};
            for (int k = 0; k < 20; ++k) {
                // stop is exclusive and may equal r.n, hence the + 1 for b. Taking the minimum and
                // maximum puts the two in order, and equal draws give another empty range.
                int64_t a = static_cast<int64_t>(rng() % r.n), b = static_cast<int64_t>(rng() % (r.n + 1));
                ranges.push_back({std::min(a, b), std::max(a, b)});
            }
            for (auto range : ranges) {
                for (bool all : {true, false}) {
                    std::vector<int32_t> picks;
                    std::vector<double> pc = cals;
                    if (!all) {
                        // Picks count from 0 in the engine's core. Channel 4 is asked for twice
                        // and out of order, and the calibrations are rearranged with the picks
                        // because they go by place in the list.
                        picks = {4, 0, 4, 2};
                        pc = {cals[4], cals[0], cals[4], cals[2]};
                    }
                    std::vector<double> out;
                    ZorEngineError err;
                    ASSERT_TRUE(read_range(r, src, range.first, range.second, picks, pc, &out, &err)) << err.message;
                    size_t np = all ? 5 : picks.size();
                    ASSERT_EQ(out.size(), np * static_cast<size_t>(range.second - range.first));
                    for (int64_t j = range.first; j < range.second; ++j)
                        for (size_t q = 0; q < np; ++q) {
                            int32_t c = all ? static_cast<int32_t>(q) : picks[q];
                            double v = r.truth[j * 5 + c];
                            // A skip must read as +0 and not as zero times the calibration:
                            // channel 3 has the factor -1.0, and 0 * -1.0 would be -0.0, whose
                            // bits differ from 0.
                            ASSERT_EQ(bits64(out[(j - range.first) * np + q]),
                                      std::isnan(v) ? 0u : bits64(v * pc[q]))
                                << "type " << t << " per " << per << " sample " << j;
                        }
                }
            }
        }
    }
}

TEST(EngineRead, ThreadsGiveTheSameResult) {
    std::mt19937 rng(5);
    Recording r = make_recording(ZOR_SAMPLE_FLOAT, 64, 1000, 20, rng);  // 10 MB of samples
    Sources src(r);
    std::vector<double> cals(64, 1.5e-7);
    std::vector<double> one, many;
    ZorEngineError err;
    // The range begins 7 samples into the first buffer and stops 3 before the end of the last, so
    // the work does not divide at whole buffers.
    ASSERT_TRUE(read_range(r, src, 7, r.n - 3, {}, cals, &one, &err, 1));
    ASSERT_TRUE(read_range(r, src, 7, r.n - 3, {}, cals, &many, &err, 8));
    ASSERT_TRUE(read_range(r, src, 7, r.n - 3, {}, cals, &many, &err, 0));
    EXPECT_EQ(one, many);
}

// Files read into the result in place (all channels, stored values
// narrower than doubles), or through a buffer where the rule refuses it
// (picks; doubles between buffer headers; one-value buffers whose headers
// outweigh their doubles; a skip between two buffers), give the values of
// the same bytes read from memory, which never go in place.
TEST(EngineRead, FileReadsInPlaceEqualMemoryReads) {
    std::mt19937 rng(13);
    struct Shape {
        ZorSampleType t;
        int32_t nchan;
        int per;
        bool in_place;   // whether a whole read puts some group in place
    };
    // Compare the stored bytes of one buffer, header included, with its doubles. 32 float channels
    // with one sample take 128 + 16 = 144 bytes against 256, so the bytes fit in the result. 3
    // channels take 12 + 16 = 28 against 24, and one int16 takes 18 against 8, so they do not.
    // Doubles fill the result by themselves, which leaves no room for headers.
    const Shape shapes[] = {
        {ZOR_SAMPLE_INT16, 5, 257, true}, {ZOR_SAMPLE_INT32, 5, 10, true}, {ZOR_SAMPLE_FLOAT, 64, 1000, true},
        {ZOR_SAMPLE_FLOAT, 32, 1, true},  {ZOR_SAMPLE_FLOAT, 3, 1, false},   {ZOR_SAMPLE_DOUBLE, 5, 10, false},
        {ZOR_SAMPLE_INT16, 1, 1, false},
    };
    for (const Shape &sh : shapes) {
        Recording r = make_recording(sh.t, sh.nchan, sh.per, 20, rng);
        TempFile f1(r.parts[0]), f2(r.parts[1]);
        // files starts as a memory source like mem; opening the temporary files then replaces both
        // parts, while the table and the pointers stay the same.
        Sources mem(r), files(r);
        ZorEngineError err;
        ASSERT_TRUE(files.owned[0].open_file(f1.path, &err));
        ASSERT_TRUE(files.owned[1].open_file(f2.path, &err));
        std::vector<double> cals(static_cast<size_t>(sh.nchan));
        for (int32_t c = 0; c < sh.nchan; ++c) cals[c] = (1 + c % 7) * 1e-7;
        // Whether the plan of a whole read puts any group in place.
        ZorReadRequest req;
        req.set_table(r.segs.data(), static_cast<int64_t>(r.segs.size() / ZOR_SEG_FIELDS));
        req.nchan = sh.nchan;
        req.cals = cals.data();
        req.ncals = sh.nchan;
        req.start = 0;
        req.stop = r.n;
        ZorReadPlan plan;
        ASSERT_TRUE(zor_EnginePlanRead(files.ptrs, req, &plan, &err)) << err.message;
        // The plan is examined directly because the values would come out equal either way.
        // Without this check the in-place path could fall out of use and the comparisons below
        // would still pass.
        bool any = false;
        for (const ZorReadPlan::Group &g : plan.groups) any = any || g.in_place;
        EXPECT_EQ(any, sh.in_place) << "type " << sh.t << " nchan " << sh.nchan << " per " << sh.per;
        // The third range starts at a buffer boundary and ends one sample into another buffer:
        // with 257 samples per buffer it runs from 257 to 772, and the buffer it ends in starts at
        // 771.
        std::vector<std::pair<int64_t, int64_t>> ranges = {{0, r.n}, {1, r.n - 1}, {sh.per, 3 * sh.per + 1}};
        for (int k = 0; k < 6; ++k) {
            int64_t a = static_cast<int64_t>(rng() % r.n), b = static_cast<int64_t>(rng() % (r.n + 1));
            ranges.push_back({std::min(a, b), std::max(a, b)});
        }
        for (auto range : ranges) {
            for (int threads : {1, 0}) {
                for (bool all : {true, false}) {
                    std::vector<int32_t> picks;
                    std::vector<double> pc = cals;
                    if (!all) {
                        // Picks force the buffered path for files. With a single channel both
                        // entries are channel 0, so the repeat is tried as well.
                        picks = {sh.nchan - 1, 0};
                        pc = {cals[sh.nchan - 1], cals[0]};
                    }
                    std::vector<double> a, b;
                    ASSERT_TRUE(read_range(r, mem, range.first, range.second, picks, pc, &a, &err, threads));
                    ASSERT_TRUE(read_range(r, files, range.first, range.second, picks, pc, &b, &err, threads))
                        << err.message;
                    ASSERT_EQ(a.size(), b.size());
                    for (size_t i = 0; i < a.size(); ++i)
                        ASSERT_EQ(bits64(a[i]), bits64(b[i])) << "type " << sh.t << " nchan " << sh.nchan << " per "
                                                              << sh.per << " range " << range.first << ".."
                                                              << range.second << " value " << i;
                }
            }
        }
    }
}

TEST(EngineRead, HostileTablesAreRefused) {
    std::mt19937 rng(3);
    Recording r0 = make_recording(ZOR_SAMPLE_INT16, 3, 10, 3, rng);
    const double nan = std::nan("");
    // Each case spoils one number of an otherwise valid table, so the error can come from that
    // field alone. For example, width 4 contradicts type 2, whose samples have 2 bytes, and parts
    // 0 and 3 lie on either side of the valid 1 and 2.
    struct Case {
        int entry, field;
        double value;
        const char *id;
    };
    const Case cases[] = {
        {0, ZOR_SEG_POS, 1e9, "zor:truncated"},           // past the end of the part
        {0, ZOR_SEG_HAVE, 4, "zor:truncated"},            // a cut buffer, read past its samples
        {0, ZOR_SEG_HAVE, 11, "zor:badArgument"},         // more than it covers
        {0, ZOR_SEG_POS, 3.5, "zor:badArgument"},
        {0, ZOR_SEG_TYPE, 6, "zor:unsupportedType"},
        {0, ZOR_SEG_WIDTH, 4, "zor:unsupportedType"},
        {0, ZOR_SEG_PART, 3, "zor:badArgument"},
        {0, ZOR_SEG_PART, 0, "zor:badArgument"},
        {0, ZOR_SEG_FIRST, nan, "zor:badArgument"},
        {0, ZOR_SEG_N, 2.5, "zor:badArgument"},
        {1, ZOR_SEG_N, 1e300, "zor:badArgument"},
    };
    for (const Case &c : cases) {
        Recording r = r0;
        // Entries lie one after another with ZOR_SEG_FIELDS numbers each, so the field is the fast
        // index. The recording is copied for each case, which keeps r0 intact.
        r.segs[c.entry * ZOR_SEG_FIELDS + c.field] = c.value;
        Sources src(r);
        std::vector<double> out;
        ZorEngineError err;
        EXPECT_FALSE(read_range(r, src, 0, r.n, {}, {1, 1, 1}, &out, &err))
            << c.entry << " " << c.field << " " << c.value;
        EXPECT_EQ(err.id, c.id) << c.field << " " << c.value << ": " << err.message;
        EXPECT_EQ(err.message.find("part"), 0u) << err.message;  // names a part's file
    }
    // A cut buffer read only as far as its samples go is fine.
    Recording r = r0;
    // The entry still covers 10 samples but holds 4. Samples 0 to 3 can be read; the same cut is
    // refused above, where the request reaches beyond them.
    r.segs[0 * ZOR_SEG_FIELDS + ZOR_SEG_HAVE] = 4;
    Sources src(r);
    std::vector<double> out;
    ZorEngineError err;
    EXPECT_TRUE(read_range(r, src, 0, 4, {}, {1, 1, 1}, &out, &err)) << err.message;
    // Requests out of range.
    EXPECT_FALSE(read_range(r, src, 0, 4, {3}, {1}, &out, &err));
    EXPECT_EQ(err.id, "zor:badArgument");
    // Without picks all three channels are read and each needs its calibration, so two are
    // refused.
    EXPECT_FALSE(read_range(r, src, 0, 4, {}, {1, 1}, &out, &err));
    EXPECT_EQ(err.id, "zor:badArgument");
    EXPECT_FALSE(read_range(r, src, 5, 4, {}, {1, 1, 1}, &out, &err));
    EXPECT_EQ(err.id, "zor:badArgument");
    // Past the table's end: zeros (the toolbox checks the recording's range).
    EXPECT_TRUE(read_range(r, src, r.n, r.n + 5, {}, {1, 1, 1}, &out, &err));
    // Five samples of three channels give 15 values. The table has no entry for them, so they read
    // as zeros.
    EXPECT_EQ(out, std::vector<double>(15, 0.0));
}

TEST(EngineRead, FileSourceAndAFileCutWhileOpen) {
    std::mt19937 rng(9);
    Recording r = make_recording(ZOR_SAMPLE_DOUBLE, 4, 100, 4, rng);
    TempFile f1(r.parts[0]), f2(r.parts[1]);
    Sources mem(r);
    Sources files(r);
    ZorEngineError err;
    ASSERT_TRUE(files.owned[0].open_file(f1.path, &err));
    ASSERT_TRUE(files.owned[1].open_file(f2.path, &err));
    std::vector<double> a, b;
    std::vector<double> cals = {1, 2, 3, 4};
    ASSERT_TRUE(read_range(r, mem, 0, r.n, {}, cals, &a, &err));
    ASSERT_TRUE(read_range(r, files, 0, r.n, {}, cals, &b, &err)) << err.message;
    EXPECT_EQ(a, b);
    // The file shrinks after the plan was checked: an error, not a crash.
    ZorReadRequest req;
    req.set_table(r.segs.data(), static_cast<int64_t>(r.segs.size() / ZOR_SEG_FIELDS));
    req.nchan = 4;
    req.cals = cals.data();
    req.ncals = 4;
    req.start = 0;
    req.stop = r.n;
    ZorReadPlan plan;
    ASSERT_TRUE(zor_EnginePlanRead(files.ptrs, req, &plan, &err));
    // The plan was made with the full length, so the run has to notice the short read itself. Each
    // buffer of this part has 3200 payload bytes, so the 100 bytes left do not hold even the
    // first.
    ASSERT_EQ(0, ::truncate(f2.path.c_str(), 100));
    std::vector<double> out(static_cast<size_t>(plan.npick * plan.ncols));
    EXPECT_FALSE(zor_EngineRunRead(files.ptrs, plan, out.data(), 0, &err));
    EXPECT_EQ(err.id, "zor:truncated");
}

TEST(EngineSource, ScatteredReadsOfMemoryAndFileAlike) {
    // 3000 places of 1 to 40 bytes (more than one system call takes), a
    // guard byte after each, read from byte 17 on; then places that run past
    // the file's end, which get the bytes there are.
    std::mt19937 rng(31);
    std::vector<char> bytes(100000);
    for (char &c : bytes) c = static_cast<char>(rng());
    TempFile tf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ZorSource mem, file;
    mem.set_memory(bytes.data(), static_cast<int64_t>(bytes.size()), "/x/mem.stc");
    ZorEngineError err;
    ASSERT_TRUE(file.open_file(tf.path, &err)) << err.message;
    // From 17 the places, on average about 20 bytes long, fit well inside the 100000 bytes. From
    // 99000 there are 1000 bytes left for about 61000 asked, so the read ends early and most
    // places stay untouched.
    for (int64_t pos : {int64_t(17), int64_t(99000)}) {
        std::vector<int64_t> len(3000);
        std::vector<size_t> at(len.size());
        size_t total = 0;
        for (size_t k = 0; k < len.size(); ++k) {
            len[k] = 1 + static_cast<int64_t>(rng() % 40);
            at[k] = total;
            // The + 1 leaves a guard byte after each place. Places are contiguous in the file but
            // not in memory, which is what makes the read scattered.
            total += static_cast<size_t>(len[k]) + 1;
        }
        // The guards are taken off the total because they are not read from the source. The result
        // is then limited to the bytes that remain after pos.
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(total - len.size()),
                                               static_cast<int64_t>(bytes.size()) - pos);
        for (const ZorSource *src : {&mem, &file}) {
            std::vector<char> out(total, '\x5a');
            std::vector<char *> dst(len.size());
            for (size_t k = 0; k < len.size(); ++k) dst[k] = out.data() + at[k];
            ASSERT_EQ(src->read_scattered(pos, dst.data(), len.data(), static_cast<int64_t>(len.size())), want);
            // from follows the position in the source and does not advance over guards. It is
            // compared with pos + want before bytes is indexed, so the check itself does not read
            // past the end.
            int64_t from = pos;
            for (size_t k = 0; k < len.size(); ++k) {
                for (int64_t j = 0; j < len[k]; ++j, ++from)
                    ASSERT_EQ(out[at[k] + static_cast<size_t>(j)], from < pos + want ? bytes[from] : '\x5a')
                        << src->name() << " place " << k;
                ASSERT_EQ(out[at[k] + static_cast<size_t>(len[k])], '\x5a') << "a guard byte written";
            }
        }
    }
}

// ---- Blocks (epochs data) ---------------------------------------------------

TEST(EngineBlocks, EpochsTurnedAndCalibratedOnEveryType) {
    std::mt19937 rng(21);
    // Indexed by the sample type, as in make_recording, and bound to the same enum order.
    const int fifftype[] = {2, 3, 4, 5};
    for (ZorSampleType t : {ZOR_SAMPLE_INT16, ZOR_SAMPLE_INT32, ZOR_SAMPLE_FLOAT, ZOR_SAMPLE_DOUBLE}) {
        const int64_t nblock = 7, nrow = 5, ncol = 33;
        std::vector<uint8_t> bytes;
        std::vector<double> values;
        random_samples(t, static_cast<size_t>(nblock * nrow * ncol), rng, bytes, values);
        bytes.insert(bytes.begin(), 3, 0xEE);   // the data start at byte 3
        std::vector<double> cals = {1e-13, 2.0, -0.5, 3e-6, 1.0};
        ZorSource src;
        src.set_memory(reinterpret_cast<const char *>(bytes.data()), static_cast<int64_t>(bytes.size()), "e-epo.fif");
        ZorBlocksRequest req;
        req.pos = 3;
        req.nblock = nblock;
        req.nrow = nrow;
        req.ncol = ncol;
        req.fiff_type = fifftype[t];
        req.cals = cals.data();
        req.ncals = nrow;
        ZorEngineError err;
        ASSERT_TRUE(zor_EngineCheckBlocks(src, req, &err)) << err.message;
        // Several threads must fill the same result as one. Each pass starts from a fresh buffer
        // of -7.0, so a value left unwritten shows.
        for (int threads : {1, 3}) {
            std::vector<double> out(static_cast<size_t>(nblock * nrow * ncol), -7.0);
            ASSERT_TRUE(zor_EngineRunBlocks(src, req, out.data(), threads, &err)) << err.message;
            // Stored data run through the columns fastest, then rows, then blocks; the result runs
            // through the rows fastest, with the blocks side by side. For b = 1, r = 2, j = 3 the
            // value stored at (5 + 2) * 33 + 3 = 234 lands at (33 + 3) * 5 + 2 = 182, scaled by
            // cals[2].
            for (int64_t b = 0; b < nblock; ++b)
                for (int64_t r = 0; r < nrow; ++r)
                    for (int64_t j = 0; j < ncol; ++j)
                        ASSERT_EQ(bits64(out[(b * ncol + j) * nrow + r]),
                                  bits64(values[(b * nrow + r) * ncol + j] * cals[r]));
        }
        // One value too many, a bad type, calibrations that do not match.
        ZorBlocksRequest bad = req;
        // One more column makes 7 * 5 * 34 = 1190 values where 1155 are stored.
        bad.ncol = ncol + 1;
        EXPECT_FALSE(zor_EngineCheckBlocks(src, bad, &err));
        EXPECT_EQ(err.id, "zor:truncated");
        bad = req;
        // Multiplied by 5 rows and 33 columns this overflows 64 bits. The check has to refuse it
        // as too long and must not work with a wrapped product, which could look small enough.
        bad.nblock = INT64_MAX / 2;
        EXPECT_FALSE(zor_EngineCheckBlocks(src, bad, &err));
        EXPECT_EQ(err.id, "zor:truncated");
        bad = req;
        bad.fiff_type = 6;
        EXPECT_FALSE(zor_EngineCheckBlocks(src, bad, &err));
        EXPECT_EQ(err.id, "zor:unsupportedType");
        bad = req;
        // There are five rows, and each row needs its own calibration.
        bad.ncals = 4;
        EXPECT_FALSE(zor_EngineCheckBlocks(src, bad, &err));
        EXPECT_EQ(err.id, "zor:badArgument");
        EXPECT_EQ(err.message.rfind("e-epo.fif: ", 0), 0u);
    }
}

// ---- The MEX gateway --------------------------------------------------------

zorhost::CallResult engine(int nlhs, std::initializer_list<const mxArray *> args) {
    return zorhost::call(zt::engine_entry(), nlhs, std::vector<const mxArray *>(args));
}

TEST(EngineGateway, ScanReadAndBytes) {
    FiffImage img = recording(4, 60);   // buffers of 60 bytes: 15 floats of one channel
    TempFile tf(img.bytes);
    zt::Args a;
    mxArray *name = a.own(mxCreateString(tf.path.c_str()));
    auto s = engine(9, {a.own(mxCreateString("scan")), name, a.scalar(1e15)});
    ASSERT_TRUE(s.ok) << s.message;
    // Outputs count from 0 here: 0 is the kinds, 4 the tag positions, 6 the kept bytes as uint8,
    // and 7 is 0 for this uncut image.
    std::vector<double> kind = zt::values<double>(s.out(0)), fpos = zt::values<double>(s.out(4));
    ASSERT_EQ(kind.size(), img.positions.size());
    EXPECT_EQ(kind[0], 100);
    for (size_t i = 0; i < kind.size(); ++i) EXPECT_EQ(fpos[i], img.positions[i]);
    EXPECT_EQ(mxGetClassID(s.out(6)), mxUINT8_CLASS);
    EXPECT_EQ(zt::values<double>(s.out(7)), std::vector<double>{0});
    // The same scan on the bytes in memory.
    auto m = engine(5, {a.own(mxCreateString("scan")), name, a.scalar(1e15), a.bytes(img.bytes)});
    ASSERT_TRUE(m.ok) << m.message;
    EXPECT_EQ(zt::values<double>(m.out(4)), fpos);

    // Read: buffer 2 (kind 300 at positions[6] onwards) as 15 float samples of 1 channel.
    int32_t p = img.positions[5];
    auto r = engine(1, {a.own(mxCreateString("read")), a.scalar(0), a.scalar(15), a.scalar(15),
                        a.scalar(p + 16), a.scalar(4), a.scalar(4), a.scalar(1), a.scalar(1), a.row({1}),
                        a.row({2.0}), a.scalar(2), a.scalar(5), name, a.doubles(0, 0)});
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<double> x = zt::values<double>(r.out(0));
    ASSERT_EQ(x.size(), 3u);
    // The range is 2 to 5, so result j is stored sample 2 + j: the first one lies 8 bytes into the
    // payload.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(x[j], 2.0 * zor_DefineAsSwapFloat(reinterpret_cast<const char *>(img.bytes.data()),
                                                   p + 16 + 4 * (2 + j)));
    // Position 16 is just after the first tag's header, so these are the first 8 bytes of the file
    // id's payload.
    auto b = engine(1, {a.own(mxCreateString("bytes")), name, a.scalar(16), a.scalar(8)});
    ASSERT_TRUE(b.ok) << b.message;
    EXPECT_EQ(zt::values<uint8_t>(b.out(0)), std::vector<uint8_t>(img.bytes.begin() + 16, img.bytes.begin() + 24));
}

TEST(EngineGateway, BadCallsAreNamedErrorsWithNoOutput) {
    FiffImage img = recording(2, 40);
    TempFile tf(img.bytes);
    zt::Args a;
    mxArray *name = a.own(mxCreateString(tf.path.c_str()));
    // The rows of a one-entry segment table, whole and cut.
    const double pos = img.positions[5] + 16;
    // One entry that matches the first data buffer: 40 bytes are 10 floats of one channel, at the
    // position after the header. The cut copy says that 5 of the 10 samples are there, and its
    // case reads up to sample 6.
    std::vector<const mxArray *> seg = {a.scalar(0), a.scalar(10), a.scalar(10), a.scalar(pos),
                                        a.scalar(4), a.scalar(4), a.scalar(1)};
    std::vector<const mxArray *> cut = seg;
    cut[2] = a.scalar(5);
    // Builds a whole read call: the operation, the seven rows, then the remaining arguments, so
    // that a case can change one group and leave the others valid.
    auto read_call = [&](const std::vector<const mxArray *> &rows, std::vector<const mxArray *> rest) {
        std::vector<const mxArray *> v = {a.own(mxCreateString("read"))};
        v.insert(v.end(), rows.begin(), rows.end());
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };
    std::vector<const mxArray *> short_rows = seg;
    short_rows[3] = a.row({pos, pos});
    struct Case {
        std::vector<const mxArray *> args;
        const char *id;
        const char *text;
    };
    // The cases follow the order in which a call can go wrong: the operation first, then its
    // arguments, then the file's contents. In the read cases, pick 2 exceeds the single channel,
    // and a name without its bytes argument breaks the pairs.
    const std::vector<Case> cases = {
        {{}, "zor:badArgument", "missing argument"},
        {{a.scalar(1)}, "zor:badArgument", "the operation must be a character row"},
        {{a.own(mxCreateString("list"))}, "zor:badArgument", "unknown operation"},
        {{a.own(mxCreateString("scan"))}, "zor:badArgument", "missing argument: the file name"},
        {{a.own(mxCreateString("scan")), name, a.scalar(-1)}, "zor:badArgument", "largest kept payload"},
        {{a.own(mxCreateString("scan")), a.own(mxCreateString("/no/such.fif")), a.scalar(0)},
         "zor:fileNotFound", "such.fif: cannot be opened"},
        {{a.own(mxCreateString("scan")), name, a.scalar(0), a.row({1, 2})}, "zor:badArgument", "uint8"},
        {{a.own(mxCreateString("bytes")), name, a.scalar(0), a.scalar(1e6)}, "zor:truncated", "the file holds"},
        {{a.own(mxCreateString("bytes")), name, a.scalar(0.5), a.scalar(1)}, "zor:badArgument", "whole number"},
        {read_call(seg, {a.scalar(1), a.row({2}), a.row({1}), a.scalar(0), a.scalar(1), name, a.doubles(0, 0)}),
         "zor:badArgument", "pick 1 (2)"},
        {read_call(seg, {a.scalar(1), a.row({1}), a.row({1}), a.scalar(0), a.scalar(1), name}),
         "zor:badArgument", "pairs"},
        {read_call(short_rows, {a.scalar(1), a.row({1}), a.row({1}), a.scalar(0), a.scalar(1), name,
                                a.doubles(0, 0)}),
         "zor:badArgument", "differ in length"},
        {read_call(cut, {a.scalar(1), a.row({1}), a.row({1}), a.scalar(0), a.scalar(6), name, a.doubles(0, 0)}),
         "zor:truncated", "data buffer"},
    };
    for (const Case &c : cases) {
        // Taken after the arguments were made and compared while r is still alive, so an output
        // array returned with the error, or one left behind on the error path, would raise the
        // count.
        long before = zorhost::live_arrays();
        auto r = zorhost::call(zt::engine_entry(), 1, c.args);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.id, c.id) << r.message;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
        EXPECT_EQ(r.message.rfind("fiff_engine: ", 0), 0u) << r.message;
        EXPECT_EQ(zorhost::live_arrays(), before) << c.text;
    }
}

}  // namespace
