// Start-up when the shared library is loaded into a process, and the clean-up when it is
// unloaded. Only the shared library has this file: tests start and stop the library by hand.
// Its object is linked after every other object of the library, so these run after the
// static initialisation of everything they use.
#include "library/Biblioteca.h"

namespace {

__attribute__((constructor)) void carregaBiblioteca()
{
    try {
        biblioteca::Inicia();
    } catch (...) {
        // Kept in biblioteca::ErroInicio(); every export reports it.
    }
}

__attribute__((destructor)) void descarregaBiblioteca()
{
    try {
        biblioteca::Descarrega();
    } catch (...) {
    }
}

} // namespace
