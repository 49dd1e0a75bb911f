# cpack -G DEB (in the build folder): two Debian packages with what cmake --install puts under
# /usr (and the settings example in /etc): r10_<version>_<arch>.deb (component r10: the program,
# the plug-in, the manual, the guide) and r10-dev_<version>_all.deb (component dev: what a
# host program builds against). The version grows with every commit (cmake/Versao.cmake), so a
# later build installs over an earlier one as an upgrade.
#
# Depends come from the shared libraries that r10 and the plug-in link, through dpkg-shlibdeps
# (dpkg-dev), run here (packaging/dependencias.cmake) rather than by CPack: CPack's own run also
# adds ldconfig to the maintainer scripts for any shared object under /usr/lib, and the plug-in's
# private folder is no folder of the dynamic linker. The Oracle driver, when built, is inside r10
# and the plug-in (static libraries), so it cannot be a package of its own: the same package then
# depends on ODPI-C's libodpic4 (Debian's contrib component), found like any other library, and
# the description says which drivers the build holds.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r10)
set(CPACK_PACKAGE_VENDOR "R10")
set(CPACK_PACKAGE_VERSION ${R10_VERSAO})
set(CPACK_PACKAGE_CONTACT "${R10_MANTENEDOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL r10 dev)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${R10_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)

# Lines of the extended descriptions: at most 80 columns (Debian's policy).
if(R10_WITH_ORACLE)
  set(R10_DESC_DRIVERS_PT "Contém os drivers SQLite (embutido) e Oracle (sobre a ODPI-C, que carrega o
Oracle Instant Client em tempo de execução).")
  set(R10_DESC_DRIVERS_EN "Holds the SQLite (embedded) and Oracle drivers (on ODPI-C, which loads
Oracle Instant Client at run time).")
else()
  set(R10_DESC_DRIVERS_PT "Esta compilação não tem o driver Oracle: só o banco SQLite embutido.")
  set(R10_DESC_DRIVERS_EN "This build has no Oracle driver: the embedded SQLite database only.")
endif()

# r10: the program and the plug-in.
set(CPACK_DEBIAN_R10_PACKAGE_NAME r10)
set(CPACK_DEBIAN_R10_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_R10_DESCRIPTION "Registro de pH em Meias Carcaças (formulário R10)
Biblioteca de relatórios do sistema de gestão da planta frigorífica que produz
o formulário R10 - Registro de pH em Meias Carcaças: por linha de produção e
data de abate, cada meia carcaça resfriada em cada câmara fria com seu pH,
destinos e motivos de desclassificação, totais por câmara, legendas e resumo.
Contém o programa r10 (PDF, janela, planilha, gráfico, arquivo PDF/A, banco de
demonstração) e o plug-in libr10_registro_ph.so que o sistema da planta
carrega.
${R10_DESC_DRIVERS_PT}

The report library of a meat-packing plant's management system that produces
form R10, the register of pH values measured on chilled half carcasses: for
one production line and slaughter date, every half carcass in each cold
chamber with its pH, destinations and disqualification reasons, chamber
totals, legends and a summary. Holds the r10 program (PDF, window,
spreadsheet, chart, PDF/A archive, demo database) and the plug-in
libr10_registro_ph.so that the plant system loads.
${R10_DESC_DRIVERS_EN}")
# The report's text is set in Liberation Sans (Arial's metrics), found through fontconfig;
# the libraries' packages are added by packaging/dependencias.cmake.
set(R10_DEPENDS_FIXOS "fonts-liberation, fontconfig")
# Qt's own dialogs (print, file) in Portuguese.
set(CPACK_DEBIAN_R10_PACKAGE_RECOMMENDS "qt6-translations-l10n")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/r10/r10.ini\n")
set(CPACK_DEBIAN_R10_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)

# r10-dev: for host programs.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME r10-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The header, the pkg-config file and the CMake package are the same on every architecture (the
# plug-in's folder is lib/r10 everywhere).
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "r10 (= ${R10_VERSAO})")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkgconf | pkg-config")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Registro de pH em Meias Carcaças: cabeçalho para programas hospedeiros
Para programas que carregam o plug-in do formulário R10 (libr10_registro_ph.so,
do pacote r10): o cabeçalho C das suas exportações, um arquivo do pkg-config e
um pacote do CMake, que dão as opções de compilação e a pasta do plug-in.

For host programs that load the R10 plug-in (libr10_registro_ph.so, in the r10
package): the C header of its exports, a pkg-config file and a CMake package
that give the compiler flags and the plug-in's folder.")

# Depends of r10 from the built program and plug-in, when cpack runs.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/binarios.txt
  CONTENT "$<TARGET_FILE:r10>\n$<TARGET_FILE:r10_registro_ph>\n")
configure_file(packaging/dependencias.cmake.in ${CMAKE_BINARY_DIR}/packaging/dependencias.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/dependencias.cmake)
configure_file(packaging/limpa_elf.cmake.in ${CMAKE_BINARY_DIR}/packaging/limpa_elf.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/packaging/limpa_elf.cmake)

include(CPack)
