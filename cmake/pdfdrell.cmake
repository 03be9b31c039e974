# Helpers shared by every component's CMakeLists.txt.

set(PDFDRELL_WARNINGS -Wall -Wextra)

if(PDFDRELL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
if(PDFDRELL_FUZZ)
  # Every object file gets coverage; only the fuzz executables link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# pdfdrell_library(name sources...): one component library. Headers are included
# from the repository root ("engine/cos/object.h").
function(pdfdrell_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PDFDRELL_WARNINGS})
endfunction()

# pdfdrell_test(name sources... LIBS libs...): a GoogleTest executable whose tests
# ctest lists one by one. Tests that read shared files get PDFDRELL_TESTDATA.
function(pdfdrell_test name)
  if(PDFDRELL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_options(${name} PRIVATE ${PDFDRELL_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    PDFDRELL_TESTDATA="${PDFDRELL_TESTDATA}"
    PDFDRELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "PDFDRELL_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# pdfdrell_fuzzer(name sources... LIBS libs... CORPUS dirs...): a harness with an
# LLVMFuzzerTestOneInput entry. The normal build links it with a replay driver
# and registers a test that runs it over the corpus folders under the sanitizers;
# the fuzz build links it with libFuzzer.
function(pdfdrell_fuzzer name)
  cmake_parse_arguments(F "" "" "LIBS;CORPUS" ${ARGN})
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_compile_options(${name} PRIVATE ${PDFDRELL_WARNINGS})
  if(PDFDRELL_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools/fuzz/replay_main.cpp)
    add_test(NAME ${name}_replay COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()

# pdfdrell_benchmark(name sources... LIBS libs...): a Google Benchmark executable.
function(pdfdrell_benchmark name)
  if(NOT PDFDRELL_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    PDFDRELL_TESTDATA="${PDFDRELL_TESTDATA}"
    PDFDRELL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY PDFDRELL_BENCHMARKS ${name})
endfunction()

# pdfdrell_component(name LIBS libs...): the usual component folder. Every .cpp
# below the folder, except under tests/, fuzz/ and bench/, goes into the library;
# tests/*.cpp become one GoogleTest executable <name>_tests that links the
# library; bench/*.cpp become <name>_bench. Fuzz harnesses are declared by hand
# with pdfdrell_fuzzer because each needs its own corpus.
function(pdfdrell_component name)
  cmake_parse_arguments(C "" "" "LIBS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz|bench)/")
  if(sources)
    pdfdrell_library(${name} ${sources})
    target_link_libraries(${name} PUBLIC ${C_LIBS})
  else()
    # A component whose first sources have not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${C_LIBS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests)
    pdfdrell_test(${name}_tests ${tests} LIBS ${name} ${C_TEST_LIBS})
  endif()
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
  if(benches)
    pdfdrell_benchmark(${name}_bench ${benches} LIBS ${name} ${C_TEST_LIBS})
  endif()
endfunction()
