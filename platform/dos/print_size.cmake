# Prints the size of the .COM file FILE and how much of the 65,280 bytes
# a .COM may have it leaves.
file(SIZE ${FILE} size)
math(EXPR left "65280 - ${size}")
get_filename_component(name ${FILE} NAME)
message(STATUS "${name}: ${size} bytes (${left} of the 65,280 bytes of a .COM left, before .bss and stack)")
