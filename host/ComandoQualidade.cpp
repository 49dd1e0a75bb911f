// r10 qualidade: the pH quality of a period by rancher, farm, day, chamber and typification, as
// a PDF (A4 landscape) or an XLSX workbook, from the plant database through the library's
// session.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "exportacao/Planilha.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "platform/io/atomic_file.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measurer.h"
#include "reports/qualidade_ph/QualidadePh.h"
#include "reports/qualidade_ph/QualidadePhDados.h"
#include "reports/qualidade_ph/QualidadePhPaginas.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using namespace exportacao;

// The run's options after validation: an empty linhas means every line the session lists, and
// empresa stays 1 unless leBanco gives another.
struct Opcoes {
    QString banco, saida, png;
    double empresa = 1;
    double de = 0, ate = 0;
    std::vector<double> linhas;
};

// Every option is read and checked here, before the database or any file is touched, so a wrong
// command line fails early.
Opcoes leOpcoes(const Argumentos& args)
{
    Opcoes o;
    const OpcoesBanco banco = leBanco(args);
    o.banco = banco.banco;
    o.empresa = banco.empresa;
    const Periodo periodo = lePeriodo(args);
    o.de = periodo.de;
    o.ate = periodo.ate;
    // The bounds are compared as days: a period whose end is 3660 after its start passes, one of
    // 3661 fails with the ten-year message.
    if (o.ate - o.de > 3660)
        throw ErroArgumento(QStringLiteral("o período passa de dez anos"));
    o.linhas = leLinhas(args);
    o.saida = leSaida(args).value_or(QString());
    // The lower-cased suffix decides both the output kind and, below, whether --png is allowed;
    // "Q.PDF" counts as pdf.
    const QString tipo = QFileInfo(o.saida).suffix().toLower();
    if (o.saida.isEmpty() || (tipo != u"pdf" && tipo != u"xlsx"))
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf ou ARQUIVO.xlsx"));
    o.png = lePng(args).value_or(QString());
    // The PNG pages are drawn from the PDF's report document, so with .xlsx output --png is
    // rejected instead of being ignored.
    if (!o.png.isEmpty() && tipo != u"pdf")
        throw ErroArgumento(QStringLiteral("--png só vale com a saída em PDF"));
    return o;
}

// The statistics columns every sheet shares after its own first columns: the carcasses (the
// unit of the rates), then the halves.
QStringList cabecalhoResumo(const qualidade::Resultado& r)
{
    // These ten fixed headers match, position by position, the first ten cells celulasResumo
    // builds; any column added to one list must be added to the other at the same place.
    QStringList c = {QStringLiteral("Carcaças com pH"),
                     QStringLiteral("Carcaças com pH ≥ 6,00"),
                     QStringLiteral("% carcaças com pH ≥ 6,00"),
                     QStringLiteral("IC 95% inferior (%)"),
                     QStringLiteral("IC 95% superior (%)"),
                     QStringLiteral("Meias carcaças com pH"),
                     QStringLiteral("Meias carcaças com pH ≥ 6,00"),
                     QStringLiteral("% meias com pH ≥ 6,00"),
                     QStringLiteral("pH médio"),
                     QStringLiteral("Poucas carcaças")};
    // One "% conforme" column per destino, in the order of r.destinos; celulasResumo appends one
    // cell per entry of each line's conformes, so the columns line up only when both have the same
    // length and order.
    for (const qualidade::Destino& d : r.destinos)
        c << QStringLiteral("% conforme %1").arg(d.sigla);
    return c;
}

std::vector<Celula> celulasResumo(const qualidade::Linha& l)
{
    // The mean pH is rounded to three decimals before it is stored: 6.12345 becomes round(6123.45)
    // = 6123, then 6.123.
    std::vector<Celula> c = {Celula::deNumero(l.carcacas),
                             Celula::deNumero(l.carcacasAcima),
                             Celula::deNumero(l.fracao() * 100.0, 2),
                             Celula::deNumero(l.ic.inferior * 100.0, 2),
                             Celula::deNumero(l.ic.superior * 100.0, 2),
                             Celula::deNumero(l.meias),
                             Celula::deNumero(l.acima),
                             Celula::deNumero(l.fracaoMeias() * 100.0, 2),
                             Celula::deNumero(std::round(l.mediaPh() * 1000.0) / 1000.0, 3),
                             Celula::deTexto(l.pequeno ? QStringLiteral("sim") : QString())};
    // Each conforme count becomes a percentage of the line's halves, e.g. 45 of 60 gives 75; a
    // line with no halves gets an empty cell, avoiding a division by zero.
    for (int n : l.conformes)
        c.push_back(l.meias ? Celula::deNumero(100.0 * n / l.meias, 2) : Celula());
    return c;
}

