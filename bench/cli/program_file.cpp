// Reading a DOS program file, a .COM as it is and an MZ executable by its
// header, each checked against what DOS would refuse to load; the check of
// a --dos file before the run.
#include "bench/cli/program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The MZ header's words, by their offsets.
enum {
    MZ_SIGNATURE = 0x00,
    MZ_LAST_PAGE_BYTES = 0x02,
    MZ_PAGES = 0x04,
    MZ_RELOCATIONS = 0x06,
    MZ_HEADER_PARAGRAPHS = 0x08,
    MZ_MIN_ALLOC = 0x0A,
    MZ_MAX_ALLOC = 0x0C,
    MZ_SS = 0x0E,
    MZ_SP = 0x10,
    MZ_IP = 0x14,
    MZ_CS = 0x16,
    MZ_RELOCATION_TABLE = 0x18,
    MZ_FIXED_SIZE = 0x1C,
    MZ_PAGE = 512,
};

uint16_t word_at(const std::vector<uint8_t>& b, size_t at) {
    return (uint16_t)(b[at] | b[at + 1] << 8);
}

// DOS takes both byte orders of the signature.
bool is_exe(const std::vector<uint8_t>& b) {
    return b.size() >= 2 && ((b[0] == 'M' && b[1] == 'Z') || (b[0] == 'Z' && b[1] == 'M'));
}

bool parse_exe(const std::vector<uint8_t>& b, DosFile& f, std::string& error) {
    if (b.size() < MZ_FIXED_SIZE) {
        error = "an MZ header cut short (" + std::to_string(b.size()) + " bytes of 28)";
        return false;
    }
    uint32_t last = word_at(b, MZ_LAST_PAGE_BYTES), pages = word_at(b, MZ_PAGES);
    uint32_t header = (uint32_t)word_at(b, MZ_HEADER_PARAGRAPHS) * 16;
    if (last >= MZ_PAGE || pages == 0) {
        error = "an MZ header with no valid file size";
        return false;
    }
    uint32_t size = pages * MZ_PAGE - (last ? MZ_PAGE - last : 0);
    if (size > b.size() || header > size) {
        error = "an MZ header that says " + std::to_string(size) + " bytes with " +
                std::to_string(header) + " of header, in a file of " + std::to_string(b.size());
        return false;
    }
    uint32_t count = word_at(b, MZ_RELOCATIONS), table = word_at(b, MZ_RELOCATION_TABLE);
    if (count && table + 4 * count > b.size()) {
        error = "an MZ relocation table past the end of the file";
        return false;
    }
    f.exe = true;
    f.image.assign(b.begin() + header, b.begin() + size);
    f.min_alloc = word_at(b, MZ_MIN_ALLOC);
    f.max_alloc = word_at(b, MZ_MAX_ALLOC);
    f.ss = word_at(b, MZ_SS);
    f.sp = word_at(b, MZ_SP);
    f.ip = word_at(b, MZ_IP);
    f.cs = word_at(b, MZ_CS);
    f.relocations.clear();
    for (uint32_t i = 0; i < count; i++) {
        uint32_t at = table + 4 * i;
        uint16_t off = word_at(b, at), seg = word_at(b, at + 2);
        if ((uint32_t)seg * 16 + off + 2 > f.image.size()) {
            error = "an MZ relocation outside the program's image";
            return false;
        }
        f.relocations.push_back((uint32_t)seg << 16 | off);
    }
    uint32_t need = DOS_PSP_PARAGRAPHS + dos_file_image_paragraphs(f) + f.min_alloc;
    if (need > DOS_FREE_PARAGRAPHS) {
        error = "needs " + std::to_string(need * 16) + " bytes of memory with its PSP, more than " +
                "the " + std::to_string(DOS_FREE_PARAGRAPHS * 16) + " that are free";
        return false;
    }
    return true;
}

bool parse(const std::vector<uint8_t>& bytes, uint64_t file_size, DosFile& file,
           std::string& error) {
    file = DosFile{};
    if (file_size == 0) {
        error = "empty";
        return false;
    }
    if (is_exe(bytes)) return parse_exe(bytes, file, error);
    if (file_size > DOS_COM_MAX) {
        error = std::to_string(file_size) + " bytes, more than the 65280 a .COM can have";
        return false;
    }
    file.image = bytes;
    return true;
}

// The whole file; false when it cannot be read.
bool read_all(const std::string& path, std::vector<char>& bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

}  // namespace

uint32_t dos_file_image_paragraphs(const DosFile& file) {
    return (uint32_t)(file.image.size() + 15) / 16;
}

bool dos_file_parse(const std::vector<uint8_t>& bytes, DosFile& file, std::string& error) {
    return parse(bytes, bytes.size(), file, error);
}

bool dos_file_load(const std::string& path, DosFile& file, std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        error = strerror(errno);
        return false;
    }
    // What DOS loads fits in conventional memory: no more is read (an
    // executable's header names a size within it, or the file is refused).
    std::vector<uint8_t> bytes(DOS_RAM_SIZE);
    size_t n = fread(bytes.data(), 1, bytes.size(), f);
    bool failed = ferror(f);
    int read_errno = errno;
    struct stat st;
    uint64_t size = fstat(fileno(f), &st) == 0 ? (uint64_t)st.st_size : n;
    fclose(f);
    if (failed) {
        error = strerror(read_errno);
        return false;
    }
    bytes.resize(n);
    return parse(bytes, size > n ? size : n, file, error);
}

bool bench_program_file_check(const std::string& path, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || access(path.c_str(), R_OK) != 0) {
        error = strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode))
        error = "a directory";
    else if (!S_ISREG(st.st_mode))
        error = "not a regular file";
    if (!error.empty()) return false;
    DosFile file;
    return dos_file_load(path, file, error);
}

bool bench_program_same_bytes(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size)
        return false;
    std::vector<char> first, second;
    return read_all(a, first) && read_all(b, second) && first == second;
}
