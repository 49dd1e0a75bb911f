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

struct Opcoes {
    QString banco, saida, png;
    double empresa = 1;
    double de = 0, ate = 0;
    std::vector<double> linhas;
};

Opcoes leOpcoes(const Argumentos& args)
{
    Opcoes o;
    const OpcoesBanco banco = leBanco(args);
    o.banco = banco.banco;
    o.empresa = banco.empresa;
    const Periodo periodo = lePeriodo(args);
    o.de = periodo.de;
    o.ate = periodo.ate;
    if (o.ate - o.de > 3660)
        throw ErroArgumento(QStringLiteral("o período passa de dez anos"));
    o.linhas = leLinhas(args);
    o.saida = leSaida(args).value_or(QString());
    const QString tipo = QFileInfo(o.saida).suffix().toLower();
    if (o.saida.isEmpty() || (tipo != u"pdf" && tipo != u"xlsx"))
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.pdf ou ARQUIVO.xlsx"));
    o.png = lePng(args).value_or(QString());
    if (!o.png.isEmpty() && tipo != u"pdf")
        throw ErroArgumento(QStringLiteral("--png só vale com a saída em PDF"));
    return o;
}

// The statistics columns every sheet shares after its own first columns.
QStringList cabecalhoResumo(const qualidade::Resultado& r)
{
    QStringList c = {QStringLiteral("Meias carcaças com pH"),
                     QStringLiteral("pH ≥ 6,00"),
                     QStringLiteral("% pH ≥ 6,00"),
                     QStringLiteral("IC 95% inferior (%)"),
                     QStringLiteral("IC 95% superior (%)"),
                     QStringLiteral("Cabeças"),
                     QStringLiteral("pH médio"),
                     QStringLiteral("Poucas meias")};
    for (const qualidade::Destino& d : r.destinos)
        c << QStringLiteral("% conforme %1").arg(d.sigla);
    return c;
}

std::vector<Celula> celulasResumo(const qualidade::Linha& l)
{
    std::vector<Celula> c = {Celula::deNumero(l.meias),
                             Celula::deNumero(l.acima),
                             Celula::deNumero(l.fracao() * 100.0, 2),
                             Celula::deNumero(l.ic.inferior * 100.0, 2),
                             Celula::deNumero(l.ic.superior * 100.0, 2),
                             Celula::deNumero(l.cabecas),
                             Celula::deNumero(std::round(l.mediaPh() * 1000.0) / 1000.0, 3),
                             Celula::deTexto(l.pequeno ? QStringLiteral("sim") : QString())};
    for (int n : l.conformes)
        c.push_back(l.meias ? Celula::deNumero(100.0 * n / l.meias, 2) : Celula());
    return c;
}

