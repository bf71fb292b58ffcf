// Names for the cases of parametrised tests, so that a case runs as
// .../bank_2_floats rather than .../3 and can be picked by name.
#ifndef TESTS_PARAM_NAMES_H
#define TESTS_PARAM_NAMES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// A case's words as a test name: letters and digits kept, anything else '_'.
inline std::string test_case_name(const char* words) {
    std::string name;
    for (const char* c = words; *c; c++) name += isalnum((unsigned char)*c) ? *c : '_';
    return name;
}

// For a case table whose rows have a `name`.
template <typename Case>
std::string named_case(const testing::TestParamInfo<Case>& info) {
    return test_case_name(info.param.name);
}

#endif
