#pragma once
// The library's session on the plant database with the pH register's window on it, created and
// shown without a display and its messages recorded instead of shown: what the exports and the
// r10 commands drive as a person drives the window, and the dates the register has data for.

#include "FiltrosRelatorio.h"

#include "data/U_Global_Library.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace exportacao {

class SessaoRelatorio {
public:
    // Opens the session on the database of `config` (which must exist) for company `empresa`, and
    // shows the report window. Throws when the window's start-up shows a message.
    SessaoRelatorio(const TConfiguracaoLibrary& config, double empresa);
    ~SessaoRelatorio();
    SessaoRelatorio(const SessaoRelatorio&) = delete;
    SessaoRelatorio& operator=(const SessaoRelatorio&) = delete;

    db::Connection& conexao() { return m_biblioteca->DBXConnection; }
    // The database the session opened (for an embedded database, its file).
    const QString& banco() const { return m_banco; }
    TF_RMapaRegistroPHV6& janela() { return *m_janela; }
    ui::MessageRecorder& mensagens() { return m_mensagens; }

    // The production lines of the window's list (the lines the session may see), in its order:
    // id and description.
    std::vector<std::pair<double, QString>> linhas();
    // Picks a line in the list as a person would; false when it is not in the list.
    bool escolheLinha(double linha);
    // The line the window's list holds now (0 without any).
    double linha();
    // Sets the slaughter date (day count) and the filters in the window's controls.
    void defineFiltros(double dataAbate, const FiltrosRelatorio& filtros);
    // The window's own query steps on its controls (TF_RMapaRegistroPHV6::ConsultarRelatorio).
    // False when no chamber opening matches (the window would say "Nenhum Mapeamento
    // Encontrado Nesta Data! ").
    bool consulta();

private:
    ui::MessageRecorder m_mensagens;
    QString m_banco;
    std::unique_ptr<TGlobal_Library> m_biblioteca;
    std::unique_ptr<TF_RMapaRegistroPHV6> m_janela;
};

// The dates (day counts) from `de` to `ate` on which the line has chamber openings, ascending.
std::vector<double> datasComAbertura(db::Connection& conexao, double linha, double de, double ate);

// The last slaughter date (day count) with chamber openings on the line; none without any.
std::optional<double> ultimoAbate(db::Connection& conexao, double linha);

} // namespace exportacao
