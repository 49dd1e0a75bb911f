// Writing the spreadsheet model: XLSX through libxlsxwriter (with the C numeric locale held
// for the building thread while the workbook is built) and the text of a sheet as CSV in the
// Brazilian form.
#include "Planilha.h"

#include "platform/db/date_time.h"

#include <xlsxwriter.h>

#include <QRegularExpression>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <stdexcept>

namespace exportacao {

namespace {

// libxlsxwriter prints numbers with the C library's printf, which follows LC_NUMERIC; a Qt program
// runs under the user's locale (setlocale at QCoreApplication), and under pt_BR it would write 5,85
// into the sheet's XML, which every reader takes as no number. The C numeric form is held for this
// thread only while the workbook is built, so other threads and the host keep their locale.
class NumerosEmFormaC {
public:
    NumerosEmFormaC()
        : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))), anterior_(c_ ? uselocale(c_) : nullptr)
    {
    }
    ~NumerosEmFormaC()
    {
        if (c_) {
            uselocale(anterior_);
            freelocale(c_);
        }
    }
    NumerosEmFormaC(const NumerosEmFormaC&) = delete;
    NumerosEmFormaC& operator=(const NumerosEmFormaC&) = delete;

private:
    locale_t c_;
    locale_t anterior_;
};

struct FechaLivro {
    void operator()(lxw_workbook* w) const { workbook_close(w); }
};

constexpr int kMaxCelula = 32767; // characters an XLSX cell holds

// A number as the file shows it; a value that is no number (±inf, NaN) as a visible text.
QString textoNumero(double v, int casas)
{
    if (!std::isfinite(v))
        return QStringLiteral("(valor inválido)");
    return (casas >= 0 ? QString::number(v, 'f', casas) : QString::number(v, 'g', 15)).replace(u'.', u',');
}

