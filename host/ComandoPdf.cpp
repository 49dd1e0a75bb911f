// r10 pdf: the pH register written as a PDF by the report window itself. The command opens the
// library's session on the database, creates TF_RMapaRegistroPHV6 without a display, sets its
// controls as a person would, and presses Imprime with a printer that writes the PDF.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "exportacao/SessaoRelatorio.h"
#include "platform/db/date_time.h"
#include "platform/io/atomic_file.h"
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPrinter>

namespace {

const Opcao kAssinatura{.nomes = {QStringLiteral("assinatura")},
                        .valor = QStringLiteral("QUEM"),
                        .descricao =
                            QStringLiteral("supervisor ou responsavel: a legenda da assinatura (padrão: supervisor)"),
                        .escolhas = {QStringLiteral("supervisor"), QStringLiteral("responsavel")}};
const Opcao kAssinaturaUltimaPagina{.nomes = {QStringLiteral("assinatura-ultima-pagina")},
                                    .descricao = QStringLiteral("imprime as assinaturas só na última página")};
const Opcao kSemDatasColeta{.nomes = {QStringLiteral("sem-datas-coleta")},
                            .descricao = QStringLiteral("não imprime o início e o fim da coleta")};

int executaPdf(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const OpcoesBanco banco = leBanco(args);
    const OpcoesFiltros f = leFiltros(args);
    const std::optional<QString> saidaDada = leSaida(args);
    if (!saidaDada)
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf"));
    const std::optional<QString> png = lePng(args);
    int assinatura = 0; // supervisor
    if (const auto a = args.valorNaoVazio(kAssinatura)) {
        assinatura = int(kAssinatura.escolhas.indexOf(*a));
        if (assinatura < 0)
            throw ErroArgumento(QStringLiteral("--assinatura: %1 não é supervisor nem responsavel").arg(citado(*a)));
    }

    const TConfiguracaoLibrary config = configuracaoDoBanco(banco.banco);
    const QString saida = io::resolvedPath(*saidaDada);
    preparaBanco(config, err);
    exportacao::SessaoRelatorio sessao(config, banco.empresa);
    verificaSaida(saida);
    escolheLinhaDada(sessao, f.linha);
    TF_RMapaRegistroPHV6& janela = sessao.janela();
    const std::optional<double> data = f.data ? f.data : exportacao::ultimoAbate(sessao.conexao(), sessao.linha());
    sessao.defineFiltros(data.value_or(0), f.filtros);
    janela.rgAssinatura->SetItemIndex(assinatura);
    janela.ckbImprimirAssinatura->setChecked(args.tem(kAssinaturaUltimaPagina));
    janela.ckbImprimirData->setChecked(!args.tem(kSemDatasColeta));
    // The printer writes a temporary file beside the target, put in place only when the run
    // has succeeded and the file is whole; a failure leaves the previous PDF.
    io::AtomicFile pdf(saida);
    pdf.create();
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf.tempPath());
    impressora.setDocName(QStringLiteral("Report"));
    janela.SetImpressora(&impressora);
    janela.SetGuardarPaginas(png.has_value()); // the pages are kept only for the images

    janela.B_Imprime->click();
    janela.SetImpressora(nullptr);

    const auto& mensagens = sessao.mensagens().messages();
    for (const auto& m : mensagens)
        err << "r10 pdf: " << m.text << "\n";
    if (!mensagens.empty() || janela.UltimaContagemPaginas() == 0)
        return mensagens.size() == 1 && mensagens.front().text.startsWith(QStringLiteral("Nenhum Mapeamento"))
                   ? NadaAImprimir
                   : Falhou;
    const auto documento = janela.UltimoDocumento();
    // The printer does not report its write errors: a piece lost on a full disk or past a size
    // limit shows in the file's structure.
    pdf.finish();
    if (!report::isCompletePdf(pdf.tempPath()))
        throw io::FileError(
            QStringLiteral(
                "Não foi possível gravar o arquivo %1: o PDF ficou incompleto (disco cheio ou limite de tamanho?)")
                .arg(saida));
    QStringList imagens;
    if (documento && png)
        imagens = report::writePngs(*documento, *png, QStringLiteral("pagina-"), 110);
    pdf.commit();
    out << "PDF gravado em " << saida << " (" << paginas(janela.UltimaContagemPaginas()) << ")\n";
    if (png)
        out << paginas(imagens.size()) << " em PNG em " << QFileInfo(*png).absoluteFilePath() << "\n";
    return Feito;
}

} // namespace

Comando comandoPdf()
{
    return {
        .nome = "pdf",
        .resumo = "escreve o R10 em PDF pela janela do relatório",
        .precisaJanelas = true,
        .executa = executaPdf,
        .uso = QStringLiteral("-o ARQUIVO.pdf [--banco ARQUIVO] [--empresa N] [filtros] [--png PASTA]"),
        .descricao =
            QStringLiteral("Escreve o R10 - Registro de pH em Meias Carcaças em PDF pela própria janela do relatório,\n"
                           "sem tela. O PDF e as imagens aparecem inteiros ou não aparecem: uma falha deixa o arquivo\n"
                           "anterior."),
        .opcoes = junta({
            {opcaoSaida(QStringLiteral("ARQUIVO.pdf"), QStringLiteral("o PDF a gravar"))},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
            {kAssinatura, kAssinaturaUltimaPagina, kSemDatasColeta,
             opcaoPng(QStringLiteral("grava também uma imagem PNG de cada página nesta pasta"))},
        }),
        .exemplos = {QStringLiteral(
            "r10 pdf -o R10.pdf --banco planta.db --linha 11 --data 14/12/2026 --situacao nao-conforme")},
        .nadaAImprimir = true,
    };
}
