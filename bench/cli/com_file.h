// Whether a file can be a DOS .COM, checked before a --dos run starts, so
// that a file that cannot be one is a bad input and not a bench error.
#ifndef BENCH_COM_FILE_H
#define BENCH_COM_FILE_H

#include <string>

// True when `path` names a regular file of 1 to 65,280 bytes that can be
// read; else false and why in `error`.
bool bench_com_file_check(const std::string& path, std::string& error);

// True when both files can be read and hold the same bytes: a copy of the
// build's BANKTEST.COM is BANKTEST whatever its path or name.
bool bench_com_same_bytes(const std::string& a, const std::string& b);

#endif
