// r10 grafico: the pH of a slaughter day as pictures, one page per chamber opening and one for
// the whole day. The command runs the report window's own query steps with the filters of
// r10 pdf and reads the halves from the data sets the printed form prints, and each opening's
// destination limits from its chamber legend, so the pictures and the register agree.
#include "LinhaComando.h"

#include "exportacao/SessaoRelatorio.h"
#include "reports/grafico_ph/GraficoPh.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/io/output_guard.h"
#include "platform/report/renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <map>
#include <optional>

namespace {

std::optional<double> valor(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

struct Abertura {
    grafico::Cabecalho cabecalho;
    std::vector<grafico::Meia> meias;
    std::vector<grafico::Destino> destinos;
    bool maturado = false;
};

// The openings of the run with their halves and legend destinations, after the run's query
// steps; the master is left on its first row.
std::vector<Abertura> leAberturas(TF_RMapaRegistroPHV6& j)
{
    const db::FormatSettings& fs = db::FormatSettings::current();
    j.PreencherChavesLegenda();
    auto& d = j.Dados;
    db::ClientDataSet& mestre = d.cds_Relatorio;
    db::ClientDataSet& item = d.cds_RelatorioItem;
    std::vector<Abertura> aberturas;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        Abertura a;
        a.maturado = mestre.fieldByName(QStringLiteral("MATURACAO")).asFloat() == 1;
        const db::Field& abertura = mestre.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA"));
        a.cabecalho.titulo =
            QStringLiteral("Câmara %1").arg(mestre.fieldByName(QStringLiteral("DESCRICAO_CAMARA")).asString());
        if (!abertura.isNull())
            a.cabecalho.titulo +=
                QStringLiteral(" — abertura %1")
                    .arg(db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), abertura.asDateTime(), fs));
        a.cabecalho.maturacao = mestre.fieldByName(QStringLiteral("DESC_MATURACA")).asString();
        for (item.first(); !item.eof(); item.next())
            a.meias.push_back({valor(item.fieldByName(QStringLiteral("VALOR_PH"))), a.maturado,
                               item.fieldByName(QStringLiteral("STATUS")).asString()});
        d.abrirLegenda();
        db::ClientDataSet& legenda = d.CDS_Legenda;
        for (legenda.first(); !legenda.eof(); legenda.next())
            a.destinos.push_back({legenda.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                  valor(legenda.fieldByName(QStringLiteral("MINIMO_PH"))),
                                  valor(legenda.fieldByName(QStringLiteral("LIMITE_PH"))),
                                  valor(legenda.fieldByName(QStringLiteral("MINIMO_PH_MATURADO"))),
                                  valor(legenda.fieldByName(QStringLiteral("LIMITE_PH_MATURADO")))});
        legenda.close();
        aberturas.push_back(std::move(a));
    }
    mestre.first();
    return aberturas;
}

