// r10 pdf: the pH register written as a PDF by the report window itself. The command opens the
// library's session on the database, creates TF_RMapaRegistroPHV6 without a display, sets its
// controls as a person would, and presses Imprime with a printer that writes the PDF.
#include "Comandos.h"

#include "data/U_Global_Library.h"
#include "platform/io/atomic_file.h"
#include "platform/io/messages.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/db/query.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/report/page_model.h"
#include "platform/report/renderer.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

#include <cmath>
#include <optional>

namespace {

const char* const kAjuda =
    "uso: r10 pdf [--db ARQUIVO] [--empresa N] [--line ID] [--date dd/mm/aaaa]\n"
    "             [--situacao conforme|nao-conforme|todas] [--destinos A,B] [--lotes 1,2] [--camaras 3,4]\n"
    "             [--assinatura supervisor|responsavel] [--assinatura-ultima-pagina] [--sem-datas-coleta]\n"
    "             -o ARQUIVO.pdf [--png PASTA]\n"
    "\n"
    "Escreve o R10 - Registro de pH em Meias Carcaças em PDF.\n"
    "  --db        banco da planta (SQLite); sem ele, o banco de demonstração, criado no primeiro uso\n"
    "  --empresa   empresa da sessão (padrão: 1)\n"
    "  --line      linha de produção (padrão: a primeira da lista da janela)\n"
    "  --date      data do abate (padrão: o último abate da linha)\n"
    "  --png       grava também uma imagem PNG de cada página nesta pasta\n"
    "\n"
    "O PDF e as imagens aparecem inteiros ou não aparecem: uma falha deixa o arquivo anterior.\n";

struct Opcoes {
    std::optional<QString> db;
    QString saida, png;
    double empresa = 1;
    std::optional<double> linha;
    QString data;
    int situacao = 2;
    QStringList destinos, lotes, camaras;
    int assinatura = 0;
    bool assinaturaUltimaPagina = false;
    bool datasColeta = true;
};

// Reads the arguments; returns an error text, empty when they are good.
QString leOpcoes(const QStringList& args, Opcoes& o, bool& ajuda)
{
    auto numero = [](const QString& s, double& v) {
        bool ok = false;
        v = s.toDouble(&ok);
        return ok && std::isfinite(v);
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        auto valor = [&](QString& destino) -> QString {
            if (i + 1 >= args.size())
                return QStringLiteral("falta o valor de %1").arg(a);
            destino = args[++i];
            return {};
        };
        QString v, erro;
        if (a == u"--help" || a == u"-h") {
            ajuda = true;
        } else if (a == u"--db") {
            if ((erro = valor(v)).isEmpty() && v.isEmpty())
                erro = QStringLiteral("--db: falta o nome do banco");
            o.db = v;
        } else if (a == u"-o" || a == u"--output") {
            if ((erro = valor(o.saida)).isEmpty() && o.saida.isEmpty())
                erro = QStringLiteral("-o: falta o nome do arquivo");
        } else if (a == u"--png") {
            if ((erro = valor(o.png)).isEmpty() && o.png.isEmpty())
                erro = QStringLiteral("--png: falta o nome da pasta");
        } else if (a == u"--empresa") {
            if ((erro = valor(v)).isEmpty() && !numero(v, o.empresa))
                erro = QStringLiteral("--empresa: '%1' não é um número").arg(io::shortened(v));
        } else if (a == u"--line") {
            double id = 0;
            if ((erro = valor(v)).isEmpty() && !numero(v, id))
                erro = QStringLiteral("--line: '%1' não é um número").arg(io::shortened(v));
            o.linha = id;
        } else if (a == u"--date") {
            if ((erro = valor(o.data)).isEmpty() && !db::parseDateTime(o.data, db::FormatSettings::current()))
                erro = QStringLiteral("--date: '%1' não é uma data dd/mm/aaaa").arg(io::shortened(o.data));
        } else if (a == u"--situacao") {
            if ((erro = valor(v)).isEmpty()) {
                const QStringList itens = {QStringLiteral("conforme"), QStringLiteral("nao-conforme"),
                                           QStringLiteral("todas")};
                o.situacao = int(itens.indexOf(v));
                if (o.situacao < 0)
                    erro = QStringLiteral("--situacao: use conforme, nao-conforme ou todas");
            }
        } else if (a == u"--destinos" || a == u"--lotes" || a == u"--camaras") {
            if ((erro = valor(v)).isEmpty()) {
                QStringList& lista = a == u"--destinos" ? o.destinos : (a == u"--lotes" ? o.lotes : o.camaras);
                lista = v.split(u',', Qt::SkipEmptyParts);
            }
        } else if (a == u"--assinatura") {
            if ((erro = valor(v)).isEmpty()) {
                if (v == u"supervisor")
                    o.assinatura = 0;
                else if (v == u"responsavel")
                    o.assinatura = 1;
                else
                    erro = QStringLiteral("--assinatura: use supervisor ou responsavel");
            }
        } else if (a == u"--assinatura-ultima-pagina") {
            o.assinaturaUltimaPagina = true;
        } else if (a == u"--sem-datas-coleta") {
            o.datasColeta = false;
        } else {
            erro = QStringLiteral("opção desconhecida: %1").arg(io::shortened(a));
        }
        if (!erro.isEmpty())
            return erro;
    }
    if (!ajuda && o.saida.isEmpty())
        return QStringLiteral("falta -o ARQUIVO.pdf");
    return {};
}

// The last slaughter date with chamber openings on the line, as text dd/mm/yyyy.
QString ultimoAbate(db::Connection& c, double linha)
{
    db::Query q(&c);
    q.setSql({QStringLiteral("SELECT MAX(DATA_ABATE) DATA_ABATE FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA"),
              QStringLiteral(" WHERE ID_LINHA_PRODUCAO = :LINHA")});
    q.paramByName(QStringLiteral("LINHA")).setAsFloat(linha);
    q.open();
    if (q.eof() || q.field(0).isNull())
        return {};
    return db::formatDateTime(QStringLiteral("dd/mm/yyyy"), q.field(0).asDateTime(), db::FormatSettings::current());
}

int executaPdf(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Opcoes o;
    bool ajuda = false;
    if (const QString erro = leOpcoes(args, o, ajuda); !erro.isEmpty()) {
        err << "r10 pdf: " << erro << "\n\n" << kAjuda;
        return 2;
    }
    if (ajuda) {
        out << kAjuda;
        return 0;
    }

    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    plantdb::embeddedDriver();
    TConfiguracaoLibrary config = TConfiguracaoLibrary::Carrega();
    const bool embutido = config.Driver.compare(u"SQLite", Qt::CaseInsensitive) == 0;
    if (o.db) {
        config.Driver = QStringLiteral("SQLite");
        config.Database = *o.db;
        if (!QFileInfo(config.Database).isFile()) {
            err << "r10 pdf: banco não encontrado: " << io::shortened(config.Database, 200) << "\n";
            return 2;
        }
    }
    const QString saida = io::resolvedPath(o.saida);
    if ((o.db || embutido) && (io::sameFile(saida, config.Database) || saida == io::resolvedPath(config.Database))) {
        err << "r10 pdf: a saída " << io::shortened(o.saida, 200)
            << " é o próprio banco de dados; escolha outro arquivo\n";
        return 2;
    }
    if (!o.db && embutido && !QFileInfo(config.Database).isFile()) {
        // Only the demo database at its own default path is made here; a configured name that
        // does not exist is a mistake to report, not a reason to print invented data.
        if (!config.BancoDemonstracao()) {
            err << "r10 pdf: o banco configurado não existe: " << io::shortened(config.Database, 200)
                << " (R10_DB_NAME ou Database/Name)\n";
            return 1;
        }
        err << "r10 pdf: criando o banco de demonstração em " << config.Database << "\n";
        err.flush();
        plantdb::DemoOptions demo;
        demo.rolePassword = config.SenhaRole;
        plantdb::buildDemoPlant(config.Database, demo);
    }

    TGlobal_Library biblioteca(config);
    Global_Library = &biblioteca;
    struct Limpa {
        ~Limpa() { Global_Library = nullptr; }
    } limpa;

    ui::MessageRecorder mensagens;
    try {
        // The host's settings: the database and the session's company.
        db::Connection& conexao = biblioteca.DBXConnection;
        conexao.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(o.empresa, 'g', 15));
        conexao.open();

        auto janela = CreateForm<TF_RMapaRegistroPHV6>(nullptr, &conexao);
        janela->show(); // the show step sets the defaults
        if (!mensagens.messages().empty())
            throw std::runtime_error(mensagens.messages().front().text.toStdString());

        if (o.linha) {
            janela->DBLookupComboBoxLinha->showPopup(); // a person opens the list and picks the line
            janela->DBLookupComboBoxLinha->SetKeyValue(db::Variant::fromDouble(*o.linha));
            if (janela->DBLookupComboBoxLinha->currentIndex() < 0) {
                err << "r10 pdf: a linha de produção " << *o.linha << " não está na lista da janela\n";
                return 2;
            }
            janela->DBLookupComboBoxLinha->hidePopup(); // the list closes on the choice
        }
        const double linha = janela->DBLookupComboBoxLinha->KeyValue().isEmptyOrNull()
                                 ? 0
                                 : janela->DBLookupComboBoxLinha->KeyValue().toDouble();
        const QString data = !o.data.isEmpty() ? o.data : ultimoAbate(conexao, linha);
        if (!data.isEmpty())
            janela->cxDateEditDataAbate->setText(data);
        janela->edtDestinos->setPlainText(o.destinos.join(u'\n'));
        janela->edtLote->setPlainText(o.lotes.join(u'\n'));
        janela->edtCamara->setPlainText(o.camaras.join(u'\n'));
        janela->rgSituacao->SetItemIndex(o.situacao);
        janela->rgAssinatura->SetItemIndex(o.assinatura);
        janela->ckbImprimirAssinatura->setChecked(o.assinaturaUltimaPagina);
        janela->ckbImprimirData->setChecked(o.datasColeta);

        // The printer writes a temporary file beside the target, put in place only when the
        // run has succeeded and the file is whole; a failure leaves the previous PDF.
        io::AtomicFile pdf(saida);
        pdf.create();
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf.tempPath());
        impressora.setDocName(QStringLiteral("Report"));
        janela->SetImpressora(&impressora);
        janela->SetGuardarPaginas(!o.png.isEmpty()); // the pages are kept only for the images

