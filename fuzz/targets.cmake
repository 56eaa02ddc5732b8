# The fuzz targets, each as name:library. The library is the one layer the
# target feeds, or fuzz_program for the targets that run the whole program on
# the headless console (fuzz_support), or fuzz_pictures for the one that
# checks the terminal's picture through the emulator of the tests. The
# libFuzzer build (fuzz/CMakeLists.txt) and the replay of the corpora with
# the test suite both read this table.
set(ORVAN_FUZZ_TARGETS
    card_file:fuzz_program
    key_stream:fuzz_program
    settings:fuzz_program
    key_bytes:terminal
    terminfo:terminal
    exchange:formats
    caller_id:callers
    picture:fuzz_pictures)

# What the targets link besides their layer; made once, though this file may
# be read twice (a build with both the fuzz targets and the tests).
if(NOT TARGET orvan_fuzz_check)
  add_library(orvan_fuzz_check STATIC ${PROJECT_SOURCE_DIR}/fuzz/fuzz_check.cpp)
  target_include_directories(orvan_fuzz_check PUBLIC ${PROJECT_SOURCE_DIR})
  add_library(orvan_fuzz_program STATIC ${PROJECT_SOURCE_DIR}/fuzz/fuzz_support.cpp
                                        ${PROJECT_SOURCE_DIR}/devices/testing/recording_printer.cpp)
  target_link_libraries(orvan_fuzz_program PUBLIC orvan_shell orvan_fuzz_check)
  add_library(orvan_fuzz_pictures STATIC ${PROJECT_SOURCE_DIR}/terminal/testing/vt_screen.cpp
                                         ${PROJECT_SOURCE_DIR}/terminal/testing/terminal_picture.cpp)
  target_link_libraries(orvan_fuzz_pictures PUBLIC orvan_terminal)
endif()

# The executable `name` of the target in `entry` (a row of the table), from
# its fuzz/<target>_fuzz.cpp and the further sources after `entry`.
function(orvan_fuzz_executable name entry)
  string(REPLACE ":" ";" row ${entry})
  list(GET row 0 target)
  list(GET row 1 library)
  add_executable(${name} ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp ${ARGN})
  target_link_libraries(${name} PRIVATE orvan_${library} orvan_fuzz_check)
endfunction()
