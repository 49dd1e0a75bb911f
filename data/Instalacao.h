#pragma once
// Where an installed r10 keeps its files. The installed tree is relocatable: the program is
// <prefix>/<bindir>/r10 and everything else is found from there (the plug-in in its own folder
// under the library folder), never through the build tree. A program that does not run from
// such a tree (a build tree, a test) gets empty answers and keeps its files where it always has.

#include <QString>

namespace instalacao {

// File name of the plug-in, as hosts load it.
inline constexpr const char* kArquivoPlugin = "libr10_registro_ph.so";

// The prefix of the installed tree that the process's program runs from: its folder is
// <prefix>/<bindir> and the plug-in is in <prefix>/<plug-in folder>. Empty otherwise.
QString prefixo();

// The plug-in of the installed tree, or empty when the program does not run from one.
QString caminhoPlugin();

// The folder for r10's own data of the user (QStandardPaths' AppDataLocation of the program
// r10: $XDG_DATA_HOME/r10, by default ~/.local/share/r10), whichever program loaded the library.
QString pastaDadosUsuario();

} // namespace instalacao
