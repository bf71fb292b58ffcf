// Holds the record VGADUMP.EXE wrote on DOSBox against the same drawing
// stages on the bench's VGA model, run with the font DOSBox's BIOS handed
// out. Prints every difference (stage, what, where, both values) and exits
// with 1 when there is any.
//   vga_compare VGADUMP.BIN
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/machine/machine.h"
#include "simpc/rom.h"
#include "tests/dos/vga_stages.h"

namespace {

enum { MAX_REPORTED = 8, DAC_OFFSET = VGA_PLANE_COUNT * VGA_PLANE_BYTES };
enum { ATTR_OFFSET = DAC_OFFSET + VGA_DAC_BYTES };

std::vector<uint8_t> bench_record;

void bench_emit(const uint8_t* data, uint16_t length) {
    bench_record.insert(bench_record.end(), data, data + length);
}

// Where byte `i` of a stage record sits, in words.
void describe(size_t i, char* out, size_t size) {
    if (i < DAC_OFFSET) {
        size_t plane = i / VGA_PLANE_BYTES, off = i % VGA_PLANE_BYTES;
        snprintf(out, size, "plane %zu offset %04zXh (x %zu-%zu, y %zu)", plane, off, off % 80 * 8,
                 off % 80 * 8 + 7, off / 80);
    } else if (i < ATTR_OFFSET) {
        size_t n = i - DAC_OFFSET;
        static const char* const COMPONENTS[3] = {"red", "green", "blue"};
        snprintf(out, size, "DAC entry %zu %s", n / 3, COMPONENTS[n % 3]);
    } else {
        snprintf(out, size, "attribute register %02zXh", i - ATTR_OFFSET);
    }
}

size_t compare(const char* what, const uint8_t* dosbox, const uint8_t* bench, size_t length,
               bool is_stage) {
    size_t differing = 0;
    for (size_t i = 0; i < length; i++) {
        if (dosbox[i] == bench[i]) continue;
        if (++differing > MAX_REPORTED) continue;
        char where[96];
        if (is_stage)
            describe(i, where, sizeof where);
        else
            snprintf(where, sizeof where, "glyph %02zXh row %zu", i / 8, i % 8);
        printf("  %s: %s: DOSBox %02Xh, bench %02Xh\n", what, where, dosbox[i], bench[i]);
    }
    if (differing > MAX_REPORTED) printf("  %s: ... %zu differing bytes in all\n", what, differing);
    return differing;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vga_compare VGADUMP.BIN\n");
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    if (!f) {
        fprintf(stderr, "FAIL: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> dosbox;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        dosbox.insert(dosbox.end(), buffer, buffer + n);
    fclose(f);
    const size_t expected = VGA_FONT_BYTES + (size_t)VGA_STAGE_COUNT * VGA_STAGE_BYTES;
    if (dosbox.size() != expected) {
        printf("FAIL: %s has %zu bytes, a full record %zu\n", argv[1], dosbox.size(), expected);
        return 1;
    }

    BenchOptions options{};
    options.card = SIMCARD_DEFAULTS;
    bench_machine_setup(options);
    // The drawing is to use the glyphs DOSBox drew with.
    std::memcpy(simrom.image + SIMROM_FONT_OFF, dosbox.data(), VGA_FONT_BYTES);
    vga_stages_run(bench_emit);
    if (bench_record.size() != expected) {
        printf("FAIL: the bench's record has %zu bytes, not %zu\n", bench_record.size(), expected);
        return 1;
    }

    size_t total = compare("font", dosbox.data(), bench_record.data(), VGA_FONT_BYTES, false);
    for (int stage = 0; stage < VGA_STAGE_COUNT; stage++) {
        size_t at = VGA_FONT_BYTES + (size_t)stage * VGA_STAGE_BYTES;
        size_t d = compare(vga_stage_name(stage), dosbox.data() + at, bench_record.data() + at,
                           VGA_STAGE_BYTES, true);
        printf("%s stage %2d, %s: %zu differing bytes\n", d ? "DIFF" : "same", stage,
               vga_stage_name(stage), d);
        total += d;
    }
    if (total) {
        printf("FAIL: DOSBox's VGA and the bench's differ in %zu bytes\n", total);
        return 1;
    }
    printf("ok: %d stages, planes, DAC and attribute registers identical on DOSBox and the bench\n",
           VGA_STAGE_COUNT);
    return 0;
}