        janela->B_Imprime->click();
        janela->SetImpressora(nullptr);

        for (const auto& m : mensagens.messages())
            err << "r10 pdf: " << m.text << "\n";
        const auto documento = janela->UltimoDocumento();
        if (!mensagens.messages().empty() || janela->UltimaContagemPaginas() == 0)
            return 1;
        // The printer does not report its write errors: a piece lost on a full disk or past a
        // size limit shows in the file's structure.
        pdf.finish();
        if (!report::isCompletePdf(pdf.tempPath()))
            throw io::FileError(
                QStringLiteral(
                    "Não foi possível gravar o arquivo %1: o PDF ficou incompleto (disco cheio ou limite de tamanho?)")
                    .arg(saida));
        QStringList imagens;
        if (documento && !o.png.isEmpty())
            imagens = report::writePngs(*documento, o.png, QStringLiteral("pagina-"), 110);
        pdf.commit();
        out << "PDF gravado em " << saida << " (" << janela->UltimaContagemPaginas() << " páginas)\n";
        if (!o.png.isEmpty())
            out << imagens.size() << " páginas em PNG em " << QFileInfo(o.png).absoluteFilePath() << "\n";
        return 0;
    } catch (const db::DatabaseError& e) {
        err << "r10 pdf: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 pdf: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoPdf() { return {"pdf", "escreve o R10 em PDF pela janela do relatório", true, executaPdf}; }
