// The entry of the .COM runner's module (banktest-dos.so).
#include "bench/dos/dos_runner.h"
#include "bench/modules/load.h"

extern "C" const void* banktest_dos_module() {
    static const BenchDosModule module = {bench_run_dos, &dos_stats};
    return &module;
}
