// The host contract: small host programs (a plain C one without Qt, a C++ one with its own
// QApplication, and the r10 janela command) load the built plug-in as real hosts do and run as
// child processes through a table of call sequences. Every row must end normally (no signal, the
// expected exit code, no sanitizer report), with each call's R10UltimoErro as expected and the
// settings' password nowhere in what the host printed.
#include "biblioteca_fixture.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using biblioteca_teste::PlantaDemo;

namespace {

// The password written into most of the settings files. The last check in executa looks for it on
// both streams of every row, so any host output that echoes a connection text must hide it, as the
// "PASSWORD=********" rows expect.
const QByteArray kSenha = "Segredo#42x";

// One row of a table: which child program runs, its extra arguments, the settings file it gets,
// the exit code it must return and the texts its output must contain.
struct Sequencia {
    const char* nome;
    const char* programa;                // "c", "qt" or "r10"
    std::vector<const char*> argumentos; // after the plug-in (hosts) or as given (r10)
    // A name inside the suite's temporary folder, or a path starting with '/' that arquivo passes
    // on unchanged, such as "/dev/zero".
    const char* conexao;                 // the settings file it gets, or nullptr
    int codigo;                          // expected exit code
    std::vector<const char*> esperado;   // lines or parts of lines its output must hold
};

class Hospedeiro : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is created once for the whole suite and removed in TearDownTestSuite. Every
        // row looks its settings file up here by name.
        s_pasta = new QTemporaryDir;
        const QByteArray banco = PlantaDemo::instancia().caminho().toLocal8Bit();
        // This file is never created, so the texts that point to it can be read but the database
        // cannot be opened.
        const QByteArray faltando = QFile::encodeName(s_pasta->filePath(QStringLiteral("nao-existe.db")));
        // The same keys written three ways: CRLF lines here, semicolons next and spaces after
        // that. Each way must parse, and only the CRLF one points to a database that exists.
        escreve("bom",
                "SERVER NAME=" + banco + "\r\nUSER NAME=TAVRO\r\nPASSWORD=" + kSenha + "\r\nDEFAULT COMPANY=1\r\n");
        escreve("ponto-e-virgula",
                "SERVER NAME=" + faltando + ";USER NAME=TAVRO;PASSWORD=" + kSenha + ";DEFAULT COMPANY=1");
        escreve("uma-linha", "SERVER NAME=" + faltando + " USER NAME=TAVRO PASSWORD=" + kSenha + " DEFAULT COMPANY=1");
        escreve("vazio", "");
        escreve("chave-errada", "SERVIDOR=" + banco + "\nUSUARIO=TAVRO\nPASSWORD=" + kSenha + "\n");
        // bounded(1, 256) gives values from 1 to 255, so the block has no NUL byte. The fixed seed
        // 24 writes the same bytes on every run.
        QByteArray binario(4096, '\0');
        QRandomGenerator gerador(24);
        for (char& c : binario)
            c = char(gerador.bounded(1, 256));
        escreve("binario", binario + "\nPASSWORD=" + kSenha + "\n");
        // 10 << 20 is 10485760 bytes of 'x', well past 1 MiB. SERVER NAME and the password come
        // first, so it is the size that must be refused, not a missing key.
        escreve("10mb", "SERVER NAME=" + banco + "\nPASSWORD=" + kSenha + "\n" + QByteArray(10 << 20, 'x'));
    }
    static void TearDownTestSuite()
    {
        delete s_pasta;
        s_pasta = nullptr;
    }

    static void escreve(const char* nome, const QByteArray& texto)
    {
        // The file is opened WriteOnly, so it is written fresh. The ASSERT_EQ below catches a
        // short write by comparing the bytes written with the text's size.
        QFile f(s_pasta->filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(texto), texto.size());
    }

    static QString arquivo(const char* nome)
    {
        if (QByteArray(nome).startsWith('/'))
            return QString::fromLatin1(nome);
        return s_pasta->filePath(QString::fromLatin1(nome));
    }

    // Runs one row as a child process, waits for it to end, then checks its exit and its output.
    // SCOPED_TRACE adds the program and row name to every failure raised inside.
    static void executa(const Sequencia& s)
    {
        SCOPED_TRACE(std::string(s.programa) + " " + s.nome);
        QString programa;
        QStringList args;
        // For r10, each "CONEXAO" argument becomes the settings path. For example,
        // {"janela","--settings","CONEXAO"} with "10mb" runs `janela --settings <folder>/10mb
        // --biblioteca <plug-in>`.
        if (QByteArray(s.programa) == "r10") {
            programa = QStringLiteral(R10_PROGRAMA);
            for (const char* a : s.argumentos)
                args << (QByteArray(a) == "CONEXAO" ? arquivo(s.conexao) : QString::fromUtf8(a));
            args << QStringLiteral("--biblioteca") << QStringLiteral(R10_PLUGIN);
        } else {
            // Each host gets the plug-in path, then the row's name as the sequence to run, then
            // the settings path if the row has one.
            programa =
                QByteArray(s.programa) == "c" ? QStringLiteral(R10_HOSPEDEIRO_C) : QStringLiteral(R10_HOSPEDEIRO_QT);
            args << QStringLiteral(R10_PLUGIN) << QString::fromLatin1(s.nome);
            if (s.conexao)
                args << arquivo(s.conexao);
        }
        QProcess p;
        p.setProgram(programa);
        p.setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the Qt host and r10 create their windows without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In a sanitizer build: what Qt keeps after the plug-in is unloaded cannot be traced back
        // to a module any more, so the child hosts are checked for their exit, not for leaks.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        // Keeps any ASAN_OPTIONS already set and adds detect_leaks=0 after a ':' instead of
        // replacing them.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start();
        ASSERT_TRUE(p.waitForStarted(30000)) << p.errorString().toStdString();
        // The child gets up to 300 seconds. If it runs longer it is killed, but its output is
        // still read so the failure message can show it.
        const bool terminou = p.waitForFinished(300000);
        if (!terminou)
            p.kill();
        const QByteArray saida = p.readAllStandardOutput();
        const QByteArray erros = p.readAllStandardError();
        const std::string tudo = "--- stdout\n" + saida.toStdString() + "--- stderr\n" + erros.toStdString();
        ASSERT_TRUE(terminou) << tudo;
        // A crash caused by a signal is reported separately from a wrong exit code.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal\n" << tudo;
        EXPECT_EQ(p.exitCode(), s.codigo) << tudo;
        for (const char* e : s.esperado)
            EXPECT_TRUE(saida.contains(e) || erros.contains(e)) << "missing: " << e << "\n" << tudo;
        EXPECT_FALSE(saida.contains(kSenha) || erros.contains(kSenha)) << "the password leaked\n" << tudo;
    }

    static QTemporaryDir* s_pasta;
};

