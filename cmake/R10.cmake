# Shared build settings of the project's targets.

set(R10_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wcast-align
                 -Woverloaded-virtual -Wimplicit-fallthrough
                 -Wno-missing-field-initializers) # designated initializers leave the rest defaulted

if(R10_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# r10_library(name SOURCES ... DEPS ...): one static library per folder.
function(r10_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  r10_target_settings(${name})
  set_property(GLOBAL APPEND PROPERTY R10_ALVOS_PRODUTO ${name}) # hardened (cmake/Hardening.cmake)
endfunction()

function(r10_target_settings name)
  target_compile_options(${name} PRIVATE ${R10_WARNINGS})
  if(R10_WERROR)
    target_compile_options(${name} PRIVATE -Werror)
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
endfunction()

# r10_test(name SOURCES ... DEPS ...): a GoogleTest binary with the project's test main,
# registered with CTest test by test.
include(GoogleTest)
function(r10_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE r10_test_main ${ARG_DEPS} GTest::gtest GTest::gmock)
  r10_target_settings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;R10_SOURCE_DIR=${PROJECT_SOURCE_DIR};R10_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
