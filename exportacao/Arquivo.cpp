// The archive of the pH register at work: the manifest's format, the files' own description of
// themselves, the scan of the folder, the fingerprint of a run's data, progress, and the run
// over every line and date of a period.
#include "Arquivo.h"
#include "SessaoRelatorio.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/io/atomic_file.h"
#include "platform/io/folder_lock.h"
#include "platform/report/archival_pdf.h"
#include "platform/report/production.h"
#include "platform/report/text_measurer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportacao {

namespace {

const QString kManifesto = QStringLiteral("manifesto.csv");
const QString kCabecalhoManifesto = QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;dados;sha256");
// The names of the archive's files; anything else in the folder is not the archive's.
const QRegularExpression
    kNomeArquivo(QStringLiteral("^R10_([0-9]+(?:\\.[0-9]+)?)_([0-9]{4}-[0-9]{2}-[0-9]{2})\\.pdf$"));

// One archived file as it describes itself (its keywords) and its hash.
struct LinhaManifesto {
    QString linha, data;
    int paginas = 0;
    int meiasCarcacas = 0;
    QString dados; // fingerprint of the data the file was made from
    QString sha256;
};

// What an archive file says of itself, in its metadata's keywords.
QString palavrasChave(const LinhaManifesto& m)
{
    return QStringLiteral("R10 linha=%1 data=%2 paginas=%3 meias=%4 dados=%5")
        .arg(m.linha, m.data)
        .arg(m.paginas)
        .arg(m.meiasCarcacas)
        .arg(m.dados);
}

std::optional<LinhaManifesto> dePalavrasChave(const QString& texto)
{
    static const QRegularExpression re(
        QStringLiteral("^R10 linha=(\\S+) data=(\\S+) paginas=([0-9]{1,9}) meias=([0-9]{1,9}) dados=([0-9a-f]{64})$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    return LinhaManifesto{m.captured(1),         m.captured(2), m.captured(3).toInt(),
                          m.captured(4).toInt(), m.captured(5), {}};
}

QByteArray textoManifesto(const std::map<QString, LinhaManifesto>& linhas)
{
    QString t = kCabecalhoManifesto + u'\n';
    for (const auto& [arquivo, m] : linhas)
        t += QStringLiteral("%1;%2;%3;%4;%5;%6;%7\n")
                 .arg(arquivo, m.linha, m.data)
                 .arg(m.paginas)
                 .arg(m.meiasCarcacas)
                 .arg(m.dados, m.sha256);
    return t.toUtf8();
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The content of a regular file, read without following a link (a link planted in the archive
// folder is never read through, nor is a fifo or a device); none for anything else.
std::optional<QByteArray> leArquivoComum(const QString& caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (bytes.size() != st.st_size)
        return std::nullopt;
    return bytes;
}

// The archive as the folder holds it: the files named as the archive names them that are
// regular files, whole as written (their document id checks their bytes) and that say of
// themselves the line and date of their name; the other files with such names apart.
struct ConteudoPasta {
    std::map<QString, LinhaManifesto> validos;
    QStringList invalidos;
};

ConteudoPasta lePasta(const QString& pasta)
{
    ConteudoPasta c;
    const QDir d(pasta);
    for (const QString& nome :
         d.entryList({QStringLiteral("R10_*.pdf")}, QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch nomeOk = kNomeArquivo.match(nome);
        if (!nomeOk.hasMatch())
            continue;
        const std::optional<QByteArray> bytes = leArquivoComum(d.filePath(nome));
        std::optional<LinhaManifesto> m;
        if (bytes && report::archiveIntact(*bytes))
            m = dePalavrasChave(report::archiveKeywords(*bytes));
        if (!m || m->linha != nomeOk.captured(1) || m->data != nomeOk.captured(2)) {
            c.invalidos << nome;
            continue;
        }
        m->sha256 = sha256(*bytes);
        c.validos[nome] = *m;
    }
    return c;
}

// A fingerprint of the rows the report prints from: every field of every chamber opening and of
// each of its half carcasses, after the run's query steps. Reading them costs the two queries
// and no rendering; the same data give the same fingerprint on any machine.
QString impressaoDigital(TF_RMapaRegistroPHV6& janela)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    auto linha = [&h](const db::DataSet& ds) {
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const db::Variant v = ds.field(i).value();
            QByteArray t = ds.field(i).name().toUtf8() + '=';
            if (v.isEmptyOrNull())
                t += 'N';
            else if (v.isString())
                t += 'S' + v.toText().toUtf8();
            else if (v.type() == db::VarType::Bytes)
                t += 'B' + v.toBytes();
            else
                t += 'F' + QByteArray::number(v.toDouble(), 'g', 17);
            h.addData(QByteArray::number(t.size()) + ':' + t);
        }
        h.addData(QByteArrayView("\n"));
    };
    db::ClientDataSet& mestre = janela.Dados.cds_Relatorio;
    db::ClientDataSet& item = janela.Dados.cds_RelatorioItem;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        linha(mestre);
        for (item.first(); !item.eof(); item.next())
            linha(item);
        h.addData(QByteArrayView("--\n"));
    }
    mestre.first();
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
    Progresso(QTextStream& saida, bool terminal, int total) : m_saida(saida), m_total(total), m_terminal(terminal) { }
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

} // namespace

ResumoArquivo arquiva(SessaoRelatorio& sessao, const PedidoArquivo& o, const AcompanhamentoArquivo& acompanha)
{
    ResumoArquivo resumo;
    std::vector<double> linhas = o.linhas;
    if (linhas.empty())
        for (const auto& l : sessao.linhas())
            linhas.push_back(l.first);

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
    resumo.itens = static_cast<int>(itens.size());
    if (itens.empty())
        return resumo;

    if (!QDir().mkpath(QFileInfo(o.pasta).absoluteFilePath()))
        throw std::runtime_error(QStringLiteral("não foi possível criar a pasta %1")
                                     .arg(QFileInfo(o.pasta).absoluteFilePath())
                                     .toStdString());
    // The folder as given (its own links followed once); names inside it are never followed.
    const QDir pasta(io::resolvedPath(o.pasta));
    resumo.pasta = pasta.absolutePath();
    const io::FolderLock trava(pasta.absolutePath(), [&] {
        acompanha.aviso(QStringLiteral("aguardando outra execução que grava em %1").arg(pasta.absolutePath()));
    });
    if (const int restos = io::removeAbandonedTemporaries(pasta.absolutePath()); restos > 0)
        acompanha.aviso(
            QStringLiteral("%1 arquivo(s) temporário(s) de execuções interrompidas removido(s)").arg(restos));

    // The manifest is what the folder holds; an old one that says otherwise is replaced.
    const QString caminhoManifesto = pasta.filePath(kManifesto);
    ConteudoPasta conteudo = lePasta(pasta.absolutePath());
    std::map<QString, LinhaManifesto>& manifesto = conteudo.validos;
    const std::optional<QByteArray> manifestoAntigo = leArquivoComum(caminhoManifesto);
    if (manifestoAntigo != textoManifesto(manifesto)) {
        if (QFileInfo(caminhoManifesto).exists() || QFileInfo(caminhoManifesto).isSymLink())
            acompanha.aviso(
                QStringLiteral("o manifesto não correspondia aos arquivos da pasta; refeito a partir deles"));
        io::writeWholeFile(caminhoManifesto, textoManifesto(manifesto), io::Links::Replace);
    }

    Progresso progresso(acompanha.progresso, acompanha.terminal, static_cast<int>(itens.size()));
    report::QtTextMeasurer medidor;
    for (size_t i = 0; i < itens.size(); ++i) {
        const Item& it = itens[i];
        const QString caminho = pasta.filePath(it.nome);
        QString situacao;
        bool falhou = false;
        progresso.comeca(static_cast<int>(i), it.nome);
        try {
            sessao.mensagens().clear();
            if (!sessao.escolheLinha(it.linha))
                throw std::runtime_error("a linha de produção não está na lista da janela");
            sessao.defineFiltros(it.data, FiltrosRelatorio{});
            const auto registrado = manifesto.find(it.nome);
            if (!sessao.consulta()) {
                ++resumo.vazios;
                situacao = QStringLiteral("nada a imprimir");
            } else if (const QString dados = impressaoDigital(sessao.janela());
                       !o.refazer && registrado != manifesto.end() && registrado->second.dados == dados) {
                ++resumo.pulados;
                situacao = QStringLiteral("já arquivado");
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
                LinhaManifesto linha{textoLinha(it.linha),
                                     dataDe(it.data).toString(Qt::ISODate),
                                     documento->pageCount(),
                                     meias,
                                     dados,
                                     {}};
                const report::ArchivalPdfInfo info{QStringLiteral("R10 - Registro de pH em Meias Carcaças"),
                                                   QStringLiteral("Linha %1 - %2; data do abate %3")
                                                       .arg(textoLinha(it.linha), descricaoLinha,
                                                            dataDe(it.data).toString(QStringLiteral("dd/MM/yyyy"))),
                                                   dataDoc, palavrasChave(linha)};
                const QByteArray pdf = report::archivalPdf(*documento, info);
                io::writeWholeFile(caminho, pdf, io::Links::Replace);
                linha.sha256 = sha256(pdf);
                if (o.refazer)
                    situacao = QStringLiteral("refeito");
                else if (registrado != manifesto.end())
                    situacao = QStringLiteral("refeito: os dados mudaram desde o arquivamento");
                else if (conteudo.invalidos.contains(it.nome))
                    situacao = QStringLiteral("refeito: o arquivo da pasta estava alterado ou não era deste programa");
                else
                    situacao = QStringLiteral("gravado");
                resumo.refeitos += registrado != manifesto.end() && !o.refazer ? 1 : 0;
                situacao += QStringLiteral(" (%1 páginas)").arg(documento->pageCount());
                conteudo.invalidos.removeAll(it.nome);
                manifesto[it.nome] = linha;
                io::writeWholeFile(caminhoManifesto, textoManifesto(manifesto), io::Links::Replace);
                ++resumo.feitos;
            }
        } catch (const db::DatabaseError& e) {
            resumo.falhas.emplace_back(it.nome, e.message());
            situacao = QStringLiteral("falhou: ") + e.message();
            falhou = true;
        } catch (const std::exception& e) {
            resumo.falhas.emplace_back(it.nome, QString::fromUtf8(e.what()));
            situacao = QStringLiteral("falhou: ") + QString::fromUtf8(e.what());
            falhou = true;
        }
        progresso.termina(static_cast<int>(i), it.nome, situacao, falhou);
    }
    resumo.foraDoManifesto = conteudo.invalidos;
    return resumo;
}

} // namespace exportacao
