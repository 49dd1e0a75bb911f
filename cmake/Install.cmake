# cmake --install: the program, the plug-in, the SQL scripts of a site's Oracle database, the
# user's guide, the manual, the example settings, the menu entry, and (component dev) what a
# host program builds against: the C header, a pkg-config file and a CMake package, all in the
# layout of cmake/Layout.cmake. Neither r10 nor the plug-in links a shared library of this
# project (the folders are static libraries), so the installed files carry no path of the build
# tree: r10 finds the plug-in from its own place (data/Instalacao.h). Two components, one Debian
# package each (cmake/Package.cmake): r10 and dev.

# What is installed is built hardened.
include(${CMAKE_CURRENT_LIST_DIR}/Hardening.cmake)

install(TARGETS r10 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT r10)
install(TARGETS r10_registro_ph LIBRARY DESTINATION ${R10_INSTALL_PLUGINDIR} COMPONENT r10 NAMELINK_SKIP)

install(FILES
    platform/plantdb/oracle/01_schemas.sql
    platform/plantdb/oracle/02_tables.sql
    platform/plantdb/oracle/03_grants.sql
    platform/plantdb/oracle/tavro_clausula_in.sql
  DESTINATION ${R10_INSTALL_DATADIR}/oracle COMPONENT r10)

# The documents: the user's guide (Portuguese), what the library uses of a plant's database, the
# licence's terms (Debian's machine-readable copyright file) and the changelog made from the
# history. Compressed as Debian's policy asks of documents over 4 kB (gzip -9n: the same bytes
# from the same text); the copyright file never is.
set(R10_MANTENEDOR "Equipe do R10 <r10@planta.invalid>" CACHE STRING
    "Maintainer of the Debian packages (Name <e-mail>)")
set(R10_DOC_BUILD ${CMAKE_BINARY_DIR}/doc)
string(TIMESTAMP R10_ANO_ATUAL "%Y" UTC)
set(R10_ANOS "${R10_ANO_ATUAL}")
if(R10_GIT_LOG)
  execute_process(COMMAND ${GIT_EXECUTABLE} log --reverse --format=%cd --date=format:%Y HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE anos ERROR_QUIET)
  string(REGEX MATCHALL "[0-9]+" anos "${anos}")
  if(anos)
    list(GET anos 0 primeiro)
    list(GET anos -1 ultimo)
    set(R10_ANOS "${primeiro}")
    if(NOT primeiro STREQUAL ultimo)
      set(R10_ANOS "${primeiro}-${ultimo}")
    endif()
  endif()
endif()
configure_file(packaging/copyright.in ${R10_DOC_BUILD}/copyright @ONLY)

add_custom_command(OUTPUT ${R10_DOC_BUILD}/guia.md.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/doc/guia.md > ${R10_DOC_BUILD}/guia.md.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/guia.md
  COMMENT "user's guide" VERBATIM)
add_custom_command(OUTPUT ${R10_DOC_BUILD}/changelog.gz
  COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/changelog.sh ${PROJECT_SOURCE_DIR} ${R10_VERSAO}
          ${R10_MANTENEDOR} ${R10_DOC_BUILD}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog.sh ${R10_GIT_LOG}
  COMMENT "changelog from the history" VERBATIM)
add_custom_target(r10_documentos ALL DEPENDS ${R10_DOC_BUILD}/guia.md.gz ${R10_DOC_BUILD}/changelog.gz)

foreach(componente r10 dev)
  set(pacote r10)
  if(componente STREQUAL "dev")
    set(pacote r10-dev)
  endif()
  install(FILES ${R10_DOC_BUILD}/copyright ${R10_DOC_BUILD}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${pacote} COMPONENT ${componente})
endforeach()
install(FILES ${R10_DOC_BUILD}/guia.md.gz data/plant_database.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/r10 COMPONENT r10)

# The bash completion, made by the build from the commands' option tables (host/).
install(FILES ${CMAKE_BINARY_DIR}/host/r10.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME r10 COMPONENT r10)

# lintian's tags that are false positives for this package, each with its reason.
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME r10
  COMPONENT r10)

# The menu entry of r10 janela and its icon.
install(FILES packaging/r10.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT r10)
install(FILES packaging/r10.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT r10)

# The system-wide settings, every line commented (data/settings.md): /etc/r10/r10.ini, where the
# program reads it, when installed under /usr (the Debian package: a conffile); under another
# prefix, <prefix>/etc/r10/r10.ini as an example only.
# (file(INSTALL) puts DESTDIR before the folder itself.)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(r10_etc /etc/r10)
  else()
    set(r10_etc \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/r10\")
  endif()
  file(INSTALL \"${PROJECT_SOURCE_DIR}/packaging/r10.ini\" DESTINATION \"\${r10_etc}\")
  " COMPONENT r10)

# The manual page r10(1), from the program's help (packaging/manual.sh), dated by the last
# commit so the same sources give the same page.
set(R10_DATA_MANUAL "")
if(R10_GIT_LOG)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%cd --date=format:%Y-%m-%d
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE R10_DATA_MANUAL
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT R10_DATA_MANUAL)
  string(TIMESTAMP R10_DATA_MANUAL "%Y-%m-%d" UTC)
endif()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/r10.1.gz
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
          sh ${PROJECT_SOURCE_DIR}/packaging/manual.sh $<TARGET_FILE:r10> ${R10_VERSAO} ${R10_DATA_MANUAL}
          ${R10_INSTALL_PLUGINDIR} ${CMAKE_BINARY_DIR}/r10.1
  COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/r10.1
  DEPENDS r10 ${PROJECT_SOURCE_DIR}/packaging/manual.sh
  COMMENT "r10(1) manual page"
  VERBATIM)
add_custom_target(r10_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/r10.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/r10.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT r10)

# For host programs: the header, a pkg-config file and a CMake package, each naming the plug-in's
# folder. Their paths are relative to their own place, as the installed tree may be moved.
install(FILES library/R10RegistroPH.h DESTINATION ${R10_INSTALL_INCLUDEDIR} COMPONENT dev)
set(R10_PC_DIR ${CMAKE_INSTALL_DATADIR}/pkgconfig)
file(RELATIVE_PATH R10_PC_PARA_PREFIXO /prefixo/${R10_PC_DIR} /prefixo)
string(REGEX REPLACE "/$" "" R10_PC_PARA_PREFIXO "${R10_PC_PARA_PREFIXO}")
configure_file(packaging/r10.pc.in ${CMAKE_BINARY_DIR}/packaging/r10.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/r10.pc DESTINATION ${R10_PC_DIR} COMPONENT dev)

include(CMakePackageConfigHelpers)
set(R10_CMAKE_DIR ${CMAKE_INSTALL_DATADIR}/cmake/r10)
configure_package_config_file(packaging/r10-config.cmake.in ${CMAKE_BINARY_DIR}/packaging/r10-config.cmake
  INSTALL_DESTINATION ${R10_CMAKE_DIR}
  PATH_VARS R10_INSTALL_INCLUDEDIR R10_INSTALL_PLUGINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/r10-config-version.cmake
  VERSION ${R10_VERSAO} COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/packaging/r10-config.cmake ${CMAKE_BINARY_DIR}/packaging/r10-config-version.cmake
  DESTINATION ${R10_CMAKE_DIR} COMPONENT dev)
