// r10 arquivo: the pH register of every production line and slaughter date of a period, one
// archival PDF (PDF/A-1b) each, with a manifest of what the folder holds. The reports come from
// the report window's own run and production; a rerun skips what is archived and unchanged.
#include "LinhaComando.h"
#include "SessaoRelatorio.h"

#include "platform/io/atomic_file.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/report/archival_pdf.h"
#include "platform/report/production.h"
#include "platform/report/text_measurer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

namespace {

const QString kManifesto = QStringLiteral("manifesto.csv");
const QString kCabecalhoManifesto = QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;sha256");

struct Opcoes {
    QString db, pasta;
    double empresa = 1;
    double de = 0, ate = 0;
    std::vector<double> linhas;
    bool refazer = false;
};

Opcoes leOpcoes(const Argumentos& args)
{
    Opcoes o;
    const OpcoesBanco banco = leBanco(args);
    o.db = banco.banco;
    o.empresa = banco.empresa;
    o.refazer = args.tem(QStringLiteral("refazer"));
    const std::optional<QString> de = args.valorNaoVazio(QStringLiteral("de"));
    const std::optional<QString> ate = args.valorNaoVazio(QStringLiteral("ate"));
    if (!de || !ate)
        throw ErroArgumento(QStringLiteral("faltam --de e --ate"));
    o.de = leData(QStringLiteral("--de"), *de);
    o.ate = leData(QStringLiteral("--ate"), *ate);
    o.pasta = args.valorNaoVazio(QStringLiteral("pasta")).value_or(QString());
    if (o.pasta.isEmpty())
        throw ErroArgumento(QStringLiteral("falta --pasta PASTA"));
    if (o.ate < o.de)
        throw ErroArgumento(QStringLiteral("--ate é anterior a --de"));
    for (const QString& lista : args.valores(QStringLiteral("linha")))
        for (const QString& id : lista.split(u',', Qt::SkipEmptyParts))
            o.linhas.push_back(leIdentificador(QStringLiteral("--linha"), id.trimmed()));
    return o;
}

struct LinhaManifesto {
    QString linha, data;
    int paginas = 0;
    int meiasCarcacas = 0;
    QString sha256;
};

// The manifest's rows by file name; rows that cannot be read are left out (their files are
// then made again).
std::map<QString, LinhaManifesto> leManifesto(const QString& caminho)
{
    std::map<QString, LinhaManifesto> linhas;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return linhas;
    const QStringList texto = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < texto.size(); ++i) {
        const QStringList c = texto[i].trimmed().split(u';');
        bool ok1 = false, ok2 = false;
        if (c.size() != 6)
            continue;
        LinhaManifesto m{c[1], c[2], c[3].toInt(&ok1), c[4].toInt(&ok2), c[5]};
        if (ok1 && ok2 && m.sha256.size() == 64)
            linhas[c[0]] = m;
    }
    return linhas;
}

QByteArray textoManifesto(const std::map<QString, LinhaManifesto>& linhas)
{
    QString t = kCabecalhoManifesto + u'\n';
    for (const auto& [arquivo, m] : linhas)
        t += QStringLiteral("%1;%2;%3;%4;%5;%6\n")
                 .arg(arquivo, m.linha, m.data)
                 .arg(m.paginas)
                 .arg(m.meiasCarcacas)
                 .arg(m.sha256);
    return t.toUtf8();
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> sha256DoArquivo(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return std::nullopt;
    return QString::fromLatin1(h.result().toHex());
}

QString textoLinha(double linha) { return QString::number(linha, 'g', 15); }

QDate dataDe(double dia) { return db::dateFromDayCount(dia); }

// The moment the run's data were complete: the latest closing or end of collection of its
// chamber openings, else the slaughter date. It stands for the print date in the archive, so
// the same data give the same pages whenever they are archived.
double dataDosDados(db::ClientDataSet& mestre, double dataAbate)
{
    double d = dataAbate;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        for (const char* campo : {"DATA_FECHAMENTO_CAMARA", "DATA_FIM_COLETA"}) {
            const db::Field& f = mestre.fieldByName(QLatin1String(campo));
            if (!f.isNull())
                d = std::max(d, f.asDateTime());
        }
    }
    mestre.first();
    return d;
}

