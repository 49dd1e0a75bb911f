# Shared build settings of the project's targets.

set(R10_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
                 -Woverloaded-virtual -Wimplicit-fallthrough
                 -Wno-missing-field-initializers) # designated initializers leave the rest defaulted

if(R10_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Debug information costs compile and link time (about a third of a cold build) and is read only
# by a debugger or a sanitizer's stack traces. AS_BUILD_TYPE keeps what the build type says, LINES
# keeps line tables only (file and line in stack traces), OFF leaves it out.
set(R10_DEBUG_INFO AS_BUILD_TYPE CACHE STRING "Debug information: AS_BUILD_TYPE, LINES or OFF")
set_property(CACHE R10_DEBUG_INFO PROPERTY STRINGS AS_BUILD_TYPE LINES OFF)
if(R10_DEBUG_INFO STREQUAL "LINES")
  set(R10_DEBUG_FLAG -g1)
elseif(R10_DEBUG_INFO STREQUAL "OFF")
  set(R10_DEBUG_FLAG -g0)
elseif(R10_DEBUG_INFO STREQUAL "AS_BUILD_TYPE")
  set(R10_DEBUG_FLAG "")
else()
  message(FATAL_ERROR "R10_DEBUG_INFO=${R10_DEBUG_INFO}: use AS_BUILD_TYPE, LINES or OFF")
endif()

function(r10_target_settings name)
  target_compile_options(${name} PRIVATE ${R10_WARNINGS} ${R10_DEBUG_FLAG})
  if(R10_WERROR)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# r10_library(name SOURCES ... DEPS ...): one static library per folder.
function(r10_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  r10_target_settings(${name})
  set_property(GLOBAL APPEND PROPERTY R10_ALVOS_PRODUTO ${name}) # hardened (cmake/Hardening.cmake)
endfunction()

# r10_test(name SOURCES ... DEPS ...): a GoogleTest binary with the project's test main,
# registered with CTest test by test. The tests are listed when CTest runs (PRE_TEST), not by
# the build: building runs no test binary.
include(GoogleTest)
function(r10_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE r10_test_main ${ARG_DEPS} GTest::gtest GTest::gmock)
  r10_target_settings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;R10_SOURCE_DIR=${PROJECT_SOURCE_DIR};R10_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