// A text a cell can hold: control characters other than tab and line breaks as U+FFFD, a
// literal "_xHHHH_" escaped so the reader does not decode it, and a text too long cut with a mark.
QString textoXlsx(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t)
        r += (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == QChar(0xFFFE) || c == QChar(0xFFFF)
                 ? QChar(0xFFFD)
                 : c;
    static const QRegularExpression escapado(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    r.replace(escapado, QStringLiteral("_x005F_\\1"));
    if (r.size() > kMaxCelula) {
        const QString marca = QStringLiteral(" … [texto cortado: %1 caracteres]").arg(t.size());
        QString cabe = r.left(kMaxCelula - marca.size());
        if (!cabe.isEmpty() && cabe.back().isHighSurrogate())
            cabe.chop(1);
        r = cabe + marca;
    }
    return r;
}

// A day count as dd/mm/aaaa, with the time when it has one.
QString textoDataHora(double dia)
{
    const QDateTime dt = db::dateTimeFromDayCount(dia);
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Whether a Brazilian spreadsheet would read the text as a number, a date, a time or a
// percentage instead of text: digits with separators and signs only.
bool pareceNumero(const QString& t)
{
    static const QRegularExpression numero(QStringLiteral("^[\\s]*[-+(]?[0-9.,]*[0-9][0-9.,/:\\s%eE()-]*$"));
    return numero.match(t).hasMatch();
}

QString campoCsv(const QString& s)
{
    if (!s.contains(u';') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

void gravaXlsx(const std::vector<Folha>& folhas, const QString& caminho, const QString& titulo, double criado,
               const QTimeZone& fuso)
{
    const NumerosEmFormaC formaC;
    const QByteArray nomeArquivo = caminho.toLocal8Bit();
    lxw_workbook* livro = workbook_new(nomeArquivo.constData());
    if (!livro)
        throw std::runtime_error(QStringLiteral("Não foi possível criar a planilha %1").arg(caminho).toStdString());
    lxw_error erro = LXW_NO_ERROR;
    {
        std::unique_ptr<lxw_workbook, FechaLivro> guarda(livro);
        QByteArray tituloUtf8 = titulo.toUtf8();
        QByteArray assunto =
            folhas.empty() ? QByteArray() : folhas.front().descricao.join(QStringLiteral("; ")).toUtf8();
        QByteArray programa = QByteArrayLiteral("R10 - r10 planilha");
        lxw_doc_properties propriedades{};
        propriedades.title = tituloUtf8.data();
        propriedades.subject = assunto.data();
        propriedades.author = programa.data();
        propriedades.comments = programa.data();
        // The file states the moment as UTC: the plant's wall time less the offset its zone had then.
        if (criado > 0) {
            const QDateTime parede = db::dateTimeFromDayCount(criado);
            propriedades.created = static_cast<time_t>(parede.toSecsSinceEpoch() -
                                                       db::utcOffsetOfWallTime(parede.date(), parede.time(), fuso));
        }
        workbook_set_properties(livro, &propriedades);

        lxw_format* negrito = workbook_add_format(livro);
        format_set_bold(negrito);
        lxw_format* data = workbook_add_format(livro);
        format_set_num_format(data, "dd/mm/yyyy");
        lxw_format* dataHora = workbook_add_format(livro);
        format_set_num_format(dataHora, "dd/mm/yyyy hh:mm");
        lxw_format* casas[4] = {};
        for (int i = 0; i < 4; ++i) {
            casas[i] = workbook_add_format(livro);
            format_set_num_format(casas[i], i == 0 ? "0" : ("0." + std::string(static_cast<size_t>(i), '0')).c_str());
        }

        for (const Folha& f : folhas) {
            const QByteArray nome = f.nome.toUtf8();
            lxw_worksheet* folha = workbook_add_worksheet(livro, nome.constData());
            if (!folha)
                throw std::runtime_error(QStringLiteral("Nome de folha inválido: %1").arg(f.nome).toStdString());
            std::vector<double> larguras(static_cast<size_t>(f.cabecalho.size()), 6);
            auto mede = [&](size_t c, qsizetype caracteres) {
                if (c < larguras.size())
                    larguras[c] = std::max(larguras[c], std::min(60.0, double(caracteres) * 1.1 + 2));
            };
            auto escreveTexto = [&](lxw_row_t l, lxw_col_t c, const QString& t, lxw_format* formato) {
                const QString cabe = textoXlsx(t);
                worksheet_write_string(folha, l, c, cabe.toUtf8().constData(), formato);
                return cabe.size();
            };
            // the first row says what the rows are; the heading with its filters below it
            for (int c = 0; c < f.descricao.size(); ++c)
                escreveTexto(0, static_cast<lxw_col_t>(c), f.descricao[c], negrito);
            const lxw_row_t primeira = f.descricao.isEmpty() ? 1 : 2;
            for (int c = 0; c < f.cabecalho.size(); ++c)
                mede(size_t(c), escreveTexto(primeira - 1, static_cast<lxw_col_t>(c), f.cabecalho[c], negrito) + 2);
            worksheet_freeze_panes(folha, primeira, 0);
            for (size_t l = 0; l < f.linhas.size(); ++l) {
                const auto linha = static_cast<lxw_row_t>(l + primeira);
                for (size_t c = 0; c < f.linhas[l].size(); ++c) {
                    const Celula& cel = f.linhas[l][c];
                    const auto col = static_cast<lxw_col_t>(c);
                    switch (cel.tipo) {
                    case Celula::Tipo::Vazia:
                        break;
                    case Celula::Tipo::Texto:
                        if (!cel.texto.isEmpty())
                            mede(c, escreveTexto(linha, col, cel.texto, nullptr));
                        break;
                    case Celula::Tipo::Numero:
                        if (!std::isfinite(cel.numero)) {
                            mede(c, escreveTexto(linha, col, textoNumero(cel.numero, -1), nullptr));
                            break;
                        }
                        worksheet_write_number(folha, linha, col, cel.numero,
                                               cel.casas >= 0 && cel.casas < 4 ? casas[cel.casas] : nullptr);
                        mede(c, textoNumero(cel.numero, cel.casas).size());
                        break;
                    case Celula::Tipo::DataHora:
                        worksheet_write_number(folha, linha, col, cel.numero,
                                               cel.numero == std::floor(cel.numero) ? data : dataHora);
                        mede(c, cel.numero == std::floor(cel.numero) ? 10 : 16);
                        break;
                    }
                }
            }
            for (size_t c = 0; c < larguras.size(); ++c)
                worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), larguras[c], nullptr);
            if (!f.cabecalho.isEmpty())
                worksheet_autofilter(folha, primeira - 1, 0, static_cast<lxw_row_t>(f.linhas.size() + primeira - 1),
                                     static_cast<lxw_col_t>(f.cabecalho.size() - 1));
        }
        guarda.release();
        erro = workbook_close(livro);
    }
    if (erro != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                     .arg(caminho, QString::fromUtf8(lxw_strerror(erro)))
                                     .toStdString());
}

QString celulaCsv(const QString& texto)
{
    QString t = texto;
    t.replace(QChar(0), QChar(0xFFFD));
    if (t.isEmpty())
        return t;
    const QChar c = t.front();
    if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
        return u'\'' + t;
    if (pareceNumero(t))
        return QStringLiteral("=\"") + t + u'"';
    return t;
}

QByteArray textoCsv(const Folha& folha)
{
    QString t;
    QStringList campos;
    if (!folha.descricao.isEmpty()) {
        for (const QString& c : folha.descricao)
            campos << campoCsv(celulaCsv(c));
        t += campos.join(u';') + QStringLiteral("\r\n");
        campos.clear();
    }
    for (const QString& c : folha.cabecalho)
        campos << campoCsv(celulaCsv(c));
    t += campos.join(u';') + QStringLiteral("\r\n");
    for (const auto& linha : folha.linhas) {
        campos.clear();
        for (const Celula& c : linha) {
            switch (c.tipo) {
            case Celula::Tipo::Vazia:
                campos << QString();
                break;
            case Celula::Tipo::Texto: {
                // ="…" stays unquoted: only digits and separators, and a quoted formula is text
                const QString v = celulaCsv(c.texto);
                campos << (v.startsWith(QStringLiteral("=\"")) ? v : campoCsv(v));
                break;
            }
            case Celula::Tipo::Numero:
                campos << textoNumero(c.numero, c.casas); // a number stays a number
                break;
            case Celula::Tipo::DataHora:
                campos << textoDataHora(c.numero);
                break;
            }
        }
        t += campos.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
}

} // namespace exportacao
