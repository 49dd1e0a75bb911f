// The installed r10 as a plant's IT meets it: `cmake --install` into a temporary prefix that is
// then moved, and the Debian package made by cpack. The installed program runs with the build
// tree out of reach (hidden behind an empty folder when the system allows a private mount) and
// HOME in a temporary folder: it writes the PDF of the demo plant, keeps the demo database in
// the user's data folder, and finds its plug-in beside itself; a host loads the moved plug-in.
#include "data/Configuracao.h"
#include "library/R10RegistroPH.h"
#include "platform/plantdb/demo_plant.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <set>

namespace {

const QString kBuild = QStringLiteral(R10_BINARY_DIR);

struct Saida {
    int code = -1;
    QString out, err;
};

Saida roda(const QString& programa, const QStringList& args, const QString& pastaTrabalho = {},
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!pastaTrabalho.isEmpty())
        p.setWorkingDirectory(pastaTrabalho);
    p.start(programa, args);
    p.waitForFinished(300000);
    Saida s;
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -100 - p.error();
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

// For the tools whose output is read here: their untranslated messages (under pt_BR readelf
// writes "soname da biblioteca").
QProcessEnvironment ambienteC()
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return e;
}

// Whether a private mount namespace can hide the build tree (root in a container, or user
// namespaces allowed).
bool podeOcultar()
{
    static const bool pode = roda(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}).code == 0;
    return pode;
}

// The environment of a user at a plant: HOME given, nothing of r10's settings, Brazilian zone
// and locale, no display.
QProcessEnvironment ambienteUsuario(const QString& home)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& v : e.keys())
        if (v.startsWith(QStringLiteral("R10_")) || v.startsWith(QStringLiteral("XDG_")))
            e.remove(v);
    e.remove(QStringLiteral("DISPLAY"));
    e.insert(QStringLiteral("HOME"), home);
    e.insert(QStringLiteral("TZ"), QStringLiteral("America/Sao_Paulo"));
    e.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    e.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

// Runs an installed program as a user, from `pasta`, with the build tree hidden when possible.
Saida rodaInstalado(const QString& programa, const QStringList& args, const QString& home, const QString& pasta)
{
    if (!podeOcultar())
        return roda(programa, args, pasta, ambienteUsuario(home));
    return roda(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount -t tmpfs vazio \"$0\" && exec \"$@\""), kBuild, programa} +
                    args,
                pasta, ambienteUsuario(home));
}

