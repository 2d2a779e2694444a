# One library per source directory, built from the files found there, so a
# new class needs no edit of the build. A directory without sources yet makes
# no target.

# ktplox_module(<target> DIR <dir> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
function(ktplox_module target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${target} PRIVATE KTPLOX_ASSETS_DIR="${KTPLOX_ASSETS_DIR}")
endfunction()

# ktplox_tests(<module label> DIR <dir> DEPS <targets...>)
# One test program per directory under tests/, every test carrying the label.
# Each test runs in a process of its own, and the whole program runs once
# more in one process in a shuffled (but repeatable) order, so a test that
# leaves process-wide state changed fails there.
function(ktplox_tests label)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${ARG_DIR}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} ktplox_test_support GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KTPLOX_ASSETS_DIR="${KTPLOX_ASSETS_DIR}"
    KTPLOX_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DIR}/data")
  # Suites that draw text meet fontconfig's once-a-process loss.
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${label}
               ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt"
    DISCOVERY_TIMEOUT 60)
  add_test(NAME ${name}.whole_shuffled COMMAND ${name} --gtest_shuffle --gtest_random_seed=13)
  set_tests_properties(${name}.whole_shuffled PROPERTIES LABELS ${label}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")
endfunction()
