// Output files: which paths are refused before a run, which two spellings
// name one file, and a write that fails half way (or is killed) leaves the
// old file and no temporary file behind.
#include "bench/output/output_file.h"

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

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
    for (mode_t mode : {0600, 0640, 0755, 0444 | 0200}) {
        SCOPED_TRACE(mode);
        put("out.png", "old");
        ASSERT_EQ(chmod(path("out.png").c_str(), mode), 0);
        std::string error;
        ASSERT_TRUE(bench_output_write(
            path("out.png"), [](FILE* f, std::string&) { return fputs("new", f) >= 0; }, error))
            << error;
        struct stat st;
        ASSERT_EQ(stat(path("out.png").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(get("out.png"), "new");
        ASSERT_EQ(unlink(path("out.png").c_str()), 0);
    }
}

// A name as long as the folder allows may be an output: its temporary
// name is no longer.
TEST_F(OutputFileTest, TheLongestNameAllowedIsWritten) {
    long longest = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 8);
    std::string name = std::string((size_t)longest - 4, 'n') + ".png";
    std::string error;
    EXPECT_TRUE(bench_output_check(dir + "/" + name, error)) << error;
    ASSERT_TRUE(bench_output_write(
        dir + "/" + name, [](FILE* f, std::string&) { return fputs("picture", f) >= 0; }, error))
        << error;
    EXPECT_EQ(get(name.c_str()), "picture");
    EXPECT_EQ(entries(), 1);
}

// While the file is written it has no name in the folder, so a bench killed
// then leaves nothing behind.
TEST_F(OutputFileTest, NoTemporaryNameIsInTheFolderWhileTheFileIsWritten) {
    put("old.png", "old");
    for (const char* name : {"new.png", "old.png"}) {
        SCOPED_TRACE(name);
        int before = entries(), during = -1;
        std::string error;
        ASSERT_TRUE(bench_output_write(
            path(name),
            [this, &during](FILE* f, std::string&) {
                fputs("picture", f);
                fflush(f);
                during = entries();
                return true;
            },
            error))
            << error;
        EXPECT_EQ(during, before);
        EXPECT_EQ(get(name), "picture");
    }
    EXPECT_EQ(entries(), 2);
}

TEST_F(OutputFileTest, TwoSpellingsOfOneFileAreOneFile) {
    put("old.png", "x");
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink(dir.c_str(), path("sub/up").c_str()), 0);
    ASSERT_EQ(link(path("old.png").c_str(), path("hard.png").c_str()), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"a.png", "a.png", true},
        {"a.png", "./a.png", true},
        {"a.png", dir + "/a.png", true},
        {"a.png", "sub/../a.png", true},
        {"a.png", "sub/up/a.png", true},
        {"old.png", "hard.png", true},
        {"a.png", "b.png", false},
        {"a.png", "sub/a.png", false},
        {"a.png", "A.png", false},
        {"old.png", "sub/up/hard.png", true},
        {"missing/a.png", "missing/./a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " and " + c.b);
        EXPECT_EQ(bench_output_same_file(c.a, c.b), c.same);
        EXPECT_EQ(bench_output_same_file(c.b, c.a), c.same);
    }
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