// Every file under `raiz`, relative to it, links included.
std::set<QString> arquivos(const QString& raiz)
{
    std::set<QString> r;
    QDirIterator it(raiz, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        r.insert(QDir(raiz).relativeFilePath(it.next()));
    return r;
}

QString caminho(const char* pasta, const char* arquivo)
{
    return QDir::cleanPath(QString::fromUtf8(pasta) + u'/' + QString::fromUtf8(arquivo));
}

// What an installation holds, relative to its prefix; `etc` is where the settings example goes
// (under the prefix, or /etc for the package). The -dev files only with `dev`.
std::set<QString> arquivosEsperados(const QString& etc = QStringLiteral("etc"), bool dev = true)
{
    std::set<QString> r = {
        caminho(R10_DIR_BIN, "r10"),
        caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so"),
        caminho(R10_DIR_DADOS, "oracle/01_schemas.sql"),
        caminho(R10_DIR_DADOS, "oracle/02_tables.sql"),
        caminho(R10_DIR_DADOS, "oracle/03_grants.sql"),
        caminho(R10_DIR_DADOS, "oracle/tavro_clausula_in.sql"),
        caminho(R10_DIR_DATAROOT, "doc/r10/guia.md.gz"),
        caminho(R10_DIR_DATAROOT, "doc/r10/plant_database.md"),
        caminho(R10_DIR_DATAROOT, "doc/r10/copyright"),
        caminho(R10_DIR_DATAROOT, "doc/r10/changelog.gz"),
        caminho(R10_DIR_DATAROOT, "bash-completion/completions/r10"),
        caminho(R10_DIR_DATAROOT, "applications/r10.desktop"),
        caminho(R10_DIR_DATAROOT, "icons/hicolor/scalable/apps/r10.svg"),
        caminho(R10_DIR_DATAROOT, "lintian/overrides/r10"),
        etc + QStringLiteral("/r10/r10.ini"),
    };
    if (dev) {
        for (const char* f : {"doc/r10-dev/copyright", "doc/r10-dev/changelog.gz", "pkgconfig/r10.pc",
                              "cmake/r10/r10-config.cmake", "cmake/r10/r10-config-version.cmake"})
            r.insert(caminho(R10_DIR_DATAROOT, f));
        r.insert(caminho(R10_DIR_INCLUDE, "R10RegistroPH.h"));
    }
    if (R10_COM_MAN)
        r.insert(caminho(R10_DIR_MAN, "man1/r10.1.gz"));
    return r;
}

// The PDF's page count and text (poppler's tools).
int paginas(const QString& pdf)
{
    const Saida info = roda(QStringLiteral("pdfinfo"), {pdf}, {}, ambienteC());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString textoPdf(const QString& pdf)
{
    return roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out;
}

// r10 pdf of the demo plant from an installed tree: the PDF is whole, and the demo database is
// made on first use in the user's data folder, not beside the program.
void confereDemo(const QString& prefixo, const QString& home, const QString& pasta)
{
    const QString r10 = prefixo + u'/' + caminho(R10_DIR_BIN, "r10");
    const QString pdf = pasta + QStringLiteral("/R10.pdf");
    const Saida s = rodaInstalado(r10, {QStringLiteral("pdf"), QStringLiteral("-o"), pdf}, home, pasta);
    ASSERT_EQ(s.code, 0) << qPrintable(s.err);
    const QString banco = home + QStringLiteral("/.local/share/r10/r10-demo.db");
    EXPECT_TRUE(QFileInfo(banco).isFile()) << qPrintable(s.err);
    EXPECT_TRUE(s.err.contains(banco)) << "the first run tells where it builds the demo: " << qPrintable(s.err);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(r10).path() + QStringLiteral("/r10-demo.db")));
    EXPECT_GT(paginas(pdf), 0);
    EXPECT_TRUE(textoPdf(pdf).contains(QStringLiteral("Registro de pH"))) << "no report text in " << qPrintable(pdf);

    // The second run opens the same database.
    QFile::remove(pdf);
    const Saida de_novo = rodaInstalado(r10, {QStringLiteral("pdf"), QStringLiteral("-o"), pdf}, home, pasta);
    ASSERT_EQ(de_novo.code, 0) << qPrintable(de_novo.err);
    EXPECT_FALSE(de_novo.err.contains(banco)) << qPrintable(de_novo.err);
    EXPECT_GT(paginas(pdf), 0);
}

// One installation into a temporary prefix, moved to another folder, for the whole suite.
class Instalacao : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_dir->isValid());
        const QString primeiro = s_dir->filePath(QStringLiteral("primeiro"));
        const Saida s = roda(QStringLiteral(R10_CMAKE),
                             {QStringLiteral("--install"), kBuild, QStringLiteral("--prefix"), primeiro});
        ASSERT_EQ(s.code, 0) << qPrintable(s.out + s.err);
        s_prefixo = s_dir->filePath(QStringLiteral("movido/para cá"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(s_prefixo).path()));
        ASSERT_TRUE(QDir().rename(primeiro, s_prefixo));
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString pastaNova(const QString& nome)
    {
        const QString p = s_dir->filePath(nome);
        EXPECT_TRUE(QDir().mkpath(p));
        return p;
    }

    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline QString s_prefixo;
};

