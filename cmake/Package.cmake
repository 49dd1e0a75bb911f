# cpack -G DEB (in the build folder): r10_<version>_<arch>.deb with what cmake --install puts
# under /usr. Depends come from the shared libraries the files link (dpkg-shlibdeps, dpkg-dev).
# The Oracle driver, when built, is inside r10 and the plug-in (static libraries), so it cannot
# be a package of its own: the same package then depends on ODPI-C's libodpic4 (Debian's contrib
# component), found by dpkg-shlibdeps like any other library.

set(R10_MANTENEDOR "Equipe do R10 <r10@planta.invalid>" CACHE STRING
    "Maintainer of the Debian package (Name <e-mail>)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r10)
set(CPACK_PACKAGE_VENDOR "R10")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${R10_MANTENEDOR}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "R10 - Registro de pH em Meias Carcaças / pH register of half carcasses")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${R10_MANTENEDOR}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The report's text is set in Liberation Sans (Arial's metrics), found through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fontconfig")
# Qt's own dialogs (print, file) in Portuguese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is its first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Biblioteca de relatórios do sistema de gestão da planta frigorífica que produz o
formulário R10 - Registro de pH em Meias Carcaças: por linha de produção e data de
abate, cada meia carcaça resfriada em cada câmara fria com seu pH, destinos e motivos
de desclassificação, totais por câmara, legendas e resumo. Contém o programa r10
(PDF, janela, planilha, gráfico, arquivo PDF/A, banco de demonstração), o plug-in
libr10_registro_ph.so que o sistema da planta carrega e o cabeçalho C para outros
programas hospedeiros. Um banco SQLite embutido faz as vezes do Oracle da planta.

The report library of a meat-packing plant's management system that produces form
R10, the register of pH values measured on chilled half carcasses: for one production
line and slaughter date, every half carcass in each cold chamber with its pH,
destinations and disqualification reasons, chamber totals, legends and a summary.
Holds the r10 program (PDF, window, spreadsheet, chart, PDF/A archive, demo database),
the plug-in libr10_registro_ph.so that the plant system loads and the C header for
other host programs. An embedded SQLite database stands in for the plant's Oracle.")

include(CPack)