std::vector<Folha> folhas(const qualidade::Resultado& r)
{
    using qualidade::Linha;
    std::vector<Folha> f;
    const QStringList resumo = cabecalhoResumo(r);
    auto junta = [](std::vector<Celula> a, const std::vector<Celula>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };

    Folha pec{QStringLiteral("Pecuaristas"), QStringList{QStringLiteral("Código"), QStringLiteral("Pecuarista")}};
    pec.cabecalho << resumo.mid(0, 3) << QStringLiteral("Posição") << resumo.mid(3);
    for (std::size_t i = 0; i < r.pecuaristas.size(); ++i) {
        const Linha& l = r.pecuaristas[i];
        bool numerico = false;
        const double codigo = l.codigo.toDouble(&numerico);
        std::vector<Celula> c = {numerico ? Celula::deNumero(codigo) : Celula::deTexto(l.codigo),
                                 Celula::deTexto(l.nome)};
        const auto s = celulasResumo(l);
        c.insert(c.end(), s.begin(), s.begin() + 3);
        c.push_back(Celula::deNumero(double(i + 1)));
        c.insert(c.end(), s.begin() + 3, s.end());
        pec.linhas.push_back(c);
    }
    f.push_back(pec);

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
    dias.cabecalho << QStringLiteral("LIC 3 sigma (%)") << QStringLiteral("LSC 3 sigma (%)")
                   << QStringLiteral("Fora dos limites") << QStringLiteral("Pecuaristas que mais pesaram");
    for (const qualidade::DiaControle& d : r.dias) {
        QStringList pesos;
        for (const auto& w : d.pesos)
            pesos << QStringLiteral("%1 (%2 de %3)").arg(w.pecuarista).arg(w.acima).arg(w.meias);
        auto c = junta({Celula::deDataHora(d.dia)}, celulasResumo(d.resumo));
        c.insert(c.end(), {Celula::deNumero(d.limites3Sigma.inferior * 100.0, 2),
                           Celula::deNumero(d.limites3Sigma.superior * 100.0, 2),
                           Celula::deTexto(d.fora > 0   ? QStringLiteral("acima")
                                           : d.fora < 0 ? QStringLiteral("abaixo")
                                                        : QString()),
                           Celula::deTexto(pesos.join(QStringLiteral("; ")))});
        dias.linhas.push_back(c);
    }
    f.push_back(dias);

    Folha cam{QStringLiteral("Câmaras"), QStringList{QStringLiteral("Câmara")} + resumo};
    for (const Linha& l : r.camaras)
        cam.linhas.push_back(junta({Celula::deTexto(l.nome)}, celulasResumo(l)));
    f.push_back(cam);

    Folha tip{QStringLiteral("Tipificação"),
              QStringList{QStringLiteral("Sexo"), QStringLiteral("Dentição"), QStringLiteral("Tipificação")} + resumo};
    for (const Linha& l : r.tipificacoes)
        tip.linhas.push_back(
            junta({Celula::deTexto(l.codigo), l.id >= 0 ? Celula::deNumero(l.id) : Celula(), Celula::deTexto(l.nome)},
                  celulasResumo(l)));
    f.push_back(tip);

    Folha filtros{QStringLiteral("Filtros"), QStringList{QStringLiteral("Filtro"), QStringLiteral("Valor")}};
    auto item = [&](const QString& nome, Celula valor) { filtros.linhas.push_back({Celula::deTexto(nome), valor}); };
    item(QStringLiteral("Período de"), Celula::deDataHora(r.de));
    item(QStringLiteral("Período até"), Celula::deDataHora(r.ate));
    item(QStringLiteral("Empresa"), Celula::deTexto(r.empresa));
    item(QStringLiteral("Linhas"), Celula::deTexto(r.linhas.join(QStringLiteral("; "))));
    item(QStringLiteral("Meias carcaças com pH"), Celula::deNumero(r.geral.meias));
    item(QStringLiteral("Meias carcaças sem pH (fora das contagens)"), Celula::deNumero(r.semPh));
    item(QStringLiteral("% pH ≥ 6,00 do período"), Celula::deNumero(r.media * 100.0, 2));
    item(QStringLiteral("Poucas meias: menos de"), Celula::deNumero(qualidade::kPoucasMeias));
    item(QStringLiteral("Regra de contagem"),
         Celula::deTexto(QStringLiteral("cada meia carcaça conta uma vez: a última medição no tempo (a da abertura "
                                        "de câmara mais recente do período)")));
    item(QStringLiteral("Câmaras"), Celula::deTexto(QStringLiteral("câmaras de resfriamento ativas (tipo C)")));
    item(QStringLiteral("% conforme"),
         Celula::deTexto(QStringLiteral("regra \"Conforme Para\" do R10, sobre as meias carcaças com pH")));
    f.push_back(filtros);
    return f;
}

