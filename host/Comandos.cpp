// The list of r10 commands, in the order the help shows them. Each command's file declares its
// options and runs it.
#include "LinhaComando.h"

Comando comandoPdf();       // ComandoPdf.cpp
Comando comandoArquivo();   // ComandoArquivo.cpp
Comando comandoPlanilha();  // ComandoPlanilha.cpp
Comando comandoJanela();    // ComandoJanela.cpp
Comando comandoGrafico();   // ComandoGrafico.cpp
Comando comandoDemoDb();    // ComandoBanco.cpp
Comando comandoSql();       // ComandoBanco.cpp
Comando comandoQualidade(); // ComandoQualidade.cpp

namespace {

int executaCompletarBash(const Argumentos&, QTextStream& out, QTextStream&)
{
    out << textoCompletarBash();
    return Feito;
}

Comando comandoCompletarBash()
{
    return {
        .nome = "completar-bash",
        .resumo = "escreve o script de completar do bash para o r10",
        .executa = executaCompletarBash,
        .descricao =
            QStringLiteral("Escreve na saída padrão o script que ensina o bash a completar os comandos, as opções e\n"
                           "os valores do r10. Instalado em /usr/share/bash-completion/completions/r10."),
        .exemplos = {QStringLiteral("r10 completar-bash > ~/.local/share/bash-completion/completions/r10")},
    };
}

} // namespace

const std::vector<Comando>& comandos()
{
    static const std::vector<Comando> lista = {
        comandoPdf(),       comandoArquivo(), comandoPlanilha(), comandoJanela(),        comandoGrafico(),
        comandoQualidade(), comandoDemoDb(),  comandoSql(),      comandoCompletarBash(),
    };
    return lista;
}
