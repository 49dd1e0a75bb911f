// r10 planilha: the rows of the pH register as a spreadsheet (exportacao/PlanilhaRegistro.h).
// The command sets the report window's controls with the filters of r10 pdf, runs its query
// steps, and writes the rows of the data sets the printed form prints.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "exportacao/PlanilhaRegistro.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/format_settings.h"

#include <QFileInfo>

#include <optional>

namespace {

int executaPlanilha(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    // The short date format is set on the shared format settings before any option is read or any
    // query runs, so every date this run formats afterwards uses it.
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const OpcoesBanco opcoesBanco = leBanco(args);
    const OpcoesFiltros o = leFiltros(args);
    const QString saidaDada = leSaida(args).value_or(QString());
    const QString sufixo = QFileInfo(saidaDada).suffix().toLower();
    // The suffix is compared lower-cased, so "R10.XLSX" is accepted, while a path with no suffix
    // or another one, such as "r10.ods", fails here before the database is prepared.
    if (saidaDada.isEmpty() || (sufixo != u"xlsx" && sufixo != u"csv"))
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.xlsx ou -o ARQUIVO.csv"));
    const TConfiguracaoLibrary config = configuracaoDoBanco(opcoesBanco.banco);
    preparaBanco(config, err);
    exportacao::SessaoRelatorio sessao(config, opcoesBanco.empresa);
    escolheLinhaDada(sessao, o.linha);
    // Without --data, the date comes from ultimoAbate on the chosen line; when that gives none,
    // defineFiltros still receives 0, and the check below ends the run.
    const std::optional<double> data = o.data ? o.data : exportacao::ultimoAbate(sessao.conexao(), sessao.linha());
    sessao.defineFiltros(data.value_or(0), o.filtros);
    // The || stops early, so consulta is never called without a date; both cases report the same
    // message and return NadaAImprimir, and no output file is checked or written.
    if (!data || !sessao.consulta()) {
        err << "r10 planilha: Nenhum Mapeamento Encontrado Nesta Data!\n";
        return NadaAImprimir;
    }
    const QString saida = QFileInfo(saidaDada).absoluteFilePath();
    // Every name arquivosDaPlanilha gives for the target is checked before anything is written,
    // not only the name given with -o.
    for (const QString& nome : exportacao::arquivosDaPlanilha(saida))
        verificaSaida(nome);
    // The count returned by the writer is printed as the number of half carcasses.
    const std::size_t meias =
        exportacao::gravaPlanilhaDoRegistro(sessao, o.filtros, *data, saida, config.FusoHorarioPlanta());
    // The message depends only on the suffix checked at the start; for CSV it also names the two
    // files written beside the main one.
    if (sufixo == u"xlsx")
        out << "Planilha gravada em " << saida;
    else
        out << "CSV gravado em " << saida << " (e -totais-camaras.csv, -total-geral.csv)";
    out << " (" << meias << " meias carcaças)\n";
    return Feito;
}

} // namespace

Comando comandoPlanilha()
{
    return {
        .nome = "planilha",
        .resumo = "grava as linhas do R10 numa planilha XLSX ou CSV",
        .precisaJanelas = true,
        .executa = executaPlanilha,
        .uso = QStringLiteral("-o ARQUIVO.xlsx|ARQUIVO.csv [--banco ARQUIVO] [--empresa N] [filtros]"),
        .descricao = QStringLiteral(
            "Grava as linhas do R10 - Registro de pH em Meias Carcaças numa planilha, com os filtros do\n"
            "r10 pdf: as meias carcaças, os totais de cada abertura de câmara e o total geral."),
        .opcoes = junta({
            {opcaoSaida(QStringLiteral("ARQUIVO"),
                        QStringLiteral(".xlsx: uma pasta de trabalho com as três folhas, números e datas como tais;\n"
                                       ".csv: UTF-8, separador ';': ARQUIVO.csv com as meias carcaças,\n"
                                       "ARQUIVO-totais-camaras.csv e ARQUIVO-total-geral.csv ao lado, gravados\n"
                                       "juntos (os três ou nenhum)"))},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
        }),
        .exemplos = {QStringLiteral("r10 planilha -o R10.xlsx --banco planta.db --linha 11 --data 14/12/2026")},
        .notas = QStringLiteral(
            "A primeira linha de cada folha e de cada arquivo diz o formulário, a linha, a data e os\n"
            "filtros. No CSV, um texto que uma planilha tomaria por fórmula vem depois de um apóstrofo,\n"
            "e um código ou identificação que ela leria como número vem como a fórmula =\"…\" do texto."),
        .nadaAImprimir = true,
    };
}
