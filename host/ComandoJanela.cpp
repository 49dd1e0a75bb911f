// r10 janela: opens the R10 window for a person, as the plant system does it. The command loads
// the report library (libr10_registro_ph.so) with dlopen, resolves its four exports, hands it
// the connection settings and the company, opens the report window, and calls LibExit before
// unloading it. Modal: returns when the user closes the window. Modeless: a small panel of this
// program keeps the event loop running and opens further report windows on request.
#include "LinhaComando.h"
#include "SessaoComando.h"

#include "data/Configuracao.h"
#include "data/Instalacao.h"
#include "data/TextoConexao.h"
#include "library/R10RegistroPH.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <optional>

namespace {

using TDBSyncXE = void R10_CONVENCAO (*)(int32_t, int32_t, const char*);
using TSetEmpresa = void R10_CONVENCAO (*)(double);
using TEx_F_RMapaRegistroPHV6 = void R10_CONVENCAO (*)(int32_t, uint8_t);
using TLibExit = void R10_CONVENCAO (*)();
using TR10UltimoErro = const char* R10_CONVENCAO (*)();

// The library beside the program, in the plug-in folder of an installed tree, or where the
// build puts it.
QString bibliotecaPadrao()
{
    const QString pasta = QCoreApplication::applicationDirPath();
    const QString ao_lado = pasta + QStringLiteral("/libr10_registro_ph.so");
    if (QFileInfo::exists(ao_lado))
        return ao_lado;
    if (const QString instalada = instalacao::caminhoPlugin(); !instalada.isEmpty())
        return instalada;
    return pasta + QStringLiteral("/../library/libr10_registro_ph.so");
}

// The settings text of an embedded database: `banco`, or the configured one (the demo database
// built on first use, any other configured name must exist).
QByteArray textoBancoEmbutido(const QString& banco, QTextStream& err)
{
    const TConfiguracaoLibrary config = configuracaoDoBanco(banco);
    preparaBanco(config, err);
    return "SERVER NAME=" + config.Database.toLocal8Bit() + "\r\nUSER NAME=" + config.UserName.toLocal8Bit() +
           "\r\nPASSWORD=" + config.Password.toLocal8Bit() + "\r\nDEFAULT COMPANY=1\r\n";
}

// The plug-in opened with dlopen: its handle, closed with dlclose when this goes.
class PluginCarregado {
public:
    explicit PluginCarregado(const QString& caminho)
        : m_handle(dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL))
    {
    }
    ~PluginCarregado()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    PluginCarregado(const PluginCarregado&) = delete;
    PluginCarregado& operator=(const PluginCarregado&) = delete;

    bool carregada() const { return m_handle != nullptr; }
    template <typename F> F funcao(const char* nome) const { return reinterpret_cast<F>(dlsym(m_handle, nome)); }

private:
    void* m_handle;
};

const Opcao kConfiguracao{
    .nomes = {QStringLiteral("configuracao")},
    .valor = QStringLiteral("ARQUIVO"),
    .descricao = QStringLiteral("texto de conexão entregue a DBSyncXE: linhas NOME=VALOR com SERVER NAME,\n"
                                "USER NAME, PASSWORD e DEFAULT COMPANY"),
    .apelidos = {QStringLiteral("settings")},
    .completa = Completa::Arquivo};
const Opcao kNaoModal{.nomes = {QStringLiteral("nao-modal")},
                      .descricao =
                          QStringLiteral("abre a janela sem modo; um painel deste programa abre outras e encerra"),
                      .apelidos = {QStringLiteral("modeless")}};
const Opcao kBiblioteca{
    .nomes = {QStringLiteral("biblioteca")},
    .valor = QStringLiteral("ARQUIVO.so"),
    .descricao = QStringLiteral("a biblioteca compartilhada (padrão: libr10_registro_ph.so ao lado do r10 ou,\n"
                                "instalado, na pasta de plug-ins lib/r10 da instalação)"),
    .completa = Completa::Arquivo};

