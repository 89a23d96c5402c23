// The writers' file operations of the toolbox's engine (a second name for
// an old file, syncing a file or a folder, a file saved whole or made as it
// is written), on real files in a fresh folder, and the same operations
// through the engine's MEX gateway.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <zlib.h>

#include <new>

#include "zor_engine_files.h"
#include "zor_test_util.h"

namespace {

using zt::Folder;

// Reads in binary and whole. A name that cannot be opened or read gives the empty string, just as
// an empty file does, so a check that must tell the two apart needs exists() or the names in a
// snapshot().
std::string contents(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// lstat looks at the name itself and does not follow it, so a symbolic link counts as present even
// when its target is gone.
bool exists(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

TEST(EngineFiles, LinkKeepsTheOldFileWhileANewOneTakesItsName) {
    Folder d;
    const std::string old = d.put("raw.fif", "old bytes");
    bool made = false;
    ZorEngineError err;
    ASSERT_TRUE(zor_EngineLink(old, d.at(".raw.fif.keep"), &made, &err)) << err.message;
    EXPECT_TRUE(made);
    // The new file replaces the name; the second name still holds the old bytes.
    const std::string fresh = d.put(".raw.fif.part", "new bytes");
    // rename moves the new file over the name in one step. The old bytes outlive it only because
    // the second name still refers to them.
    ASSERT_EQ(std::rename(fresh.c_str(), old.c_str()), 0);
    EXPECT_EQ(contents(old), "new bytes");
    EXPECT_EQ(contents(d.at(".raw.fif.keep")), "old bytes");

    // A symbolic link gets a second name of its own: the name comes back
    // as the link, not as a copy of its target.
    ASSERT_EQ(::symlink("raw.fif", d.at("alias.fif").c_str()), 0);
    ASSERT_TRUE(zor_EngineLink(d.at("alias.fif"), d.at(".alias.keep"), &made, &err)) << err.message;
    EXPECT_TRUE(made);
    // readlink writes no terminator. The zeroed array and the length of sizeof target - 1 leave a
    // zero after the text, which EXPECT_STREQ needs.
    char target[64] = {};
    ASSERT_GT(::readlink(d.at(".alias.keep").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "raw.fif");
}

TEST(EngineFiles, LinkNeverReplacesAndSaysWhenThereIsNothingToKeep) {
    Folder d;
    const std::string a = d.put("a.fif", "a");
    const std::string b = d.put(".b", "a user's file");
    struct Case {
        std::string from, to;
        const char *text;   // the start of the message
    };
    // In order: the second name is taken, its folder is missing, the old name runs through a plain
    // file, and the old name is a folder. The third differs from a file that is merely absent:
    // "a.fif/x" fails with "Not a directory", which is an error, while a missing name is accepted
    // below. The last text stops before the system's reason, so that reason is not checked.
    const Case cases[] = {
        {a, b, "a.fif: cannot be given the second name .b (File exists)"},
        {a, d.at("no/such/.a"), "a.fif: cannot be given the second name .a (No such file or directory)"},
        {d.at("a.fif/x"), d.at(".x"), "x: cannot be looked up (Not a directory)"},
        {d.path, d.at(".dir"), ": cannot be given the second name .dir"},
    };
    for (const Case &c : cases) {
        // Starts as true so that the check below proves the call clears it on failure, rather than
        // leaving it untouched.
        bool made = true;
        ZorEngineError err;
        EXPECT_FALSE(zor_EngineLink(c.from, c.to, &made, &err)) << c.text;
        EXPECT_FALSE(made) << c.text;
        EXPECT_EQ(err.id, "zor:writeFailed");
        EXPECT_NE(err.message.find(c.text), std::string::npos) << err.message;
    }
    // The refused link must not have touched the file that already held the second name.
    EXPECT_EQ(contents(b), "a user's file");
    EXPECT_FALSE(exists(d.at(".dir")));

    // No old file: nothing is made, and that is no fault.
    bool made = true;
    ZorEngineError err;
    // Success alone does not mean that a second name exists: a missing old file also returns true,
    // and only `made` tells the two apart.
    EXPECT_TRUE(zor_EngineLink(d.at("missing.fif"), d.at(".missing.keep"), &made, &err));
    EXPECT_FALSE(made);
    EXPECT_FALSE(exists(d.at(".missing.keep")));
}

TEST(EngineFiles, SyncAFileAndAFolderAndNameWhatCannotBe) {
    Folder d;
    ZorEngineError err;
    EXPECT_TRUE(zor_EngineSync(d.put("a.fif", "bytes"), &err)) << err.message;
    EXPECT_TRUE(zor_EngineSync(d.path, &err)) << err.message;
    // The folder's name is accepted with a trailing slash too.
    EXPECT_TRUE(zor_EngineSync(d.path + "/", &err)) << err.message;
    EXPECT_FALSE(zor_EngineSync(d.at("gone.fif"), &err));
    EXPECT_EQ(err.id, "zor:writeFailed");
    // Compared in full, so this also fixes that the message names the file without its folder.
    EXPECT_EQ(err.message, "gone.fif: cannot be opened to sync it to the disk (No such file or directory)");
}

// ---- Through the MEX gateway ----------------------------------------------

// Every name in the folder with its contents.
std::map<std::string, std::string> snapshot(const Folder &d) {
    // Tests compare two of these maps to show that a folder is unchanged. A leftover temporary
    // file fails the comparison by its name alone, whatever it holds. A subfolder is listed too,
    // but its contents are not looked into, and modes and times are not compared.
    std::map<std::string, std::string> m;
    DIR *dir = ::opendir(d.path.c_str());
    while (struct dirent *e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") m[n] = contents(d.at(n));
    }
    ::closedir(dir);
    return m;
}

// Sets only the list of steps, a comma-separated string such as "exchange,protected". The other
// members of ZorWriteFaults keep their defaults.
ZorWriteFaults faults(const std::string &steps) {
    ZorWriteFaults f;
    f.steps = steps;
    return f;
}

// The three ways an old file is kept: swapped out, under a hard link, and
// renamed away where the link is refused.
const char *const kWays[] = {"", "exchange", "exchange,protected"};

TEST(EngineFiles, SaveWritesANewFileAndReplacesAnOldOneEveryWay) {
    for (const char *way : kWays) {
        Folder d;
        const uint8_t bytes[] = {'n', 'e', 'w'};
        std::string left;
        ZorEngineError err;
        const std::string f = d.at("a.fif");
        ASSERT_TRUE(zor_EngineSave(f, bytes, 3, false, true, faults(way), &left, &err)) << err.message;
        EXPECT_EQ(snapshot(d), (std::map<std::string, std::string>{{"a.fif", "new"}})) << way;
        d.put("a.fif", "old");
        // Two bytes over an old file of three: the result must be "ne". Writing into the old file
        // without cutting it would leave "ned".
        ASSERT_TRUE(zor_EngineSave(f, bytes, 2, true, false, faults(way), &left, &err)) << err.message;
        EXPECT_EQ(left, "");
        EXPECT_EQ(snapshot(d), (std::map<std::string, std::string>{{"a.fif", "ne"}})) << way;
    }
}

TEST(EngineFiles, SaveRefusesBadNamesAndAFullDiskLeavesTheOldFile) {
    Folder d;
    d.put("old.fif", "old");
    ::mkdir(d.at("sub").c_str(), 0700);
    const uint8_t bytes[] = {1, 2, 3, 4};
    struct Case {
        std::string file;
        bool overwrite;
        // The number of bytes written before the disk counts as full; -1 sets no limit. With 2, a
        // save of 4 bytes stops after 2.
        int64_t limit;
        const char *id;
        std::string text;
    };
    // Only the last case gets as far as writing. The first three are refused for the name: it
    // exists and overwrite is false, its folder is missing, or it is itself a folder, which
    // overwrite does not permit replacing.
    const std::vector<Case> cases = {
        {d.at("old.fif"), false, -1, "zor:fileExists", "old.fif: the file exists; pass 'overwrite', true"},
        {d.at("none/a.fif"), true, -1, "zor:badArgument", "the folder " + d.at("none") + " does not exist"},
        {d.at("sub"), true, -1, "zor:badArgument", "sub: the name is a folder"},
        {d.at("old.fif"), true, 2, "zor:writeFailed", "old.fif: no space left on the device after 2 bytes"},
    };
    // Taken once for all the cases, since a refused save must change nothing; a case that left
    // something behind would fail the later ones as well.
    const auto before = snapshot(d);
    for (const Case &c : cases) {
        ZorWriteFaults f;
        f.write_limit = c.limit;
        std::string left;
        ZorEngineError err;
        EXPECT_FALSE(zor_EngineSave(c.file, bytes, 4, c.overwrite, false, f, &left, &err)) << c.text;
        EXPECT_EQ(err.id, c.id) << err.message;
        EXPECT_NE(err.message.find(c.text), std::string::npos) << err.message;
        EXPECT_EQ(snapshot(d), before) << c.text;
    }
}

// The gzip stream of a file read back.
std::string gunzip(const std::string &packed) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so a bare zlib
    // stream would be refused here.
    EXPECT_EQ(inflateInit2(&zs, 16 + MAX_WBITS), Z_OK);
    std::string out;
    char chunk[4096];
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    // inflate gives Z_OK while there is more to do and Z_STREAM_END once the trailer has been
    // checked. A stream cut short ends the loop with another code when no progress is possible,
    // and the check after the loop then fails.
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round produced. The
        // round that ends the stream is appended too, since the code is looked at only afterwards.
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

TEST(EngineFiles, AFileMadeAsItIsWrittenPlainOrGzipped) {
    // Pieces of 300 KB each (past zlib's and the sink's buffers), made in
    // order; plain, gzipped, and failing: on a full disk (the limit counts
    // the bytes on the disk, compressed ones for gzip), when the maker
    // throws; each failure leaves the folder as it was.
    std::string piece(300000, '\0');
    uint32_t x = 12345;   // bytes that do not compress away
    // A linear congruential generator on unsigned 32-bit values, where overflow wraps by
    // definition. The top byte is taken because the low bits of such a generator repeat after
    // short periods. The fixed start gives the same bytes on every run.
    for (char &c : piece) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    const std::string whole = piece + "middle" + piece;
    const std::string middle = "middle";
    // The maker passes its pieces in order and stops at the first one the sink refuses. It returns
    // nothing, so the save must learn of the failure from its own sink.
    auto make = [&](const ZorByteSink &sink) {
        const std::string *pieces[] = {&piece, &middle, &piece};
        for (const std::string *t : pieces)
            if (!sink(reinterpret_cast<const uint8_t *>(t->data()), static_cast<int64_t>(t->size()))) return;
    };
    Folder d;
    std::string left;
    ZorEngineError err;
    // The size is given here, 600006 bytes. The calls below pass -1 instead, for gzipped and plain
    // output alike, so a save must also work without knowing the size beforehand.
    ASSERT_TRUE(zor_EngineSaveMade(d.at("a.fif"), static_cast<int64_t>(whole.size()), false, make, false, false,
                                   ZorWriteFaults(), &left, &err)) << err.message;
    EXPECT_EQ(contents(d.at("a.fif")), whole);
    ASSERT_TRUE(zor_EngineSaveMade(d.at("a.fif.gz"), -1, true, make, false, false, ZorWriteFaults(), &left, &err))
        << err.message;
    const std::string packed = contents(d.at("a.fif.gz"));
    EXPECT_EQ(gunzip(packed), whole);
    const auto before = snapshot(d);
    for (bool gzip : {false, true}) {
        ZorWriteFaults full;
        full.write_limit = 1000;
        // Overwrite is true, so the save is not refused for the existing a.fif and gets as far as
        // the full disk.
        EXPECT_FALSE(zor_EngineSaveMade(d.at("a.fif"), -1, gzip, make, true, false, full, &left, &err));
        EXPECT_EQ(err.id, "zor:writeFailed");
        EXPECT_NE(err.message.find("a.fif: no space left on the device after 1000 bytes"), std::string::npos)
            << err.message;
        EXPECT_EQ(snapshot(d), before) << gzip;
        // Hands over 10 bytes before it throws, so that output has begun when the exception passes
        // through the save. The exception must reach the caller as it is, and no b.fif or
        // temporary file may remain.
        auto throws = [&](const ZorByteSink &sink) {
            sink(reinterpret_cast<const uint8_t *>(piece.data()), 10);
            throw std::bad_alloc();
        };
        EXPECT_THROW(zor_EngineSaveMade(d.at("b.fif"), -1, gzip, throws, true, false, ZorWriteFaults(), &left, &err),
                     std::bad_alloc);
        EXPECT_EQ(snapshot(d), before) << gzip;
    }
}

TEST(EngineFiles, ACommitThatFailsAtAnyStepLeavesTheFolderAsItWas) {
    // Three parts over two old ones (the third is new), failing at each
    // step, with each way of keeping the old files.
    struct Case {
        // Index of the one file whose steps include the fault; the other two get only the way of
        // keeping.
        int part;
        const char *step;
        const char *text;
    };
    // The "keep" fault sits on part 1 because part 2 has no old file to keep. The rename is made
    // to fail at all three positions, so the undoing is tried with different numbers of parts
    // already in place.
    const std::vector<Case> cases = {
        {1, "sync", "cannot sync"},   {0, "rename", "cannot rename"}, {1, "rename", "cannot rename"},
        {2, "rename", "cannot rename"}, {1, "keep", "second name"}, {0, "folder", "cannot sync"},
    };
    for (const char *way : kWays) {
        for (const Case &c : cases) {
            Folder d;
            d.put("r.fif", "old0");
            d.put("r-1.fif", "old1");
            // Taken before the .part files are put there, so a failed commit must also remove
            // those, not just restore r.fif and r-1.fif.
            const auto before = snapshot(d);
            std::vector<ZorCommitFile> files;
            for (int k = 0; k < 3; ++k) {
                const std::string name = k ? "r-" + std::to_string(k) + ".fif" : "r.fif";
                // For part 1 with "sync" and the way "exchange" this gives "exchange,sync". With
                // the empty way it gives ",sync", whose empty first item does no harm because
                // has() matches whole items.
                const std::string steps = std::string(way) + (k == c.part ? std::string(",") + c.step : "");
                files.push_back({d.put("." + name + ".t.part", "new" + std::to_string(k)), d.at(name), faults(steps)});
            }
            std::string left;
            ZorEngineError err;
            EXPECT_FALSE(zor_EngineCommit(files, true, &left, &err)) << way << " " << c.step;
            EXPECT_EQ(err.id, "zor:writeFailed");
            EXPECT_NE(err.message.find(c.text), std::string::npos) << err.message;
            // Those words belong to the message for a failed restore, as the next test shows. Here
            // the restore succeeds, so they must be absent.
            EXPECT_EQ(err.message.find("put back"), std::string::npos) << err.message;
            EXPECT_EQ(snapshot(d), before) << way << " " << c.step << " " << c.part;
        }
    }
}

TEST(EngineFiles, AnOldFileThatCannotBePutBackIsNamedWhereItIsKept) {
    for (const char *way : kWays) {
        Folder d;
        d.put("r.fif", "old0");
        d.put("r-1.fif", "old1");
        const std::string s = std::string(way) + ",";
        // The two faults work together: the rename of r.fif fails, which starts the undoing, and
        // the restore of r-1.fif then fails as well. The expected contents need r-1.fif to be in
        // place before r.fif is renamed, so the first file of the list is not the first one put in
        // place.
        std::vector<ZorCommitFile> files = {{d.put(".r.fif.t.part", "new0"), d.at("r.fif"), faults(s + "rename")},
                                            {d.put(".r-1.fif.t.part", "new1"), d.at("r-1.fif"), faults(s + "restore")}};
        std::string left;
        ZorEngineError err;
        EXPECT_FALSE(zor_EngineCommit(files, false, &left, &err));
        const std::string tag = "the old files could not all be put back: the old " + d.at("r-1.fif") + " is kept as ";
        const size_t at = err.message.find(tag);
        ASSERT_NE(at, std::string::npos) << err.message;
        // The kept file's path runs from the end of the tag to the next space, so this works only
        // while the folder's path has no space in it.
        const std::string kept = err.message.substr(at + tag.size(), err.message.find(' ', at + tag.size()) - at - tag.size());
        EXPECT_EQ(contents(kept), "old1") << way;
        EXPECT_EQ(contents(d.at("r-1.fif")), "new1") << way;
        // One failed restore must not spoil the others: r.fif still has its old contents.
        EXPECT_EQ(contents(d.at("r.fif")), "old0") << way;
        EXPECT_EQ(snapshot(d).size(), 3u) << way;   // r.fif, r-1.fif and the kept old part
    }
}

TEST(EngineFiles, FaultStepsAreWholeItemsOfTheList) {
    const ZorWriteFaults f = faults("sync,exchange");
    EXPECT_TRUE(f.has("sync"));
    EXPECT_TRUE(f.has("exchange"));
    EXPECT_FALSE(f.has("sy"));
    EXPECT_FALSE(f.has("change"));
    // An empty list has no items, not one empty item.
    EXPECT_FALSE(faults("").has(""));
}

TEST(EngineFiles, GatewayLinksSyncsAndRefusesBadCalls) {
    Folder d;
    const std::string a = d.put("a.fif", "a");
    zt::Args x;
    // The strings belong to `x`, which outlives the calls, so the same argument lists can be built
    // first and used later.
    auto str = [&](const std::string &s) { return x.own(mxCreateString(s.c_str())); };
    auto call = [&](int nlhs, std::vector<const mxArray *> args) {
        return zorhost::call(zt::engine_entry(), nlhs, args);
    };
    auto r = call(1, {str("link"), str(a), str(d.at(".a.keep"))});
    ASSERT_TRUE(r.ok) << r.message;
    // Checked with ASSERT because the next line dereferences the logical data, which only a
    // logical array has.
    ASSERT_TRUE(mxIsLogical(r.out(0)));
    EXPECT_TRUE(*mxGetLogicals(r.out(0)));
    EXPECT_EQ(contents(d.at(".a.keep")), "a");
    r = call(1, {str("link"), str(d.at("none.fif")), str(d.at(".none.keep"))});
    ASSERT_TRUE(r.ok) << r.message;
    // The missing old file is an ordinary false for the host, not an error.
    EXPECT_FALSE(*mxGetLogicals(r.out(0)));
    r = call(0, {str("sync"), str(a)});
    EXPECT_TRUE(r.ok) << r.message;
    r = call(0, {str("sync"), str(d.path)});
    EXPECT_TRUE(r.ok) << r.message;

    struct Case {
        std::vector<const mxArray *> args;
        const char *id;
        const char *text;
    };
    // The third case relies on the link made at the start of this test: .a.keep already exists, so
    // linking to it again is refused.
    const std::vector<Case> cases = {
        {{str("link"), str(a)}, "zor:badArgument", "missing argument: the second name"},
        {{str("link"), x.scalar(1), str(d.at(".b"))}, "zor:badArgument", "the file name must be a character row"},
        {{str("link"), str(a), str(d.at(".a.keep"))}, "zor:writeFailed",
         "a.fif: cannot be given the second name .a.keep (File exists)"},
        {{str("sync")}, "zor:badArgument", "missing argument: the file name"},
        {{str("sync"), str(d.at("gone.fif"))}, "zor:writeFailed", "gone.fif: cannot be opened to sync it"},
    };
    for (const Case &c : cases) {
        // Counted after the arguments have been made, so any difference afterwards comes from the
        // call itself. A refused call must leave no array behind.
        long before = zorhost::live_arrays();
        auto e = call(0, c.args);
        EXPECT_FALSE(e.ok) << c.text;
        EXPECT_NE(e.message.find(c.text), std::string::npos) << e.message;
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(e.message.rfind("fiff_engine: ", 0), 0u) << e.message;
        EXPECT_EQ(e.id, c.id) << e.message;
        EXPECT_EQ(zorhost::live_arrays(), before) << c.text;
    }
}

}  // namespace
