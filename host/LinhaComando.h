#pragma once
// The one front end of the r10 commands. Each command declares its options once, in a table
// (names, value, help text, old spellings, what the shell completes) filled by field name; from
// that table come the parsing (Qt's QCommandLineParser), the help and the bash completion. A
// command reads an option through its Opcao, so each name is written once; the options several
// commands share (database, company, filters, output, period, lines) are declared here and read
// and checked the same way in every command. A command reports its failures by throwing:
// main() maps ErroArgumento to exit code 2 and any other failure to 1, with one message each.

#include "exportacao/FiltrosRelatorio.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QCommandLineParser;

// Exit codes of every r10 command.
enum CodigoSaida : int {
    Feito = 0,
    Falhou = 1,
    ArgumentosInvalidos = 2,
    NadaAImprimir = 3, // nothing to print for these filters (the archive: nothing in the period)
};

// What the shell completes as an option's value.
enum class Completa { Nada, Arquivo, Pasta };

struct Opcao {
    QStringList nomes;         // as shown in the help: one letter for "-o", words for "--saida"
    QString valor;             // the value's name in the help; empty for a switch
    QString descricao;         // help text; "\n" starts a new line in the help's column
    QStringList apelidos = {}; // older spellings, still accepted, never shown
    Completa completa = Completa::Nada;
    QStringList escolhas = {}; // the values the option accepts, when they are a fixed list
    // Checks each value given (throws ErroArgumento) while the arguments are parsed, before any
    // Qt application exists.
    std::function<void(const QString& opcao, const QString& valor)> verifica = {};
};

class Argumentos;

struct Comando {
    const char* nome;
    const char* resumo;
    bool precisaJanelas = false; // runs windows (the GUI application object)
    std::function<int(const Argumentos& args, QTextStream& out, QTextStream& err)> executa;
    // Shows its windows to a person: needs a display. A command that runs windows without
    // showing them runs offscreen whatever QT_QPA_PLATFORM says.
    bool mostraJanelas = false;
    QString uso;       // what follows "r10 <nome>" in the help's first line
    QString descricao; // what the command does, a few lines
    std::vector<Opcao> opcoes = {};
    QString posicionais = {}; // the name of the arguments that are not options; empty: none accepted
    QStringList exemplos = {};
    QString notas = {};         // more text after the options
    bool nadaAImprimir = false; // may end with NadaAImprimir (3): nothing for its filters or period
};

const std::vector<Comando>& comandos();

// A bad argument: exit code 2. The text names the option and quotes the value with citado().
struct ErroArgumento : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit ErroArgumento(const QString& texto) : std::runtime_error(texto.toStdString()) { }
};

// A value quoted in a message: in single quotes, cut when long (a pasted file, a runaway
// argument), so an error stays readable and a log line stays a line.
QString citado(const QString& valor, int maxCaracteres = 60);

// "1 página", "2 páginas": a count of pages as the commands report it.
QString paginas(qsizetype n);

// The arguments of one command after parsing against its table.
class Argumentos {
public:
    // Parses args (without program and command names); throws ErroArgumento for an unknown
    // option, a missing value or a value given to a switch.
    Argumentos(const Comando& comando, const QStringList& args);
    ~Argumentos();
    Argumentos(const Argumentos&) = delete;
    Argumentos& operator=(const Argumentos&) = delete;

    // Whether the option was given.
    bool tem(const Opcao& opcao) const;
    // The value of the last occurrence; empty when not given.
    QString valor(const Opcao& opcao) const;
    // Every value given, in order.
    QStringList valores(const Opcao& opcao) const;
    // The value, refused when given empty ("--banco ''").
    std::optional<QString> valorNaoVazio(const Opcao& opcao) const;
    QStringList posicionais() const;
    bool ajuda() const { return m_ajuda; }
    bool versao() const { return m_versao; }

private:
    std::unique_ptr<QCommandLineParser> m_parser;
    bool m_ajuda = false, m_versao = false;
};

// The help of a command, and of r10 as a whole.
QString textoAjuda(const Comando& comando);
QString textoAjudaGeral();
QString textoVersao();
// The bash completion of r10, from the same tables.
QString textoCompletarBash();
// The table of exit codes, as the help prints it.
QString textoCodigosSaida();

// ---- shared groups ----

// The database and company: --banco ARQUIVO, --empresa N.
std::vector<Opcao> grupoBanco();
std::vector<Opcao> grupoEmpresa();
// The register's filters: --linha, --data, --situacao, --destinos, --lotes, --camaras.
std::vector<Opcao> grupoFiltros();
// -o/--saida, the file a command writes: the value's name and the help text are the command's.
Opcao opcaoSaida(const QString& valor, const QString& descricao);
// --png PASTA: images of the pages beside the PDF.
Opcao opcaoPng(const QString& descricao);
// A period: --de dd/mm/aaaa, --ate dd/mm/aaaa.
std::vector<Opcao> grupoPeriodo();
// --linha ID,ID: the production lines of a period's command (all that the session sees when
// not given).
std::vector<Opcao> grupoLinhas();
// Joins option tables.
std::vector<Opcao> junta(std::initializer_list<std::vector<Opcao>> grupos);

struct OpcoesBanco {
    QString banco;      // a plant database file; empty: the configured database
    double empresa = 1; // the session's company
    bool temEmpresa = false;
};

struct OpcoesFiltros {
    std::optional<double> linha;
    std::optional<double> data; // day count
    exportacao::FiltrosRelatorio filtros;
};

struct Periodo {
    double de = 0, ate = 0; // day counts
};

// Read and check the shared options' values; throw ErroArgumento.
OpcoesBanco leBanco(const Argumentos& args);
OpcoesFiltros leFiltros(const Argumentos& args);
// -o/--saida: none when not given.
std::optional<QString> leSaida(const Argumentos& args);
// --png: none when not given.
std::optional<QString> lePng(const Argumentos& args);
// Both ends required, --ate not before --de.
Periodo lePeriodo(const Argumentos& args);
// The ids of every --linha, in order.
std::vector<double> leLinhas(const Argumentos& args);

// Checked values, for the groups and for commands with options of the same kind.
double leEmpresa(const QString& opcao, const QString& valor);
double leIdentificador(const QString& opcao, const QString& valor); // whole, 1 to 10^15
double leData(const QString& opcao, const QString& valor);          // dd/mm/aaaa, a day count
