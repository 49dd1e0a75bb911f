// The built plug-in as a host meets it: exactly its exports are visible, it loads with dlopen,
// starts up, opens report windows modal and modeless, closes the modeless ones at LibExit, fails
// calls after LibExit with an error instead of a crash, and unloads; and the r10 janela command drives it.
#include "biblioteca_fixture.h"

#include "host/LinhaComando.h"
#include "library/R10RegistroPH.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>

#include <functional>
#include <set>

Comando comandoJanela(); // host/ComandoJanela.cpp

using biblioteca_teste::PlantaDemo;

namespace {

const QString kTitulo = QStringLiteral("R10 - Registro de pH em Meias Carcaças");

// r10 janela in this process, its arguments parsed as the program parses them.
int janela(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const Comando c = comandoJanela();
    return c.executa(Argumentos(c, args), out, err);
}

std::vector<QWidget*> janelasR10()
{
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == kTitulo)
            r.push_back(w);
    return r;
}

// Runs `acao` from the event loop on what `procura` finds, as soon as it finds something.
void quandoAparecer(std::function<QWidget*()> procura, std::function<void(QWidget*)> acao)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, procura, acao] {
        if (QWidget* w = procura()) {
            t->stop();
            t->deleteLater();
            acao(w);
        }
    });
    t->start();
}

QWidget* umaJanelaR10()
{
    const auto j = janelasR10();
    return j.empty() ? nullptr : j.front();
}

// A person presses Sair on the report window.
void clicaSair(QWidget* janela)
{
    auto* sair = janela->findChild<QToolButton*>(QStringLiteral("B_Sair"));
    ASSERT_NE(sair, nullptr);
    QTest::mouseClick(sair, Qt::LeftButton);
}

QWidget* caixaDeMensagem() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

TEST(Plugin, ExportaApenasAsQuatroFuncoesEOErro)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(R10_PLUGIN)});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    std::set<std::string> nomes;
    for (const QByteArray& linha : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> partes = linha.simplified().split(' ');
        if (partes.size() == 3)
            nomes.insert(partes[2].toStdString() + " " + partes[1].toStdString());
    }
    EXPECT_EQ(nomes, (std::set<std::string>{"DBSyncXE T", "Ex_F_RMapaRegistroPHV6 T", "LibExit T", "R10UltimoErro T",
                                            "SetEmpresa T"}));
}

TEST(Plugin, HospedeiroCarregaChamaEDescarrega)
{
    void* h = dlopen(R10_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(int32_t, int32_t, const char*)>(dlsym(h, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<void (*)(double)>(dlsym(h, "SetEmpresa"));
    auto abre = reinterpret_cast<void (*)(int32_t, uint8_t)>(dlsym(h, "Ex_F_RMapaRegistroPHV6"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(h, "LibExit"));
    auto ultimoErro = reinterpret_cast<const char* (*)()>(dlsym(h, "R10UltimoErro"));
    ASSERT_TRUE(dbSync && setEmpresa && abre && libExit && ultimoErro);

    const std::string texto = PlantaDemo::instancia().textoConexao(1);
    dbSync(0, 0, texto.c_str());
    ASSERT_EQ(ultimoErro(), nullptr) << ultimoErro();
    setEmpresa(2);
    EXPECT_EQ(ultimoErro(), nullptr);

    abre(0, 0); // modeless: returns with the window open
    EXPECT_EQ(ultimoErro(), nullptr);
    ASSERT_EQ(janelasR10().size(), 1u);
    QPointer<QWidget> modeless = janelasR10().front();

    quandoAparecer(
        [&]() -> QWidget* {
            for (QWidget* w : janelasR10())
                if (w != modeless)
                    return w;
            return nullptr;
        },
        clicaSair);
    abre(0, 1); // modal: returns when the window has closed
    EXPECT_EQ(ultimoErro(), nullptr);
    EXPECT_EQ(janelasR10().size(), 1u);

    libExit();
    EXPECT_EQ(ultimoErro(), nullptr);
    EXPECT_FALSE(modeless); // LibExit closed it: it would use the data module LibExit destroys

    // A second LibExit: an error box and an error for the host, no crash.
    quandoAparecer(caixaDeMensagem, [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    libExit();
    ASSERT_NE(ultimoErro(), nullptr);
    EXPECT_NE(std::string(ultimoErro()).find("LibExit"), std::string::npos);

    EXPECT_EQ(dlclose(h), 0);
    EXPECT_EQ(dlopen(R10_PLUGIN, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
}

TEST(Plugin, ComandoJanelaModalEModeless)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("conexao.txt"));
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(PlantaDemo::instancia().textoConexao(1)));
    f.close();
    const QStringList base = {QStringLiteral("--settings"), settings, QStringLiteral("--biblioteca"),
                              QStringLiteral(R10_PLUGIN)};

    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    quandoAparecer(umaJanelaR10, clicaSair);
    EXPECT_EQ(janela(base, out, err), 0) << erros.toStdString();
    EXPECT_TRUE(janelasR10().empty());

    // Modeless: the host's panel opens a second window, then the user leaves.
    auto painel = []() -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("R10 - programa hospedeiro"))
                return w;
        return nullptr;
    };
    quandoAparecer([&]() -> QWidget* { return janelasR10().size() == 1 && painel() ? painel() : nullptr; },
                   [&](QWidget* p) {
                       QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("abrirOutra")), Qt::LeftButton);
                       quandoAparecer([&]() -> QWidget* { return janelasR10().size() == 2 ? painel() : nullptr; },
                                      [](QWidget* p2) {
                                          QTest::mouseClick(p2->findChild<QPushButton*>(QStringLiteral("sair")),
                                                            Qt::LeftButton);
                                      });
                   });
    EXPECT_EQ(janela(base + QStringList{QStringLiteral("--modeless")}, out, err), 0) << erros.toStdString();
    EXPECT_TRUE(janelasR10().empty()); // LibExit took the windows left open

    // A settings text for a database that does not exist: the error reaches the command.
    QFile g(settings);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("SERVER NAME=" + QFile::encodeName(dir.filePath(QStringLiteral("nao-existe.db"))) + "\n");
    g.close();
    quandoAparecer(caixaDeMensagem, [](QWidget* w) { static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(janela(base, out, err), 1);
    EXPECT_TRUE(erros.contains(QStringLiteral("DBSyncXE"))) << erros.toStdString();
}

} // namespace
