// The check of a --dos file before the run.
#include "bench/cli/com_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
