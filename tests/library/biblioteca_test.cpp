// The library's lifetime and its four exports, called as a host calls them, in this process:
// the settings text, start-up and LibExit order, the session's company, failures that reach the
// host, the clock check of the modal report and modeless windows.
#include "biblioteca_fixture.h"

#include "../data/recording_driver.h"

#include "data/U_Global_Library.h"
#include "integration/UMapeamentoDadosParaJSON.h"
#include "library/Biblioteca.h"
#include "library/R10RegistroPH.h"
#include "platform/db/format_settings.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"
#include "search/PesquisasGlobais.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include <limits>

using biblioteca_teste::PlantaDemo;

namespace {

const QString kTitulo = QStringLiteral("R10 - Registro de pH em Meias Carcaças");

TEST(ConfiguracaoConexao, TextoDoHospedeiro)
{
    struct Caso {
        const char* nome;
        const char* texto;
        const char* server;
        const char* user;
        const char* password;
        const char* company;
    };
    const Caso casos[] = {
        {"null pointer", nullptr, "", "", "", ""},
        {"CR LF", "SERVER NAME=PLANTA\r\nUSER NAME=TAVRO_ADM\r\nPASSWORD=abc1234\r\nDEFAULT COMPANY=2\r\n", "PLANTA",
         "TAVRO_ADM", "abc1234", "2"},
        {"lone CR and lone LF", "SERVER NAME=A\rUSER NAME=B\nPASSWORD=C\r\n\rDEFAULT COMPANY=4", "A", "B", "C", "4"},
        {"CR CR LF ends two lines", "SERVER NAME=A\r\r\nUSER NAME=B", "A", "B", "", ""},
        {"lower-case names", "server name=x\nUser Name=y", "x", "y", "", ""},
        {"space before = does not match", "SERVER NAME =PLANTA\nUSER NAME=u", "", "u", "", ""},
        {"space inside the name counts", "SERVERNAME=PLANTA\nSERVER  NAME=P2", "", "", "", ""},
        {"value with =", "PASSWORD=a=b==\nUSER NAME==", "", "=", "a=b==", ""},
        {"value not trimmed", "USER NAME= tavro \nPASSWORD=\t", "", " tavro ", "\t", ""},
        {"first line wins", "USER NAME=primeiro\nUSER NAME=segundo\nUSER NAME=", "", "primeiro", "", ""},
        {"empty value is kept empty", "SERVER NAME=\nSERVER NAME=depois", "", "", "", ""},
        {"lines without = and other names", "comentario\nSERVER\nHOST NAME=h\nSERVER NAME=s", "s", "", "", ""},
        {"8-bit text of the system",
         "PASSWORD=sen\xc3\xa7"
         "a\nUSER NAME=jo\xc3\xa3o",
         "", "jo\xc3\xa3o",
         "sen\xc3\xa7"
         "a",
         ""},
        {"empty text", "", "", "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const biblioteca::TConfiguracaoConexao r = biblioteca::LeConfiguracaoConexao(c.texto);
        EXPECT_EQ(r.ServerName, QString::fromUtf8(c.server));
        EXPECT_EQ(r.UserName, QString::fromUtf8(c.user));
        EXPECT_EQ(r.Password, QString::fromUtf8(c.password));
        EXPECT_EQ(r.DefaultCompany, QString::fromUtf8(c.company));
    }
}

TEST(Relogios, TresHorasPassamTresHorasEUmSegundoNao)
{
    const double servidor = 46360.5;
    const double segundo = 1.0 / 86400;
    EXPECT_TRUE(biblioteca::RelogiosConferem(servidor, servidor));
    EXPECT_TRUE(biblioteca::RelogiosConferem(servidor, servidor + 0.125));
    EXPECT_TRUE(biblioteca::RelogiosConferem(servidor, servidor - 0.125));
    EXPECT_FALSE(biblioteca::RelogiosConferem(servidor, servidor + 0.125 + segundo));
    EXPECT_FALSE(biblioteca::RelogiosConferem(servidor, servidor - 0.125 - segundo));
}

class Biblioteca : public ::testing::Test {
protected:
    void TearDown() override
    {
        biblioteca::Descarrega();
        biblioteca::SetObservadorEtapas({});
        biblioteca::SetRelogioLocal({});
    }

    void inicia(TConfiguracaoLibrary c = PlantaDemo::instancia().configuracao())
    {
        biblioteca::Inicia(c);
        ASSERT_EQ(biblioteca::Estado(), biblioteca::TEstado::Carregada);
    }

    static void conecta(int empresa)
    {
        const std::string t = PlantaDemo::instancia().textoConexao(empresa);
        DBSyncXE(0, 0, t.c_str());
        ASSERT_EQ(R10UltimoErro(), nullptr) << R10UltimoErro();
    }

    static QVariant empresaDaSessao()
    {
        db::Query q(&Global_Library->DBXConnection);
        q.setSqlText(QStringLiteral("SELECT TAVRO.PKG_TAVRO.GET_EMPRESA AS EMPRESA FROM DUAL"));
        q.open();
        return q.field(0).isNull() ? QVariant() : QVariant(q.field(0).asFloat());
    }

    static std::vector<QWidget*> janelasVisiveis()
    {
        std::vector<QWidget*> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == kTitulo)
                r.push_back(w);
        return r;
    }

    ui::MessageRecorder mensagens;
};

TEST_F(Biblioteca, InicioELibExitNaOrdemSemBancoAberto)
{
    QStringList etapas;
    // Each step with what exists when it begins: + the data module, * both search dialogs.
    biblioteca::SetObservadorEtapas([&](const QString& e) {
        etapas << e + (Global_Library ? "+" : "") + (F_PesquisaGlobal7 && F_PesquisaGlobal7Report ? "*" : "");
    });
    inicia();
    // The data module exists before the search dialogs; the date format comes last.
    EXPECT_EQ(etapas,
              QStringList({"MapeamentosJSON", "Plataforma", "Global_Library", "PesquisasGlobais+", "FormatoData+*"}));
    EXPECT_TRUE(ui::Application::current()->owns(F_PesquisaGlobal7));
    EXPECT_TRUE(ui::Application::current()->owns(F_PesquisaGlobal7Report));
    EXPECT_NE(MapeamentoEscalaAbate, nullptr);
    EXPECT_NE(ui::Application::current(), nullptr);
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    EXPECT_EQ(db::FormatSettings::current().shortDateFormat, "dd/mm/yyyy");

    // A modeless window open at LibExit is closed by it: it would use the data module that LibExit
    // destroys.
    conecta(1);
    Ex_F_RMapaRegistroPHV6(0, 0);
    QPointer<QWidget> modeless = F_RMapaRegistroPHV6.data();
    ASSERT_TRUE(modeless);

    etapas.clear();
    LibExit();
    EXPECT_EQ(R10UltimoErro(), nullptr);
    EXPECT_EQ(etapas, QStringList({"Janelas+*", "PesquisasGlobais+*", "Global_Library+", "Plataforma"}));
    EXPECT_EQ(Global_Library, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    EXPECT_EQ(biblioteca::Estado(), biblioteca::TEstado::Finalizada);
    EXPECT_FALSE(modeless);
    EXPECT_FALSE(F_RMapaRegistroPHV6);
    EXPECT_EQ(ui::Application::current(), nullptr);
    EXPECT_TRUE(mensagens.messages().empty());

    // Calls after LibExit are the host's fault: an error, no crash.
    LibExit();
    ASSERT_NE(R10UltimoErro(), nullptr);
    EXPECT_NE(std::string(R10UltimoErro()).find("LibExit"), std::string::npos);
    SetEmpresa(1);
    EXPECT_NE(R10UltimoErro(), nullptr);
    Ex_F_RMapaRegistroPHV6(0, 1);
    EXPECT_NE(R10UltimoErro(), nullptr);
    ASSERT_EQ(mensagens.messages().size(), 3u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(mensagens.messages()[0].text.toStdString(), R10UltimoErro());

    // Unloading frees the field maps.
    biblioteca::Descarrega();
    EXPECT_EQ(MapeamentoEscalaAbate, nullptr);
}

TEST_F(Biblioteca, SemQApplicationOInicioFalhaEAsExportacoesDizemPorque)
{
    // Start-up needs the host's QApplication; a failed start-up is reported by every export.
    biblioteca::SetObservadorEtapas([](const QString& e) {
        if (e == "Plataforma")
            throw std::runtime_error("sem plataforma");
    });
    EXPECT_THROW(biblioteca::Inicia(PlantaDemo::instancia().configuracao()), std::runtime_error);
    EXPECT_EQ(biblioteca::Estado(), biblioteca::TEstado::NaoIniciada);
    EXPECT_EQ(Global_Library, nullptr);
    DBSyncXE(0, 0, "");
    ASSERT_NE(R10UltimoErro(), nullptr);
    EXPECT_NE(std::string(R10UltimoErro()).find("sem plataforma"), std::string::npos);
    LibExit();
    EXPECT_NE(R10UltimoErro(), nullptr);
}

// A settings file that R10_SETTINGS names but is not there stops the start-up (the library would
// otherwise run on other settings than the site's); every export then names the file.
TEST_F(Biblioteca, ArquivoDeConfiguracaoInexistenteImpedeOInicio)
{
    const QByteArray antes = qgetenv("R10_SETTINGS");
    qputenv("R10_SETTINGS", "/nao/existe/r10.ini");
    EXPECT_THROW(biblioteca::Inicia(), std::runtime_error);
    EXPECT_EQ(biblioteca::Estado(), biblioteca::TEstado::NaoIniciada);
    DBSyncXE(0, 0, "");
    ASSERT_NE(R10UltimoErro(), nullptr);
    EXPECT_NE(std::string(R10UltimoErro()).find("/nao/existe/r10.ini"), std::string::npos) << R10UltimoErro();
    if (antes.isNull())
        qunsetenv("R10_SETTINGS");
    else
        qputenv("R10_SETTINGS", antes);
}

TEST_F(Biblioteca, EmpresaDaSessaoDefaultCompanyESetEmpresa)
{
    inicia();
    conecta(-1); // no "DEFAULT COMPANY": company 0
    EXPECT_EQ(empresaDaSessao(), QVariant(0.0));
    EXPECT_FALSE(Global_Library->DBXConnection.hasParam("DEFAULT COMPANY"));

    conecta(2);
    // The second call writes the values into the open connection; its session keeps company 0.
    Global_Library->DBXConnection.close();
    Global_Library->DBXConnection.open();
    EXPECT_EQ(empresaDaSessao(), QVariant(2.0));

    SetEmpresa(3);
    EXPECT_EQ(R10UltimoErro(), nullptr);
    EXPECT_EQ(empresaDaSessao(), QVariant(3.0));
    EXPECT_EQ(Global_Library->DBXConnection.param("DEFAULT COMPANY"), "2");
    // A new session starts again with "DEFAULT COMPANY".
    Global_Library->DBXConnection.close();
    Global_Library->DBXConnection.open();
    EXPECT_EQ(empresaDaSessao(), QVariant(2.0));

    // Closed: SetEmpresa opens with the default company first, then sets its own.
    Global_Library->DBXConnection.close();
    SetEmpresa(1);
    EXPECT_EQ(empresaDaSessao(), QVariant(1.0));
    EXPECT_TRUE(mensagens.messages().empty());
}

TEST_F(Biblioteca, CodigoDeEmpresaRecusadoNaoMudaASessao)
{
    inicia();
    conecta(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double empresa : {nan, inf, -inf, 0.0, -1.0, 1e308, 2.5, 10000.0}) {
        SCOPED_TRACE(empresa);
        SetEmpresa(empresa);
        ASSERT_NE(R10UltimoErro(), nullptr);
        EXPECT_EQ(std::string(R10UltimoErro()).rfind("SetEmpresa: ", 0), 0u) << R10UltimoErro();
        EXPECT_EQ(empresaDaSessao(), QVariant(2.0));
    }

    // "DEFAULT COMPANY" of the settings text: refused before anything changes.
    const QString banco = Global_Library->DBXConnection.database();
    for (const char* valor : {"abc", "0", "-1", "1e308", "nan", "2,5"}) {
        SCOPED_TRACE(valor);
        const std::string t = "SERVER NAME=outro.db\r\nDEFAULT COMPANY=" + std::string(valor) + "\r\n";
        DBSyncXE(0, 0, t.c_str());
        ASSERT_NE(R10UltimoErro(), nullptr);
        EXPECT_EQ(std::string(R10UltimoErro()).rfind("DEFAULT COMPANY: ", 0), 0u) << R10UltimoErro();
        EXPECT_EQ(Global_Library->DBXConnection.database(), banco);
        EXPECT_EQ(Global_Library->DBXConnection.param("DEFAULT COMPANY"), "2");
    }
    EXPECT_EQ(mensagens.messages().size(), 14u); // each refusal in an error box
}

TEST_F(Biblioteca, FalhaChegaAoHospedeiroEABibliotecaContinuaUsavel)
{
    inicia();
    // Database missing: an error for the host, nothing created, the connection closed.
    const QString faltando = PlantaDemo::instancia().pasta() + QStringLiteral("/nao-existe.db");
    const std::string t = PlantaDemo::instancia().textoConexao(1, faltando);
    DBSyncXE(0, 0, t.c_str());
    ASSERT_NE(R10UltimoErro(), nullptr);
    const std::string erroBanco = R10UltimoErro();
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    EXPECT_FALSE(QFileInfo::exists(faltando));
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(mensagens.messages()[0].text.toStdString(), erroBanco);

    // The same library then connects with the right settings and opens a report.
    conecta(1);
    EXPECT_EQ(empresaDaSessao(), QVariant(1.0));
    Ex_F_RMapaRegistroPHV6(0, 0);
    EXPECT_EQ(R10UltimoErro(), nullptr);
    EXPECT_TRUE(F_RMapaRegistroPHV6);
}

TEST_F(Biblioteca, SessaoRecusadaNaoMostraASenha)
{
    // The session set-up rejected (the library's role password is wrong): the error reaches the
    // host without the password in it.
    TConfiguracaoLibrary c = PlantaDemo::instancia().configuracao();
    c.SenhaRole = QStringLiteral("SENHAERRADA123");
    inicia(c);
    const std::string bom = PlantaDemo::instancia().textoConexao(1);
    DBSyncXE(0, 0, bom.c_str());
    ASSERT_NE(R10UltimoErro(), nullptr);
    EXPECT_EQ(std::string(R10UltimoErro()).find("SENHAERRADA123"), std::string::npos) << R10UltimoErro();
    EXPECT_FALSE(Global_Library->DBXConnection.isOpen());
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_FALSE(mensagens.messages()[0].text.contains(QStringLiteral("SENHAERRADA123")));
}

TEST_F(Biblioteca, VerificacaoDoRelogioNoModal)
{
    inicia();
    auto log = std::make_shared<rec::Log>();
    Global_Library->DBXConnection.setDriver(std::make_shared<rec::Driver>(log));
    const double servidor = 46360.5; // noon: exact in binary
    rec::Answer a;
    db::ColumnInfo col;
    col.name = QStringLiteral("Data");
    col.type = db::SourceType::DateTime;
    a.columns = {col};
    a.rows = {{db::Variant::fromDate(servidor)}};
    log->answers["SYSDATE"] = a;

    const double segundo = 1.0 / 86400;
    struct Caso {
        const char* nome;
        double local;
        bool abre;
    };
    const Caso casos[] = {
        {"same time", servidor, true},
        {"exactly three hours ahead", servidor + 0.125, true},
        {"exactly three hours behind", servidor - 0.125, true},
        {"three hours and one second ahead", servidor + 0.125 + segundo, false},
        {"three hours and one second behind", servidor - 0.125 - segundo, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.clear();
        biblioteca::SetRelogioLocal([&] { return c.local; });
        QPointer<QWidget> vista;
        ui::ModalAnswerer resposta([&](QWidget& w) {
            vista = &w;
            return 0;
        });
        Ex_F_RMapaRegistroPHV6(0, 1);
        EXPECT_EQ(R10UltimoErro(), nullptr);
        if (c.abre) {
            EXPECT_EQ(resposta.windows(), std::vector<QString>{kTitulo});
            EXPECT_TRUE(mensagens.messages().empty());
        } else {
            EXPECT_TRUE(resposta.windows().empty());
            ASSERT_EQ(mensagens.messages().size(), 1u);
            EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(mensagens.messages()[0].text, "Data/hora do servidor é muito diferente do computador local.");
        }
        // Either way the export destroyed its window.
        EXPECT_FALSE(F_RMapaRegistroPHV6);
        EXPECT_FALSE(vista);
    }

    // Modeless: no clock check, the window stays open.
    biblioteca::SetRelogioLocal([&] { return servidor + 2; });
    mensagens.clear();
    Ex_F_RMapaRegistroPHV6(0, 0);
    EXPECT_EQ(R10UltimoErro(), nullptr);
    for (const auto& m : mensagens.messages()) // the window's own queries find no rows here
        EXPECT_NE(m.text, biblioteca::MensagemRelogio());
    ASSERT_TRUE(F_RMapaRegistroPHV6);
    EXPECT_TRUE(F_RMapaRegistroPHV6->isVisible());

    // The clock query failing is an error of the export; the window it made is gone.
    log->failText = "SYSDATE";
    ui::ModalAnswerer nenhuma([](QWidget&) { return 0; });
    Ex_F_RMapaRegistroPHV6(0, 1);
    EXPECT_NE(R10UltimoErro(), nullptr);
    EXPECT_TRUE(nenhuma.windows().empty());
    EXPECT_FALSE(F_RMapaRegistroPHV6);
}

TEST_F(Biblioteca, DuasChamadasModelessDuasJanelas)
{
    inicia();
    conecta(1);
    Ex_F_RMapaRegistroPHV6(0, 0);
    QPointer<TF_RMapaRegistroPHV6> primeira = F_RMapaRegistroPHV6;
    Ex_F_RMapaRegistroPHV6(0, 0);
    QPointer<TF_RMapaRegistroPHV6> segunda = F_RMapaRegistroPHV6;
    ASSERT_TRUE(primeira && segunda);
    EXPECT_NE(primeira, segunda);
    EXPECT_EQ(janelasVisiveis().size(), 2u);
    EXPECT_TRUE(ui::Application::current()->owns(primeira) && ui::Application::current()->owns(segunda));
    // Each window shows the host's data: the lines of the plant.
    EXPECT_GT(primeira->DBLookupComboBoxLinha->count(), 0);
    EXPECT_EQ(primeira->rgSituacao->ItemIndex(), 2);

    // Sair closes the first one, which is then destroyed; the second stays.
    QTest::mouseClick(primeira->B_Sair, Qt::LeftButton);
    QTRY_VERIFY(!primeira);
    EXPECT_TRUE(segunda && segunda->isVisible());
    EXPECT_TRUE(mensagens.messages().empty());
}

TEST_F(Biblioteca, JanelaComFonteMetricaDoArialETextosQueCabem)
{
    inicia();
    conecta(1);
    Ex_F_RMapaRegistroPHV6(0, 0);
    ASSERT_TRUE(F_RMapaRegistroPHV6);
    QWidget* janela = F_RMapaRegistroPHV6.data();
    // "MS Sans Serif" does not exist here: the windows draw it with Liberation Sans.
    EXPECT_EQ(QFontInfo(janela->font()).family().toStdString(), ui::Application::windowFontFamily().toStdString());
    // Every caption fits its place: a label's text ends before the next control begins, and a
    // radio button or check box shows its whole text.
    const QList<QWidget*> filhos = janela->findChildren<QWidget*>();
    for (QWidget* w : filhos) {
        if (!w->isVisibleTo(janela))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            const QRect texto(l->mapTo(janela, QPoint(0, 0)),
                              QSize(l->fontMetrics().horizontalAdvance(l->text()), l->height()));
            for (QWidget* outro : filhos) {
                if (outro == l || qobject_cast<QLabel*>(outro) || !outro->isVisibleTo(janela) ||
                    outro->isAncestorOf(l) || outro->parentWidget() != l->parentWidget())
                    continue;
                EXPECT_FALSE(texto.intersects(outro->geometry()))
                    << l->text().toStdString() << " runs under " << outro->objectName().toStdString();
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        }
    }
}

} // namespace
