// r10 pdf: the pH register written as a PDF by the report window itself. The command opens the
// library's session on the database, creates TF_RMapaRegistroPHV6 without a display, sets its
// controls as a person would, and presses Imprime with a printer that writes the PDF.
#include "LinhaComando.h"

#include "exportacao/SessaoRelatorio.h"
#include "platform/db/date_time.h"
#include "platform/io/atomic_file.h"
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPrinter>

namespace {

int executaPdf(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const OpcoesBanco banco = leBanco(args);
    const OpcoesFiltros f = leFiltros(args);
    const std::optional<QString> saidaDada = args.valorNaoVazio(QStringLiteral("saida"));
    if (!saidaDada)
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf"));
    const std::optional<QString> png = args.valorNaoVazio(QStringLiteral("png"));
    int assinatura = 0;
    if (const auto a = args.valorNaoVazio(QStringLiteral("assinatura"))) {
        assinatura = *a == u"supervisor" ? 0 : *a == u"responsavel" ? 1 : -1;
        if (assinatura < 0)
            throw ErroArgumento(QStringLiteral("--assinatura: %1 não é supervisor nem responsavel").arg(citado(*a)));
    }

    const TConfiguracaoLibrary config = configuracaoDoBanco(banco.banco);
    const QString saida = io::resolvedPath(*saidaDada);
    if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) == 0 &&
        (io::sameFile(saida, config.Database) || saida == io::resolvedPath(config.Database)))
        throw ErroArgumento(QStringLiteral("a saída %1 é o próprio banco de dados; escolha outro arquivo")
                                .arg(citado(*saidaDada, 200)));

    preparaBanco(config, err);
    exportacao::SessaoRelatorio sessao(config, banco.empresa);
    if (f.linha && !sessao.escolheLinha(*f.linha))
        throw ErroArgumento(QStringLiteral("--linha: a linha de produção %1 não está na lista da janela")
                                .arg(citado(QString::number(*f.linha, 'g', 15))));
    TF_RMapaRegistroPHV6& janela = sessao.janela();
    const std::optional<double> data = f.data ? f.data : exportacao::ultimoAbate(sessao.conexao(), sessao.linha());
    sessao.defineFiltros(data.value_or(0), f.filtros);
    janela.rgAssinatura->SetItemIndex(assinatura);
    janela.ckbImprimirAssinatura->setChecked(args.tem(QStringLiteral("assinatura-ultima-pagina")));
    janela.ckbImprimirData->setChecked(!args.tem(QStringLiteral("sem-datas-coleta")));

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
    out << "PDF gravado em " << saida << " (" << janela.UltimaContagemPaginas() << " páginas)\n";
    if (png)
        out << imagens.size() << " páginas em PNG em " << QFileInfo(*png).absoluteFilePath() << "\n";
    return Feito;
}

} // namespace

Comando comandoPdf()
{
    return {
        "pdf",
        "escreve o R10 em PDF pela janela do relatório",
        true,
        executaPdf,
        false,
        QStringLiteral("-o ARQUIVO.pdf [--banco ARQUIVO] [--empresa N] [filtros] [--png PASTA]"),
        QStringLiteral("Escreve o R10 - Registro de pH em Meias Carcaças em PDF pela própria janela do relatório,\n"
                       "sem tela. O PDF e as imagens aparecem inteiros ou não aparecem: uma falha deixa o arquivo\n"
                       "anterior."),
        junta({
            {{{QStringLiteral("o"), QStringLiteral("saida")},
              QStringLiteral("ARQUIVO.pdf"),
              QStringLiteral("o PDF a gravar"),
              {QStringLiteral("output")},
              Completa::Arquivo}},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
            {
                {{QStringLiteral("assinatura")},
                 QStringLiteral("QUEM"),
                 QStringLiteral("supervisor ou responsavel: a legenda da assinatura (padrão: supervisor)"),
                 {},
                 Completa::Nada,
                 {QStringLiteral("supervisor"), QStringLiteral("responsavel")}},
                {{QStringLiteral("assinatura-ultima-pagina")},
                 {},
                 QStringLiteral("imprime as assinaturas só na última página")},
                {{QStringLiteral("sem-datas-coleta")}, {}, QStringLiteral("não imprime o início e o fim da coleta")},
                {{QStringLiteral("png")},
                 QStringLiteral("PASTA"),
                 QStringLiteral("grava também uma imagem PNG de cada página nesta pasta"),
                 {},
                 Completa::Pasta},
            },
        }),
        {},
        {QStringLiteral("r10 pdf -o R10.pdf --banco planta.db --linha 11 --data 14/12/2026 --situacao nao-conforme")},
    };
}