// Progress on a terminal as a bar redrawn in place (a failure is printed above it as it
// happens), elsewhere as one line per item.
class Progresso {
public:
    Progresso(QTextStream& saida, int total) : m_saida(saida), m_total(total), m_terminal(isatty(fileno(stderr)) != 0)
    {
    }
    // Item `indice` (0-based) starts.
    void comeca(int indice, const QString& nome)
    {
        if (m_terminal)
            barra(indice, nome);
    }
    // Item `indice` ended as `situacao`.
    void termina(int indice, const QString& nome, const QString& situacao, bool falhou)
    {
        if (m_terminal) {
            if (falhou)
                m_saida << "\r" << nome << ": " << situacao << "\x1b[K\n";
            barra(indice + 1, nome);
            if (indice + 1 == m_total)
                m_saida << "\n";
        } else {
            m_saida << indice + 1 << "/" << m_total << " " << nome << ": " << situacao << "\n";
        }
        m_saida.flush();
    }

private:
    void barra(int feitos, const QString& nome)
    {
        constexpr int largura = 30;
        const int cheios = m_total > 0 ? feitos * largura / m_total : largura;
        m_saida << "\r[" << QString(cheios, u'#') << QString(largura - cheios, u'.') << "] " << feitos << "/" << m_total
                << " " << nome << "\x1b[K";
        m_saida.flush();
    }

    QTextStream& m_saida;
    int m_total;
    bool m_terminal;
};