TEST_F(Instalacao, ArquivosDaArvoreSemCaminhoDoBuild)
{
    ASSERT_FALSE(s_prefixo.isEmpty());
    EXPECT_EQ(arquivos(s_prefixo), arquivosEsperados());

    // Nothing tells the loader to look in the build tree: no RPATH/RUNPATH at all (the program
    // and the plug-in link no shared library of this project).
    for (const char* f : {"r10", "plugin"}) {
        const QString arquivo = f == std::string("r10")
                                    ? s_prefixo + u'/' + caminho(R10_DIR_BIN, "r10")
                                    : s_prefixo + u'/' + caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so");
        const Saida d = roda(QStringLiteral("readelf"), {QStringLiteral("-d"), arquivo}, {}, ambienteC());
        ASSERT_EQ(d.code, 0) << qPrintable(d.err);
        EXPECT_FALSE(d.out.contains(QStringLiteral("RPATH")) || d.out.contains(QStringLiteral("RUNPATH")))
            << qPrintable(d.out);
    }
    const Saida so = roda(QStringLiteral("readelf"),
                          {QStringLiteral("-d"), s_prefixo + u'/' + caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so")},
                          {}, ambienteC());
    EXPECT_TRUE(so.out.contains(QStringLiteral("Library soname: [libr10_registro_ph.so]"))) << qPrintable(so.out);

    // The moved program tells its version; the completion is r10's.
    const Saida v = rodaInstalado(s_prefixo + u'/' + caminho(R10_DIR_BIN, "r10"), {QStringLiteral("--version")},
                                  s_dir->path(), s_dir->path());
    EXPECT_EQ(v.code, 0) << qPrintable(v.err);
    EXPECT_TRUE(v.out.contains(QStringLiteral(R10_VERSAO_PROJETO))) << qPrintable(v.out);
    QFile completar(s_prefixo + u'/' + caminho(R10_DIR_DATAROOT, "bash-completion/completions/r10"));
    ASSERT_TRUE(completar.open(QIODevice::ReadOnly));
    EXPECT_TRUE(completar.readAll().contains("complete ")) << "a bash completion script";
}

// The manual page: every section once, each command's options, and as man shows it, under C
// and under pt_BR, no warning of roff and no line past 80 columns.
TEST_F(Instalacao, ManualComAsSecoesSemAvisosEm80Colunas)
{
    if (!R10_COM_MAN)
        GTEST_SKIP() << "no manual page in this build";
    const QString pagina = s_prefixo + u'/' + caminho(R10_DIR_MAN, "man1/r10.1.gz");
    const Saida fonte = roda(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\""), pagina});
    ASSERT_EQ(fonte.code, 0) << qPrintable(fonte.err);
    EXPECT_TRUE(fonte.out.startsWith(QStringLiteral(".TH R10 1 "))) << qPrintable(fonte.out.left(200));
    for (const char* secao : {"NOME", "SINOPSE", "DESCRIÇÃO", "OPÇÕES", "STATUS DE SAÍDA", "ARQUIVOS", "AMBIENTE",
                              "EXEMPLOS", "VEJA TAMBÉM"})
        EXPECT_EQ(fonte.out.count(QStringLiteral("\n.SH %1\n").arg(QString::fromUtf8(secao))), 1) << secao;
    EXPECT_TRUE(fonte.out.contains(QStringLiteral(".SS \"r10 qualidade\"")) &&
                fonte.out.contains(QStringLiteral("\\-\\-assinatura\\-ultima\\-pagina")))
        << "each command's options";
    // Exit code 3 is given by some commands only, and the manual says which.
    const qsizetype codigo3 = fonte.out.indexOf(QStringLiteral("\n.B 3\n"));
    ASSERT_GE(codigo3, 0);
    const QString comandos3 = fonte.out.mid(codigo3).section(u'\n', 3, 4);
    EXPECT_TRUE(comandos3.contains(QStringLiteral("pdf")) && comandos3.contains(QStringLiteral("arquivo")) &&
                !comandos3.contains(QStringLiteral("sql")) && !comandos3.contains(QStringLiteral("demo\\-db")))
        << qPrintable(comandos3);

    for (const char* idioma : {"C", "pt_BR.UTF-8"}) {
        SCOPED_TRACE(idioma);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(idioma));
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(idioma));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
        const Saida man =
            roda(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), pagina}, {}, env);
        EXPECT_EQ(man.code, 0);
        EXPECT_EQ(man.err, QString()) << "roff's warnings";
        EXPECT_TRUE(man.out.contains(QStringLiteral("STATUS DE SA"))) << qPrintable(man.out.left(300));
        for (const QString& linha : man.out.split(u'\n'))
            EXPECT_LE(linha.size(), 80) << qPrintable(linha);
    }
}