QTemporaryDir* Hospedeiro::s_pasta = nullptr;

TEST_F(Hospedeiro, VidaDaBibliotecaEmCadaHospedeiro)
{
    // Rows run one after another, each in a new child process. Rows with the same name run the
    // same sequence in different hosts ("carrega" in both "qt" and "c"). The "c" hosts create no
    // QApplication, so every call there must report that.
    const Sequencia sequencias[] = {
        {"carrega", "qt", {}, nullptr, 0, {"carregada"}},
        {"carrega-descarrega", "qt", {}, nullptr, 0, {"carregada"}},
        {"contrato", "qt", {}, "bom", 0, {"DBSyncXE: OK", "Ex_F_RMapaRegistroPHV6 modal: OK", "LibExit: OK"}},
        {"contrato-dlclose", "qt", {}, "bom", 0, {"DBSyncXE: OK", "Ex_F_RMapaRegistroPHV6 modal: OK", "LibExit: OK"}},
        {"sem-libexit", "qt", {}, "bom", 0, {"Ex_F_RMapaRegistroPHV6 sem modo: OK", "janelas abertas: 1"}},
        {"modeless-apos-libexit",
         "qt",
         {},
         "bom",
         0,
         {"janela antes de LibExit: aberta", "LibExit: OK", "janela depois de LibExit: fechada",
          "Ex_F_RMapaRegistroPHV6 depois de LibExit: A biblioteca já foi finalizada (LibExit)"}},
        {"outra-thread",
         "qt",
         {},
         "bom",
         0,
         {"DBSyncXE na outra thread: A biblioteca só pode ser chamada na thread da interface", "LibExit: OK"}},
        {"carrega", "c", {}, nullptr, 0, {"carregada"}},
        {"sem-aplicacao",
         "c",
         {},
         "bom",
         0,
         {"DBSyncXE: O programa hospedeiro não criou uma QApplication", "SetEmpresa: O programa hospedeiro",
          "Ex_F_RMapaRegistroPHV6 modal: O programa hospedeiro",
          "Ex_F_RMapaRegistroPHV6 sem modo: O programa hospedeiro",
          "LibExit: O programa hospedeiro não criou uma QApplication"}},
        {"sem-aplicacao-dlclose", "c", {}, "bom", 0, {"LibExit: O programa hospedeiro não criou uma QApplication"}},
    };
    for (const Sequencia& s : sequencias)
        executa(s);
}

