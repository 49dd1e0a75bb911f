#pragma once
// What the r10 commands that read the pH register share: the library's session on the plant
// database, the report window on it (created and shown without a display, its messages
// recorded instead of shown), and the run's query steps as the window takes them.

#include "LinhaComando.h"

#include "data/U_Global_Library.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <optional>
#include <vector>

// The database a command opens: `banco` (a plant database file, which must exist: ErroArgumento
// otherwise) or, when empty, the configured one. Creates nothing.
TConfiguracaoLibrary configuracaoDoBanco(const QString& banco);

// One rule for an embedded database file that does not exist: only the demo database at its own
// default path is built (with a notice on `aviso`); any other name is an error that names it.
void preparaBanco(const TConfiguracaoLibrary& config, QTextStream& aviso);

class SessaoRelatorio {
public:
    // Opens the session on the database of `config` (see preparaBanco) for company `empresa`,
    // and shows the report window. `aviso` gets the notice when the demo database is created.
    SessaoRelatorio(const TConfiguracaoLibrary& config, double empresa, QTextStream& aviso);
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
    // The run's query steps: the IN-list keys from the filters, the chamber openings and their
    // half carcasses. False when no chamber opening matches (the run would say "Nenhum
    // Mapeamento Encontrado Nesta Data! ").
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