TEST_F(Instalacao, PdfDoPrefixoMovidoComBancoNaPastaDoUsuario)
{
    ASSERT_FALSE(s_prefixo.isEmpty());
    confereDemo(s_prefixo, pastaNova(QStringLiteral("casa")), pastaNova(QStringLiteral("trabalho")));
}

// r10 janela looks for the plug-in in the installed tree it runs from: a tree whose plug-in
// cannot be loaded makes it name that file.
TEST_F(Instalacao, JanelaProcuraOPluginNaArvoreInstalada)
{
    ASSERT_FALSE(s_prefixo.isEmpty());
    const QString outra = s_dir->filePath(QStringLiteral("outra"));
    const QString r10 = outra + u'/' + caminho(R10_DIR_BIN, "r10");
    const QString plugin = outra + u'/' + caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(r10).path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(plugin).path()));
    ASSERT_TRUE(QFile::copy(s_prefixo + u'/' + caminho(R10_DIR_BIN, "r10"), r10));
    QFile vazio(plugin);
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();

    // The demo database of this user exists already, so the command goes straight to loading.
    const QString home = pastaNova(QStringLiteral("casa-janela"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/share/r10")));
    plantdb::DemoOptions o;
    o.heads = 20;
    o.rolePassword = TConfiguracaoLibrary::Padrao().SenhaRole;
    plantdb::buildDemoPlant(home + QStringLiteral("/.local/share/r10/r10-demo.db"), o);

    const Saida s = rodaInstalado(r10, {QStringLiteral("janela")}, home, pastaNova(QStringLiteral("trabalho-janela")));
    EXPECT_EQ(s.code, 1);
    EXPECT_TRUE(s.err.contains(QStringLiteral("não foi possível carregar ") + plugin)) << qPrintable(s.err);
}

// A host loads the moved plug-in by its path and runs a session on a demo plant.
TEST_F(Instalacao, HospedeiroCarregaOPluginMovido)
{
    ASSERT_FALSE(s_prefixo.isEmpty());
    const QString banco = s_dir->filePath(QStringLiteral("planta.db"));
    plantdb::DemoOptions o;
    o.heads = 20;
    o.rolePassword = TConfiguracaoLibrary::Padrao().SenhaRole;
    plantdb::buildDemoPlant(banco, o);

    const QByteArray plugin = QFile::encodeName(s_prefixo + u'/' + caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so"));
    void* h = dlopen(plugin.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(int32_t, int32_t, const char*)>(dlsym(h, "DBSyncXE"));
    auto setEmpresa = reinterpret_cast<void (*)(double)>(dlsym(h, "SetEmpresa"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(h, "LibExit"));
    auto ultimoErro = reinterpret_cast<const char* (*)()>(dlsym(h, "R10UltimoErro"));
    ASSERT_TRUE(dbSync && setEmpresa && libExit && ultimoErro);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(dbSync), &info), 0);
    EXPECT_EQ(QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath(),
              QFileInfo(QFile::decodeName(plugin)).canonicalFilePath());

    const QByteArray texto = "SERVER NAME=" + QFile::encodeName(banco) + "\r\nUSER NAME=TAVRO\r\nDEFAULT COMPANY=1\r\n";
    dbSync(0, 0, texto.constData());
    EXPECT_EQ(ultimoErro(), nullptr) << ultimoErro();
    setEmpresa(2);
    EXPECT_EQ(ultimoErro(), nullptr) << ultimoErro();
    libExit();
    EXPECT_EQ(ultimoErro(), nullptr) << ultimoErro();
    EXPECT_EQ(dlclose(h), 0);
}

// A host program written in C builds against the installed -dev files (pkg-config, or CMake's
// find_package) and loads the plug-in from the folder they name, in the moved tree: every export
// answers (without a QApplication each says so), as hospedeiro_c reports them.
TEST_F(Instalacao, HospedeiroCCompiladoPeloPkgConfigEPeloCMake)
{
#if defined(__SANITIZE_ADDRESS__)
    // A host built as a plant builds it, without the sanitizer, cannot load a sanitized plug-in
    // (the sanitizer's runtime must come first); the package check builds and runs it for real.
    GTEST_SKIP() << "plug-in built with the sanitizer";
#endif
    ASSERT_FALSE(s_prefixo.isEmpty());
    // pkg-config's flags are words for the shell: the tree is reached through a link without the
    // space of its folder's name.
    const QString ligacao = s_dir->filePath(QStringLiteral("ligacao"));
    ASSERT_TRUE(QFile::link(s_prefixo, ligacao));
    const QString fonte = QStringLiteral(R10_FONTE "/tests/library/hospedeiro_c.c");
    const QString pasta = pastaNova(QStringLiteral("hospedeiro"));
    const QString pluginMovido =
        QFileInfo(s_prefixo + u'/' + caminho(R10_DIR_PLUGIN, "libr10_registro_ph.so")).canonicalFilePath();

    auto confereHospedeiro = [&](const QString& programa, const QString& plugin) {
        EXPECT_EQ(QFileInfo(plugin).canonicalFilePath(), pluginMovido) << qPrintable(plugin);
        const Saida h = roda(programa, {plugin, QStringLiteral("sem-aplicacao")}, pasta, ambienteC());
        EXPECT_EQ(h.code, 0) << qPrintable(h.out + h.err);
        EXPECT_TRUE(h.out.startsWith(QStringLiteral("carregada\nDBSyncXE: "))) << qPrintable(h.out);
        EXPECT_TRUE(h.out.contains(QStringLiteral("\nLibExit: "))) << qPrintable(h.out);
    };

    QProcessEnvironment env = ambienteC();
    env.insert(QStringLiteral("PKG_CONFIG_PATH"), ligacao + u'/' + caminho(R10_DIR_DATAROOT, "pkgconfig"));
    const Saida pkg =
        roda(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("cc $(pkg-config --cflags r10) \"$0\" -o hospedeiro -ldl && "
                             "printf '%s/libr10_registro_ph.so' \"$(pkg-config --variable=plugindir r10)\""),
              fonte},
             pasta, env);
    ASSERT_EQ(pkg.code, 0) << qPrintable(pkg.out + pkg.err);
    confereHospedeiro(pasta + QStringLiteral("/hospedeiro"), pkg.out);

    const QString projeto = pastaNova(QStringLiteral("hospedeiro-cmake"));
    QFile lista(projeto + QStringLiteral("/CMakeLists.txt"));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write("cmake_minimum_required(VERSION 3.25)\nproject(hospedeiro C)\nfind_package(r10 REQUIRED)\n"
                "add_executable(hospedeiro " +
                QFile::encodeName(fonte) +
                ")\ntarget_link_libraries(hospedeiro PRIVATE r10::cabecalho ${CMAKE_DL_LIBS})\n"
                "file(WRITE ${CMAKE_BINARY_DIR}/plugin.txt \"${R10_PLUGIN}\")\n");
    lista.close();
    const QString build = projeto + QStringLiteral("/build");
    const Saida configura = roda(QStringLiteral(R10_CMAKE),
                                 {QStringLiteral("-S"), projeto, QStringLiteral("-B"), build,
                                  QStringLiteral("-DCMAKE_PREFIX_PATH=") + s_prefixo},
                                 {}, env);
    ASSERT_EQ(configura.code, 0) << qPrintable(configura.out + configura.err);
    const Saida compila = roda(QStringLiteral(R10_CMAKE), {QStringLiteral("--build"), build}, {}, env);
    ASSERT_EQ(compila.code, 0) << qPrintable(compila.out + compila.err);
    QFile plugin(build + QStringLiteral("/plugin.txt"));
    ASSERT_TRUE(plugin.open(QIODevice::ReadOnly));
    confereHospedeiro(build + QStringLiteral("/hospedeiro"), QString::fromUtf8(plugin.readAll()));
}

// The version grows with every commit, in Debian's order (a later build installs over an earlier
// one as an upgrade), and this build is the version of its checkout.
TEST(Versao, CresceACadaCommit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto versao = [](const QString& fonte, const QStringList& extra = {}) {
        const Saida s = roda(QStringLiteral(R10_CMAKE),
                             extra + QStringList{QStringLiteral("-DR10_FONTE=") + fonte, QStringLiteral("-P"),
                                                 QStringLiteral(R10_FONTE "/cmake/Versao.cmake")});
        EXPECT_EQ(s.code, 0) << qPrintable(s.err);
        return s.out.trimmed();
    };
    auto maior = [](const QString& a, const QString& b) {
        return roda(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), a, QStringLiteral("gt"), b}).code ==
               0;
    };
    EXPECT_EQ(versao(QStringLiteral(R10_FONTE)), QStringLiteral(R10_VERSAO_PROJETO));

    // A new history: each commit a later version, 0.1.9 before 0.1.10.
    const QString repo = dir.filePath(QStringLiteral("repo"));
    ASSERT_TRUE(QDir().mkpath(repo));
    QProcessEnvironment env = ambienteC();
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"})
        env.insert(QString::fromLatin1(v), QStringLiteral("Teste"));
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"})
        env.insert(QString::fromLatin1(v), QStringLiteral("teste@planta.invalid"));
    ASSERT_EQ(roda(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), repo}, {}, env).code, 0);
    EXPECT_EQ(versao(repo), QStringLiteral("0.1.0")) << "no commit yet";
    QString anterior;
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(roda(QStringLiteral("git"),
                       {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                        QStringLiteral("-m"), QStringLiteral("commit %1").arg(i)},
                       repo, env)
                      .code,
                  0);
        const QString atual = versao(repo);
        EXPECT_EQ(atual, QStringLiteral("0.1.%1").arg(i));
        if (!anterior.isEmpty()) {
            EXPECT_TRUE(maior(atual, anterior)) << qPrintable(atual) << " > " << qPrintable(anterior);
        }
        anterior = atual;
    }

    // A source tree without history takes the count it is given.
    const QString semGit = dir.filePath(QStringLiteral("sem-git"));
    ASSERT_TRUE(QDir().mkpath(semGit));
    EXPECT_EQ(versao(semGit, {QStringLiteral("-DR10_REVISAO=240")}), QStringLiteral("0.1.240"));
}

