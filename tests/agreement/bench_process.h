// Running the bench executable as a process and reading what it left: its
// standard output and exit status, text files, and the PNG pictures it
// saves. Shared by the agreement suite, the agreement fuzzers and the check
// of the whole test on DOSBox with the card (tests/dosbox_card).
#ifndef TESTS_AGREEMENT_BENCH_PROCESS_H
#define TESTS_AGREEMENT_BENCH_PROCESS_H

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ProcessOutcome {
    int exit_code;  // -1 when the process did not exit normally
    std::string output;
};

inline std::string read_text(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

inline std::string shell_quote(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// CR LF read as LF; a lone CR stays.
inline std::string lf_lines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Runs a shell command; its exit status and standard output.
inline ProcessOutcome run_command(const std::string& command) {
    ProcessOutcome out = {-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.output.append(buffer, n);
    int status = pclose(pipe);
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// Runs a program (argv[0] its path) straight, without a shell between,
// with standard error into the file `stderr_path`: its exit status and
// standard output. The pipe is close-on-exec, so that a program started
// meanwhile by another thread does not hold it open.
inline ProcessOutcome run_program(const std::vector<std::string>& argv,
                                  const std::string& stderr_path) {
    ProcessOutcome out = {-1, ""};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return out;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (failed) {
        close(fds[0]);
        return out;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) != 0) {
        if (n > 0)
            out.output.append(buffer, (size_t)n);
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

struct Picture {
    bool ok;
    std::string error;
    unsigned width, height;
    std::vector<uint8_t> rgb;
};

inline Picture read_png(const std::string& path) {
    Picture p = {false, "", 0, 0, {}};
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        p.error = path + ": " + image.message;
        return p;
    }
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        p.error = path + ": " + image.message;
        png_image_free(&image);
        return p;
    }
    p.width = image.width;
    p.height = image.height;
    p.ok = true;
    return p;
}

// How two PNG pictures differ: how many pixels and where the first one
// lies, or "" when they agree.
inline std::string compare_pictures(const std::string& a_path, const std::string& b_path) {
    // A program that never draws leaves no picture, on either machine.
    if (access(a_path.c_str(), F_OK) != 0 && access(b_path.c_str(), F_OK) != 0) return "";
    Picture a = read_png(a_path), b = read_png(b_path);
    if (!a.ok) return a.error;
    if (!b.ok) return b.error;
    if (a.width != b.width || a.height != b.height)
        return "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) +
               " and " + std::to_string(b.width) + "x" + std::to_string(b.height);
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
            if (differing++ == 0) first = i / 3;
    if (differing == 0) return "";
    return std::to_string(differing) +
           " pixels differ, the first at x=" + std::to_string(first % a.width) +
           " y=" + std::to_string(first / a.width);
}

#endif
