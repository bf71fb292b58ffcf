// Safe output files: a temporary file beside the target, renamed into place.
#include "bench/output/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path that exists must be a regular file that may be written: a FIFO
// would block the run, a device or a link is somebody else's.
bool existing_path_ok(const std::string& path, std::string& error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = path + ": " + strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + ": exists and is not a regular file";
        return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

// The hidden name beside `path` that a temporary file takes: never longer
// than the longest name the folder allows, so that any name that may be an
// output may also have a temporary one.
std::string temporary_pattern(const std::string& path) {
    const std::string marks = ".XXXXXX";
    std::string name = name_of(path);
    long longest = pathconf(folder_of(path).c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    if (name.size() + 1 + marks.size() > (size_t)longest)
        name.resize((size_t)longest - 1 - marks.size());
    return folder_of(path) + "/." + name + marks;
}

// The permissions the output gets: those of the file it replaces, else the
// usual ones for a new file.
mode_t output_mode(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A new file of the process's own for `path`, or -1 with `error` set. Where
// the file system allows it the file has no name until it is complete
// (`temp` stays empty), so that a bench killed while writing leaves nothing
// behind; elsewhere it is a hidden file in the same folder, named in `temp`.
int create_temporary(const std::string& path, std::string& temp, std::string& error) {
    temp.clear();
    int fd = open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        temp = temporary_pattern(path);
        std::vector<char> name(temp.begin(), temp.end());
        name.push_back('\0');
        fd = mkstemp(name.data());
        temp = name.data();
    }
    if (fd < 0) {
        error = path + ": cannot create a file in " + folder_of(path) + ": " + strerror(errno);
        return -1;
    }
    if (fchmod(fd, output_mode(path)) != 0) {
        error = path + ": " + strerror(errno);
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
        return -1;
    }
    return fd;
}

// Gives the nameless file of `fd` a hidden name beside `path` (in `temp`),
// for the rename into place.
bool name_temporary(int fd, const std::string& path, std::string& temp, std::string& reason) {
    std::string proc = "/proc/self/fd/" + std::to_string(fd);
    std::string pattern = temporary_pattern(path);
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        temp = pattern;
        unsigned long long n = (unsigned long long)getpid() * 1000003ull + attempt * 7919ull +
                               (unsigned long long)time(nullptr);
        for (size_t i = temp.size() - 6; i < temp.size(); i++, n /= 36)
            temp[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
        if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    reason = strerror(errno);
    temp.clear();
    return false;
}

// `path` as the folder's real path and the name in it, "" when the folder
// cannot be resolved.
std::string resolved(const std::string& path) {
    char real[PATH_MAX];
    if (!realpath(folder_of(path).c_str(), real)) return "";
    return std::string(real) + "/" + name_of(path);
}

}  // namespace

std::string bench_output_absolute(const std::string& path) {
    std::string real = resolved(path);
    if (real.rfind("//", 0) == 0) real.erase(0, 1);  // a file in the root folder
    if (!real.empty()) return real;
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

bool bench_output_same_file(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::string real_a = resolved(a), real_b = resolved(b);
    if (!real_a.empty() && real_a == real_b) return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool bench_output_check(const std::string& path, std::string& error) {
    if (!existing_path_ok(path, error)) return false;
    std::string temp;
    int fd = create_temporary(path, temp, error);
    if (fd < 0) return false;
    close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    return true;
}

bool bench_output_write(const std::string& path,
                        const std::function<bool(FILE* file, std::string& error)>& write,
                        std::string& error) {
    if (!existing_path_ok(path, error)) return false;
    std::string temp;
    int fd = create_temporary(path, temp, error);
    if (fd < 0) return false;
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = path + ": " + strerror(errno);
        close(fd);
        if (!temp.empty()) unlink(temp.c_str());
        return false;
    }
    std::string reason;
    errno = 0;
    bool ok = write(file, reason);
    if (fflush(file) != 0 && ok) {
        reason = strerror(errno);
        ok = false;
    }
    // A write that failed on the way leaves its reason in errno.
    if (ferror(file) && ok) {
        reason = strerror(errno ? errno : EIO);
        ok = false;
    }
    if (ok && temp.empty()) ok = name_temporary(fileno(file), path, temp, reason);
    if (fclose(file) != 0 && ok) {
        reason = strerror(errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        reason = strerror(errno);
        ok = false;
    }
    if (!ok) {
        if (!temp.empty()) unlink(temp.c_str());
        error = path + ": " + reason;
    }
    return ok;
}
