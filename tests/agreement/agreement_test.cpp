// The two builds agree: every scenario runs once natively and once as the
// real BANKTEST.EXE through the CPU emulator, both as the bench executable,
// and must give the same standard output (CR LF read as LF), the same exit
// code, the same picture at the final key wait and the same picture in the
// middle of the test, pixel for pixel, and the same bus cycles of every
// kind and the same error map in their results files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_process.h"

namespace {

struct Scenario {
    const char* name;
    std::vector<std::string> words;  // bench options, then "--" and the program's words
    int exit_code;                   // what the program must return, worked out from the scenario
    unsigned mid_pages;              // page writes at the mid-test picture, 0 for none
};

// Banks are few and runs one, so that the emulated runs stay short; more
// only where more is the point. Bank 0 stays healthy where a fault would
// keep the frame test from finding the frame.
const Scenario SCENARIOS[] = {
    {"usage", {"--", "/?"}, 0, 0},
    {"no_card", {"--no-card"}, 1, 0},
    {"wrong_base", {"--", "/B208"}, 1, 0},
    {"old_firmware", {"--card", "build=0x07"}, 2, 0},
    {"no_frame", {"--card", "frame=none"}, 3, 0},
    {"healthy_one_run", {"--card", "banks=0x01", "--", "/R:1"}, 0, 20},
    {"healthy_three_runs", {"--card", "banks=0x01", "--", "3"}, 0, 200},
    {"healthy_base_218_frame_e000",
     {"--card", "base=0x218,banks=0x01,frame=E000", "--", "/B218", "/R:1"},
     0,
     50},
    {"bank_mask_with_gaps", {"--card", "banks=0x41", "--", "/R:1"}, 0, 400},
    {"float_bank_1", {"--card", "banks=0x03", "--fault", "1:float", "--", "/R:1"}, 1, 340},
    {"dead_bank_2", {"--card", "banks=0x05", "--fault", "2:dead", "--", "/R:1"}, 1, 340},
    {"stuck_high_bank_3",
     {"--card", "banks=0x09", "--fault", "3:stuck-high:0x81", "--", "/R:1"},
     1,
     400},
    {"stuck_low_bank_4",
     {"--card", "banks=0x11", "--fault", "4:stuck-low:0x08", "--", "/R:1"},
     1,
     450},
    {"address_line_bank_5", {"--card", "banks=0x21", "--fault", "5:addr:14", "--", "/R:1"}, 1, 600},
    {"flipped_bit_bank_0",
     {"--card", "banks=0x01", "--fault", "0:flip:0x4123:0x01", "--", "/R:1"},
     1,
     100},
    {"two_faulty_banks",
     {"--card", "banks=0x03", "--fault", "0:flip:0x7FFFF:0x40", "--fault", "1:stuck-low:0x80", "--",
      "/R:1"},
     1,
     400},
    // Faults of the board and foreign RAM. The card-wide check after a run
    // begins at page write 5 + 320 x banks + 1: the shorted CEs' picture at
    // 660 is taken inside it.
    {"board_fault_shorted_ces",
     {"--card", "banks=0x03", "--card-fault", "ce-short:0:1", "--", "/R:1"},
     1,
     660},
    {"board_fault_bank_select_bit",
     {"--card", "banks=0x03", "--card-fault", "page-bit:5:high", "--", "/R:1"},
     1,
     300},
    {"delayed_fault_in_run_two",
     {"--card", "banks=0x01", "--fault", "0:stuck-low:0x08@pages=400", "--", "/R:2"},
     1,
     420},
    // A fault that is there for 21 page writes only, in the first verify
    // of 0xFF: the pages after it are plain storage again for both builds.
    {"intermittent_fault_in_run_one",
     {"--card", "banks=0x01", "--fault", "0:stuck-low:0x08@pages=100-120", "--", "/R:2"},
     1,
     130},
    {"board_fault_frame_offset_line",
     {"--card", "banks=0x01", "--card-fault", "addr:3:high", "--", "/R:1"},
     1,
     200},
    {"board_fault_build_register_bit", {"--card-fault", "reg-bit:build:3:low"}, 2, 0},
    // The thorough test after one run: its march, its pauses on the clock
    // (int 1Ah and int 2Fh for BANKTEST.EXE) and its panel at page write
    // 400, in its second element. The coupling is on for the second
    // element's first two pages only (page writes 389 and 390), so that the
    // emulated run stays short.
    {"thorough_test_with_pauses", {"--card", "banks=0x01", "--", "/R:1", "/T:1"}, 0, 400},
    {"thorough_test_finds_a_coupling",
     {"--card", "banks=0x01", "--fault", "0:cf-invert:0x0200:0:0x4200:0:up@pages=389-390", "--",
      "/R:1", "/T:1"},
     1,
     0},
    // Faults only the march's non-transition operations set off: a read of
    // the aggressor, a second read within a byte, a write of the value a
    // cell holds; and ESC in the march once it has read a coupled cell
    // wrong (page write 393, its second element's sixth page).
    {"thorough_test_finds_a_disturb_by_a_read",
     {"--card", "banks=0x01", "--fault", "0:cf-disturb:0x0234:0:0x4234:0:r:1:0", "--", "/R:1",
      "/T:0"},
     1,
     0},
    {"thorough_test_finds_a_deceptive_read_in_a_byte",
     {"--card", "banks=0x01", "--fault", "0:cf-deceptive-read:0x1234:1:0x1234:3:0:1", "--", "/R:1",
      "/T:0"},
     1,
     0},
    {"thorough_test_finds_a_write_disturb",
     {"--card", "banks=0x01", "--fault", "0:write-disturb:0x1234:5:1", "--", "/R:1", "/T:0"},
     1,
     0},
    {"thorough_test_stopped_after_a_wrong_read",
     {"--card", "banks=0x01", "--fault", "0:cf-invert:0x0234:0:0x4234:0:up", "--keys",
      "esc@pages=393", "--", "/R:1", "/T:0"},
     4,
     0},
    {"foreign_ram_at_d000_frame_at_e000",
     {"--ram", "D000", "--card", "banks=0x01,frame=E000", "--", "/R:1"},
     0,
     50},
    // The diagnosis that names the part: one of each kind of card-level
    // line and of the bank rows that take the fault table's place.
    {"frame_evidence_bank_0_alone_dead", {"--card", "banks=0x01", "--fault", "0:dead"}, 3, 0},
    {"frame_evidence_under_bank_1", {"--card", "banks=0x03,frame=none", "--", "/R:1"}, 3, 0},
    {"frame_under_bank_1_bank_0_dead",
     {"--card", "banks=0x03", "--fault", "0:dead", "--", "/R:1"},
     1,
     0},
    {"frame_through_a_stuck_data_line",
     {"--card", "banks=0x03", "--card-fault", "data-bit:1:high", "--", "/R:1"},
     1,
     0},
    {"shared_data_lines_bridged",
     {"--card", "banks=0x03", "--card-fault", "data-bridge:6:7:or", "--", "/R:1"},
     1,
     0},
    {"page_register_bit_of_every_chip",
     {"--card", "banks=0x03", "--card-fault", "page-bit:0:high", "--", "/R:1"},
     1,
     0},
    {"chip_address_line_a6", {"--card", "banks=0x03", "--fault", "1:addr:6", "--", "/R:1"}, 1, 0},
    {"shared_frame_offset_line",
     {"--card", "banks=0x03", "--card-fault", "addr:5:low", "--", "/R:1"},
     1,
     0},
    {"ce_always_active",
     {"--card", "banks=0x07", "--card-fault", "ce-active:1", "--", "/R:1"},
     1,
     0},
    {"bank_bit_stuck_on_four_banks",
     {"--card", "banks=0x0F", "--card-fault", "page-bit:5:low", "--", "/R:1"},
     1,
     0},
    {"one_bad_cell", {"--card", "banks=0x03", "--fault", "1:cell:0x1234:3:0", "--", "/R:1"}, 1, 0},
    {"mask_hides_a_chip",
     {"--card", "banks=0x03", "--card-fault", "mask-bit:1", "--", "/R:1"},
     1,
     0},
    {"dip_switches_disagree", {"--card", "banks=0x01,dip=0x04", "--", "/R:1"}, 1, 0},
    // The diagnosis where faults combine, come and go.
    {"shared_data_line_and_a_chip_that_does_not_drive",
     {"--card", "banks=0x03", "--card-fault", "data-bit:3:low", "--fault", "1:float", "--", "/R:1"},
     1,
     0},
    {"shared_offset_line_and_a_chips_address_line",
     {"--card", "banks=0x03", "--card-fault", "addr:9:low", "--fault", "1:addr:3", "--", "/R:1"},
     1,
     0},
    {"intermittent_dead_chip",
     {"--card", "banks=0x01", "--fault", "0:dead@pages=100-112", "--", "/R:1"},
     1,
     0},
    {"bank_bit_alias_to_an_empty_position",
     {"--card", "banks=0x07", "--card-fault", "page-bit:6:high", "--", "/R:1"},
     1,
     0},
    {"no_bank_answers_under_its_first_page",
     {"--card", "banks=0x05", "--card-fault", "page-bit:5:high", "--", "/R:1"},
     3,
     0},
    {"bad_cell_at_the_data_probe",
     {"--card", "banks=0x01", "--fault", "0:flip:0x7FFFF:0x40", "--", "/R:1"},
     1,
     0},
    {"register_bit_changes_during_the_test",
     {"--card", "banks=0x01", "--card-fault", "reg-bit:dip:1:high@pages=10-1000", "--", "/R:1"},
     1,
     0},
    {"absent_banks_pages_land_in_a_fitted_bank",
     {"--card", "banks=0x01", "--card-fault", "page-bit:7:low", "--", "/R:1"},
     1,
     0},
    // The diagnosis that reads when and which way the bits went wrong, one
    // scenario of each kind: windows in a pass (the address-XOR-data pass
    // of bank 0 begins at page write 5 + 4 x 64 + 1, its reads 32 later),
    // in the card-wide check (page write 5 + 320 x banks + 1 on) and in run
    // 2 of 3 (5 + 344 x banks on); several faults at once; a CE always
    // active with its chip's cell; a sparse population; a bank decoded
    // elsewhere; banks whose pages all reach other chips, one of which has
    // a fault; a chip holding the bus under every bank's first page.
    {"window_of_a_shared_data_line_in_a_pass",
     {"--card", "banks=0x01", "--card-fault", "data-bit:2:low@pages=300-310", "--", "/R:1"},
     1,
     0},
    {"window_of_an_address_line_while_a_pass_wrote",
     {"--card", "banks=0x01", "--fault", "0:addr-high:9@pages=134-165", "--", "/R:1"},
     1,
     0},
    {"window_in_the_card_wide_check",
     {"--card", "banks=0x03", "--card-fault", "data-bit:1:high@pages=646-660", "--", "/R:1"},
     1,
     0},
    {"window_in_run_two_of_three",
     {"--card", "banks=0x01", "--card-fault", "data-bit:4:high@pages=355-365", "--", "/R:3"},
     1,
     0},
    {"three_faults_at_once",
     {"--card", "banks=0x07", "--card-fault", "data-bit:3:low", "--fault", "1:cell:0x4123:7:0",
      "--fault", "2:float", "--", "/R:1"},
     1,
     0},
    {"ce_always_active_and_its_chips_cell",
     {"--card", "banks=0x03", "--card-fault", "ce-active:0", "--fault", "0:cell:0x1234:3:0", "--",
      "/R:1"},
     1,
     0},
    {"sparse_population_and_a_shared_line",
     {"--card", "banks=0x81", "--card-fault", "data-bit:6:low", "--", "/R:1"},
     1,
     0},
    {"bank_decoded_elsewhere_and_a_chip_fault",
     {"--card", "banks=0x05", "--card-fault", "page-bit:6:high", "--fault", "2:stuck-high:0x01",
      "--", "/R:1"},
     1,
     0},
    {"banks_sent_to_other_chips_one_of_them_faulty",
     {"--card", "banks=0x0F", "--card-fault", "page-bit:6:low", "--fault", "0:stuck-high:0x01",
      "--", "/R:1"},
     1,
     0},
    {"a_chip_holds_the_bus_under_every_bank",
     {"--card", "banks=0x03", "--card-fault", "ce-active:0", "--fault", "0:dead", "--", "/R:1"},
     3,
     0},
    {"esc_in_write_phase", {"--card", "banks=0x01", "--keys", "esc@pages=10", "--", "/R:1"}, 4, 5},
    {"esc_in_verify_phase",
     {"--card", "banks=0x01", "--keys", "esc@pages=45", "--", "/R:1"},
     4,
     40},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

typedef ProcessOutcome Outcome;

// Runs the bench executable headless with the scenario's words and the two
// screenshots; standard output as the program wrote it.
Outcome run_bench(const Scenario& s, bool dos, const std::string& final_png,
                  const std::string& mid_png, const std::string& err_file,
                  const std::string& results) {
    std::vector<std::string> argv = {BANKTEST_BENCH, "--headless"};
    if (dos) argv.push_back("--dos");
    for (const std::string& w :
         {std::string("--results"), results, std::string("--screenshot"), final_png})
        argv.push_back(w);
    if (s.mid_pages) {
        argv.push_back("--screenshot");
        argv.push_back(mid_png + "@pages=" + std::to_string(s.mid_pages));
    }
    argv.insert(argv.end(), s.words.begin(), s.words.end());
    return run_program(argv, err_file);
}

// The results file's line of bus cycle counts and the page writes after it.
std::string bus_counts(const std::string& results_path) {
    std::string json = read_text(results_path);
    size_t start = json.find("\"bus_cycles\"");
    if (start == std::string::npos) return "no bus_cycles in " + results_path;
    size_t end = json.find('\n', json.find("\"page_writes\"", start));
    return json.substr(start, end - start);
}

// The results file's error map, drawn from the frame cycles the bench
// watched: the same cycles make the same map.
std::string error_map(const std::string& results_path) {
    std::string json = read_text(results_path);
    size_t start = json.find("\"error_map\"");
    if (start == std::string::npos) return "no error_map in " + results_path;
    return json.substr(start, json.find('\n', start) - start);
}

class Agreement : public testing::TestWithParam<Scenario> {};

TEST_P(Agreement, NativeAndDosBuildsAgree) {
    const Scenario& s = GetParam();
    // The process id keeps runs of the suite from other checkouts on the
    // same machine from taking each other's files.
    std::string dir =
        testing::TempDir() + "agreement_" + std::to_string(getpid()) + "_" + s.name + "_";
    Outcome native = run_bench(s, false, dir + "native_final.png", dir + "native_mid.png",
                               dir + "native.err", dir + "native.json");
    Outcome dos = run_bench(s, true, dir + "dos_final.png", dir + "dos_mid.png", dir + "dos.err",
                            dir + "dos.json");
    EXPECT_EQ(native.exit_code, s.exit_code) << read_text(dir + "native.err");
    EXPECT_EQ(dos.exit_code, native.exit_code) << read_text(dir + "dos.err");
    EXPECT_EQ(lf_lines(dos.output), lf_lines(native.output));
    EXPECT_EQ(compare_pictures(dir + "native_final.png", dir + "dos_final.png"), "")
        << "final picture";
    if (s.mid_pages) {
        EXPECT_EQ(compare_pictures(dir + "native_mid.png", dir + "dos_mid.png"), "")
            << "picture at " << s.mid_pages << " page writes";
    }
    // Every access to the card, the frame and video memory is a bus cycle on
    // either build.
    EXPECT_EQ(bus_counts(dir + "dos.json"), bus_counts(dir + "native.json"));
    EXPECT_EQ(error_map(dir + "dos.json"), error_map(dir + "native.json"));
    for (const char* f : {"native_final.png", "dos_final.png", "native_mid.png", "dos_mid.png",
                          "native.err", "dos.err", "native.json", "dos.json"})
        remove((dir + f).c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Agreement, testing::ValuesIn(SCENARIOS),
                         [](const testing::TestParamInfo<Scenario>& info) {
                             return std::string(info.param.name);
                         });

// The real binary on a healthy bank stays inside the ISA budget of its
// inner loops: at most 4 instructions a byte writing and 6 verifying.
TEST(DosBudget, HealthyBankStaysWithinTheInstructionBudget) {
    std::string command = shell_quote(BANKTEST_BENCH) +
                          " --headless --dos --count-instructions --screenshot none"
                          " --card banks=0x01 -- /R:1 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string err;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0) << err;
    struct Phase {
        const char* name;
        double budget;
    } phases[] = {{"write", 4.0}, {"verify", 6.0}};
    for (const Phase& p : phases) {
        std::string key = std::string("bench: ") + p.name + " phase: ";
        size_t at = err.find(key);
        ASSERT_NE(at, std::string::npos) << err;
        double loop = 0, step = 0;
        unsigned long long steps = 0;
        ASSERT_EQ(sscanf(err.c_str() + at + key.size(),
                         "%lf instructions per byte in the loop, %lf per byte over the whole "
                         "page step (%llu steps)",
                         &loop, &step, &steps),
                  3)
            << err;
        // One bank, one run: five passes of 32 pages each way.
        EXPECT_EQ(steps, 5u * 32) << p.name;
        EXPECT_LE(loop, p.budget) << p.name;
        EXPECT_GE(step, loop) << p.name;
    }
}

}  // namespace
