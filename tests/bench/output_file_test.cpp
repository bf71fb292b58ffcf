// Output files: which paths are refused before a run, and a write that
// fails half way leaves the old file and no temporary file behind.
#include "bench/output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct OutputFileTest : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/banktest-output-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    void put(const char* name, const std::string& text) const {
        FILE* f = fopen(path(name).c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    std::string get(const char* name) const {
        FILE* f = fopen(path(name).c_str(), "r");
        if (!f) return "<missing>";
        std::string text;
        for (int c; (c = fgetc(f)) != EOF;) text += (char)c;
        fclose(f);
        return text;
    }
    // The names in the folder, to see that no temporary file is left.
    int entries() const {
        DIR* d = opendir(dir.c_str());
        int n = 0;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            n += name != "." && name != "..";
        }
        closedir(d);
        return n;
    }
};

TEST_F(OutputFileTest, PathsThatCannotBecomeAnOutputAreRefusedWithTheReason) {
    put("old.png", "x");
    ASSERT_EQ(mkdir(path("folder.png").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/null", path("link.png").c_str()), 0);
    const struct {
        std::string path;
        bool ok;
        const char* reason;
    } cases[] = {
        {path("new.png"), true, ""},
        {path("old.png"), true, ""},
        {path("folder.png"), false, "exists and is not a regular file"},
        {path("fifo.png"), false, "exists and is not a regular file"},
        {path("link.png"), false, "exists and is not a regular file"},
        {path("missing/x.png"), false, "cannot create a file in"},
        {"/proc/banktest.png", false, "cannot create a file in /proc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(bench_output_check(c.path, error), c.ok);
        if (!c.ok) {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
    // The check leaves nothing behind and changes nothing.
    EXPECT_EQ(get("old.png"), "x");
    EXPECT_EQ(access(path("new.png").c_str(), F_OK), -1);
    EXPECT_EQ(entries(), 4);
}

TEST_F(OutputFileTest, AWriteReplacesTheFileWhole) {
    put("out.txt", "old");
    std::string error;
    ASSERT_TRUE(bench_output_write(
        path("out.txt"), [](FILE* f, std::string&) { return fputs("new text", f) >= 0; }, error))
        << error;
    EXPECT_EQ(get("out.txt"), "new text");
    EXPECT_EQ(entries(), 1);
    struct stat st;
    ASSERT_EQ(stat(path("out.txt").c_str(), &st), 0);
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutputFileTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporaryOne) {
    put("out.txt", "old");
    std::string error;
    EXPECT_FALSE(bench_output_write(
        path("out.txt"),
        [](FILE* f, std::string& reason) {
            fputs("half of the new", f);
            fflush(f);
            reason = "the writer gave up";
            return false;
        },
        error));
    EXPECT_NE(error.find(path("out.txt") + ": the writer gave up"), std::string::npos) << error;
    EXPECT_EQ(get("out.txt"), "old");
    EXPECT_EQ(entries(), 1);
}

TEST_F(OutputFileTest, AFileThatIsNoLongerRegularIsNotWritten) {
    ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0644), 0);
    bool called = false;
    std::string error;
    EXPECT_FALSE(bench_output_write(
        path("fifo.png"), [&called](FILE*, std::string&) { return called = true; }, error));
    EXPECT_FALSE(called);
    struct stat st;
    ASSERT_EQ(lstat(path("fifo.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
