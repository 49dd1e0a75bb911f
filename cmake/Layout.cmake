# The installed tree (GNUInstallDirs): bin/r10, the plug-in in a plug-in folder of its own under
# the library folder, the C header under include/r10/, data under share/r10/, documents under
# share/doc/r10/. The program finds the plug-in from its own place, so every folder must be
# relative to the prefix: the installed tree can then be moved as a whole.
include(GNUInstallDirs)

# The plug-in is loaded by path (dlopen), never linked: one file name, no versioned links.
set(R10_INSTALL_PLUGINDIR "${CMAKE_INSTALL_LIBDIR}/r10")
set(R10_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/r10")
set(R10_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}/r10")

foreach(dir CMAKE_INSTALL_BINDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_DATADIR CMAKE_INSTALL_INCLUDEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir}=${${dir}}: the installed tree is relocatable, its folders are relative to "
                        "CMAKE_INSTALL_PREFIX (e.g. -D${dir}=lib)")
  endif()
endforeach()

# The version of the build (R10_VERSAO), which the program and the packages carry.
include(${CMAKE_CURRENT_LIST_DIR}/Versao.cmake)

# The manual page r10(1) is made from the program's help (packaging/manual.sh).
set(R10_MAN ON)
