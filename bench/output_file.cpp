// Safe output files: a temporary file beside the target, renamed into place.
#include "bench/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// A new file of the process's own beside `path`, or -1 with `error` set.
int create_temporary(const std::string& path, std::string& temp, std::string& error) {
    temp = folder_of(path) + "/." + name_of(path) + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = path + ": cannot create a file in " + folder_of(path) + ": " + strerror(errno);
        return -1;
    }
    temp = name.data();
    // mkstemp makes the file private; the output gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask) != 0) {
        error = path + ": " + strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return -1;
    }
    return fd;
}

}  // namespace

bool bench_output_check(const std::string& path, std::string& error) {
    if (!existing_path_ok(path, error)) return false;
    std::string temp;
    int fd = create_temporary(path, temp, error);
    if (fd < 0) return false;
    close(fd);
    unlink(temp.c_str());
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
        unlink(temp.c_str());
        return false;
    }
    std::string reason;
    bool ok = write(file, reason);
    if (fflush(file) != 0 && ok) {
        reason = strerror(errno);
        ok = false;
    }
    if (ferror(file) && ok) {
        reason = "write error";
        ok = false;
    }
    if (fclose(file) != 0 && ok) {
        reason = strerror(errno);
        ok = false;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        reason = strerror(errno);
        ok = false;
    }
    if (!ok) {
        unlink(temp.c_str());
        error = path + ": " + reason;
    }
    return ok;
}
