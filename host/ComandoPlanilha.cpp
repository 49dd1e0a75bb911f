// r10 planilha: the rows of the pH register as a spreadsheet. The command runs the report
// window's own query steps with the filters of r10 pdf and reads the rows from the data sets the
// printed form prints: the half carcasses of each chamber opening, the totals of each opening
// and the grand totals over all of them.
#include "LinhaComando.h"
#include "Planilha.h"
#include "SessaoRelatorio.h"

#include "data/RotinasServidor.h"
#include "platform/io/atomic_file.h"
#include "platform/io/output_guard.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <optional>

namespace {

Celula texto(const db::Field& f) { return Celula::deTexto(f.isNull() ? QString() : f.asString()); }
Celula numero(const db::Field& f, int casas = -1)
{
    return f.isNull() ? Celula{} : Celula::deNumero(f.asFloat(), casas);
}
Celula dataHora(const db::Field& f) { return f.isNull() ? Celula{} : Celula::deDataHora(f.asDateTime()); }

// The three sheets from the window's data sets, after its run's query steps. Every chamber
// opening goes under IN-list key 8 as the printed form records it, so the grand totals count
// the same openings.
std::vector<Folha> folhasDoRegistro(TF_RMapaRegistroPHV6& j, db::Connection& conexao, const QStringList& descricao)
{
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

    const ph_register::Filtros filtros = j.Filtros();
    auto& d = j.Dados;
    db::ClientDataSet& mestre = d.cds_Relatorio;
    db::ClientDataSet& item = d.cds_RelatorioItem;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        const Celula camara = texto(mestre.fieldByName(QStringLiteral("DESCRICAO_CAMARA")));
        const Celula abertura = dataHora(mestre.fieldByName(QStringLiteral("DATA_ABERTURA_CAMARA")));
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
        InsertClausulaIn(
            conexao, 8,
            db::Variant::fromDouble(mestre.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat()));
        d.abrirTotal(filtros);
        for (d.CDS_Total.first(); !d.CDS_Total.eof(); d.CDS_Total.next())
            totais.linhas.push_back({camara, abertura, texto(d.CDS_Total.fieldByName(QStringLiteral("SITUACAO"))),
                                     texto(d.CDS_Total.fieldByName(QStringLiteral("STATUS"))),
                                     numero(d.CDS_Total.fieldByName(QStringLiteral("QUANTIDADE")), 0)});
        d.CDS_Total.close();
    }
    mestre.first();
    itens.descricao = totais.descricao = geral.descricao = descricao;

    d.abrirTotalGeral(filtros);
    db::ClientDataSet& tg = d.CDS_TotalGeral;
    std::optional<Celula> total;
    for (tg.first(); !tg.eof(); tg.next()) {
        geral.linhas.push_back({texto(tg.fieldByName(QStringLiteral("SITUACAO"))),
                                texto(tg.fieldByName(QStringLiteral("STATUS"))),
                                numero(tg.fieldByName(QStringLiteral("QUANTIDADE")), 0)});
        total = numero(tg.fieldByName(QStringLiteral("QTDE_TOTAL")), 0);
    }
    tg.close();
    geral.linhas.push_back(
        {Celula::deTexto(QStringLiteral("Total")), Celula{}, total ? *total : Celula::deNumero(0, 0)});
    return {itens, totais, geral};
}

