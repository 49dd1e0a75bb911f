// r10 grafico: the pH of a slaughter day as pictures, one page per chamber opening and one for
// the whole day (exportacao/GraficoRegistro.h). The command sets the report window's controls
// with the filters of r10 pdf, runs its query steps, and writes the pages as a PDF and images.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "exportacao/GraficoRegistro.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/format_settings.h"
#include "platform/report/renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

namespace {

int executaGrafico(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    // The short date format is set on the current format settings before any option is read, so
    // later date handling in this run uses dd/mm/yyyy.
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const OpcoesBanco opcoesBanco = leBanco(args);
    const OpcoesFiltros o = leFiltros(args);
    const QString saidaDada = leSaida(args).value_or(QString());
    // The suffix is compared in lower case, so "PH.PDF" is accepted. A missing name, an empty name
    // or "PH" all give the same message.
    if (saidaDada.isEmpty() || QFileInfo(saidaDada).suffix().toLower() != u"pdf")
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf"));
    const QString png = lePng(args).value_or(QString());
    const TConfiguracaoLibrary config = configuracaoDoBanco(opcoesBanco.banco);
    preparaBanco(config, err);
    exportacao::SessaoRelatorio sessao(config, opcoesBanco.empresa);
    escolheLinhaDada(sessao, o.linha);
    const double linha = sessao.linha();
    QString nomeLinha = QString::number(linha, 'g', 15);
    for (const auto& [id, descricao] : sessao.linhas())
        if (id == linha)
            nomeLinha = descricao;
    // The path is made absolute before the check, so messages and the summary name the full path.
    const QString saida = QFileInfo(saidaDada).absoluteFilePath();
    verificaSaida(saida);
    if (!png.isEmpty())
        verificaSaida(QDir(png).filePath(QStringLiteral("grafico-1.png")));
    // Without --data, the line's last slaughter is used. When there is none, the filters get 0,
    // the && skips the query, and the chart is built with consultado false.
    const std::optional<double> data = o.data ? o.data : exportacao::ultimoAbate(sessao.conexao(), linha);
    sessao.defineFiltros(data.value_or(0), o.filtros);
    const bool consultado = data && sessao.consulta();
    const exportacao::GraficoDoDia g =
        exportacao::graficoDoRegistro(sessao, consultado, nomeLinha, data.value_or(0), o.filtros);
    const report::Document& doc = g.documento;

    // The PDF appears whole at its path or not at all.
    report::writePdf(doc, saida);
    // With no chamber openings the PDF is still written with the day page. A warning goes to err
    // and the exit is NadaAImprimir.
    if (g.aberturas == 0)
        err << "r10 grafico: Nenhum Mapeamento Encontrado Nesta Data! (a página do dia diz isso)\n";
    out << "PDF gravado em " << saida << " (" << paginas(doc.pageCount()) << ": o dia e " << g.aberturas
        << " aberturas de câmara; " << g.meias << " meias carcaças)\n";
    if (!png.isEmpty()) {
        const QStringList imagens = report::writePngs(doc, png, QStringLiteral("grafico-"), 110);
        // pages of an earlier run beyond this one's last would pass for this run's
        static const QRegularExpression pagina(QStringLiteral("^grafico-([0-9]+)\\.png$"));
        const QDir pasta(png);
        // With 3 pages this run, an older grafico-5.png is removed, while grafico-2.png is
        // overwritten by writePngs. Names the pattern does not match, such as grafico-x.png, are
        // left alone.
        for (const QString& nome : pasta.entryList({QStringLiteral("grafico-*.png")}, QDir::Files | QDir::System)) {
            const QRegularExpressionMatch m = pagina.match(nome);
            if (m.hasMatch() && m.captured(1).toLongLong() > doc.pageCount())
                QFile::remove(pasta.filePath(nome));
        }
        // The count printed is the number of images writePngs reports, not doc.pageCount().
        out << paginas(imagens.size()) << " em PNG em " << QFileInfo(png).absoluteFilePath() << "\n";
    }
    return g.aberturas == 0 ? NadaAImprimir : Feito;
}

} // namespace

Comando comandoGrafico()
{
    // nadaAImprimir is set, matching the NadaAImprimir return of executaGrafico when no opening is
    // found.
    return {
        .nome = "grafico",
        .resumo = "desenha a distribuição do pH do dia e de cada câmara em PDF",
        .precisaJanelas = true,
        .executa = executaGrafico,
        .uso = QStringLiteral("-o ARQUIVO.pdf [--banco ARQUIVO] [--empresa N] [filtros] [--png PASTA]"),
        .descricao = QStringLiteral(
            "Desenha a distribuição do pH das meias carcaças do R10 com os filtros do r10 pdf: uma página A4\n"
            "deitada para o dia inteiro e uma para cada abertura de câmara, com o histograma do pH (classes de\n"
            "0,05), os limites de pH aceito de cada destino, quantas meias carcaças cada destino aceita, média,\n"
            "mediana e a parcela com pH de 6,00 ou mais. Uma meia carcaça conta como aceita por um destino\n"
            "quando a coluna \"Conforme Para\" do R10 o traz; leituras de pH fora de 3,00 a 9,00 são contadas\n"
            "e listadas à parte."),
        .opcoes = junta({
            {opcaoSaida(QStringLiteral("ARQUIVO.pdf"), QStringLiteral("o PDF a gravar"))},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
            {opcaoPng(QStringLiteral("grava também uma imagem PNG de cada página nesta pasta (grafico-N.png; as\n"
                                     "páginas de uma execução anterior que sobrarem são removidas)"))},
        }),
        .exemplos = {QStringLiteral(
            "r10 grafico -o PH.pdf --banco planta.db --linha 11 --data 14/12/2026 --png paginas")},
        .notas = QStringLiteral(
            "Sem aberturas de câmara para os filtros, o PDF traz só a página do dia, que diz isso (saída 3)."),
        .nadaAImprimir = true,
    };
}