// The subtitle of every page: line, date and the filters that narrow the run.
QString subtitulo(const QString& linha, double data, const OpcoesFiltros& o)
{
    QString t = QStringLiteral("Linha: %1 · Abate: %2")
                    .arg(linha, db::formatDateTime(QStringLiteral("dd/mm/yyyy"), data, db::FormatSettings::current()));
    const QStringList situacoes = {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")};
    t += QStringLiteral(" · Situação: %1").arg(situacoes.value(o.filtros.situacao));
    if (!o.filtros.destinos.isEmpty())
        t += QStringLiteral(" · Destinos: %1").arg(o.filtros.destinos.join(QStringLiteral(", ")));
    if (!o.filtros.lotes.isEmpty())
        t += QStringLiteral(" · Lotes: %1").arg(o.filtros.lotes.join(QStringLiteral(", ")));
    if (!o.filtros.camaras.isEmpty())
        t += QStringLiteral(" · Câmaras: %1").arg(o.filtros.camaras.join(QStringLiteral(", ")));
    return t;
}

int executaGrafico(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const OpcoesBanco opcoesBanco = leBanco(args);
    const OpcoesFiltros o = leFiltros(args);
    const QString saidaDada = args.valorNaoVazio(QStringLiteral("saida")).value_or(QString());
    if (saidaDada.isEmpty() || QFileInfo(saidaDada).suffix().toLower() != u"pdf")
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf"));
    const QString png = args.valorNaoVazio(QStringLiteral("png")).value_or(QString());
    const TConfiguracaoLibrary config = configuracaoDoBanco(opcoesBanco.banco);
    try {
        preparaBanco(config, err);
        exportacao::SessaoRelatorio sessao(config, opcoesBanco.empresa);
        if (o.linha && !sessao.escolheLinha(*o.linha)) {
            err << "r10 grafico: --linha: a linha de produção " << citado(QString::number(*o.linha, 'g', 15))
                << " não está na lista da janela\n";
            return ArgumentosInvalidos;
        }
        TF_RMapaRegistroPHV6& janela = sessao.janela();
        const double linha = sessao.linha();
        QString nomeLinha = QString::number(linha, 'g', 15);
        for (const auto& [id, descricao] : sessao.linhas())
            if (id == linha)
                nomeLinha = descricao;
        const QString saida = QFileInfo(saidaDada).absoluteFilePath();
        for (const QString& nome :
             {saida, png.isEmpty() ? QString() : QDir(png).filePath(QStringLiteral("grafico-1.png"))}) {
            if (const QString entrada = nome.isEmpty() ? QString() : io::protectedInputAt(nome); !entrada.isEmpty()) {
                err << "r10 grafico: a saída " << nome << " é " << entrada << "; escolha outro arquivo\n";
                return ArgumentosInvalidos;
            }
        }
        const std::optional<double> data = o.data ? o.data : exportacao::ultimoAbate(sessao.conexao(), linha);
        sessao.defineFiltros(data.value_or(0), o.filtros);
        const std::vector<Abertura> aberturas =
            data && sessao.consulta() ? leAberturas(janela) : std::vector<Abertura>{};

        // The day: every half judged by the limits of its own opening's maturation; each
        // destination once, as the first legend that lists it gives its limits.
        Abertura dia;
        dia.cabecalho.titulo = aberturas.empty()
                                   ? QStringLiteral("Dia inteiro — Nenhum Mapeamento Encontrado Nesta Data!")
                                   : QStringLiteral("Dia inteiro — %1 abertura(s) de câmara").arg(aberturas.size());
        std::map<QString, size_t> vistos;
        int maturadas = 0;
        for (const Abertura& a : aberturas) {
            dia.meias.insert(dia.meias.end(), a.meias.begin(), a.meias.end());
            maturadas += a.maturado ? 1 : 0;
            for (const grafico::Destino& d : a.destinos)
                if (vistos.emplace(d.descricao, dia.destinos.size()).second)
                    dia.destinos.push_back(d);
        }
        if (!aberturas.empty())
            dia.cabecalho.maturacao = maturadas == 0                       ? QStringLiteral("SEM MATURAÇÃO")
                                      : maturadas == int(aberturas.size()) ? QStringLiteral("MATURAÇÃO")
                                                                           : QStringLiteral("COM E SEM MATURAÇÃO");
        const QString sub = subtitulo(nomeLinha, data.value_or(0), o);

        report::Document doc;
        doc.name = QStringLiteral("Distribuição do pH");
        doc.setup.orientation = report::Orientation::Landscape;
        doc.setup.printJobName = doc.name;
        auto adiciona = [&](Abertura a) {
            a.cabecalho.subtitulo = sub;
            doc.pages.push_back(
                grafico::pagina(a.cabecalho, grafico::calcula(a.meias, a.destinos), doc.pageCount() + 1));
        };
        adiciona(dia);
        for (const Abertura& a : aberturas)
            adiciona(a);

        // The PDF appears whole at its path or not at all.
        report::writePdf(doc, saida);
        if (aberturas.empty())
            err << "r10 grafico: Nenhum Mapeamento Encontrado Nesta Data! (a página do dia diz isso)\n";
        out << "PDF gravado em " << saida << " (" << doc.pageCount() << " páginas: o dia e " << aberturas.size()
            << " aberturas de câmara; " << dia.meias.size() << " meias carcaças)\n";
        if (!png.isEmpty()) {
            const QStringList imagens = report::writePngs(doc, png, QStringLiteral("grafico-"), 110);
            // pages of an earlier run beyond this one's last would pass for this run's
            static const QRegularExpression pagina(QStringLiteral("^grafico-([0-9]+)\\.png$"));
            const QDir pasta(png);
            for (const QString& nome : pasta.entryList({QStringLiteral("grafico-*.png")}, QDir::Files | QDir::System)) {
                const QRegularExpressionMatch m = pagina.match(nome);
                if (m.hasMatch() && m.captured(1).toLongLong() > doc.pageCount())
                    QFile::remove(pasta.filePath(nome));
            }
            out << imagens.size() << " páginas em PNG em " << QFileInfo(png).absoluteFilePath() << "\n";
        }
        return aberturas.empty() ? NadaAImprimir : Feito;
    } catch (const ErroArgumento& e) {
        err << "r10 grafico: " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "r10 grafico: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 grafico: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoGrafico()
{
    return {
        "grafico",
        "desenha a distribuição do pH do dia e de cada câmara em PDF",
        true,
        executaGrafico,
        false,
        QStringLiteral("-o ARQUIVO.pdf [--banco ARQUIVO] [--empresa N] [filtros] [--png PASTA]"),
        QStringLiteral(
            "Desenha a distribuição do pH das meias carcaças do R10 com os filtros do r10 pdf: uma página A4\n"
            "deitada para o dia inteiro e uma para cada abertura de câmara, com o histograma do pH (classes de\n"
            "0,05), os limites de pH aceito de cada destino, quantas meias carcaças cada destino aceita, média,\n"
            "mediana e a parcela com pH de 6,00 ou mais. Uma meia carcaça conta como aceita por um destino\n"
            "quando a coluna \"Conforme Para\" do R10 o traz; leituras de pH fora de 3,00 a 9,00 são contadas\n"
            "e listadas à parte."),
        junta({
            {{{QStringLiteral("o"), QStringLiteral("saida")},
              QStringLiteral("ARQUIVO.pdf"),
              QStringLiteral("o PDF a gravar"),
              {QStringLiteral("output")},
              Completa::Arquivo}},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
            {{{QStringLiteral("png")},
              QStringLiteral("PASTA"),
              QStringLiteral("grava também uma imagem PNG de cada página nesta pasta (grafico-N.png; as\n"
                             "páginas de uma execução anterior que sobrarem são removidas)"),
              {},
              Completa::Pasta}},
        }),
        {},
        {QStringLiteral("r10 grafico -o PH.pdf --banco planta.db --linha 11 --data 14/12/2026 --png paginas")},
        QStringLiteral(
            "Sem aberturas de câmara para os filtros, o PDF traz só a página do dia, que diz isso (saída 3)."),
    };
}
