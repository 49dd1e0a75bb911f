// The library's lifetime: its state, start-up (field maps, application object, data module,
// search dialogs), LibExit's ordered teardown, and the helpers behind the exports (connection
// settings text, the clock check between server and computer).
#include "library/Biblioteca.h"

#include "data/CodigoEmpresa.h"
#include "data/RotinasServidor.h"
#include "data/TextoConexao.h"
#include "data/U_Global_Library.h"
#include "integration/UMapeamentoDadosParaJSON.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"
#include "search/PesquisasGlobais.h"

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QThread>

#include <cstring>
#include <memory>
#include <vector>
#include <stdexcept>

QPointer<TF_RMapaRegistroPHV6> F_RMapaRegistroPHV6;

namespace biblioteca {

namespace {

// The library's state. It lives on the heap and is never destroyed by a static destructor: at a
// process exit without dlclose those run after the host's QApplication is gone, and the unload
// step (Carga.cpp) still reads the state after them.
struct TEstadoBiblioteca {
    TEstado estado = TEstado::NaoIniciada;
    QString erroInicio;
    bool faltouAplicacao = false;  // start-up stopped because the host had no QApplication
    bool rotinaRegistrada = false; // aoFimDaAplicacao is among the QApplication's post routines
    ui::Application* aplicacao = nullptr;
    TObservadorEtapas observador;
    TRelogio relogio;
};

TEstadoBiblioteca* g_estado = nullptr;

TEstadoBiblioteca& estado()
{
    if (!g_estado)
        g_estado = new TEstadoBiblioteca;
    return *g_estado;
}

void etapa(const char* nome)
{
    if (estado().observador)
        estado().observador(QString::fromLatin1(nome));
}

// Clears a global reference, then destroys the object it named.
template <class T> void destroi(T*& referencia)
{
    T* objeto = referencia;
    referencia = nullptr;
    delete objeto;
}

// Destroys the report windows still open (modeless ones), newest first: they use the data
// module, which goes next. The search dialogs are left to their own step.
void fechaJanelasRelatorio()
{
    ui::Application* app = estado().aplicacao;
    if (!app)
        return;
    std::vector<QPointer<QWidget>> janelas;
    for (QWidget* w : app->windows())
        if (w != F_PesquisaGlobal7 && w != F_PesquisaGlobal7Report)
            janelas.emplace_back(w);
    for (auto it = janelas.rbegin(); it != janelas.rend(); ++it)
        delete it->data();
    F_RMapaRegistroPHV6 = nullptr;
}

// The LibExit steps on whatever exists (also after a start-up that stopped half-way): report
// windows, the search dialogs, the data module, then the application object.
void finalizaObjetos()
{
    etapa("Janelas");
    fechaJanelasRelatorio();
    etapa("PesquisasGlobais");
    DestroiPesquisasGlobais(); // F_PesquisaGlobal7, then F_PesquisaGlobal7Report
    etapa("Global_Library");
    destroi(Global_Library);
    etapa("Plataforma");
    destroi(estado().aplicacao);
}

// Runs at the start of the host's ~QApplication, while it still works: what the library made
// goes now, since nothing may touch Qt after it. Exports refuse from then on.
void aoFimDaAplicacao()
{
    TEstadoBiblioteca& e = estado();
    e.rotinaRegistrada = false;
    try {
        const TObservadorEtapas observador = std::move(e.observador);
        finalizaObjetos();
    } catch (...) {
    }
    e.estado = TEstado::AplicacaoEncerrada;
}

void exigeCarregada()
{
    TEstadoBiblioteca& e = estado();
    // Loaded before the host made its QApplication: start-up runs now that it exists.
    if (e.estado == TEstado::NaoIniciada && e.faltouAplicacao)
        Inicia();
    switch (e.estado) {
    case TEstado::Carregada:
        return;
    case TEstado::Finalizada:
        throw std::runtime_error("A biblioteca já foi finalizada (LibExit); carregue-a de novo para usá-la.");
    case TEstado::AplicacaoEncerrada:
        throw std::runtime_error(MotivoImpedimento().toStdString());
    case TEstado::NaoIniciada:
        break;
    }
    const QString erro = e.erroInicio.isEmpty() ? QStringLiteral("A biblioteca não foi iniciada.")
                                                : QStringLiteral("A biblioteca não foi iniciada: %1").arg(e.erroInicio);
    throw std::runtime_error(erro.toStdString());
}

} // namespace

TConfiguracaoConexao LeConfiguracaoConexao(const char* texto)
{
    const QString t = texto ? QString::fromLocal8Bit(texto) : QString();
    TConfiguracaoConexao c;
    c.ServerName = ValorConfiguracao(t, QStringLiteral("SERVER NAME"));
    c.UserName = ValorConfiguracao(t, QStringLiteral("USER NAME"));
    c.Password = ValorConfiguracao(t, QStringLiteral("PASSWORD"));
    c.DefaultCompany = ValorConfiguracao(t, QStringLiteral("DEFAULT COMPANY"));
    return c;
}

QString ValorConfiguracao(const QString& texto, const QString& nome)
{
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    while (inicio <= n) {
        qsizetype fim = inicio;
        while (fim < n && texto[fim] != u'\r' && texto[fim] != u'\n')
            ++fim;
        const QStringView linha = QStringView(texto).mid(inicio, fim - inicio);
        const qsizetype igual = linha.indexOf(u'=');
        if (igual >= 0 && linha.left(igual).compare(nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1).toString();
        if (fim >= n)
            break;
        // CR LF is one line break; a lone CR or LF is one too.
        inicio = fim + (texto[fim] == u'\r' && fim + 1 < n && texto[fim + 1] == u'\n' ? 2 : 1);
    }
    return {};
}

TRelogio SetRelogioLocal(TRelogio relogio)
{
    TRelogio anterior = std::move(estado().relogio);
    estado().relogio = std::move(relogio);
    return anterior;
}

double RelogioLocal()
{
    if (estado().relogio)
        return estado().relogio();
    return db::dayCountFromDateTime(QDateTime::currentDateTime());
}

bool RelogiosConferem(double servidor, double local) { return !(local < servidor - 0.125 || local > servidor + 0.125); }

QString MensagemRelogio() { return QStringLiteral("Data/hora do servidor é muito diferente do computador local."); }

TEstado Estado() { return estado().estado; }

QString MotivoImpedimento()
{
    if (estado().estado == TEstado::AplicacaoEncerrada)
        return QStringLiteral("A QApplication do programa hospedeiro já foi destruída; a biblioteca não pode mais "
                              "ser usada neste processo.");
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return QStringLiteral("O programa hospedeiro não criou uma QApplication: a biblioteca só funciona dentro de "
                              "uma aplicação Qt com janelas, na thread da interface.");
    if (QThread::currentThread() != app->thread())
        return QStringLiteral("A biblioteca só pode ser chamada na thread da interface do programa hospedeiro (a "
                              "da QApplication); esta chamada veio de outra thread.");
    if (QCoreApplication::closingDown())
        return QStringLiteral("A QApplication do programa hospedeiro está sendo encerrada.");
    return {};
}

QString ErroInicio() { return estado().erroInicio; }

void SetObservadorEtapas(TObservadorEtapas observador) { estado().observador = std::move(observador); }

void Inicia()
{
    TConfiguracaoLibrary configuracao;
    try {
        configuracao = TConfiguracaoLibrary::Carrega();
    } catch (const std::exception& ex) {
        // A settings file that cannot be read: every export reports it.
        estado().erroInicio = QString::fromUtf8(ex.what());
        throw;
    }
    Inicia(configuracao);
}

void Inicia(const TConfiguracaoLibrary& configuracao)
{
    TEstadoBiblioteca& e = estado();
    if (e.estado == TEstado::Carregada)
        return;
    e.erroInicio.clear();
    e.faltouAplicacao = false;
    try {
        etapa("MapeamentosJSON");
        InicializaMapeamentosJSON();

        // The windows are Qt widgets of the host's application: it must exist already.
        etapa("Plataforma");
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
            e.faltouAplicacao = true;
            throw std::runtime_error("o programa hospedeiro não criou a QApplication antes de carregar a biblioteca");
        }
        if (e.estado == TEstado::AplicacaoEncerrada || QCoreApplication::closingDown())
            throw std::runtime_error("a QApplication do programa hospedeiro já foi encerrada");
        if (!e.rotinaRegistrada) {
            qAddPostRoutine(aoFimDaAplicacao);
            e.rotinaRegistrada = true;
        }
        if (!e.aplicacao)
            e.aplicacao = new ui::Application(QStringLiteral("R10"));
        plantdb::embeddedDriver(); // the embedded plant database's driver, "SQLite"

        etapa("Global_Library");
        Global_Library = new TGlobal_Library(configuracao);

        // F_PesquisaGlobal7, then F_PesquisaGlobal7Report, owned by the application object.
        etapa("PesquisasGlobais");
        CriaPesquisasGlobais(nullptr);

        // The library's own formatting settings: the system locale's numbers, dates as
        // dd/mm/yyyy whatever the locale.
        etapa("FormatoData");
        db::FormatSettings::current() = db::FormatSettings::library();
    } catch (const std::exception& ex) {
        e.erroInicio = QString::fromUtf8(ex.what());
        // Undoing is not part of the recorded order.
        TObservadorEtapas observador = std::move(e.observador);
        finalizaObjetos();
        e.observador = std::move(observador);
        throw;
    }
    e.estado = TEstado::Carregada;
}

void DBSyncXE(const char* configuracao)
{
    exigeCarregada();
    // Checked before anything changes: a refused text leaves the connection as it was. The
    // length is found without reading past the bound (a host's text may have no end).
    if (configuracao && strnlen(configuracao, kTamanhoMaximoTextoConexao + 1) > size_t(kTamanhoMaximoTextoConexao))
        throw std::runtime_error(MensagemTextoConexaoGrande().toStdString());
    const TConfiguracaoConexao c = LeConfiguracaoConexao(configuracao);
    if (!c.DefaultCompany.isEmpty())
        validaCodigoEmpresa(c.DefaultCompany, QStringLiteral("DEFAULT COMPANY"));
    db::Connection& conexao = Global_Library->DBXConnection;
    conexao.setDatabase(c.ServerName);
    conexao.setUserName(c.UserName);
    conexao.setPassword(c.Password);
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), c.DefaultCompany); // empty removes it
    try {
        conexao.open();
    } catch (const db::DatabaseError& e) {
        if (!c.ServerName.isEmpty())
            throw;
        const bool vazio = !configuracao || QByteArray(configuracao).trimmed().isEmpty();
        throw db::DatabaseError(MensagemSemBancoDeDados(vazio, e.message()), e.kind(), e.code());
    }
}

