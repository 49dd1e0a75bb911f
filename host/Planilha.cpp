/*
 * Writes report sheets, each a header row and rows of typed cells, either to an XLSX workbook
 * through libxlsxwriter or as semicolon-separated CSV text. gravaXlsx keeps the C numeric locale
 * for its whole run and creates the formats once per workbook. It then writes each sheet with a
 * bold frozen header, typed cells and an autofilter, and closes the workbook to write the file.
 * textoCsv writes the same cells in Brazilian form: decimal comma, dd/mm/yyyy dates, CRLF line
 * ends and a UTF-8 byte order mark.
 */
#include "Planilha.h"

#include "platform/db/date_time.h"

#include <xlsxwriter.h>

#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <stdexcept>

namespace {

// libxlsxwriter prints numbers with the C library's printf, which follows LC_NUMERIC; a Qt program
// runs under the user's locale (setlocale at QCoreApplication), and under pt_BR it would write 5,85
// into the sheet's XML, which every reader takes as no number. The C numeric form is held for this
// thread only while the workbook is built, so other threads and the host keep their locale.
class NumerosEmFormaC {
public:
    // duplocale copies the global locale and newlocale switches only its numeric part to C. If
    // newlocale returns null, c_ stays null and the thread's locale is left unchanged.
    NumerosEmFormaC()
        : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))), anterior_(c_ ? uselocale(c_) : nullptr)
    {
    }
    // The previous locale is put back before the C one is freed, because a thread must not free
    // the locale it is still using.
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

// This is the unique_ptr deleter, so a throw after workbook_new still closes the workbook.
struct FechaLivro {
    void operator()(lxw_workbook* w) const { workbook_close(w); }
};