int executaQualidade(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const Opcoes o = leOpcoes(args);
    const TConfiguracaoLibrary config = configuracaoDoBanco(o.banco);
    preparaBanco(config, err);
    SessaoRelatorio sessao(config, o.empresa);
    const QString saida = QFileInfo(o.saida).absoluteFilePath();
    verificaSaida(saida);
    exigeLinhasNaLista(sessao, o.linhas);
    const auto visiveis = sessao.linhas();
    std::vector<double> linhas;
    for (const auto& l : visiveis)
        if (o.linhas.empty() || std::find(o.linhas.begin(), o.linhas.end(), l.first) != o.linhas.end())
            linhas.push_back(l.first);

    const qualidade::Resultado r =
        qualidade::calcula(qualidade::leDados(sessao.conexao(), int(o.de), int(o.ate), linhas));
    if (r.geral.meias == 0) {
        err << "r10 qualidade: nenhuma meia carcaça com pH de " << qualidade::dataBr(r.de) << " a "
            << qualidade::dataBr(r.ate) << " nas linhas escolhidas; nada foi gravado\n";
        return NadaAImprimir;
    }

    if (QFileInfo(saida).suffix().toLower() == u"xlsx") {
        // libxlsxwriter writes the file by name: into a private folder, then moved in whole.
        QTemporaryDir temporaria;
        if (!temporaria.isValid())
            throw std::runtime_error("Não foi possível criar uma pasta temporária");
        const QString tmp = temporaria.filePath(QStringLiteral("qualidade.xlsx"));
        gravaXlsx(folhas(r), tmp,
                  QStringLiteral("Qualidade do pH %1 a %2").arg(qualidade::dataBr(r.de), qualidade::dataBr(r.ate)),
                  r.ate, config.FusoHorarioPlanta());
        QFile f(tmp);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Não foi possível ler a planilha gerada");
        io::writeWholeFile(saida, f.readAll());
        out << "Planilha gravada em " << saida;
    } else {
        report::QtTextMeasurer medidor;
        const report::Document doc = qualidade::documento(r, medidor);
        report::writePdf(doc, saida);
        out << "PDF gravado em " << saida << " (" << paginas(doc.pageCount()) << ")";
        if (!o.png.isEmpty()) {
            const QStringList imagens = report::writePngs(doc, o.png, QStringLiteral("qualidade-"), 110);
            out << "; " << paginas(imagens.size()) << " em PNG em " << QFileInfo(o.png).absoluteFilePath();
        }
    }
    out << ": " << r.geral.meias << " meias carcaças com pH de " << qualidade::dataBr(r.de) << " a "
        << qualidade::dataBr(r.ate) << ", " << r.pecuaristas.size() << " pecuaristas\n";
    return Feito;
}

} // namespace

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
            "A qualidade do pH das meias carcaças no período, por pecuarista, propriedade rural, dia,\n"
            "câmara e tipificação: meias com pH, pH médio, meias com pH ≥ 6,00 e sua parcela com o\n"
            "intervalo de 95% de Wilson, e a parcela que cada destino aceita pela regra \"Conforme Para\"\n"
            "do R10. O PDF (A4 deitado) traz na primeira página o período, as linhas, a empresa e as três\n"
            "constatações principais, o ranking, o funil dos pecuaristas e o gráfico p dos dias; a\n"
            "planilha XLSX tem as folhas Pecuaristas, Propriedades, Dias, Câmaras, Tipificação e Filtros.\n"
            "Cada meia carcaça conta uma vez: se foi medida em mais de uma abertura de câmara do período,\n"
            "vale a última medição no tempo."),
        .opcoes = junta({
            grupoPeriodo(),
            {opcaoSaida(QStringLiteral("ARQUIVO"), QStringLiteral("o arquivo a gravar: .pdf ou .xlsx"))},
            grupoLinhas(),
            grupoBanco(),
            grupoEmpresa(),
            {opcaoPng(QStringLiteral("grava também uma imagem PNG de cada página do PDF nesta pasta"))},
        }),
        .exemplos = {QStringLiteral("r10 qualidade --de 01/11/2026 --ate 30/11/2026 -o qualidade.pdf")},
        .notas = QStringLiteral("Sem nenhuma meia carcaça com pH no período, nada é gravado (saída 3)."),
        .nadaAImprimir = true,
    };
}
