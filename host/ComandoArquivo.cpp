// r10 arquivo: the pH register of every production line and slaughter date of a period, one
// archival PDF (PDF/A-1b) each, with a manifest of what the folder holds (exportacao/Arquivo.h).
// The command reads the period, the folder and the lines, and reports what the archive did.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "exportacao/Arquivo.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/date_time.h"

#include <cstdio>
#include <unistd.h>

namespace {

// The --pasta option takes one value and completes as a folder name. An absent or empty value
// reaches the request as an empty string, which executaArquivo then rejects.
const Opcao kPasta{.nomes = {QStringLiteral("pasta")},
                   .valor = QStringLiteral("PASTA"),
                   .descricao = QStringLiteral("onde ficam os PDFs e o manifesto (criada se faltar)"),
                   .completa = Completa::Pasta};
// --refazer takes no value. Its presence alone sets pedido.refazer.
const Opcao kRefazer{.nomes = {QStringLiteral("refazer")},
                     .descricao =
                         QStringLiteral("refaz todos os arquivos (padrão: pula os já arquivados, íntegros e cujos\n"
                                        "dados não mudaram; um dia cujos dados mudaram é refeito e a saída diz isso)")};

// The period and the lines are parsed while the request is built. The folder is checked only
// afterwards, so errors in those arguments are reported before a missing --pasta.
int executaArquivo(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const OpcoesBanco banco = leBanco(args);
    const Periodo periodo = lePeriodo(args);
    exportacao::PedidoArquivo pedido{.pasta = args.valorNaoVazio(kPasta).value_or(QString()),
                                     .de = periodo.de,
                                     .ate = periodo.ate,
                                     .linhas = leLinhas(args),
                                     .refazer = args.tem(kRefazer)};
    if (pedido.pasta.isEmpty())
        throw ErroArgumento(QStringLiteral("falta --pasta PASTA"));
    // The database configuration supplies the plant's time zone. For the SQLite driver it also
    // supplies the file that goes into bancoEmbutido.
    const TConfiguracaoLibrary config = configuracaoDoBanco(banco.banco);
    pedido.empresa = banco.empresa;
    pedido.fuso = config.FusoHorarioPlanta();
    // The driver name is compared without case, so "sqlite" also counts as embedded. With any
    // other driver, bancoEmbutido keeps the value the request was built with.
    if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) == 0)
        pedido.bancoEmbutido = config.Database;
    preparaBanco(config, err);
    exportacao::SessaoRelatorio sessao(config, banco.empresa);
    // The lines asked for are checked against the session's list before any archiving starts.
    exigeLinhasNaLista(sessao, pedido.linhas);
    // Each warning carries the command's name and is flushed at once, so it is not held back
    // behind buffered error output.
    const auto aviso = [&err](const QString& texto) {
        err << "r10 arquivo: " << texto << "\n";
        err.flush();
    };
    // The flag passed with err is true only when standard error is a terminal.
    const exportacao::ResumoArquivo r = exportacao::arquiva(sessao, pedido, {err, isatty(fileno(stderr)) != 0, aviso});
    // Zero items means the period had no line and date to archive. The period's day counts are
    // turned back into dates for the message, and the exit is NadaAImprimir, not a failure.
    if (r.itens == 0) {
        out << "Nenhuma abertura de câmara de "
            << db::dateFromDayCount(pedido.de).toString(QStringLiteral("dd/MM/yyyy")) << " a "
            << db::dateFromDayCount(pedido.ate).toString(QStringLiteral("dd/MM/yyyy")) << ": nada a arquivar\n";
        return NadaAImprimir;
    }
    out << "Arquivo em " << r.pasta << ": " << r.itens << " linha(s)/data(s); " << r.feitos << " gravado(s), "
        << r.pulados << " já arquivado(s), " << r.vazios << " sem nada a imprimir, " << r.falhas.size()
        << " com falha\n";
    if (r.refeitos > 0)
        out << "  " << r.refeitos << " refeito(s) porque os dados mudaram desde o arquivamento\n";
    for (const auto& [nome, motivo] : r.falhas)
        out << "  falhou " << nome << ": " << motivo << "\n";
    for (const QString& nome : r.foraDoManifesto)
        out << "  fora do manifesto: " << nome << " (alterado, um link ou não gravado por este programa)\n";
    // One failed line and date makes the whole command return Falhou, even when the others were
    // written.
    if (!r.falhas.empty())
        return Falhou;
    // With no failures, 4 items that were all empty give NadaAImprimir. One written and 3 empty
    // give Feito.
    return r.feitos + r.pulados == 0 ? NadaAImprimir : Feito; // nothing in the period
}

} // namespace

// nadaAImprimir is set, matching the two NadaAImprimir returns of executaArquivo.
Comando comandoArquivo()
{
    return {
        .nome = "arquivo",
        .resumo = "arquiva o R10 de um período em PDF/A, uma linha e data por arquivo",
        .precisaJanelas = true,
        .executa = executaArquivo,
        .uso = QStringLiteral("--de dd/mm/aaaa --ate dd/mm/aaaa --pasta PASTA [--banco ARQUIVO] [--empresa N]\n"
                              "                   [--linha 11,21] [--refazer]"),
        .descricao = QStringLiteral(
            "Arquiva o R10 - Registro de pH em Meias Carcaças de cada linha de produção e de cada data de\n"
            "abate do período que tem aberturas de câmara: um PDF/A por linha e data, R10_<linha>_<aaaa-mm-dd>.pdf,\n"
            "e o manifesto manifesto.csv (arquivo, linha, data, páginas, meias carcaças, impressão digital dos\n"
            "dados, SHA-256), refeito a cada execução a partir dos arquivos da pasta. Uma execução de cada vez\n"
            "por pasta: a segunda espera a primeira terminar."),
        .opcoes = junta({grupoPeriodo(), {kPasta}, grupoBanco(), grupoEmpresa(), grupoLinhas(), {kRefazer}}),
        .exemplos = {QStringLiteral("r10 arquivo --de 01/12/2026 --ate 31/12/2026 --pasta /srv/r10/2026-12")},
        .notas =
            QStringLiteral("Uma linha e data que falha aparece no resumo e as outras seguem (saída 1). Sem nenhuma\n"
                           "linha e data com aberturas de câmara no período, a saída é 3."),
        .nadaAImprimir = true,
    };
}