// The Debian packages: their control fields, Depends from the shared libraries, their files
// under /usr (and the settings example in /etc), the version of this build, and the demo from
// the files extracted into a clean folder.
TEST(Pacote, DebComDependenciasArquivosEDemo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Saida c = roda(QStringLiteral(R10_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          kBuild + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), dir.path()});
    ASSERT_EQ(c.code, 0) << qPrintable(c.out + c.err);
    const QString arquitetura = roda(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    auto arquivoDeb = [&](const char* pacote, const QString& arq) {
        return dir.filePath(
            QStringLiteral("%1_%2_%3.deb").arg(QString::fromLatin1(pacote), QStringLiteral(R10_VERSAO_PROJETO), arq));
    };
    // The -dev files are the same on every architecture.
    const QString deb = arquivoDeb("r10", arquitetura), debDev = arquivoDeb("r10-dev", QStringLiteral("all"));
    ASSERT_TRUE(QFileInfo(deb).isFile()) << qPrintable(c.out);
    ASSERT_TRUE(QFileInfo(debDev).isFile()) << qPrintable(c.out);

    auto campo = [&](const QString& arquivo, const char* nome) {
        return roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), arquivo, QString::fromLatin1(nome)})
            .out.trimmed();
    };
    EXPECT_EQ(campo(deb, "Package"), QStringLiteral("r10"));
    EXPECT_EQ(campo(debDev, "Package"), QStringLiteral("r10-dev"));
    for (const QString& d : {deb, debDev}) {
        EXPECT_EQ(campo(d, "Version"), QStringLiteral(R10_VERSAO_PROJETO));
        EXPECT_EQ(campo(d, "Architecture"), d == deb ? arquitetura : QStringLiteral("all"));
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^.+ <[^ >]+@[^ >]+>$")).match(campo(d, "Maintainer")).hasMatch())
            << qPrintable(campo(d, "Maintainer"));
        // Debian's policy: the synopsis does not start with the package's name, and every line
        // of the extended description fits 80 columns.
        const QString descricao = campo(d, "Description");
        EXPECT_FALSE(descricao.startsWith(QStringLiteral("r10"), Qt::CaseInsensitive)) << qPrintable(descricao);
        for (const QString& linha : descricao.split(u'\n'))
            EXPECT_LE(linha.size(), 80) << qPrintable(linha);
    }
    EXPECT_EQ(campo(debDev, "Depends"), QStringLiteral("r10 (= %1)").arg(QStringLiteral(R10_VERSAO_PROJETO)));
    const QString descricao = campo(deb, "Description");
    EXPECT_TRUE(descricao.contains(QStringLiteral("Registro de pH em Meias Carcaças"))) << qPrintable(descricao);
    EXPECT_TRUE(descricao.contains(QStringLiteral("The report library"))) << qPrintable(descricao);
    EXPECT_EQ(descricao.contains(QStringLiteral("não tem o driver Oracle")), !R10_COM_ORACLE) << qPrintable(descricao);

    // Depends: the packages of the libraries the program and the plug-in link, with versions.
    std::set<QString> pacotes;
    for (const QString& d : campo(deb, "Depends").split(u',', Qt::SkipEmptyParts))
        pacotes.insert(d.trimmed().section(u' ', 0, 0));
    std::set<QString> esperados = {QStringLiteral("libc6"),          QStringLiteral("libstdc++6"),
                                   QStringLiteral("libqt6core6"),    QStringLiteral("libqt6gui6"),
                                   QStringLiteral("libqt6widgets6"), QStringLiteral("libqt6printsupport6"),
                                   QStringLiteral("libsqlite3-0"),   QStringLiteral("fonts-liberation")};
    if (R10_COM_ORACLE)
        esperados.insert(QStringLiteral("libodpic4"));
    for (const QString& p : esperados)
        EXPECT_TRUE(pacotes.count(p)) << "Depends lacks " << qPrintable(p) << ": " << qPrintable(campo(deb, "Depends"));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("libqt6core6 \\(>= 6[.0-9]*\\)")).match(campo(deb, "Depends")).hasMatch())
        << qPrintable(campo(deb, "Depends"));
    EXPECT_EQ(pacotes.count(QStringLiteral("libodpic4")), R10_COM_ORACLE ? 1u : 0u);

    // The settings example is a conffile; no maintainer script (the plug-in's folder is private:
    // nothing for ldconfig to do).
    const QString controle = dir.filePath(QStringLiteral("controle"));
    ASSERT_EQ(roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), deb, controle}).code, 0);
    QFile conffiles(controle + QStringLiteral("/conffiles"));
    ASSERT_TRUE(conffiles.open(QIODevice::ReadOnly));
    EXPECT_EQ(conffiles.readAll(), QByteArray("/etc/r10/r10.ini\n"));
    for (const char* script : {"preinst", "postinst", "prerm", "postrm"})
        EXPECT_FALSE(QFileInfo::exists(controle + u'/' + QString::fromLatin1(script))) << script;

    // The files, under /usr and /etc, as the installation lays them out.
    const QString extraido = dir.filePath(QStringLiteral("raiz"));
    for (const QString& d : {deb, debDev}) {
        const Saida x = roda(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), d, extraido});
        ASSERT_EQ(x.code, 0) << qPrintable(x.err);
    }
    std::set<QString> esperadosRaiz;
    for (const QString& f : arquivosEsperados(QStringLiteral("../etc")))
        esperadosRaiz.insert(QDir::cleanPath(QStringLiteral("usr/") + f));
    EXPECT_EQ(arquivos(extraido), esperadosRaiz);

    // The changelog made from the history starts with this version.
    const Saida changelog = roda(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | head -n 1"),
                                                        extraido + QStringLiteral("/usr/share/doc/r10/changelog.gz")});
    EXPECT_TRUE(changelog.out.startsWith(QStringLiteral("r10 (%1) ").arg(QStringLiteral(R10_VERSAO_PROJETO))))
        << qPrintable(changelog.out);

    const QString home = dir.filePath(QStringLiteral("casa"));
    const QString trabalho = dir.filePath(QStringLiteral("trabalho"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(trabalho));
    confereDemo(extraido + QStringLiteral("/usr"), home, trabalho);
}

} // namespace