QString foraTexto(int fora)
{
    // Only the sign of fora matters: positive reads "acima", negative "abaixo", zero leaves the
    // cell empty.
    return fora > 0 ? QStringLiteral("acima") : fora < 0 ? QStringLiteral("abaixo") : QString();
}

// Builds six sheets in a fixed order, Pecuaristas, Propriedades, Dias, Câmaras, Tipificação and
// Filtros; row order follows the vectors of r, and each Posição column is the 1-based index in
// that order.
std::vector<Folha> folhas(const qualidade::Resultado& r)
{
    using qualidade::Linha;
    std::vector<Folha> f;
    const QStringList resumo = cabecalhoResumo(r);
    // The prefix is taken by value so a braced list of cells can be passed and extended in place,
    // then returned with the summary cells after it.
    auto junta = [](std::vector<Celula> a, const std::vector<Celula>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    Folha pec{QStringLiteral("Pecuaristas"), QStringList{QStringLiteral("Código"), QStringLiteral("Pecuarista")}};
    // Posição sits after the first three summary columns, so the header splits resumo at 3,
    // exactly as the cells are split below around the position number.
    pec.cabecalho << resumo.mid(0, 3) << QStringLiteral("Posição") << resumo.mid(3)
                  << QStringLiteral("Funil 95% superior (%)") << QStringLiteral("Funil 99,8% inferior (%)")
                  << QStringLiteral("Funil 99,8% superior (%)") << QStringLiteral("Funil 99,8%")
                  << QStringLiteral("Acima nas duas metades do período");
    for (std::size_t i = 0; i < r.pecuaristas.size(); ++i) {
        const Linha& l = r.pecuaristas[i];
        bool numerico = false;
        // A code that parses as a number is written as a number, so "123" sorts numerically in the
        // sheet; a code such as "A12" fails the parse and is kept as text.
        const double codigo = l.codigo.toDouble(&numerico);
        std::vector<Celula> c = {numerico ? Celula::deNumero(codigo) : Celula::deTexto(l.codigo),
                                 Celula::deTexto(l.nome)};
        const auto s = celulasResumo(l);
        c.insert(c.end(), s.begin(), s.begin() + 3);
        // The position is the row's index plus one: the first rancher in r.pecuaristas gets 1.
        c.push_back(Celula::deNumero(double(i + 1)));
        c.insert(c.end(), s.begin() + 3, s.end());
        // The funnel limits are fractions written as percentages; fora becomes acima/abaixo, and
        // consistente "sim" or an empty cell.
        c.insert(c.end(),
                 {Celula::deNumero(l.funil95.superior * 100.0, 2), Celula::deNumero(l.funil998.inferior * 100.0, 2),
                  Celula::deNumero(l.funil998.superior * 100.0, 2), Celula::deTexto(foraTexto(l.fora)),
                  Celula::deTexto(l.consistente ? QStringLiteral("sim") : QString())});
        pec.linhas.push_back(c);
    }
    f.push_back(pec);

    // In this sheet the Pecuarista column is filled from the line's codigo, not from its name.
    Folha prop{QStringLiteral("Propriedades"),
               QStringList{QStringLiteral("Propriedade"), QStringLiteral("Município/UF"), QStringLiteral("Pecuarista"),
                           QStringLiteral("Posição")} +
                   resumo};
    for (std::size_t i = 0; i < r.propriedades.size(); ++i) {
        const Linha& l = r.propriedades[i];
        prop.linhas.push_back(junta({Celula::deTexto(l.nome), Celula::deTexto(l.local), Celula::deTexto(l.codigo),
                                     Celula::deNumero(double(i + 1))},
                                    celulasResumo(l)));
    }
    f.push_back(prop);

    Folha dias{QStringLiteral("Dias"), QStringList{QStringLiteral("Dia de abate")} + resumo};
    dias.cabecalho << QStringLiteral("LIC p′ (%)") << QStringLiteral("LSC p′ (%)") << QStringLiteral("Fora dos limites")
                   << QStringLiteral("Pecuaristas que mais pesaram");
    for (const qualidade::DiaControle& d : r.dias) {
        QStringList pesos;
        // Each weight lists the rancher, the carcasses above and counted, and the size of excesso;
        // the word is "acima" only when excesso is positive, otherwise "abaixo".
        for (const auto& w : d.pesos)
            pesos << QStringLiteral("%1 (%2 de %3 carcaças; %4 %5 do esperado)")
                         .arg(w.pecuarista, QString::number(w.acima), QString::number(w.carcacas),
                              qualidade::numeroBr(std::fabs(w.excesso), 1),
                              w.excesso > 0 ? QStringLiteral("acima") : QStringLiteral("abaixo"));
        auto c = junta({Celula::deDataHora(d.dia)}, celulasResumo(d.resumo));
        // The p′ control limits are fractions written as percentages, followed by the
        // out-of-limits mark and the joined weights.
        c.insert(c.end(),
                 {Celula::deNumero(d.limites.inferior * 100.0, 2), Celula::deNumero(d.limites.superior * 100.0, 2),
                  Celula::deTexto(foraTexto(d.fora)), Celula::deTexto(pesos.join(QStringLiteral("; ")))});
        dias.linhas.push_back(c);
    }
    f.push_back(dias);

    Folha cam{QStringLiteral("Câmaras"), QStringList{QStringLiteral("Código"), QStringLiteral("Câmara")} + resumo};
    for (const Linha& l : r.camaras)
        cam.linhas.push_back(junta({Celula::deNumero(l.codigo.toDouble()), Celula::deTexto(l.nome)}, celulasResumo(l)));
    f.push_back(cam);

    Folha tip{QStringLiteral("Tipificação"),
              QStringList{QStringLiteral("Sexo"), QStringLiteral("Dentição"), QStringLiteral("Tipificação")} + resumo};
    for (const Linha& l : r.tipificacoes)
        tip.linhas.push_back(
            junta({Celula::deTexto(l.codigo), l.id >= 0 ? Celula::deNumero(l.id) : Celula(), Celula::deTexto(l.nome)},
                  celulasResumo(l)));
    f.push_back(tip);

    // Two-column name/value rows describing the company, period, lines, totals, exclusions and the
    // methods behind the figures.
    Folha filtros{QStringLiteral("Filtros"), QStringList{QStringLiteral("Filtro"), QStringLiteral("Valor")}};
    auto item = [&](const QString& nome, Celula valor) { filtros.linhas.push_back({Celula::deTexto(nome), valor}); };
    item(QStringLiteral("Empresa"), Celula::deTexto(r.empresa));
    item(QStringLiteral("Período de"), Celula::deDataHora(r.de));
    item(QStringLiteral("Período até"), Celula::deDataHora(r.ate));
    item(QStringLiteral("Linhas"), Celula::deTexto(r.linhas.join(QStringLiteral("; "))));
    item(QStringLiteral("Carcaças abatidas no período"), Celula::deNumero(r.carcacasPeriodo));
    item(QStringLiteral("Carcaças com pH"), Celula::deNumero(r.geral.carcacas));
    item(QStringLiteral("Carcaças com pH ≥ 6,00"), Celula::deNumero(r.geral.carcacasAcima));
    item(QStringLiteral("% carcaças com pH ≥ 6,00 do período"), Celula::deNumero(r.media * 100.0, 2));
    item(QStringLiteral("Meias carcaças com pH"), Celula::deNumero(r.geral.meias));
    item(QStringLiteral("Meias carcaças sem medição (fora das contagens)"), Celula::deNumero(r.meiasSemMedicao));
    item(QStringLiteral("Carcaças que não passaram por câmara de resfriamento"), Celula::deNumero(r.semCamara));
    QStringList implausiveis;
    for (const qualidade::LeituraImplausivel& l : r.implausiveis)
        implausiveis << QStringLiteral("%1 (carcaça %2 %3, %4)")
                            .arg(QString::number(l.valor, 'g', 6), QString::number(l.carcaca),
                                 l.lado == 1 ? QStringLiteral("A") : QStringLiteral("B"), qualidade::dataBr(l.dia));
    // The count row is always written, even at zero; the detail row below appears only when there
    // is something to list.
    item(QStringLiteral("Leituras implausíveis (fora de 3,00 a 9,00), fora das figuras"),
         Celula::deNumero(double(r.implausiveis.size())));
    if (!implausiveis.isEmpty())
        item(QStringLiteral("Leituras implausíveis"), Celula::deTexto(implausiveis.join(QStringLiteral("; "))));
    item(QStringLiteral("Poucas carcaças: menos de"), Celula::deNumero(qualidade::kPoucasCarcacas));
    item(
        QStringLiteral("Regra de contagem"),
        Celula::deTexto(QStringLiteral("cada meia carcaça conta uma vez: a sua última leitura plausível no tempo "
                                       "(data da medição do pH; sem data, depois das datadas; no empate, a abertura de "
                                       "câmara mais recente) em câmaras de resfriamento; sem leitura: sem medição")));
    item(QStringLiteral("Unidade das parcelas"),
         Celula::deTexto(QStringLiteral("a carcaça: pH ≥ 6,00 quando a sua meia mais alta ficou em pH ≥ 6,00")));
    item(QStringLiteral("Câmaras"),
         Celula::deTexto(QStringLiteral("câmaras de resfriamento (tipo C), ativas ou não hoje")));
    // The funnel's φ and τ² and the p′ chart's σz come from the calculated result, so this sheet
    // states the parameters actually used in the figures.
    item(QStringLiteral("Funil"),
         Celula::deTexto(QStringLiteral("limites com a variação entre pecuaristas "
                                        "(Spiegelhalter, aditivo): φ = %1, τ² = %2")
                             .arg(qualidade::numeroBr(r.funil.phi, 4), QString::number(r.funil.tau2, 'g', 6))));
    item(QStringLiteral("Gráfico p′"),
         Celula::deTexto(QStringLiteral("limites de Laney com σz = %1").arg(qualidade::numeroBr(r.laney.sigmaZ, 4))));
    item(QStringLiteral("% conforme"),
         Celula::deTexto(QStringLiteral("regra \"Conforme Para\" do R10, sobre as meias carcaças com pH (%1)")
                             .arg(r.julgaPorBanda ? QStringLiteral("a empresa julga cada meia")
                                                  : QStringLiteral("a empresa julga a carcaça inteira"))));
    f.push_back(filtros);
    return f;
}

int executaQualidade(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    // Options are validated first; the database is prepared and the session opened only
    // afterwards, and the output path is checked before any data is read.
    const Opcoes o = leOpcoes(args);
    const TConfiguracaoLibrary config = configuracaoDoBanco(o.banco);
    preparaBanco(config, err);
    SessaoRelatorio sessao(config, o.empresa);
    const QString saida = QFileInfo(o.saida).absoluteFilePath();
    verificaSaida(saida);
    // The requested lines must appear in the session's list; the lines read are then the visible
    // ones, in session order, narrowed to --linha when given.
    exigeLinhasNaLista(sessao, o.linhas);
    const auto visiveis = sessao.linhas();
    std::vector<double> linhas;
    for (const auto& l : visiveis)
        if (o.linhas.empty() || std::find(o.linhas.begin(), o.linhas.end(), l.first) != o.linhas.end())
            linhas.push_back(l.first);

    const qualidade::Dados dados = qualidade::leDados(sessao.conexao(), int(o.de), int(o.ate), linhas);
    // A requested line absent from the data's line names is rejected with the company's name,
    // after the data is read but before anything is calculated or written.
    for (double id : o.linhas)
        if (!dados.nomesLinhas.count(id))
            throw ErroArgumento(QStringLiteral("--linha: a linha de produção %1 não é da empresa %2; escolha uma linha "
                                               "da empresa ou a empresa com --empresa")
                                    .arg(citado(QString::number(id, 'g', 15)), dados.empresa));
    const qualidade::Resultado r = qualidade::calcula(dados);
    // With no carcass measured in the period, nothing is written and the run returns
    // NadaAImprimir, the exit the command's notes describe.
    if (r.geral.carcacas == 0) {
        err << "r10 qualidade: nenhuma carcaça com pH de " << qualidade::dataBr(r.de) << " a "
            << qualidade::dataBr(r.ate) << " nas linhas escolhidas; nada foi gravado\n";
        return NadaAImprimir;
    }

    // The suffix is taken again from the absolute path; it is the same one leOpcoes checked.
    if (QFileInfo(saida).suffix().toLower() == u"xlsx") {
        // libxlsxwriter writes the file by name: into a private folder, then moved in whole.
        QTemporaryDir temporaria;
        if (!temporaria.isValid())
            throw std::runtime_error("Não foi possível criar uma pasta temporária");
        // The workbook is written into the private folder first; the folder and its file are
        // removed when temporaria leaves this block, after the bytes have been copied out.
        const QString tmp = temporaria.filePath(QStringLiteral("qualidade.xlsx"));
        gravaXlsx(folhas(r), tmp,
                  QStringLiteral("Qualidade do pH %1 a %2").arg(qualidade::dataBr(r.de), qualidade::dataBr(r.ate)),
                  r.ate, config.FusoHorarioPlanta());
        QFile f(tmp);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Não foi possível ler a planilha gerada");
        // The finished workbook is read whole into memory and written to the target in one call,
        // so the target is only written once the workbook is complete.
        io::writeWholeFile(saida, f.readAll());
        out << "Planilha gravada em " << saida;
    } else {
        // The measurer sizes text for the page layout; the same document gives both the PDF and,
        // when asked, the PNG pages, so their page counts agree.
        report::QtTextMeasurer medidor;
        const report::Document doc = qualidade::documento(r, medidor);
        report::writePdf(doc, saida);
        out << "PDF gravado em " << saida << " (" << paginas(doc.pageCount()) << ")";
        if (!o.png.isEmpty()) {
            const QStringList imagens = report::writePngs(doc, o.png, QStringLiteral("qualidade-"), 110);
            out << "; " << paginas(imagens.size()) << " em PNG em " << QFileInfo(o.png).absoluteFilePath();
        }
    }
    // The totals line follows either output message, ending the line both branches left open.
    out << ": " << r.geral.carcacas << " carcaças com pH (" << r.geral.meias << " meias) de " << qualidade::dataBr(r.de)
        << " a " << qualidade::dataBr(r.ate) << ", " << r.pecuaristas.size() << " pecuaristas\n";
    return Feito;
}

} // namespace

