# Registers the cases of a GoogleTest executable with ctest in groups: one
# ctest test per run of at most GROUP_SIZE cases, so that a process (and, in
# the sanitizer build, its start-up) serves many cases. A suite of
# GROUP_SIZE cases or more is cut into groups of its own (Suite/1, Suite/2,
# ...); smaller suites that follow each other share a group, named by their
# suites joined with "+", so that `ctest -R Suite` still finds each one. A
# group of one case is named by the case (Suite.Case, or Prefix/Suite.Case/param).
# A failing group's output names the failing case ("[  FAILED  ] Suite.Case").
#
# At configure time: banktest_gtest_groups(TARGET LABEL GROUP_SIZE TIMEOUT
# [ENVIRONMENT VAR=VALUE...] [COSTS REGEX=COST...]) lists the cases after
# every build of TARGET and has ctest read the list; a group one of whose
# cases matches a REGEX gets that COST, so that ctest starts it among the
# first. Run as a script (cmake -P) it is that listing step, with its
# settings in the file SETTINGS.

if(CMAKE_SCRIPT_MODE_FILE)
    include(${SETTINGS})
    execute_process(COMMAND ${EXECUTABLE} --gtest_list_tests
                    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 300)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed: ${result}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    foreach(line IN LISTS lines)
        # "Suite.  # TypeParam = ..." starts a suite, "  Case  # GetParam() = ..." is a case.
        string(REGEX REPLACE " *#.*" "" line "${line}")
        if(line MATCHES "^([^ ].*)\\.$")
            set(suite ${CMAKE_MATCH_1})
            list(APPEND suites ${suite})
            string(MAKE_C_IDENTIFIER "${suite}" key)
            set(cases_${key})
        elseif(line MATCHES "^  ([^ ]+)$")
            list(APPEND cases_${key} "${suite}.${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(script "")
    # Adds one group: the test NAME running the cases of FILTER, with COST
    # when it is not "".
    macro(add_group name filter cost)
        set(cost_property "")
        if(NOT "${cost}" STREQUAL "")
            set(cost_property " COST ${cost}")
        endif()
        string(APPEND script
               "add_test([==[${name}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
               "set_tests_properties([==[${name}]==] PROPERTIES LABELS ${LABEL} TIMEOUT ${TIMEOUT}"
               "${cost_property} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
    endmacro()
    # A case a COSTS pattern matches is a test of its own with that cost; its
    # suite's other cases are then named one by one.
    foreach(suite IN LISTS suites)
        string(MAKE_C_IDENTIFIER "${suite}" key)
        set(filter_${key} "${suite}.*")
        set(rest)
        foreach(case IN LISTS cases_${key})
            set(cost "")
            foreach(pair IN LISTS COSTS)
                string(REGEX REPLACE "=[0-9]+$" "" pattern "${pair}")
                string(REGEX REPLACE "^.*=" "" value "${pair}")
                if(case MATCHES "${pattern}")
                    set(cost ${value})
                endif()
            endforeach()
            if(cost STREQUAL "")
                list(APPEND rest "${case}")
            else()
                add_group("${case}" "${case}" ${cost})
                set(filter_${key} "")
            endif()
        endforeach()
        if(filter_${key} STREQUAL "")
            list(JOIN rest ":" filter_${key})
        endif()
        set(cases_${key} ${rest})
    endforeach()
    # The small suites gathered so far, their filters and their cases.
    set(shared_names)
    set(shared_filters)
    set(shared_count 0)
    macro(add_shared_group)
        if(shared_count GREATER 0)
            list(JOIN shared_names "+" name)
            list(JOIN shared_filters ":" filter)
            add_group("${name}" "${filter}" "")
        endif()
        set(shared_names)
        set(shared_filters)
        set(shared_count 0)
    endmacro()
    foreach(suite IN LISTS suites)
        string(MAKE_C_IDENTIFIER "${suite}" key)
        list(LENGTH cases_${key} count)
        if(count EQUAL 0)
            continue()
        endif()
        if(count LESS GROUP_SIZE)
            math(EXPR together "${shared_count} + ${count}")
            if(together GREATER GROUP_SIZE)
                add_shared_group()
            endif()
            list(APPEND shared_names "${suite}")
            list(APPEND shared_filters "${filter_${key}}")
            math(EXPR shared_count "${shared_count} + ${count}")
            continue()
        endif()
        math(EXPR groups "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
        foreach(group RANGE 1 ${groups})
            math(EXPR first "(${group} - 1) * ${GROUP_SIZE}")
            list(SUBLIST cases_${key} ${first} ${GROUP_SIZE} cases)
            list(LENGTH cases in_group)
            if(groups EQUAL 1)
                add_group("${suite}" "${filter_${key}}" "")
            elseif(in_group EQUAL 1)
                add_group("${cases}" "${cases}" "")
            else()
                list(JOIN cases ":" filter)
                add_group("${suite}/${group}" "${filter}" "")
            endif()
        endforeach()
    endforeach()
    add_shared_group()
    file(WRITE "${OUTPUT}" "${script}")
    return()
endif()

set(BANKTEST_GTEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(banktest_gtest_groups target label group_size timeout)
    cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "ENVIRONMENT;COSTS")
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
    set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    # The settings go by file, since a list would not survive the command
    # line; a change of them relinks the target, which lists its cases anew.
    set(settings ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_settings.cmake)
    file(WRITE ${settings}.new
         "set(LABEL [==[${label}]==])\nset(GROUP_SIZE ${group_size})\nset(TIMEOUT ${timeout})\n"
         "set(ENVIRONMENT [==[${arg_ENVIRONMENT}]==])\nset(COSTS [==[${arg_COSTS}]==])\n")
    configure_file(${settings}.new ${settings} COPYONLY)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${settings})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${target}> -DOUTPUT=${list_file}
                -DSETTINGS=${settings} -P ${BANKTEST_GTEST_GROUPS_SCRIPT}
        BYPRODUCTS ${list_file}
        COMMENT "Listing the cases of ${target} for ctest"
        VERBATIM)
    file(WRITE ${include_file}
         "if(EXISTS [==[${list_file}]==])\n"
         "    include([==[${list_file}]==])\n"
         "else()\n"
         "    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
