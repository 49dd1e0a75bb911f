#pragma once
// The library's lifetime and the work behind its exports. Start-up runs once when the library is
// loaded: it builds the field maps, sets up the library's application object, creates the data
// module Global_Library and then the two search dialogs F_PesquisaGlobal7 and
// F_PesquisaGlobal7Report (their queries find the main connection through the data module), and
// sets the short date format "dd/mm/yyyy". No database work happens at load. LibExit destroys
// the report windows still open (modeless ones), the dialogs, the data module and the
// application object, in that order. When the host destroys its QApplication first (or never
// calls LibExit), the same steps run from the start of its destructor, the last moment Qt works;
// nothing in the library touches Qt from a static destructor.
//
// These functions throw on failure; the exports (Exportacoes.cpp) catch at the C boundary.

#include "data/Configuracao.h"

#include <QPointer>
#include <QString>

#include <functional>

class TF_RMapaRegistroPHV6;

// The most recently created report window; null once it is gone.
extern QPointer<TF_RMapaRegistroPHV6> F_RMapaRegistroPHV6;

namespace biblioteca {

// The values of the connection-settings text of DBSyncXE (a missing key gives an empty value).
struct TConfiguracaoConexao {
    QString ServerName;     // "SERVER NAME"
    QString UserName;       // "USER NAME"
    QString Password;       // "PASSWORD"
    QString DefaultCompany; // "DEFAULT COMPANY"
};

// Reads the settings text: the system's 8-bit encoding, zero-terminated, null as empty; lines
// split at CR LF, lone CR and lone LF; NAME=VALUE with the name before the first "=" and the
// rest of the line as value, untrimmed; names without regard to letter case, spaces counting;
// the first line of a name wins; other lines are ignored.
TConfiguracaoConexao LeConfiguracaoConexao(const char* texto);

// The value of one name in the settings text (empty when no line defines it).
QString ValorConfiguracao(const QString& texto, const QString& nome);

// The local clock as a day count. Tests set their own source; an empty one restores the
// system clock. Returns the previous source.
using TRelogio = std::function<double()>;
TRelogio SetRelogioLocal(TRelogio relogio);
double RelogioLocal();

// Whether the local clock is close enough to the server's for a modal report: at most 0.125
// day (three hours) apart either way; exactly 0.125 passes.
bool RelogiosConferem(double servidor, double local);

// The text of the clock warning.
QString MensagemRelogio();

enum class TEstado {
    NaoIniciada,        // not loaded yet, or start-up failed
    Carregada,          // start-up done: the library-wide objects exist
    Finalizada,         // LibExit done
    AplicacaoEncerrada, // the host's QApplication went away: everything was undone then
};
TEstado Estado();

// Why no export can run now (no QApplication, not its thread, the application gone or going
// away), or empty when they can. Touches no widget: it is what a host without Qt gets.
QString MotivoImpedimento();

// Start-up with the library's own settings (TConfiguracaoLibrary::Carrega()) or given ones.
// Needs the host's QApplication. When a step fails, what was already made is undone and the
// error is thrown.
void Inicia();
void Inicia(const TConfiguracaoLibrary& configuracao);

// The error that stopped start-up (empty when it ended normally or has not run).
QString ErroInicio();

// The exports' work. Each throws when the library is not in the Carregada state.
void DBSyncXE(const char* configuracao);
void SetEmpresa(double empresa);
void Ex_F_RMapaRegistroPHV6(bool modal);
void LibExit();

// Unload: what LibExit did not undo (when it was not called) is undone, and the field maps are
// freed. The library may be started again afterwards (tests do). At the end of the process
// (fimDoProcesso: exit without dlclose) nothing is touched, Qt least of all: its static data may
// be gone by then, and the process takes everything with it.
void Descarrega(bool fimDoProcesso = false);

// Receives the name of each start-up and LibExit step as it runs (tests record the order).
using TObservadorEtapas = std::function<void(const QString& etapa)>;
void SetObservadorEtapas(TObservadorEtapas observador);

} // namespace biblioteca
