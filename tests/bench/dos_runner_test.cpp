// The DOS runner on small .COM programs: what DOS hands a program, port and
// frame cycles of every width, the BIOS and DOS services, and every way a
// program can end the run with a bench error.
#include "bench/dos/dos_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unicorn/unicorn.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "bench/cli/options.h"
#include "bench/cli/program_file.h"
#include "bench/dos/dos_program.h"
#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_watchdog.h"
#include "bench/machine/machine.h"
#include "bench/machine/signals.h"
#include "bench/machine/time_limit.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"

namespace {

struct DosRun {
    int code;            // -1 when the run ended with a bench error
    std::string output;  // standard output, byte for byte
    std::string error;
    bool limit;  // the error is a limit of the bench, not a fault
};

// `fixture`: the name of a .COM of the test programs, or one with its
// extension. `typed_ahead`: keys waiting before the program starts, which
// no bench word gives (a scripted key waits for a page write).
DosRun run_fixture(const std::string& fixture, std::vector<std::string> words,
                   const std::vector<SimScriptedKey>& typed_ahead = {}) {
    std::string file = fixture.find('.') == std::string::npos ? fixture + ".COM" : fixture;
    std::vector<std::string> all = {"bench", "--dos=" DOS_FIXTURE_DIR "/" + file};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : all) argv.push_back(&w[0]);
    BenchOptions options;
    std::string error;
    EXPECT_TRUE(bench_parse_options((int)argv.size(), argv.data(), options, error)) << error;
    options.keys.insert(options.keys.begin(), typed_ahead.begin(), typed_ahead.end());
    bench_machine_setup(options);
    DosRun run = {-1, "", "", false};
    try {
        run.code = bench_run_dos(options);
    } catch (const DosLimit& e) {
        run.error = e.what();
        run.limit = true;
    } catch (const SimError& e) {
        run.error = e.what();
    }
    run.output = simcon.output;
    return run;
}

std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += (char)v;
    return s;
}

