find_package(GTest REQUIRED)
include(GoogleTest)

# qelmor_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, its tests discovered when ctest runs (so a
# cross-built .exe is only ever run through the emulator at test time).
function(qelmor_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main qelmor_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
