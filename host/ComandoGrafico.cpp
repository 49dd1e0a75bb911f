// r10 grafico: the pH of a slaughter day as pictures, one page per chamber opening and one for
// the whole day. The command runs the report window's own query steps with the filters of
// r10 pdf and reads the halves from the data sets the printed form prints, and each opening's
// destination limits from its chamber legend, so the pictures and the register agree.
#include "Comandos.h"
#include "reports/grafico_ph/GraficoPh.h"
#include "SessaoRelatorio.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/report/renderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <map>
#include <optional>

namespace {

const char* const kAjuda =
    "uso: r10 grafico [--db ARQUIVO] [--empresa N] [--line ID] [--date dd/mm/aaaa]\n"
    "                 [--situacao conforme|nao-conforme|todas] [--destinos A,B] [--lotes 1,2] [--camaras 3,4]\n"
    "                 -o ARQUIVO.pdf [--png PASTA]\n"
    "\n"
    "Desenha a distribuição do pH das meias carcaças do R10 com os filtros do r10 pdf: uma página A4\n"
    "deitada para o dia inteiro e uma para cada abertura de câmara, com o histograma do pH (classes de\n"
    "0,05), os limites de pH aceito de cada destino, quantas meias carcaças cada destino aceita, média,\n"
    "mediana e a parcela com pH de 6,00 ou mais.\n"
    "  --png       grava também uma imagem PNG de cada página nesta pasta\n";

struct Opcoes {
    QString db, saida, png;
    double empresa = 1;
    std::optional<double> linha;
    std::optional<double> data;
    FiltrosRelatorio filtros;
};

QString leOpcoes(const QStringList& args, Opcoes& o, bool& ajuda)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == u"--help" || a == u"-h") {
            ajuda = true;
            continue;
        }
        const QStringList comValor = {
            QStringLiteral("--db"),    QStringLiteral("-o"),         QStringLiteral("--output"),
            QStringLiteral("--png"),   QStringLiteral("--empresa"),  QStringLiteral("--line"),
            QStringLiteral("--date"),  QStringLiteral("--situacao"), QStringLiteral("--destinos"),
            QStringLiteral("--lotes"), QStringLiteral("--camaras")};
        if (!comValor.contains(a))
            return QStringLiteral("opção desconhecida: %1").arg(a.left(40));
        if (i + 1 >= args.size())
            return QStringLiteral("falta o valor de %1").arg(a);
        const QString v = args[++i];
        auto numero = [&](double& n) {
            bool ok = false;
            n = v.toDouble(&ok);
            return ok && std::isfinite(n);
        };
        if (a == u"--db") {
            o.db = v;
        } else if (a == u"-o" || a == u"--output") {
            o.saida = v;
        } else if (a == u"--png") {
            o.png = v;
        } else if (a == u"--empresa") {
            if (!numero(o.empresa))
                return QStringLiteral("--empresa: '%1' não é um número").arg(v.left(40));
        } else if (a == u"--line") {
            double id = 0;
            if (!numero(id))
                return QStringLiteral("--line: '%1' não é um número").arg(v.left(40));
            o.linha = id;
        } else if (a == u"--date") {
            o.data = db::parseDateTime(v, db::FormatSettings::current());
            if (!o.data || *o.data != std::floor(*o.data))
                return QStringLiteral("--date: '%1' não é uma data dd/mm/aaaa").arg(v.left(40));
        } else if (a == u"--situacao") {
            const QStringList itens = {QStringLiteral("conforme"), QStringLiteral("nao-conforme"),
                                       QStringLiteral("todas")};
            o.filtros.situacao = int(itens.indexOf(v));
            if (o.filtros.situacao < 0)
                return QStringLiteral("--situacao: use conforme, nao-conforme ou todas");
        } else {
            QStringList& lista =
                a == u"--destinos" ? o.filtros.destinos : (a == u"--lotes" ? o.filtros.lotes : o.filtros.camaras);
            lista = v.split(u',', Qt::SkipEmptyParts);
        }
    }
    if (ajuda)
        return {};
    if (o.saida.isEmpty() || QFileInfo(o.saida).suffix().toLower() != u"pdf")
        return QStringLiteral("falta -o ARQUIVO.pdf");
    return {};
}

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
            a.meias.push_back({valor(item.fieldByName(QStringLiteral("VALOR_PH"))), a.maturado});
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
QString subtitulo(const QString& linha, double data, const Opcoes& o)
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

int executaGrafico(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Opcoes o;
    bool ajuda = false;
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    if (const QString erro = leOpcoes(args, o, ajuda); !erro.isEmpty()) {
        err << "r10 grafico: " << erro << "\n\n" << kAjuda;
        return 2;
    }
    if (ajuda) {
        out << kAjuda;
        return 0;
    }
    try {
        SessaoRelatorio sessao(o.db, o.empresa, err);
        if (o.linha && !sessao.escolheLinha(*o.linha)) {
            err << "r10 grafico: a linha de produção " << QString::number(*o.linha, 'g', 15)
                << " não está na lista da janela\n";
            return 2;
        }
        TF_RMapaRegistroPHV6& janela = sessao.janela();
        const db::Variant chave = janela.DBLookupComboBoxLinha->KeyValue();
        const double linha = chave.isEmptyOrNull() ? 0.0 : chave.toDouble();
        QString nomeLinha = QString::number(linha, 'g', 15);
        for (const auto& [id, descricao] : sessao.linhas())
            if (id == linha)
                nomeLinha = descricao;
        const std::optional<double> data = o.data ? o.data : ultimoAbate(sessao.conexao(), linha);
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
        const QString saida = QFileInfo(o.saida).absoluteFilePath();
        report::writePdf(doc, saida);
        if (aberturas.empty())
            err << "r10 grafico: Nenhum Mapeamento Encontrado Nesta Data! (a página do dia diz isso)\n";
        out << "PDF gravado em " << saida << " (" << doc.pageCount() << " páginas: o dia e " << aberturas.size()
            << " aberturas de câmara; " << dia.meias.size() << " meias carcaças)\n";
        if (!o.png.isEmpty()) {
            const QStringList imagens = report::writePngs(doc, o.png, QStringLiteral("grafico-"), 110);
            out << imagens.size() << " páginas em PNG em " << QFileInfo(o.png).absoluteFilePath() << "\n";
        }
        return 0;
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
    return {"grafico", "desenha a distribuição do pH do dia e de cada câmara em PDF", true, executaGrafico};
}
