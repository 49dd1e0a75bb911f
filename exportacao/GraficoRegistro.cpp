// The pH chart of the register's run: the openings' halves and legend destinations read from
// the report window's data sets after its own query steps, the whole day gathered from them,
// and the pages drawn by reports/grafico_ph.
#include "GraficoRegistro.h"
#include "SessaoRelatorio.h"

#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "reports/grafico_ph/GraficoPh.h"

#include <map>
#include <optional>

namespace exportacao {

namespace {

// Gives no value for a null field rather than 0, so the chart sees a missing pH or limit instead
// of a reading of zero.
std::optional<double> valor(const db::Field& f)
{
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

// One chamber opening as it is drawn: its page header, its halves, its legend's destinations, and
// whether it matured (MATURACAO equal to 1).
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
    // The item loop starts again at each master row, so each opening gets the item rows the set
    // holds while that master row is current.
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
        // The legend is opened for the current master row and closed at the end of the pass, so
        // each opening reads only its own chamber legend.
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
    // Rewinds the master so the session's cursor is not left at eof after the walk.
    mestre.first();
    return aberturas;
}

// The subtitle of every page: line, date and the filters that narrow the run.
QString subtitulo(const QString& linha, double data, const FiltrosRelatorio& filtros)
{
    QString t = QStringLiteral("Linha: %1 · Abate: %2")
                    .arg(linha, db::formatDateTime(QStringLiteral("dd/mm/yyyy"), data, db::FormatSettings::current()));
    const QStringList situacoes = {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")};
    t += QStringLiteral(" · Situação: %1").arg(situacoes.value(filtros.situacao));
    if (!filtros.destinos.isEmpty())
        t += QStringLiteral(" · Destinos: %1").arg(filtros.destinos.join(QStringLiteral(", ")));
    if (!filtros.lotes.isEmpty())
        t += QStringLiteral(" · Lotes: %1").arg(filtros.lotes.join(QStringLiteral(", ")));
    if (!filtros.camaras.isEmpty())
        t += QStringLiteral(" · Câmaras: %1").arg(filtros.camaras.join(QStringLiteral(", ")));
    return t;
}

} // namespace

GraficoDoDia graficoDoRegistro(SessaoRelatorio& sessao, bool consultado, const QString& nomeLinha, double data,
                               const FiltrosRelatorio& filtros)
{
    // Without `consultado` the data sets are not read at all: the list stays empty, the day page
    // gets the "nothing found" title and no opening pages follow.
    const std::vector<Abertura> aberturas = consultado ? leAberturas(sessao.janela()) : std::vector<Abertura>{};
    // The day: every half judged by the limits of its own opening's maturation; each
    // destination once, as the first legend that lists it gives its limits.
    Abertura dia;
    dia.cabecalho.titulo = aberturas.empty()
                               ? QStringLiteral("Dia inteiro — Nenhum Mapeamento Encontrado Nesta Data!")
                               : QStringLiteral("Dia inteiro — %1 abertura(s) de câmara").arg(aberturas.size());
    // Keyed by description: emplace fails for a name already seen, so a destination listed by two
    // openings keeps the limits of the first opening that lists it.
    std::map<QString, size_t> vistos;
    int maturadas = 0;
    for (const Abertura& a : aberturas) {
        dia.meias.insert(dia.meias.end(), a.meias.begin(), a.meias.end());
        maturadas += a.maturado ? 1 : 0;
        for (const grafico::Destino& d : a.destinos)
            if (vistos.emplace(d.descricao, dia.destinos.size()).second)
                dia.destinos.push_back(d);
    }
    // Counting matured openings picks the day's label. For example, 2 of 3 matured gives "COM E
    // SEM MATURAÇÃO", 0 of 3 gives "SEM MATURAÇÃO" and 3 of 3 gives "MATURAÇÃO". With no openings
    // the label stays empty.
    if (!aberturas.empty())
        dia.cabecalho.maturacao = maturadas == 0                       ? QStringLiteral("SEM MATURAÇÃO")
                                  : maturadas == int(aberturas.size()) ? QStringLiteral("MATURAÇÃO")
                                                                       : QStringLiteral("COM E SEM MATURAÇÃO");
    const QString sub = subtitulo(nomeLinha, data, filtros);

    report::Document doc;
    doc.name = QStringLiteral("Distribuição do pH");
    doc.setup.orientation = report::Orientation::Landscape;
    doc.setup.printJobName = doc.name;
    // Takes the opening by value, so setting the subtitle touches only the copy. The page number
    // is the count before pushing plus one, so the day is page 1 and the openings are pages 2 to
    // n+1.
    auto adiciona = [&](Abertura a) {
        a.cabecalho.subtitulo = sub;
        doc.pages.push_back(grafico::pagina(a.cabecalho, grafico::calcula(a.meias, a.destinos), doc.pageCount() + 1));
    };
    adiciona(dia);
    for (const Abertura& a : aberturas)
        adiciona(a);
    // The half count is the pooled day's, which is the sum over all openings.
    return {std::move(doc), int(aberturas.size()), dia.meias.size()};
}

} // namespace exportacao
