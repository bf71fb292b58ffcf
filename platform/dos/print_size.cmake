# Prints the size of the DOS program FILE and the room its link ELF leaves
# in each of its two 64 KB segments: the code's, and the one that holds
# data, .bss and the stack.
file(SIZE ${FILE} size)
execute_process(COMMAND ${NM} ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the symbols of ${ELF}")
endif()
foreach(name __code_end __image_end __bss_end __stack_floor __stack_top)
    string(REGEX MATCH "([0-9a-f]+) [A-Za-z] ${name}\n" line "${symbols}")
    if(NOT line)
        message(FATAL_ERROR "no symbol ${name} in ${ELF}")
    endif()
    math(EXPR ${name} "0x${CMAKE_MATCH_1}")
endforeach()
math(EXPR code_left "65536 - ${__code_end}")
# The data segment's first 256 bytes lie under the end of the code.
math(EXPR data "${__image_end} - 256")
math(EXPR bss "${__bss_end} - ${__image_end}")
math(EXPR stack "${__stack_top} - ${__stack_floor}")
math(EXPR data_left "65536 - ${__stack_top}")
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes; code ${__code_end} bytes (${code_left} of its 64 KB "
               "segment left); data ${data}, .bss ${bss} and stack ${stack} bytes "
               "(${data_left} of their 64 KB segment left)")
