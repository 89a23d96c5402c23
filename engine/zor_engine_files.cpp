#include "zor_engine_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// zor:writeFailed: "<file>: <what> (<the system's reason for errno e>)".
bool fail(ZorEngineError *err, const std::string &path, const std::string &what, int e) {
    std::string label = zor_EngineFileLabel(path);
    if (label.empty()) label = path;   // a folder named with a trailing slash, or "/"
    err->id = "zor:writeFailed";
    err->message = label + ": " + what + " (" + std::strerror(e) + ")";
    return false;
}

}  // namespace

bool zor_EngineLink(const std::string &from, const std::string &to, bool *made, ZorEngineError *err) {
    *made = false;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;   // no old file: nothing to keep
        return fail(err, from, "cannot be looked up", errno);
    }
    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, on
    // every system (plain link follows it on some); it never replaces `to`.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return fail(err, from, "cannot be given the second name " + zor_EngineFileLabel(to), errno);
    *made = true;
    return true;
}

bool zor_EngineSync(const std::string &path, ZorEngineError *err) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(err, path, "cannot be opened to sync it to the disk", errno);
    struct stat st;
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    const int e = errno;
    ::close(fd);
    if (r == 0) return true;
    // A file system with no way to sync a folder says EINVAL (or that the
    // operation is unsupported): its names are as safe as it can make them.
    if (folder && (e == EINVAL || e == ENOTSUP || e == EOPNOTSUPP)) return true;
    return fail(err, path, "cannot be synced to the disk", e);
}
