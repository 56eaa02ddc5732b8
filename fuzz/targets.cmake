# The fuzz targets, each as name:links. "program" runs the whole program on
# the headless console (fuzz_support); any other is the one layer the target
# feeds. The libFuzzer build (fuzz/CMakeLists.txt) and the replay of the
# corpora with the test suite both read this table.
set(ORVAN_FUZZ_TARGETS
    card_file:program
    key_stream:program
    settings:program
    key_bytes:terminal
    terminfo:terminal
    exchange:exchange)

# What the targets link besides their layer; made once, though this file may
# be read twice (a build with both the fuzz targets and the tests).
if(NOT TARGET orvan_fuzz_check)
  add_library(orvan_fuzz_check STATIC ${PROJECT_SOURCE_DIR}/fuzz/fuzz_check.cpp)
  target_include_directories(orvan_fuzz_check PUBLIC ${PROJECT_SOURCE_DIR})
  add_library(orvan_fuzz_program STATIC ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.cpp
                                        ${PROJECT_SOURCE_DIR}/devices/testing/recording_printer.cpp)
  target_link_libraries(orvan_fuzz_program PUBLIC orvan_shell orvan_fuzz_check)
endif()

# The executable `name` of the target in `entry` (a row of the table), from
# its fuzz/<target>_fuzz.cpp and the further sources after `entry`.
function(orvan_fuzz_executable name entry)
  string(REPLACE ":" ";" row ${entry})
  list(GET row 0 target)
  list(GET row 1 links)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp ${ARGN})
  if(links STREQUAL "program")
    target_link_libraries(${name} PRIVATE orvan_fuzz_program)
  else()
    target_link_libraries(${name} PRIVATE orvan_${links} orvan_fuzz_check)
  endif()
endfunction()