// A day count as dd/mm/aaaa, with the time when it has one.
QString textoDataHora(double dia)
{
    // A day count that falls exactly at midnight prints as the date alone; any other time adds
    // HH:mm:ss.
    const QDateTime dt = db::dateTimeFromDayCount(dia);
    return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                    : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Uses 15 significant digits with a decimal comma, so 5.85 becomes "5,85".
QString textoNumero(double v) { return QString::number(v, 'g', 15).replace(u'.', u','); }

// Quotes a field only when it holds ';', a quote or a line break, and doubles any inner quotes:
// a"b;c becomes "a""b;c".
QString campoCsv(const QString& s)
{
    if (!s.contains(u';') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace

void gravaXlsx(const std::vector<Folha>& folhas, const QString& caminho, const QString& titulo, double criado)
{
    // Stays alive past workbook_close, which is where the numbers are written to the file.
    const NumerosEmFormaC formaC;
    const QByteArray nomeArquivo = caminho.toLocal8Bit();
    lxw_workbook* livro = workbook_new(nomeArquivo.constData());
    if (!livro)
        throw std::runtime_error(QStringLiteral("Não foi possível criar a planilha %1").arg(caminho).toStdString());
    lxw_error erro = LXW_NO_ERROR;
    {
        // Closes the workbook if writing a sheet throws. On success it is released at 302 so that
        // the close's own error can be checked.
        std::unique_ptr<lxw_workbook, FechaLivro> guarda(livro);
        QByteArray tituloUtf8 = titulo.toUtf8();
        lxw_doc_properties propriedades{};
        propriedades.title = tituloUtf8.data();
        if (criado > 0)
            propriedades.created =
                static_cast<time_t>(std::llround((criado - 25569.0) * 86400.0)); // day count to Unix time
        workbook_set_properties(livro, &propriedades);

        lxw_format* negrito = workbook_add_format(livro);
        format_set_bold(negrito);
        lxw_format* data = workbook_add_format(livro);
        format_set_num_format(data, "dd/mm/yyyy");
        lxw_format* dataHora = workbook_add_format(livro);
        format_set_num_format(dataHora, "dd/mm/yyyy hh:mm");
        // casas[i] shows i decimals: "0", "0.0", "0.00", "0.000". A cell asking for a negative
        // count, or for 4 or more, is written without a number format.
        lxw_format* casas[4] = {};
        for (int i = 0; i < 4; ++i) {
            casas[i] = workbook_add_format(livro);
            format_set_num_format(casas[i], i == 0 ? "0" : ("0." + std::string(static_cast<size_t>(i), '0')).c_str());
        }

        for (const Folha& f : folhas) {
            const QByteArray nome = f.nome.toUtf8();
            // libxlsxwriter returns null for a sheet name it rejects, such as a duplicate or one
            // that is too long.
            lxw_worksheet* folha = workbook_add_worksheet(livro, nome.constData());
            if (!folha)
                throw std::runtime_error(QStringLiteral("Nome de folha inválido: %1").arg(f.nome).toStdString());
            for (int c = 0; c < f.cabecalho.size(); ++c) {
                worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), f.cabecalho[c].toUtf8().constData(),
                                       negrito);
                worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), 14, nullptr);
            }
            worksheet_freeze_panes(folha, 1, 0);
            for (size_t l = 0; l < f.linhas.size(); ++l) {
                // Data starts at row 1; row 0 holds the header, which is frozen at 274.
                const auto linha = static_cast<lxw_row_t>(l + 1);
                for (size_t c = 0; c < f.linhas[l].size(); ++c) {
                    const Celula& cel = f.linhas[l][c];
                    const auto col = static_cast<lxw_col_t>(c);
                    switch (cel.tipo) {
                    case Celula::Tipo::Vazia:
                        break;
                    case Celula::Tipo::Texto:
                        if (!cel.texto.isEmpty())
                            worksheet_write_string(folha, linha, col, cel.texto.toUtf8().constData(), nullptr);
                        break;
                    case Celula::Tipo::Numero:
                        worksheet_write_number(folha, linha, col, cel.numero,
                                               cel.casas >= 0 && cel.casas < 4 ? casas[cel.casas] : nullptr);
                        break;
                    case Celula::Tipo::DataHora:
                        // A whole day count uses the date format; anything else shows hours and
                        // minutes, without the seconds the CSV prints.
                        worksheet_write_number(folha, linha, col, cel.numero,
                                               cel.numero == std::floor(cel.numero) ? data : dataHora);
                        break;
                    }
                }
            }
            // Row counts are shifted by one for the header, so the last data row is at index
            // linhas.size().
            if (!f.linhas.empty() && !f.cabecalho.isEmpty())
                worksheet_autofilter(folha, 0, 0, static_cast<lxw_row_t>(f.linhas.size()),
                                     static_cast<lxw_col_t>(f.cabecalho.size() - 1));
        }
        guarda.release();
        erro = workbook_close(livro);
    }
    // Checked after the block ends, so the error is thrown only once the workbook is already
    // closed.
    if (erro != LXW_NO_ERROR)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a planilha %1: %2")
                                     .arg(caminho, QString::fromUtf8(lxw_strerror(erro)))
                                     .toStdString());
}

QByteArray textoCsv(const Folha& folha)
{
    QString t;
    QStringList campos;
    for (const QString& c : folha.cabecalho)
        campos << campoCsv(c);
    t += campos.join(u';') + QStringLiteral("\r\n");
    for (const auto& linha : folha.linhas) {
        campos.clear();
        for (const Celula& c : linha) {
            switch (c.tipo) {
            case Celula::Tipo::Vazia:
                // An empty cell still adds an empty field, so the columns stay aligned.
                campos << QString();
                break;
            case Celula::Tipo::Texto:
                campos << campoCsv(c.texto);
                break;
            case Celula::Tipo::Numero:
                campos << textoNumero(c.numero);
                break;
            case Celula::Tipo::DataHora:
                campos << textoDataHora(c.numero);
                break;
            }
        }
        t += campos.join(u';') + QStringLiteral("\r\n");
    }
    // The byte order mark makes spreadsheet programs read the text as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + t.toUtf8();
}