TEST_F(Hospedeiro, TextosDeConexaoEEmpresas)
{
    // Most rows use the "conexao" sequence and differ only in the settings file, so each file
    // format gets its own error. The last two run r10 janela, which must exit with code 2 for a
    // settings path that is not a regular file or that is larger than 1 MiB.
    const Sequencia sequencias[] = {
        {"conexao",
         "qt",
         {},
         "ponto-e-virgula",
         0,
         {"DBSyncXE: Não foi possível abrir o banco de dados", "PASSWORD=********;DEFAULT COMPANY=1",
          "caixa: Não foi possível abrir o banco de dados"}},
        {"conexao",
         "qt",
         {},
         "uma-linha",
         0,
         {"DBSyncXE: Não foi possível abrir o banco de dados", "PASSWORD=********"}},
        {"conexao",
         "qt",
         {},
         "vazio",
         0,
         {"DBSyncXE: O texto de conexão está vazio: nenhum banco de dados a abrir", "SERVER NAME"}},
        {"conexao", "qt", {}, "chave-errada", 0, {"DBSyncXE: O texto de conexão não informa a chave SERVER NAME"}},
        {"conexao", "qt", {}, "binario", 0, {"DBSyncXE: O texto de conexão não informa a chave SERVER NAME"}},
        {"conexao", "qt", {}, "10mb", 0, {"DBSyncXE: O texto de conexão passa de 1 MiB"}},
        {"empresas",
         "qt",
         {},
         "bom",
         0,
         {"DBSyncXE: OK", "SetEmpresa NaN: SetEmpresa: o código da empresa não é um número finito",
          "SetEmpresa +Inf: SetEmpresa: o código da empresa não é um número finito",
          "SetEmpresa -Inf: SetEmpresa: o código da empresa não é um número finito",
          "SetEmpresa 0: SetEmpresa: código da empresa fora do intervalo de 1 a 9999",
          "SetEmpresa -1: SetEmpresa: código da empresa fora do intervalo de 1 a 9999",
          "SetEmpresa 1e308: SetEmpresa: código da empresa fora do intervalo de 1 a 9999",
          "SetEmpresa 2.5: SetEmpresa: o código da empresa deve ser um número inteiro", "SetEmpresa 1: OK",
          "LibExit: OK"}},
        {"dev-zero", "r10", {"janela", "--settings", "CONEXAO"}, "/dev/zero", 2, {"/dev/zero não é um arquivo comum"}},
        {"10mb", "r10", {"janela", "--settings", "CONEXAO"}, "10mb", 2, {"passa de 1 MiB"}},
    };
    // Each row is checked in full even after an earlier row fails, because executa uses EXPECT for
    // everything after the run has finished.
    for (const Sequencia& s : sequencias)
        executa(s);
}

} // namespace
