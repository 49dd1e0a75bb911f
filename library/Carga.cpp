// Start-up when the shared library is loaded into a process, and the clean-up when it is
// unloaded. Only the shared library has this file: tests start and stop the library by hand.
// Its object is linked after every other object of the library, so these run after the
// static initialisation of everything they use.
#include "library/Biblioteca.h"

#include <cstdlib>

namespace {

// Set by the exit handlers of the process. They run before the unload step at a process exit
// without dlclose, and after it at dlclose (the library's exit handlers run last there), so the
// unload step knows which of the two it is.
bool g_fimDoProcesso = false;

void marcaFimDoProcesso() { g_fimDoProcesso = true; }

__attribute__((constructor)) void carregaBiblioteca()
{
    std::atexit(marcaFimDoProcesso);
    try {
        biblioteca::Inicia();
    } catch (...) {
        // Kept in biblioteca::ErroInicio(); every export reports it.
    }
}

__attribute__((destructor)) void descarregaBiblioteca()
{
    try {
        biblioteca::Descarrega(g_fimDoProcesso);
    } catch (...) {
    }
}

} // namespace