int executaArquivo(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const Opcoes o = leOpcoes(args);
    const TConfiguracaoLibrary config = configuracaoDoBanco(o.db);
    try {
        SessaoRelatorio sessao(config, o.empresa, err);
        const auto visiveis = sessao.linhas();
        std::vector<double> linhas;
        if (o.linhas.empty()) {
            for (const auto& l : visiveis)
                linhas.push_back(l.first);
        } else {
            for (double id : o.linhas) {
                if (std::none_of(visiveis.begin(), visiveis.end(), [id](const auto& l) { return l.first == id; })) {
                    err << "r10 arquivo: --linha: a linha de produção " << citado(textoLinha(id))
                        << " não está na lista da janela\n";
                    return 2;
                }
                linhas.push_back(id);
            }
        }

        struct Item {
            double linha, data;
            QString nome;
        };
        std::vector<Item> itens;
        for (double linha : linhas) {
            for (double data : datasComAbertura(sessao.conexao(), linha, o.de, o.ate))
                itens.push_back(
                    {linha, data,
                     QStringLiteral("R10_%1_%2.pdf").arg(textoLinha(linha), dataDe(data).toString(Qt::ISODate))});
        }

        const QDir pasta(o.pasta);
        if (!QDir().mkpath(pasta.absolutePath())) {
            err << "r10 arquivo: não foi possível criar a pasta " << pasta.absolutePath() << "\n";
            return 1;
        }
        const QString caminhoManifesto = pasta.filePath(kManifesto);
        std::map<QString, LinhaManifesto> manifesto = leManifesto(caminhoManifesto);

        int feitos = 0, pulados = 0, vazios = 0;
        std::vector<std::pair<QString, QString>> falhas;
        Progresso progresso(err, static_cast<int>(itens.size()));
        report::QtTextMeasurer medidor;
        for (size_t i = 0; i < itens.size(); ++i) {
            const Item& it = itens[i];
            const QString caminho = pasta.filePath(it.nome);
            QString situacao;
            bool falhou = false;
            progresso.comeca(static_cast<int>(i), it.nome);
            try {
                const auto registrado = manifesto.find(it.nome);
                if (!o.refazer && registrado != manifesto.end() &&
                    sha256DoArquivo(caminho) == registrado->second.sha256) {
                    ++pulados;
                    situacao = QStringLiteral("já arquivado");
                } else {
                    sessao.mensagens().clear();
                    if (!sessao.escolheLinha(it.linha))
                        throw std::runtime_error("a linha de produção não está na lista da janela");
                    sessao.defineFiltros(it.data, FiltrosRelatorio{});
                    if (!sessao.consulta()) {
                        ++vazios;
                        situacao = QStringLiteral("nada a imprimir");
                    } else {
                        TF_RMapaRegistroPHV6& janela = sessao.janela();
                        db::ClientDataSet& mestre = janela.Dados.cds_Relatorio;
                        int meias = 0;
                        for (mestre.first(); !mestre.eof(); mestre.next())
                            meias += janela.Dados.cds_RelatorioItem.recordCount();
                        report::ProductionOptions opcoes;
                        opcoes.printDateTime = dataDosDados(mestre, it.data);
                        const auto documento = report::Production(janela.ppRelatorio, medidor, opcoes).run();
                        if (!sessao.mensagens().messages().empty())
                            throw std::runtime_error(sessao.mensagens().messages().front().text.toStdString());
                        // The plant's wall clock of the data, written without a zone.
                        const QDateTime dataDoc = db::dateTimeFromDayCount(opcoes.printDateTime);
                        const QString descricaoLinha = janela.DBLookupComboBoxLinha->currentText();
                        const report::ArchivalPdfInfo info{
                            QStringLiteral("R10 - Registro de pH em Meias Carcaças"),
                            QStringLiteral("Linha %1 - %2; data do abate %3")
                                .arg(textoLinha(it.linha), descricaoLinha,
                                     dataDe(it.data).toString(QStringLiteral("dd/MM/yyyy"))),
                            dataDoc};
                        const QByteArray pdf = report::archivalPdf(*documento, info);
                        io::writeWholeFile(caminho, pdf);
                        manifesto[it.nome] = {textoLinha(it.linha), dataDe(it.data).toString(Qt::ISODate),
                                              documento->pageCount(), meias, sha256(pdf)};
                        io::writeWholeFile(caminhoManifesto, textoManifesto(manifesto));
                        ++feitos;
                        situacao = QStringLiteral("gravado (%1 páginas)").arg(documento->pageCount());
                    }
                }
            } catch (const db::DatabaseError& e) {
                falhas.emplace_back(it.nome, e.message());
                situacao = QStringLiteral("falhou: ") + e.message();
                falhou = true;
            } catch (const std::exception& e) {
                falhas.emplace_back(it.nome, QString::fromUtf8(e.what()));
                situacao = QStringLiteral("falhou: ") + QString::fromUtf8(e.what());
                falhou = true;
            }
            progresso.termina(static_cast<int>(i), it.nome, situacao, falhou);
        }

        out << "Arquivo em " << pasta.absolutePath() << ": " << itens.size() << " linha(s)/data(s); " << feitos
            << " gravado(s), " << pulados << " já arquivado(s), " << vazios << " sem nada a imprimir, " << falhas.size()
            << " com falha\n";
        for (const auto& [nome, motivo] : falhas)
            out << "  falhou " << nome << ": " << motivo << "\n";
        if (!falhas.empty())
            return Falhou;
        return feitos + pulados == 0 ? NadaAImprimir : Feito; // nothing in the period
    } catch (const ErroArgumento& e) {
        err << "r10 arquivo: " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "r10 arquivo: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 arquivo: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoArquivo()
{
    return {
        "arquivo",
        "arquiva o R10 de um período em PDF/A, uma linha e data por arquivo",
        true,
        executaArquivo,
        false,
        QStringLiteral("--de dd/mm/aaaa --ate dd/mm/aaaa --pasta PASTA [--banco ARQUIVO] [--empresa N]\n"
                       "                   [--linha 11,21] [--refazer]"),
        QStringLiteral(
            "Arquiva o R10 - Registro de pH em Meias Carcaças de cada linha de produção e de cada data de\n"
            "abate do período que tem aberturas de câmara: um PDF/A por linha e data, R10_<linha>_<aaaa-mm-dd>.pdf,\n"
            "e o manifesto manifesto.csv (arquivo, linha, data, páginas, meias carcaças, SHA-256)."),
        junta({
            {
                {{QStringLiteral("de")}, QStringLiteral("dd/mm/aaaa"), QStringLiteral("primeiro dia do período")},
                {{QStringLiteral("ate")}, QStringLiteral("dd/mm/aaaa"), QStringLiteral("último dia do período")},
                {{QStringLiteral("pasta")},
                 QStringLiteral("PASTA"),
                 QStringLiteral("onde ficam os PDFs e o manifesto (criada se faltar)"),
                 {},
                 Completa::Pasta},
            },
            grupoBanco(),
            grupoEmpresa(),
            {
                {{QStringLiteral("linha")},
                 QStringLiteral("ID,ID"),
                 QStringLiteral("só estas linhas de produção (padrão: todas as que a sessão vê)"),
                 {QStringLiteral("linhas"), QStringLiteral("line")}},
                {{QStringLiteral("refazer")},
                 {},
                 QStringLiteral("refaz todos os arquivos (padrão: pula os já arquivados e inalterados)")},
            },
        }),
        {},
        {QStringLiteral("r10 arquivo --de 01/12/2026 --ate 31/12/2026 --pasta /srv/r10/2026-12")},
        QStringLiteral("Uma linha e data que falha aparece no resumo e as outras seguem (saída 1). Sem nenhuma\n"
                       "linha e data com aberturas de câmara no período, a saída é 3."),
    };
}