// Registers the command; nadaAImprimir is set because the run can end without output when no
// carcass has pH in the period.
Comando comandoQualidade()
{
    return {
        .nome = "qualidade",
        .resumo = "a qualidade do pH de um período por pecuarista, propriedade, dia, câmara e tipificação",
        .precisaJanelas = true,
        .executa = executaQualidade,
        .uso = QStringLiteral("--de dd/mm/aaaa --ate dd/mm/aaaa -o ARQUIVO.pdf|ARQUIVO.xlsx [--linha 11,21]\n"
                              "                   [--banco ARQUIVO] [--empresa N] [--png PASTA]"),
        .descricao = QStringLiteral(
            "A qualidade do pH das carcaças da empresa da sessão (--empresa, padrão 1) abatidas no\n"
            "período, por pecuarista, propriedade rural, dia, câmara e tipificação. A carcaça é a unidade\n"
            "das parcelas: conta como pH ≥ 6,00 quando a sua meia mais alta ficou em pH ≥ 6,00; as meias\n"
            "aparecem ao lado. Parcelas com o intervalo de 95% de Wilson, a parcela que cada destino aceita\n"
            "pela regra \"Conforme Para\" do R10, o funil dos pecuaristas com limites que incluem a\n"
            "variação entre eles (Spiegelhalter) e o gráfico p′ dos dias (Laney). O PDF (A4 deitado) traz\n"
            "na primeira página a empresa, o período, as linhas e as três constatações principais; a\n"
            "planilha XLSX tem as folhas Pecuaristas, Propriedades, Dias, Câmaras, Tipificação e Filtros.\n"
            "Cada meia carcaça conta uma vez, com a última medição no tempo (a data da medição do pH; no\n"
            "empate, a abertura de câmara mais recente) em câmaras de resfriamento, ativas ou não hoje.\n"
            "Leituras fora de 3,00 a 9,00 ficam fora das figuras e são listadas à parte; carcaças que não\n"
            "passaram por câmara e meias sem leitura contam como \"sem medição\"."),
        .opcoes = junta({
            grupoPeriodo(),
            {opcaoSaida(QStringLiteral("ARQUIVO"), QStringLiteral("o arquivo a gravar: .pdf ou .xlsx"))},
            grupoLinhas(),
            grupoBanco(),
            grupoEmpresa(),
            {opcaoPng(QStringLiteral("grava também uma imagem PNG de cada página do PDF nesta pasta"))},
        }),
        .exemplos = {QStringLiteral("r10 qualidade --de 01/11/2026 --ate 30/11/2026 -o qualidade.pdf")},
        .notas = QStringLiteral("Sem nenhuma carcaça com pH no período, nada é gravado (saída 3)."),
        .nadaAImprimir = true,
    };
}
