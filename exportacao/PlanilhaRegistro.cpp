// The pH register's rows as sheets: read from the report window's data sets after its own query
// steps, so the sheet holds what the printed form prints, and written as XLSX or CSV whole.
#include "PlanilhaRegistro.h"
#include "SessaoRelatorio.h"

#include "data/RotinasServidor.h"
#include "platform/db/date_time.h"
#include "platform/io/atomic_file.h"
#include "reports/ph_register/ChavesClausulaIn.h"

#include <QFileInfo>

#include <memory>
#include <optional>

namespace exportacao {

namespace {

// A null field becomes an empty text, or an empty cell for numbers and dates, never a 0. `casas`
// sets the decimals shown in the XLSX.
Celula texto(const db::Field& f) { return Celula::deTexto(f.isNull() ? QString() : f.asString()); }
Celula numero(const db::Field& f, int casas = -1)
{
    return f.isNull() ? Celula{} : Celula::deNumero(f.asFloat(), casas);
}
Celula dataHora(const db::Field& f) { return f.isNull() ? Celula{} : Celula::deDataHora(f.asDateTime()); }

// What the rows are: the form, the line, the slaughter date and every filter, as the first row.
QStringList descricaoDoFiltro(SessaoRelatorio& sessao, const FiltrosRelatorio& filtros, double data)
{
    // The line shows as its number alone unless the session's list has that id. Then it shows as
    // "number - description" (for example, 3 with a description becomes "3 - …"). The loop does
    // not stop, so the last matching entry wins.
    const double linha = sessao.linha();
    QString nomeLinha = QString::number(linha, 'g', 15);
    for (const auto& [id, descricao] : sessao.linhas())
        if (id == linha)
            nomeLinha = QString::number(linha, 'g', 15) + QStringLiteral(" - ") + descricao;
    const QStringList situacoes = {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")};
    // An empty filter list means no narrowing and is written as "<Todas>".
    auto lista = [](const QStringList& l) {
        return l.isEmpty() ? QStringLiteral("<Todas>") : l.join(QStringLiteral(", "));
    };
    return {QStringLiteral("R10 - Registro de pH em Meias Carcaças"),
            QStringLiteral("Linha: %1").arg(nomeLinha),
            QStringLiteral("Data do abate: %1").arg(db::dateFromDayCount(data).toString(QStringLiteral("dd/MM/yyyy"))),
            QStringLiteral("Situação: %1").arg(situacoes.value(filtros.situacao)),
            QStringLiteral("Destinos: %1").arg(lista(filtros.destinos)),
            QStringLiteral("Lotes: %1").arg(lista(filtros.lotes)),
            QStringLiteral("Câmaras: %1").arg(lista(filtros.camaras))};
}

} // namespace

std::vector<Folha> folhasDoRegistro(SessaoRelatorio& sessao, const FiltrosRelatorio& escolhidos, double data)
{
    TF_RMapaRegistroPHV6& j = sessao.janela();
    db::Connection& conexao = sessao.conexao();
    const QStringList descricao = descricaoDoFiltro(sessao, escolhidos, data);
    Folha itens{QStringLiteral("Meias carcaças"),
                {QStringLiteral("Câmara"), QStringLiteral("Abertura"), QStringLiteral("Lote"),
                 QStringLiteral("Sequência"), QStringLiteral("Banda"), QStringLiteral("Habilitação"),
                 QStringLiteral("Identificação"), QStringLiteral("pH"), QStringLiteral("Conforme Para"),
                 QStringLiteral("Motivos")},
                {}};
    Folha totais{QStringLiteral("Totais por câmara"),
                 {QStringLiteral("Câmara"), QStringLiteral("Abertura"), QStringLiteral("Situação"),
                  QStringLiteral("Status"), QStringLiteral("Quantidade")},
                 {}};
    Folha geral{QStringLiteral("Total geral"),
                {QStringLiteral("Situação"), QStringLiteral("Status"), QStringLiteral("Quantidade")},
                {}};

    // The window's filters are read once and serve both the per-chamber totals and the overall
    // total.
    const ph_register::Filtros filtros = j.Filtros();
    auto& d = j.Dados;
    db::ClientDataSet& mestre = d.cds_Relatorio;
    db::ClientDataSet& item = d.cds_RelatorioItem;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        const Celula camara = texto(mestre.fieldByName(QStringLiteral("DESCRICAO_CAMARA")));
        const Celula abertura = dataHora(mestre.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA")));
        // Every item row of the current master row becomes one sheet row, with the chamber and
        // opening repeated. The pH shows 2 decimals.
        for (item.first(); !item.eof(); item.next()) {
            itens.linhas.push_back({camara, abertura, numero(item.fieldByName(QStringLiteral("LOTE"))),
                                    numero(item.fieldByName(QStringLiteral("SEQUENCIAL"))),
                                    texto(item.fieldByName(QStringLiteral("BANDA"))),
                                    texto(item.fieldByName(QStringLiteral("PROCEDENCIA"))),
                                    texto(item.fieldByName(QStringLiteral("NUMERO_DIA"))),
                                    numero(item.fieldByName(QStringLiteral("VALOR_PH")), 2),
                                    texto(item.fieldByName(QStringLiteral("STATUS"))),
                                    texto(item.fieldByName(QStringLiteral("ANOMALIAS")))});
        }
        // Puts this opening's ID_HISTORICO_ABERTURA_CAMARA under kChaveAberturasImpressas before
        // abrirTotal is opened for the same master row.
        InsertClausulaIn(
            conexao, ph_register::kChaveAberturasImpressas,
            db::Variant::fromDouble(mestre.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat()));
        d.abrirTotal(filtros);
        for (d.CDS_Total.first(); !d.CDS_Total.eof(); d.CDS_Total.next())
            totais.linhas.push_back({camara, abertura, texto(d.CDS_Total.fieldByName(QStringLiteral("SITUACAO"))),
                                     texto(d.CDS_Total.fieldByName(QStringLiteral("STATUS"))),
                                     numero(d.CDS_Total.fieldByName(QStringLiteral("QUANTIDADE")), 0)});
        // Closed on each pass so that the next master row's abrirTotal reopens it.
        d.CDS_Total.close();
    }
    mestre.first();
    // The same seven-line description heads all three sheets.
    itens.descricao = totais.descricao = geral.descricao = descricao;

    d.abrirTotalGeral(filtros);
    db::ClientDataSet& tg = d.CDS_TotalGeral;
    // QTDE_TOTAL is kept from the last row read. With no rows the final total is a 0 shown without
    // decimals.
    std::optional<Celula> total;
    for (tg.first(); !tg.eof(); tg.next()) {
        geral.linhas.push_back({texto(tg.fieldByName(QStringLiteral("SITUACAO"))),
                                texto(tg.fieldByName(QStringLiteral("STATUS"))),
                                numero(tg.fieldByName(QStringLiteral("QUANTIDADE")), 0)});
        total = numero(tg.fieldByName(QStringLiteral("QTDE_TOTAL")), 0);
    }
    tg.close();
    // Closing row: "Total", an empty Status cell, and the quantity in the third column.
    geral.linhas.push_back(
        {Celula::deTexto(QStringLiteral("Total")), Celula{}, total ? *total : Celula::deNumero(0, 0)});
    return {itens, totais, geral};
}

// A ".xlsx" suffix, in any case, yields one file. Otherwise the last four characters are dropped
// and two sibling names are made. For example, "r.csv" gives "r.csv", "r-totais-camaras.csv" and
// "r-total-geral.csv".
QStringList arquivosDaPlanilha(const QString& saida)
{
    if (QFileInfo(saida).suffix().toLower() == u"xlsx")
        return {saida};
    const QString base = saida.left(saida.size() - 4);
    return {saida, base + QStringLiteral("-totais-camaras.csv"), base + QStringLiteral("-total-geral.csv")};
}

std::size_t gravaPlanilhaDoRegistro(SessaoRelatorio& sessao, const FiltrosRelatorio& filtros, double data,
                                    const QString& saida, const QTimeZone& fuso)
{
    const std::vector<Folha> folhas = folhasDoRegistro(sessao, filtros, data);
    const QStringList destinos = arquivosDaPlanilha(saida);
    if (destinos.size() == 1) {
        // libxlsxwriter writes the file by name: the atomic file's temporary file beside the
        // target, which a later writer clears if this process dies
        io::AtomicFile arquivo(saida);
        arquivo.create();
        // The window's title becomes the document title. The slaughter date `data` is the creation
        // moment written into the properties.
        gravaXlsx(folhas, arquivo.tempPath(), sessao.janela().windowTitle(), data, fuso);
        // Reached only if gravaXlsx returned. When it throws, the target is not replaced.
        arquivo.commit();
    } else {
        // The unique_ptrs keep each AtomicFile at a fixed address while `juntos` holds raw
        // pointers to them. Sheet i goes to name i, three for three.
        std::vector<std::unique_ptr<io::AtomicFile>> arquivos;
        std::vector<io::AtomicFile*> juntos;
        for (size_t i = 0; i < folhas.size(); ++i) {
            auto& a = arquivos.emplace_back(std::make_unique<io::AtomicFile>(destinos[qsizetype(i)]));
            a->create();
            a->write(textoCsv(folhas[i]));
            juntos.push_back(a.get());
        }
        // The three CSV files are committed as a group rather than one by one.
        io::AtomicFile::commitTogether(juntos);
    }
    // The count returned is the half-carcass rows of the first sheet.
    return folhas[0].linhas.size();
}

} // namespace exportacao