TEST(DosRunner, TheWordAfterDosIsTheFileWhenItNamesAComOrExe) {
    struct Case {
        std::vector<std::string> words;
        std::string file;                  // "" for the build's BANKTEST.EXE
        std::vector<std::string> program;  // the words for the program
    } cases[] = {
        {{"--dos"}, "", {}},
        {{"--dos", "/R:1"}, "", {"/R:1"}},
        {{"--dos", "x/TEST.COM", "/R:1"}, "x/TEST.COM", {"/R:1"}},
        {{"--dos", "t.com", "--", "5"}, "t.com", {"5"}},
        {{"--dos", "x/PROG.EXE", "/R:1"}, "x/PROG.EXE", {"/R:1"}},
        {{"--dos=prog.bin", "5"}, "prog.bin", {"5"}},
        {{"--", "--dos", "A.COM"}, "", {"--dos", "A.COM"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> all = {"bench"};
        all.insert(all.end(), c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& w : all) argv.push_back(&w[0]);
        BenchOptions options;
        std::string error;
        ASSERT_TRUE(bench_parse_options((int)argv.size(), argv.data(), options, error)) << error;
        EXPECT_EQ(options.dos, c.words[0] != "--") << c.words[0];
        EXPECT_EQ(options.dos_file, c.file.empty() ? std::string(BANKTEST_EXE_FOR_TESTS) : c.file);
        EXPECT_EQ(options.program_args, c.program);
    }
}

TEST(DosRunner, HandsTheProgramItsRegistersAndCommandTail) {
    struct Case {
        std::vector<std::string> words;
        std::string tail;  // the text DOS puts after the length byte
    } cases[] = {
        {{}, ""},
        {{"--", "/R:1"}, " /R:1"},
        {{"--", "/B268", "5"}, " /B268 5"},
    };
    for (const Case& c : cases) {
        DosRun run = run_fixture("psp", c.words);
        EXPECT_EQ(run.error, "");
        EXPECT_EQ(run.code, 0) << "the check with this number failed";
        EXPECT_EQ(run.output, (char)c.tail.size() + c.tail + "\r") << c.tail;
    }
}

// load_exe.EXE checks CS:IP and SS:SP from its header, DS = ES = the PSP,
// its relocated word and the top of its memory, and writes its tail.
TEST(DosRunner, LoadsAnExecutableByItsHeader) {
    DosRun run = run_fixture("load_exe.EXE", {"--", "/R:1"});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(run.code, 0) << "the check with this number failed";
    EXPECT_EQ(run.output, "\x05 /R:1\r");
}

// Where DOS puts a program and its memory: a .COM gets all of it; an
// executable its image and the maximum its header wants past it, as far as
// memory goes, or, when it asks for neither minimum nor maximum, all of it
// with the image at the top.
TEST(DosRunner, PlacesTheImageAndItsMemoryAsDosDoes) {
    DosFile com = {};
    com.image = {0xC3};
    DosFile exe = {};
    exe.exe = true;
    exe.image.assign(0x45, 0);  // 5 paragraphs, the last one partly
    exe.image[0x22] = 0x07;     // a segment word of 0007h, relocated
    exe.relocations = {0x0002'0002};
    exe.min_alloc = 0x10;
    exe.max_alloc = 0x30;
    exe.cs = 1;
    exe.ip = 0x0004;
    exe.ss = 3;
    exe.sp = 0x0200;
    DosFile greedy = exe;
    greedy.max_alloc = 0xFFFF;
    DosFile high = exe;
    high.min_alloc = high.max_alloc = 0;
    const uint16_t psp = DOS_PSP_SEG, image = DOS_PSP_SEG + 0x10, top = 0xA000;
    struct Case {
        const char* name;
        const DosFile* file;
        uint16_t start;  // the image's segment
        uint16_t memory_top, cs, ip, ss, sp;
    } cases[] = {
        {"a .COM", &com, psp, top, psp, 0x100, psp, 0xFFFE},
        {"an executable", &exe, image, image + 5 + 0x30, image + 1, 4, image + 3, 0x200},
        {"one that wants more than there is", &greedy, image, top, image + 1, 4, image + 3, 0x200},
        {"one loaded high", &high, top - 5, top, top - 5 + 1, 4, top - 5 + 3, 0x200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DosRunner r = {};
        r.ram.assign(DOS_RAM_SIZE, 0);
        DosLoad load = dos_load_program(r, *c.file, {"A"});
        EXPECT_EQ(load.cs, c.cs);
        EXPECT_EQ(load.ip, c.ip);
        EXPECT_EQ(load.ss, c.ss);
        EXPECT_EQ(load.sp, c.sp);
        const uint8_t* psp_bytes = &r.ram[psp << 4];
        EXPECT_EQ(psp_bytes[2] | psp_bytes[3] << 8, c.memory_top);
        EXPECT_EQ(std::string((const char*)psp_bytes + 0x80, 4), "\x02 A\r");
        uint32_t linear = (uint32_t)c.start << 4;
        if (c.file->exe) {
            // The segment word at image paragraph 2, offset 2, gets the image's segment.
            EXPECT_EQ(r.ram[linear + 0x22] | r.ram[linear + 0x23] << 8, 0x07 + c.start);
            EXPECT_EQ(load.image_end, linear + 0x45);
        } else {
            EXPECT_EQ(r.ram[linear + 0x100], 0xC3);
            EXPECT_EQ(load.image_end, linear + 0x101);
        }
    }
}

TEST(DosRunner, PortCyclesOfEveryWidthReachTheBus) {
    DosRun run = run_fixture("ports", {});
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.code, 0);
    // An undecoded port floats high in every byte; the signature reads "KX".
    EXPECT_EQ(run.output, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'K', 'X'}));
    // A wide access is one byte cycle per port, from the lowest up.
    EXPECT_EQ(simbus.port_reads[0x300], 3u);
    EXPECT_EQ(simbus.port_reads[0x301], 2u);
    EXPECT_EQ(simbus.port_reads[0x302], 1u);
    EXPECT_EQ(simbus.port_reads[0x303], 1u);
    EXPECT_EQ(simbus.port_reads[0x304], 0u);
    EXPECT_EQ(simbus.port_reads[0x26D], 1u);
    EXPECT_EQ(simbus.port_reads[0x26E], 1u);
    // The word OUT is two byte cycles: page 7 to base+0, 0Ah to base+1.
    EXPECT_EQ(simbus.port_writes[0x268], 2u);
    EXPECT_EQ(simbus.port_writes[0x269], 1u);
    EXPECT_EQ(simcard.page, 7);
    EXPECT_EQ(simcard.page_writes, 2u);
}

TEST(DosRunner, FrameAccessesAreByteCyclesThroughTheCard) {
    DosRun run = run_fixture("frame", {});
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, bytes({0x11, 0x22, 0x33, 0x44, 0x77}));
    const uint8_t stored[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    for (uint32_t i = 0; i < sizeof stored; i++)
        EXPECT_EQ(simcard_peek_bank(1, SIMCARD_PAGE_SIZE + i), stored[i]) << i;
    EXPECT_EQ(simbus_seg_writes(0xD000), 7u);
    EXPECT_EQ(simbus_seg_reads(0xD000), 5u);
}

TEST(DosRunner, FrameCyclesAreLoggedInProgramOrder) {
    BenchOptions options;
    std::string error;
    std::string file = "--dos=" DOS_FIXTURE_DIR "/frame.COM";
    char* argv[] = {(char*)"bench", &file[0]};
    ASSERT_TRUE(bench_parse_options(2, argv, options, error)) << error;
    bench_machine_setup(options);
    simbus_log_start(100);
    ASSERT_EQ(bench_run_dos(options), 0);
    std::vector<SimCycle> expected = {{SIM_PORT_WRITE, 0x268, 33}};
    const uint8_t stored[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    for (uint32_t i = 0; i < sizeof stored; i++)
        expected.push_back({SIM_MEM_WRITE, 0xD0000 + i, stored[i]});
    for (uint32_t i = 0; i < 4; i++) expected.push_back({SIM_MEM_READ, 0xD0000 + i, stored[i]});
    expected.push_back({SIM_MEM_READ, 0xD0006, 0x77});
    EXPECT_EQ(simbus.log, expected);
}

// The runner does a string run into upper memory whole; with the
// instructions limited it leaves every run to the emulator, step by step.
// Both ways make the same bus cycles in the same order and leave the same
// registers, for runs of every shape (rep_runs.asm).
TEST(DosRunner, StringRunsDoneWholeAreTheCyclesOfTheirSteps) {
    struct Seen {
        std::vector<SimCycle> log;
        std::string output;
        int code;
    };
    auto run_logged = [](const char* limit) {
        BenchOptions options;
        std::string error;
        std::string file = "--dos=" DOS_FIXTURE_DIR "/rep_runs.COM";
        std::vector<char*> argv = {(char*)"bench", &file[0]};
        std::string max = "--max-instructions", count = limit ? limit : "";
        if (limit) argv.insert(argv.end(), {&max[0], &count[0]});
        EXPECT_TRUE(bench_parse_options((int)argv.size(), argv.data(), options, error)) << error;
        bench_machine_setup(options);
        simbus_log_start(1000);
        Seen seen;
        seen.code = bench_run_dos(options);
        seen.log = simbus.log;
        seen.output = simcon.output;
        simbus_log_stop();
        return seen;
    };
    Seen whole = run_logged(nullptr), stepped = run_logged("100000000");
    EXPECT_EQ(whole.code, 0);
    EXPECT_EQ(whole.output, stepped.output);
    EXPECT_EQ(whole.log, stepped.log);
    // The fill and the copy from the program's bytes, in the frame's page 33.
    std::vector<SimCycle> first = {{SIM_PORT_WRITE, 0x268, 33}};
    for (uint32_t i = 0; i < 5; i++) first.push_back({SIM_MEM_WRITE, 0xD0010 + i, 0x5A});
    for (uint32_t i = 0; i < 4; i++)
        first.push_back({SIM_MEM_WRITE, 0xD0100 + i, (uint8_t)(0xC1 + i)});
    ASSERT_GE(whole.log.size(), first.size());
    EXPECT_EQ(std::vector<SimCycle>(whole.log.begin(), whole.log.begin() + 10), first);
    // DI, SI and CX after the fill and after the copy: DI past the run, CX 0.
    ASSERT_GE(whole.output.size(), 12u);
    EXPECT_EQ(bytes({whole.output[0], whole.output[1], whole.output[4], whole.output[5]}),
              bytes({0x15, 0x00, 0x00, 0x00}));
    EXPECT_EQ(bytes({whole.output[6], whole.output[7], whole.output[10], whole.output[11]}),
              bytes({0x04, 0x01, 0x00, 0x00}));
}

// A signal that comes as a run begins, on a busy machine: the watchdog asks
// for a stop before the emulator has started, which forgets a stop asked
// before it ran. The watchdog asks again until the run has ended, so the
// endless loop stops at its signal, not at the emulator's own timeout.
TEST(DosRunner, ASignalBeforeTheEmulatorStartsStillStopsIt) {
    uc_engine* uc = nullptr;
    ASSERT_EQ(uc_open(UC_ARCH_X86, UC_MODE_16, &uc), UC_ERR_OK);
    const uint8_t endless[] = {0xEB, 0xFE};  // jmp $
    ASSERT_EQ(uc_mem_map(uc, 0, 0x1000, UC_PROT_ALL), UC_ERR_OK);
    ASSERT_EQ(uc_mem_write(uc, 0, endless, sizeof endless), UC_ERR_OK);
    bench_time_limit_start(1000);
    bench_signals_install();
    raise(SIGTERM);
    size_t timed_out = 1;
    {
        DosWatchdog watchdog(uc);
        // Three of the watchdog's polls: it has asked for the stop by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_EQ(uc_emu_start(uc, 0, 0x1000, 20 * 1000 * 1000, 0), UC_ERR_OK);
        ASSERT_EQ(uc_query(uc, UC_QUERY_TIMEOUT, &timed_out), UC_ERR_OK);
    }
    EXPECT_EQ(timed_out, 0u);
    bench_signals_install();
    uc_close(uc);
}

TEST(DosRunner, FrameCyclesAreAllCountedUnlessUncountedReadsAreAsked) {
    // Whole pages 1-5 are written, written, read, read, written; page 32
    // (a bank's first) is read, page 33 gets one dword at offset 1, page 4
    // is read again and page 6 gets an unaligned word and dword load. The
    // frame is plain storage where a read-back step is expected: page 4
    // (after a read, both times), page 5 (wrongly: its writes are trapped),
    // page 32 (a bank's first page after a write), pages 33 and 6 (after a
    // read). Every write is one counted cycle that lands, the unaligned
    // dword four of them; every load from plain storage is one counted cycle
    // a byte, unless the run asked for uncounted reads. Through MMIO the
    // emulator splits each unaligned load into the two aligned ones around
    // it: page 6's ten bytes are 20 cycles there.
    const uint64_t page = SIMCARD_PAGE_SIZE;
    struct Mode {
        std::vector<std::string> words;
        uint64_t reads;  // the reads that are bus cycles
        bool uncounted;  // the run says that some were not
    } modes[] = {
        {{}, 4 * page + 10, false},
        {{"--exact-cycles"}, 4 * page + 20, false},
        {{"--uncounted-frame-reads"}, page, true},  // pages 4, 32 and 6 are read as plain loads
        {{"--uncounted-frame-reads", "--exact-cycles"}, 4 * page + 20, false},
        {{"--uncounted-frame-reads", "--count-instructions"}, 4 * page + 20, false},
    };
    for (const Mode& m : modes) {
        std::string name = m.words.empty() ? "default" : m.words[0];
        if (m.words.size() > 1) name += " " + m.words[1];
        DosRun run = run_fixture("frame_steps", m.words);
        ASSERT_EQ(run.error, "") << name;
        EXPECT_EQ(run.code, 0) << name;
        EXPECT_EQ(simbus_seg_writes(0xD000), 3 * page + 4) << name;
        EXPECT_EQ(simbus_seg_reads(0xD000), m.reads) << name;
        EXPECT_EQ(dos_stats.frame_reads_uncounted, m.uncounted) << name;
        for (uint32_t p : {1, 2, 5})
            for (uint32_t i = 0; i < page; i += 0x7FF)
                EXPECT_EQ(simcard_peek_bank(0, p * page + i), (uint8_t)(p * 0x10 + i))
                    << name << " page " << p << " byte " << i;
        const uint8_t wide[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x00};
        for (uint32_t i = 0; i < sizeof wide; i++)
            EXPECT_EQ(simcard_peek_bank(1, page + i), wide[i]) << name << " byte " << i;
    }
}

TEST(DosRunner, ServesTheBiosAndDosFunctions) {
    DosRun run = run_fixture("services", {}, {SimScriptedKey{{'a', 0}, 1, 0}});
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(run.code, 7);
    EXPECT_EQ(simbios.mode, 0x12);
    // ES:BP of the font as BP low, BP high, ES low, ES high; then the
    // character, the $-string, the key status (FFh: waiting), the key and
    // the version (5.0, the one DOS the bench is).
    std::string expected = bytes({SIMBIOS_FONT_OFF & 0xFF, SIMBIOS_FONT_OFF >> 8,
                                  SIMBIOS_FONT_SEG & 0xFF, SIMBIOS_FONT_SEG >> 8});
    expected += "<DOS>" + bytes({0xFF, 'a', 5, 0});
    EXPECT_EQ(run.output, expected);
}

TEST(DosRunner, EndsEveryMisbehaviourWithABenchErrorAtItsAddress) {
    struct Case {
        const char* letter;
        std::vector<std::string> limits;
        std::string error;
    } cases[] = {
        {"d", {}, "CPU fault: divide error (vector 00h) at 1000:0202"},
        {"u", {}, "CPU fault: invalid opcode at 1000:0210"},
        {"i", {}, "unhandled interrupt int 33h at 1000:0220"},
        {"f", {}, "unknown DOS function int 21h AH=99h at 1000:0232"},
        {"v", {}, "unknown BIOS video function int 10h AX=7700h BX=0000h at 1000:0243"},
        {"l",
         {"--max-instructions", "100000"},
         "the program ran past the limit of 100000 instructions at 1000:0250"},
        {"l", {"--max-seconds", "1"}, "the program ran past the time limit of 1 s at 1000:0250"},
        {"h", {}, "the program halted (HLT) at 1000:0260"},  // the HLT's own address
        // Inside a translated block, at the instruction itself.
        {"r", {}, "CPU fault: read of 1 byte(s) at 210000h, outside memory, at 1000:0288"},
        {"w", {}, "CPU fault: write of 2 byte(s) at 310000h, outside memory, at 1000:0299"},
        {"x",
         {},
         "CPU fault: code fetch of 1 byte(s) at 1F000h, where no code can run, at 1000:F000"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.limits;
        words.push_back("--");
        words.push_back(c.letter);
        DosRun run = run_fixture("faults", words);
        EXPECT_EQ(run.code, -1) << c.letter;
        EXPECT_EQ(run.error, c.error) << c.letter;
        EXPECT_EQ(run.limit, c.error.find("limit") != std::string::npos) << c.letter;
    }
}

TEST(DosRunner, EndsWithTheProgramsExitCodeOnEveryWayOut) {
    struct Case {
        const char* fixture;
        const char* word;
        int code;
    } cases[] = {
        {"com_exits", "r", 0},  // ret to the int 20h at PSP:0000h
        {"com_exits", "i", 0},  // int 20h
        {"com_exits", "z", 9},  // int 21h AH=4Ch, to show the letter is read
        // The bench's own codes, from the program: the bench passes them on.
        {"exitcode", "64", 64},
        {"exitcode", "70", 70},
        {"exitcode", "75", 75},
        {"exitcode", "130", 130},
        {"exitcode", "143", 143},
    };
    for (const Case& c : cases) {
        DosRun run = run_fixture(c.fixture, {"--", c.word});
        EXPECT_EQ(run.error, "") << c.fixture << " " << c.word;
        EXPECT_EQ(run.code, c.code) << c.fixture << " " << c.word;
    }
}

TEST(DosRunner, StopsAProgramThatRunsOffTheEndOfItsSegment) {
    // 65,280 bytes of NOPs from 100h to FFFFh: IP would go on at 10000h.
    DosRun run = run_fixture("segment_end", {});
    EXPECT_EQ(run.code, -1);
    EXPECT_EQ(run.error,
              "the program ran off the end of its 64 KB code segment 1000h, into 20000h");
}

// An MZ header of `size` bytes of file (the header's 32 included) with
// `minimum` paragraphs past the image and one relocation at `reloc`.
std::string mz_file(uint32_t size, uint16_t minimum, uint16_t reloc_offset = 0) {
    std::string b(size, '\0');
    auto word = [&](size_t at, uint32_t v) {
        b[at] = (char)(v & 0xFF);
        b[at + 1] = (char)(v >> 8);
    };
    b[0] = 'M';
    b[1] = 'Z';
    word(0x02, size % 512);
    word(0x04, (size + 511) / 512);
    word(0x06, 1);
    word(0x08, 2);
    word(0x0A, minimum);
    word(0x0C, 0xFFFF);
    word(0x18, 0x1C);
    word(0x1C, reloc_offset);
    return b;
}

TEST(DosRunner, ChecksTheProgramFileBeforeARun) {
    std::string dir = testing::TempDir() + std::to_string(getpid()) + "_program_check";
    mkdir(dir.c_str(), 0700);
    std::vector<std::string> written;
    auto write_bytes = [&](const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        written.push_back(path);
        return path;
    };
    auto write_file = [&](const std::string& name, size_t size) {
        return write_bytes(name, std::string(size, (char)0x90));
    };
    std::string cut = mz_file(64, 0).substr(0, 20);
    std::string past_file = mz_file(64, 0);
    past_file.resize(40);  // the header says 64 bytes
    struct Case {
        std::string path;
        std::string error;  // "" for a file the runner can load
    } cases[] = {
        {write_file("largest.COM", 0xFF00), ""},
        {write_file("one.COM", 1), ""},
        {write_file("oversized.COM", 0xFF01), "65281 bytes, more than the 65280 a .COM can have"},
        {write_file("empty.COM", 0), "empty"},
        {dir, "a directory"},
        {"/dev/null", "not a regular file"},
        {dir + "/missing.COM", "No such file or directory"},
        // An executable is known by its header, whatever its name or size.
        {write_bytes("prog.com", mz_file(0x10000 + 64, 0x100)), ""},
        {write_bytes("cut.EXE", cut), "an MZ header cut short (20 bytes of 28)"},
        {write_bytes("long.EXE", past_file),
         "an MZ header that says 64 bytes with 32 of header, in a file of 40"},
        {write_bytes("reloc.EXE", mz_file(64, 0, 32)),
         "an MZ relocation outside the program's image"},
        // 16 paragraphs of PSP, 2 of image and what it needs past it: the
        // 576 KB above the PSP at 1000h take 36,864 paragraphs.
        {write_bytes("fits.EXE", mz_file(64, 36864 - 18)), ""},
        {write_bytes("big.EXE", mz_file(64, 36864 - 17)),
         "needs 589840 bytes of memory with its PSP, more than the 589824 that are free"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(bench_program_file_check(c.path, error), c.error.empty()) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
    }
    for (const std::string& path : written) remove(path.c_str());
    rmdir(dir.c_str());
}

// loops.COM writes a page with a loop of 4 instructions a byte and reads it
// back with one of 6; string_loops.COM does the same with rep stosb and
// repe scasb, each iteration of which is one instruction.
TEST(DosRunner, CountsTheInstructionsPerByteOfEachPageStep) {
    struct Case {
        const char* fixture;
        uint64_t write_per_byte, verify_per_byte;
    } cases[] = {{"loops", 4, 6}, {"string_loops", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        DosRun run = run_fixture(c.fixture, {"--count-instructions"});
        ASSERT_EQ(run.error, "");
        EXPECT_EQ(run.code, 0);
        const DosPhaseCounts& w = dos_stats.write_phase;
        const DosPhaseCounts& v = dos_stats.verify_phase;
        EXPECT_EQ(w.steps, 1u);
        EXPECT_EQ(v.steps, 1u);
        // From the first to the last access of a page: 16383 turns of the loop.
        EXPECT_EQ(w.loop_bytes, 16383u);
        EXPECT_EQ(w.loop_instructions, c.write_per_byte * 16383);
        EXPECT_EQ(v.loop_instructions, c.verify_per_byte * 16383);
        // The whole step adds the loop's set-up and the page select after it.
        EXPECT_GT(w.step_instructions, c.write_per_byte * 16384);
        EXPECT_LT(w.step_instructions, c.write_per_byte * 16384 + 16);
        EXPECT_GT(v.step_instructions, c.verify_per_byte * 16384);
        EXPECT_LT(v.step_instructions, c.verify_per_byte * 16384 + 16);
        EXPECT_GT(dos_stats.instructions, w.step_instructions + v.step_instructions);
    }
}

TEST(DosRunner, RefusesAMissingOrOversizedProgram) {
    DosRun missing = run_fixture("no-such-program", {});
    EXPECT_EQ(missing.code, -1);
    EXPECT_NE(missing.error.find("cannot load the DOS program"), std::string::npos)
        << missing.error;

    // One byte more than fits between 100h and FFFFh less the stack word.
    std::string path = testing::TempDir() + std::to_string(getpid()) + "_oversized.COM";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<char> image(0xFF00 + 1, (char)0x90);
    fwrite(image.data(), 1, image.size(), f);
    fclose(f);
    std::string word = "--dos=" + path;
    char* argv[] = {(char*)"bench", &word[0]};
    BenchOptions options;
    std::string error;
    ASSERT_TRUE(bench_parse_options(2, argv, options, error)) << error;
    bench_machine_setup(options);
    try {
        bench_run_dos(options);
        ADD_FAILURE() << "an oversized program ran";
    } catch (const SimError& e) {
        EXPECT_NE(std::string(e.what()).find("more than the 65280 a .COM can have"),
                  std::string::npos)
            << e.what();
    }
    remove(path.c_str());
}

}  // namespace
