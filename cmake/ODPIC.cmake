# ODPI-C for the Oracle driver. Sets R10_WITH_ORACLE and the imported target ODPIC::odpic when
# the driver is built (see the R10_ORACLE option).

set(R10_WITH_ORACLE OFF)
string(TOUPPER "${R10_ORACLE}" _r10_oracle)
if(_r10_oracle STREQUAL "OFF" OR _r10_oracle STREQUAL "FALSE" OR _r10_oracle STREQUAL "0")
  return()
endif()

find_path(ODPIC_INCLUDE_DIR dpi.h)
find_library(ODPIC_LIBRARY odpic)
if(ODPIC_INCLUDE_DIR AND ODPIC_LIBRARY)
  add_library(ODPIC::odpic UNKNOWN IMPORTED)
  set_target_properties(ODPIC::odpic PROPERTIES
    IMPORTED_LOCATION "${ODPIC_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${ODPIC_INCLUDE_DIR}")
  set(R10_WITH_ORACLE ON)
  message(STATUS "Oracle driver: ODPI-C found (${ODPIC_LIBRARY})")
elseif(_r10_oracle STREQUAL "AUTO")
  message(STATUS "Oracle driver: not built (ODPI-C not found; scripts/setup.sh --oracle installs it)")
else()
  message(FATAL_ERROR
    "R10_ORACLE=ON but ODPI-C was not found (dpi.h: ${ODPIC_INCLUDE_DIR}, libodpic: ${ODPIC_LIBRARY}).\n"
    "Install Debian's odpic-dev from the contrib component with: scripts/setup.sh --oracle\n"
    "or build without the Oracle driver: -DR10_ORACLE=OFF")
endif()