int executaJanela(const Argumentos& args, QTextStream&, QTextStream& err)
{
    const OpcoesBanco banco = leBanco(args);
    const std::optional<QString> configuracao = args.valorNaoVazio(kConfiguracao);
    if (configuracao && !banco.banco.isEmpty())
        throw ErroArgumento(QStringLiteral("--configuracao e --banco não vão juntos: o banco vem de um ou do outro"));
    const QString bibliotecaDada = args.valorNaoVazio(kBiblioteca).value_or(QString());
    const bool modeless = args.tem(kNaoModal);

    QByteArray texto;
    if (configuracao) {
        try {
            texto = LeArquivoTextoConexao(*configuracao); // handed over as it is, in the system's 8-bit encoding
        } catch (const std::exception& e) {
            throw ErroArgumento(QStringLiteral("--configuracao: %1").arg(QString::fromUtf8(e.what())));
        }
    } else {
        texto = textoBancoEmbutido(banco.banco, err);
    }

    const QString caminho = bibliotecaDada.isEmpty() ? bibliotecaPadrao() : bibliotecaDada;
    PluginCarregado plugin(caminho);
    if (!plugin.carregada())
        throw std::runtime_error(QStringLiteral("não foi possível carregar %1: %2")
                                     .arg(caminho, QString::fromLocal8Bit(dlerror()))
                                     .toStdString());
    const auto dbSync = plugin.funcao<TDBSyncXE>("DBSyncXE");
    const auto setEmpresa = plugin.funcao<TSetEmpresa>("SetEmpresa");
    const auto abre = plugin.funcao<TEx_F_RMapaRegistroPHV6>("Ex_F_RMapaRegistroPHV6");
    const auto libExit = plugin.funcao<TLibExit>("LibExit");
    const auto ultimoErro = plugin.funcao<TR10UltimoErro>("R10UltimoErro"); // optional
    if (!dbSync || !setEmpresa || !abre || !libExit)
        throw std::runtime_error(QStringLiteral("%1 não exporta DBSyncXE, SetEmpresa, Ex_F_RMapaRegistroPHV6 e LibExit")
                                     .arg(caminho)
                                     .toStdString());
    // The library has shown its error box already; the message goes to the terminal as well.
    auto falhou = [&](const char* chamada) {
        const char* e = ultimoErro ? ultimoErro() : nullptr;
        if (e)
            err << "r10 janela: " << chamada << ": " << QString::fromUtf8(e) << "\n";
        return e != nullptr;
    };

    int codigo = Feito;
    texto.append('\0');
    dbSync(0, 0, texto.constData());
    texto.fill('\0'); // the password does not stay in memory longer than needed
    if (falhou("DBSyncXE")) {
        codigo = Falhou;
    } else if (banco.temEmpresa && (setEmpresa(banco.empresa), falhou("SetEmpresa"))) {
        codigo = Falhou;
    } else if (!modeless) {
        abre(0, 1);
        codigo = falhou("Ex_F_RMapaRegistroPHV6") ? Falhou : Feito;
    } else {
        // The host's own window keeps the event loop running while report windows are open.
        QDialog painel;
        painel.setWindowTitle(QStringLiteral("R10 - programa hospedeiro"));
        auto* layout = new QVBoxLayout(&painel);
        layout->addWidget(new QLabel(QStringLiteral("Janelas do R10 abertas sem modo."), &painel));
        auto* outra = new QPushButton(QStringLiteral("&Abrir outra janela do R10"), &painel);
        outra->setObjectName(QStringLiteral("abrirOutra"));
        auto* sair = new QPushButton(QStringLiteral("&Sair"), &painel);
        sair->setObjectName(QStringLiteral("sair"));
        layout->addWidget(outra);
        layout->addWidget(sair);
        QObject::connect(outra, &QPushButton::clicked, &painel, [&] {
            abre(0, 0);
            if (falhou("Ex_F_RMapaRegistroPHV6"))
                codigo = Falhou;
        });
        QObject::connect(sair, &QPushButton::clicked, &painel, &QDialog::accept);
        // Not modal: the report windows must take input too. The loop ends when the panel closes.
        QEventLoop laco;
        QObject::connect(&painel, &QDialog::finished, &laco, &QEventLoop::quit);
        painel.show();
        abre(0, 0);
        if (falhou("Ex_F_RMapaRegistroPHV6"))
            codigo = Falhou;
        else
            laco.exec();
    }
    libExit();
    if (falhou("LibExit"))
        codigo = Falhou;
    return codigo; // the library is unloaded here; it destroys report windows still open
}

} // namespace

Comando comandoJanela()
{
    return {
        .nome = "janela",
        .resumo = "abre a janela do R10 pela biblioteca compartilhada",
        .precisaJanelas = true,
        .executa = executaJanela,
        .mostraJanelas = true,
        .uso = QStringLiteral(
            "[--configuracao ARQUIVO | --banco ARQUIVO] [--empresa N] [--nao-modal] [--biblioteca ARQUIVO.so]"),
        .descricao = QStringLiteral(
            "Abre a janela do R10 - Registro de pH em Meias Carcaças pela biblioteca de relatórios, como o\n"
            "sistema da planta a abre (precisa de uma tela)."),
        .opcoes = junta({{kConfiguracao}, grupoBanco(), grupoEmpresa(), {kNaoModal, kBiblioteca}}),
        .exemplos = {QStringLiteral("r10 janela --banco planta.db --empresa 2 --nao-modal")},
        .notas = QStringLiteral(
            "Sem --configuracao nem --banco, o banco configurado com a empresa 1; --empresa é passada a\n"
            "SetEmpresa depois da conexão."),
    };
}
