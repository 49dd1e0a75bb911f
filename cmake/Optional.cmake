# r10_optional_package(OPTION PACKAGE WHAT INSTALL): a part of the build that needs a package,
# after an AUTO/ON/OFF option. Sets <OPTION's name with WITH>, e.g. R10_TESTS -> R10_WITH_TESTS,
# ON when the part is built: AUTO builds it when the package is found, ON requires the package
# (configuring fails with what to install), OFF leaves the part out.
macro(r10_optional_package option package what install)
  string(REPLACE "R10_" "R10_WITH_" _r10_with "${option}")
  string(TOUPPER "${${option}}" _r10_value)
  set(${_r10_with} OFF)
  if(NOT _r10_value MATCHES "^(OFF|FALSE|NO|0)$")
    find_package(${package} QUIET)
    if(${package}_FOUND)
      set(${_r10_with} ON)
    elseif(_r10_value STREQUAL "AUTO")
      message(STATUS "${what}: not built (${package} not found; install ${install})")
    else()
      message(FATAL_ERROR "${option}=${${option}} but ${package} was not found: install ${install}, "
                          "or configure with -D${option}=OFF")
    endif()
  endif()
endmacro()
