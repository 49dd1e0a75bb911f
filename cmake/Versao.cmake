# The version of a build: 0.1.<number of commits in the checkout's history>, so that each commit
# of main gives a greater version than the one before it, in Debian's order as in CMake's
# (0.1.9 < 0.1.10), and a package of a later commit installs over an earlier one as an upgrade.
# The git description (commit, "-dirty" for uncommitted changes) goes beside it in --version.
# A source tree without git history takes the count from -DR10_REVISAO=N (0 when not given).
#
# Included by the build: sets R10_VERSAO, R10_GIT and R10_GIT_LOG (the file git touches on every
# commit, rebase or checkout, so that the build configures itself again and the version follows).
# As a script (cmake -DR10_FONTE=<checkout> -P cmake/Versao.cmake) it prints the version.

set(R10_VERSAO_BASE 0.1)

function(r10_le_versao fonte versao git log)
  set(revisao "")
  set(descricao "")
  set(arquivo_log "")
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${fonte}/.git")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
                    WORKING_DIRECTORY "${fonte}" OUTPUT_VARIABLE revisao
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} describe --always --dirty --tags
                    WORKING_DIRECTORY "${fonte}" OUTPUT_VARIABLE descricao
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                    WORKING_DIRECTORY "${fonte}" OUTPUT_VARIABLE arquivo_log
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT revisao MATCHES "^[0-9]+$")
    set(revisao "${R10_REVISAO}")
    if(NOT revisao MATCHES "^[0-9]+$")
      set(revisao 0)
    endif()
  endif()
  set(${versao} "${R10_VERSAO_BASE}.${revisao}" PARENT_SCOPE)
  set(${git} "${descricao}" PARENT_SCOPE)
  set(${log} "${arquivo_log}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT R10_FONTE)
    message(FATAL_ERROR "Versao.cmake: -DR10_FONTE=<checkout> is required")
  endif()
  r10_le_versao("${R10_FONTE}" versao git log)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${versao}")
  return()
endif()

r10_le_versao("${PROJECT_SOURCE_DIR}" R10_VERSAO R10_GIT R10_GIT_LOG)
if(R10_GIT_LOG AND EXISTS "${R10_GIT_LOG}")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${R10_GIT_LOG}")
endif()
message(STATUS "r10 version ${R10_VERSAO} (git ${R10_GIT})")
