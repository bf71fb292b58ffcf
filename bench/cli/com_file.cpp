// The check of a --dos file before the run.
#include "bench/cli/com_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/dos/dos_runner.h"

bool bench_com_file_check(const std::string& path, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0) {
        error = strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode))
        error = "a directory";
    else if (!S_ISREG(st.st_mode))
        error = "not a regular file";
    else if (st.st_size == 0)
        error = "empty";
    else if (st.st_size > DOS_COM_MAX)
        error =
            std::to_string((long long)st.st_size) + " bytes, more than the 65280 a .COM can have";
    return error.empty();
}

namespace {

// The whole file, at most one byte past a .COM's limit; false when it
// cannot be read.
bool read_all(const std::string& path, std::vector<char>& bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.resize(DOS_COM_MAX + 1);
    size_t n = fread(bytes.data(), 1, bytes.size(), f);
    bool ok = !ferror(f);
    fclose(f);
    bytes.resize(n);
    return ok;
}

}  // namespace

bool bench_com_same_bytes(const std::string& a, const std::string& b) {
    std::vector<char> first, second;
    return read_all(a, first) && read_all(b, second) && first == second;
}