// What the rows are: the form, the line, the slaughter date and every filter, as the first row.
QStringList descricaoDoFiltro(SessaoRelatorio& sessao, const FiltrosRelatorio& filtros, double data)
{
    const double linha = sessao.linha();
    QString nomeLinha = QString::number(linha, 'g', 15);
    for (const auto& [id, descricao] : sessao.linhas())
        if (id == linha)
            nomeLinha = QString::number(linha, 'g', 15) + QStringLiteral(" - ") + descricao;
    const QStringList situacoes = {QStringLiteral("Conforme"), QStringLiteral("Não Conforme"), QStringLiteral("Todas")};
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

int executaPlanilha(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const OpcoesBanco opcoesBanco = leBanco(args);
    const OpcoesFiltros o = leFiltros(args);
    const QString saidaDada = args.valorNaoVazio(QStringLiteral("saida")).value_or(QString());
    const QString sufixo = QFileInfo(saidaDada).suffix().toLower();
    if (saidaDada.isEmpty() || (sufixo != u"xlsx" && sufixo != u"csv"))
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.xlsx ou -o ARQUIVO.csv"));
    const TConfiguracaoLibrary config = configuracaoDoBanco(opcoesBanco.banco);
    try {
        SessaoRelatorio sessao(config, opcoesBanco.empresa, err);
        if (o.linha && !sessao.escolheLinha(*o.linha)) {
            err << "r10 planilha: --linha: a linha de produção " << citado(QString::number(*o.linha, 'g', 15))
                << " não está na lista da janela\n";
            return ArgumentosInvalidos;
        }
        TF_RMapaRegistroPHV6& janela = sessao.janela();
        const std::optional<double> data = o.data ? o.data : ultimoAbate(sessao.conexao(), sessao.linha());
        sessao.defineFiltros(data.value_or(0), o.filtros);
        if (!data || !sessao.consulta()) {
            err << "r10 planilha: Nenhum Mapeamento Encontrado Nesta Data!\n";
            return NadaAImprimir;
        }
        const QString saida = QFileInfo(saidaDada).absoluteFilePath();
        const QString base = saida.left(saida.size() - 4);
        const bool xlsx = QFileInfo(saida).suffix().toLower() == u"xlsx";
        const QStringList destinos = xlsx ? QStringList{saida}
                                          : QStringList{saida, base + QStringLiteral("-totais-camaras.csv"),
                                                        base + QStringLiteral("-total-geral.csv")};
        for (const QString& nome : destinos) {
            if (const QString entrada = io::protectedInputAt(nome); !entrada.isEmpty()) {
                err << "r10 planilha: a saída " << nome << " é " << entrada << "; escolha outro arquivo\n";
                return ArgumentosInvalidos;
            }
        }
        const std::vector<Folha> folhas =
            folhasDoRegistro(janela, sessao.conexao(), descricaoDoFiltro(sessao, o.filtros, *data));
        if (xlsx) {
            // libxlsxwriter writes the file by name: the atomic file's temporary file beside the
            // target, which a later writer clears if this process dies
            io::AtomicFile arquivo(saida);
            arquivo.create();
            gravaXlsx(folhas, arquivo.tempPath(), janela.windowTitle(), *data);
            arquivo.commit();
            out << "Planilha gravada em " << saida;
        } else {
            std::vector<std::unique_ptr<io::AtomicFile>> arquivos;
            std::vector<io::AtomicFile*> juntos;
            for (size_t i = 0; i < folhas.size(); ++i) {
                auto& a = arquivos.emplace_back(std::make_unique<io::AtomicFile>(destinos[qsizetype(i)]));
                a->create();
                a->write(textoCsv(folhas[i]));
                juntos.push_back(a.get());
            }
            io::AtomicFile::commitTogether(juntos);
            out << "CSV gravado em " << saida << " (e -totais-camaras.csv, -total-geral.csv)";
        }
        out << " (" << folhas[0].linhas.size() << " meias carcaças)\n";
        return Feito;
    } catch (const ErroArgumento& e) {
        err << "r10 planilha: " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "r10 planilha: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 planilha: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoPlanilha()
{
    return {
        "planilha",
        "grava as linhas do R10 numa planilha XLSX ou CSV",
        true,
        executaPlanilha,
        false,
        QStringLiteral("-o ARQUIVO.xlsx|ARQUIVO.csv [--banco ARQUIVO] [--empresa N] [filtros]"),
        QStringLiteral("Grava as linhas do R10 - Registro de pH em Meias Carcaças numa planilha, com os filtros do\n"
                       "r10 pdf: as meias carcaças, os totais de cada abertura de câmara e o total geral."),
        junta({
            {{{QStringLiteral("o"), QStringLiteral("saida")},
              QStringLiteral("ARQUIVO"),
              QStringLiteral(".xlsx: uma pasta de trabalho com as três folhas, números e datas como tais;\n"
                             ".csv: UTF-8, separador ';': ARQUIVO.csv com as meias carcaças,\n"
                             "ARQUIVO-totais-camaras.csv e ARQUIVO-total-geral.csv ao lado, gravados\n"
                             "juntos (os três ou nenhum)"),
              {QStringLiteral("output")},
              Completa::Arquivo}},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
        }),
        {},
        {QStringLiteral("r10 planilha -o R10.xlsx --banco planta.db --linha 11 --data 14/12/2026")},
        QStringLiteral("A primeira linha de cada folha e de cada arquivo diz o formulário, a linha, a data e os\n"
                       "filtros. No CSV, um texto que uma planilha tomaria por fórmula vem depois de um apóstrofo,\n"
                       "e um código ou identificação que ela leria como número vem como a fórmula =\"…\" do texto."),
    };
}
