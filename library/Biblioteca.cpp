#include "library/Biblioteca.h"

#include "data/RotinasServidor.h"
#include "data/U_Global_Library.h"
#include "integration/UMapeamentoDadosParaJSON.h"
#include "platform/db/date_time.h"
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

#include <memory>
#include <stdexcept>

QPointer<TF_RMapaRegistroPHV6> F_RMapaRegistroPHV6;

namespace biblioteca {

namespace {

struct TEstadoBiblioteca {
    TEstado estado = TEstado::NaoIniciada;
    QString erroInicio;
    std::unique_ptr<ui::Application> aplicacao;
    TObservadorEtapas observador;
    TRelogio relogio;
};

TEstadoBiblioteca& estado()
{
    static TEstadoBiblioteca e;
    return e;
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

void exigeCarregada()
{
    switch (estado().estado) {
    case TEstado::Carregada:
        return;
    case TEstado::Finalizada:
        throw std::runtime_error("A biblioteca já foi finalizada (LibExit); carregue-a de novo para usá-la.");
    case TEstado::NaoIniciada:
        break;
    }
    const QString erro = estado().erroInicio.isEmpty()
                             ? QStringLiteral("A biblioteca não foi iniciada.")
                             : QStringLiteral("A biblioteca não foi iniciada: %1").arg(estado().erroInicio);
    throw std::runtime_error(erro.toStdString());
}

// The LibExit steps on whatever exists (also after a start-up that stopped half-way).
void finalizaObjetos()
{
    etapa("PesquisasGlobais");
    DestroiPesquisasGlobais(); // F_PesquisaGlobal7, then F_PesquisaGlobal7Report
    etapa("Global_Library");
    destroi(Global_Library);
    etapa("Plataforma");
    if (estado().aplicacao)
        estado().aplicacao->finalize();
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

QString ErroInicio() { return estado().erroInicio; }

void SetObservadorEtapas(TObservadorEtapas observador) { estado().observador = std::move(observador); }

void Inicia() { Inicia(TConfiguracaoLibrary::Carrega()); }

void Inicia(const TConfiguracaoLibrary& configuracao)
{
    TEstadoBiblioteca& e = estado();
    if (e.estado == TEstado::Carregada)
        return;
    e.erroInicio.clear();
    try {
        etapa("MapeamentosJSON");
        InicializaMapeamentosJSON();

        // The windows are Qt widgets of the host's application: it must exist already.
        etapa("Plataforma");
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw std::runtime_error("o programa hospedeiro não criou a QApplication antes de carregar a biblioteca");
        if (!e.aplicacao)
            e.aplicacao = std::make_unique<ui::Application>(QStringLiteral("R10"));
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
    const TConfiguracaoConexao c = LeConfiguracaoConexao(configuracao);
    db::Connection& conexao = Global_Library->DBXConnection;
    conexao.setDatabase(c.ServerName);
    conexao.setUserName(c.UserName);
    conexao.setPassword(c.Password);
    conexao.setParam(QStringLiteral("DEFAULT COMPANY"), c.DefaultCompany); // empty removes it
    conexao.open();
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

void Descarrega()
{
    TEstadoBiblioteca& e = estado();
    if (e.estado == TEstado::Carregada)
        finalizaObjetos();
    // Widgets can only be destroyed while the host's application object lives; at process exit
    // it is gone already and the process takes the rest with it.
    if (QCoreApplication::instance() && !QCoreApplication::closingDown()) {
        e.aplicacao.reset();
        // Qt's font cache keeps the family names of the fonts the library's windows used, and
        // those texts live in this library's memory, which unloading unmaps. Adding and removing
        // an application font makes Qt empty that cache.
        const int fonte = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"));
        if (fonte >= 0)
            QFontDatabase::removeApplicationFont(fonte);
    } else
        (void)e.aplicacao.release();
    F_RMapaRegistroPHV6 = nullptr;
    FinalizaMapeamentosJSON();
    e.estado = TEstado::NaoIniciada;
    e.erroInicio.clear();
}

} // namespace biblioteca
