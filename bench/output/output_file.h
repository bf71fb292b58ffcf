// Output files of the bench (screenshots, the results file): checked before
// the run, written beside their final name and renamed into place, so that
// a reader never sees half a file and a failed write leaves the old one.
#ifndef BENCH_OUTPUT_FILE_H
#define BENCH_OUTPUT_FILE_H

#include <cstdio>
#include <functional>
#include <string>

// True when `path` can become an output of the run: it does not exist or
// is a writable regular file, and its folder lets a file be created there.
// False with the reason in `error` (a FIFO, a device, a folder, a symbolic
// link, a missing or read-only folder).
bool bench_output_check(const std::string& path, std::string& error);

// True when `a` and `b` name one file: the same text, the same name in one
// folder reached by another way (./a.png, a symbolic link to the folder, an
// absolute path), or two links of one existing file.
bool bench_output_same_file(const std::string& a, const std::string& b);

// Writes a new `path`: `write` fills a temporary file in the same folder,
// which is then renamed over `path`, keeping the permissions of the file it
// replaces. The temporary file has no name while it is written where the
// file system allows it (Linux's unnamed temporary files), so that a bench
// killed while writing leaves nothing; its hidden name, given just before
// the rename, is never longer than the longest name allowed. False with
// the reason in `error` when any step fails; the temporary file is then
// removed and `path` is as it was. Nothing but the temporary file is ever
// removed.
bool bench_output_write(const std::string& path,
                        const std::function<bool(FILE* file, std::string& error)>& write,
                        std::string& error);

// `path` as an absolute path: a relative one taken from the current
// directory, its folder resolved where it exists (links and "..").
std::string bench_output_absolute(const std::string& path);

#endif
