# cmake --install: the program, the plug-in, the C header for other hosts, the SQL scripts of a
# site's Oracle database, and the documents, in the layout of cmake/Layout.cmake. Neither
# r10 nor the plug-in links a shared library of this project (the folders are static
# libraries), so the installed files carry no path of the build tree: r10 finds the plug-in
# from its own place (data/Instalacao.h).

install(TARGETS r10 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS r10_registro_ph LIBRARY DESTINATION ${R10_INSTALL_PLUGINDIR})
install(FILES library/R10RegistroPH.h DESTINATION ${R10_INSTALL_INCLUDEDIR})

install(FILES
    platform/plantdb/oracle/01_schemas.sql
    platform/plantdb/oracle/02_tables.sql
    platform/plantdb/oracle/03_grants.sql
    platform/plantdb/oracle/tavro_clausula_in.sql
  DESTINATION ${R10_INSTALL_DATADIR}/oracle)

install(FILES README.md data/settings.md data/plant_database.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The bash completion, made by the build from the commands' option tables (host/).
install(FILES ${CMAKE_BINARY_DIR}/host/r10.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME r10)

# The manual page, from `r10 --help` and `r10 --version` (the command table and the exit codes)
# and each command's `--help` (cmake/ManComandos.cmake), with Portuguese headings. Its name line
# comes from cmake/r10.h2m: help2man would mangle the accents of a --name argument.
if(R10_MAN)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/r10.1.gz
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${CMAKE_COMMAND} -DR10=$<TARGET_FILE:r10> -DOUT=${CMAKE_BINARY_DIR}/r10-comandos.h2m
            -P ${PROJECT_SOURCE_DIR}/cmake/ManComandos.cmake
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            ${R10_HELP2MAN} --no-info --section=1 --locale=pt_BR.UTF-8
            --include=${PROJECT_SOURCE_DIR}/cmake/r10.h2m --include=${CMAKE_BINARY_DIR}/r10-comandos.h2m
            --output=${CMAKE_BINARY_DIR}/r10.1 $<TARGET_FILE:r10>
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/r10.1
    DEPENDS r10 ${PROJECT_SOURCE_DIR}/cmake/r10.h2m ${PROJECT_SOURCE_DIR}/cmake/ManComandos.cmake
    COMMENT "r10(1) manual page"
    VERBATIM)
  add_custom_target(r10_manual ALL DEPENDS ${CMAKE_BINARY_DIR}/r10.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/r10.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
