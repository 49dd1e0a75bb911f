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
