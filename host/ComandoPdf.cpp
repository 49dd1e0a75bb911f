// r10 pdf: the pH register written as a PDF by the report window itself. The command opens the
// library's session on the database, creates TF_RMapaRegistroPHV6 without a display, sets its
// controls as a person would, and presses Imprime with a printer that writes the PDF.
#include "Comandos.h"

#include "data/U_Global_Library.h"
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
    "  --png       grava também uma imagem PNG de cada página nesta pasta\n";

struct Opcoes {
    QString db, saida, png;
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
        return ok;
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
            erro = valor(o.db);
        } else if (a == u"-o" || a == u"--output") {
            erro = valor(o.saida);
        } else if (a == u"--png") {
            erro = valor(o.png);
        } else if (a == u"--empresa") {
            if ((erro = valor(v)).isEmpty() && !numero(v, o.empresa))
                erro = QStringLiteral("--empresa: '%1' não é um número").arg(v);
        } else if (a == u"--line") {
            double id = 0;
            if ((erro = valor(v)).isEmpty() && !numero(v, id))
                erro = QStringLiteral("--line: '%1' não é um número").arg(v);
            o.linha = id;
        } else if (a == u"--date") {
            if ((erro = valor(o.data)).isEmpty() && !db::parseDateTime(o.data, db::FormatSettings::current()))
                erro = QStringLiteral("--date: '%1' não é uma data dd/mm/aaaa").arg(o.data);
        } else if (a == u"--situacao") {
            if ((erro = valor(v)).isEmpty()) {
                const QStringList itens = {QStringLiteral("conforme"), QStringLiteral("nao-conforme"), QStringLiteral("todas")};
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
            erro = QStringLiteral("opção desconhecida: %1").arg(a);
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
    if (!o.db.isEmpty()) {
        if (!QFileInfo(o.db).isFile()) {
            err << "r10 pdf: banco não encontrado: " << o.db << "\n";
            return 2;
        }
        config.Driver = QStringLiteral("SQLite");
        config.Database = o.db;
    } else if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) == 0 && !QFileInfo(config.Database).isFile()) {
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
        const double linha = janela->DBLookupComboBoxLinha->KeyValue().isEmptyOrNull() ? 0 : janela->DBLookupComboBoxLinha->KeyValue().toDouble();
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

        const QString saida = QFileInfo(o.saida).absoluteFilePath();
        QDir().mkpath(QFileInfo(saida).path());
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(saida);
        impressora.setDocName(QStringLiteral("Report"));
        janela->SetImpressora(&impressora);
        janela->SetGuardarPaginas(!o.png.isEmpty()); // the pages are kept only for the images

        janela->B_Imprime->click();

        for (const auto& m : mensagens.messages())
            err << "r10 pdf: " << m.text << "\n";
        const auto documento = janela->UltimoDocumento();
        if (!mensagens.messages().empty() || janela->UltimaContagemPaginas() == 0)
            return 1;
        out << "PDF gravado em " << saida << " (" << janela->UltimaContagemPaginas() << " páginas)\n";
        if (documento && !o.png.isEmpty()) {
            QDir().mkpath(o.png);
            const QStringList imagens = report::writePngs(*documento, QDir(o.png).filePath(QStringLiteral("pagina-%1.png")), 110);
            out << imagens.size() << " páginas em PNG em " << QFileInfo(o.png).absoluteFilePath() << "\n";
        }
        return 0;
    } catch (const db::DatabaseError& e) {
        err << "r10 pdf: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 pdf: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoPdf()
{
    return {"pdf", "escreve o R10 em PDF pela janela do relatório", true, executaPdf};
}
