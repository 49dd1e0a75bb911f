// The exports: each checks first that it can run (a QApplication, its thread), runs its work in
// biblioteca:: and keeps every C++ exception on this side of the C boundary. A failure is shown
// in the original runtime's error box, as a host's own handler of the user action would show it, and its
// message, passwords masked, is kept for R10UltimoErro. A call that cannot run only leaves its
// reason there.
#include "library/R10RegistroPH.h"

#include "library/Biblioteca.h"
#include "platform/db/password_mask.h"
#include "platform/ui/message_box.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/user_action.h"

#include <string>

namespace {

std::string& ultimoErro()
{
    static std::string e;
    return e;
}
bool g_falhou = false;

// Keeps the message of a failed call for R10UltimoErro.
void guardaErro(const QString& mensagem) noexcept
{
    g_falhou = true;
    try {
        ultimoErro() = mensagem.toStdString();
    } catch (...) {
        ultimoErro().clear(); // no memory for the text: the host still learns of the failure
    }
}

template <typename F> void exporta(F&& trabalho) noexcept
{
    g_falhou = false;
    ultimoErro().clear();
    try {
        // Without a QApplication in this thread nothing may run, not even an error box: the
        // reason goes to R10UltimoErro only.
        if (const QString motivo = biblioteca::MotivoImpedimento(); !motivo.isEmpty()) {
            guardaErro(motivo);
            return;
        }
        trabalho();
    } catch (const ui::SilentAbort&) {
        g_falhou = true; // ended on purpose, with nothing to show
    } catch (...) {
        QString mensagem;
        try {
            // A message may quote the settings text (the database it could not open).
            mensagem = db::maskPasswords(ui::exceptionMessage(std::current_exception()));
        } catch (...) {
        }
        guardaErro(mensagem);
        try {
            if (biblioteca::MotivoImpedimento().isEmpty())
                ui::error(mensagem);
        } catch (...) {
        }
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