void SetEmpresa(double empresa)
{
    exigeCarregada();
    Global_Library->SetEmpresa(empresa);
}

void Ex_F_RMapaRegistroPHV6(bool modal)
{
    exigeCarregada();
    std::unique_ptr<TF_RMapaRegistroPHV6> janela = CreateForm<TF_RMapaRegistroPHV6>(nullptr);
    ui::adoptWindow(janela.get());
    F_RMapaRegistroPHV6 = janela.get();

    const double servidor = GetDataHoraServidor();
    const double local = RelogioLocal();
    if (modal) {
        if (!RelogiosConferem(servidor, local))
            ui::warning(MensagemRelogio());
        else
            ui::execModal(*janela);
        return; // the window is destroyed here
    }
    // Modeless: the host's event loop runs the window; closing it destroys it.
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela.release()->show();
}

void LibExit()
{
    exigeCarregada();
    finalizaObjetos();
    estado().estado = TEstado::Finalizada;
}

void Descarrega(bool fimDoProcesso)
{
    TEstadoBiblioteca& e = estado();
    // Qt is used only while the host's application works and the process is not ending: at exit
    // Qt's own static data may be gone already, and the process takes everything with it.
    const bool qtUtilizavel = !fimDoProcesso && QCoreApplication::instance() && !QCoreApplication::closingDown() &&
                              e.estado != TEstado::AplicacaoEncerrada;
    if (qtUtilizavel) {
        if (e.estado == TEstado::Carregada || e.aplicacao)
            finalizaObjetos();
        if (e.rotinaRegistrada)
            qRemovePostRoutine(aoFimDaAplicacao); // its code is about to be unmapped
        e.rotinaRegistrada = false;
        // Qt's font cache keeps the family names of the fonts the library's windows used, and
        // those texts live in this library's memory, which unloading unmaps. Adding and removing
        // an application font makes Qt empty that cache.
        const int fonte = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
        if (fonte >= 0)
            QFontDatabase::removeApplicationFont(fonte);
    } else if (fimDoProcesso) {
        return; // nothing else either: the state stays for whatever still runs at exit
    }
    F_RMapaRegistroPHV6 = nullptr;
    FinalizaMapeamentosJSON();
    // A later start-up (tests start again in the same process) begins from a new state.
    delete g_estado;
    g_estado = nullptr;
}

} // namespace biblioteca
