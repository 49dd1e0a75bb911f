// The exports: each runs its work in biblioteca:: and keeps every C++ exception on this side of
// the C boundary. A failure is shown in the platform's error box, as a host's own handler of
// the user action would show it, and its message is kept for R10UltimoErro.
#include "library/R10RegistroPH.h"

#include "library/Biblioteca.h"
#include "platform/ui/user_action.h"

#include <string>

namespace {

std::string& ultimoErro()
{
    static std::string e;
    return e;
}
bool g_falhou = false;

template <typename F> void exporta(F&& trabalho) noexcept
{
    g_falhou = false;
    try {
        ultimoErro().clear();
        trabalho();
    } catch (...) {
        const std::exception_ptr erro = std::current_exception();
        try {
            ultimoErro() = ui::exceptionMessage(erro).toStdString();
        } catch (...) {
            ultimoErro().clear(); // no memory for the text: the host still learns of the failure
        }
        g_falhou = true;
        ui::showException(nullptr, erro);
    }
}

} // namespace

extern "C" {

void R10_CONVENCAO DBSyncXE(int32_t, int32_t, const char* configuracao)
{
    exporta([&] { biblioteca::DBSyncXE(configuracao); });
}

void R10_CONVENCAO SetEmpresa(double empresa)
{
    exporta([&] { biblioteca::SetEmpresa(empresa); });
}

void R10_CONVENCAO Ex_F_RMapaRegistroPHV6(int32_t, uint8_t modal)
{
    exporta([&] { biblioteca::Ex_F_RMapaRegistroPHV6(modal != 0); });
}

void R10_CONVENCAO LibExit(void)
{
    exporta([] { biblioteca::LibExit(); });
}

const char* R10_CONVENCAO R10UltimoErro(void)
{
    if (!g_falhou)
        return nullptr;
    return ultimoErro().c_str();
}

} // extern "C"
