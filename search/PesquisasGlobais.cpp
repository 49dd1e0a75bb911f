// Creating and destroying the two shared search dialogs.
#include "PesquisasGlobais.h"

#include "platform/ui/application.h"

#include <QPointer>

TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace {

// Guards against an owner that destroyed a dialog before DestroiPesquisasGlobais.
QPointer<TF_PesquisaGlobal7> g_unica;
QPointer<TF_PesquisaGlobal7Report> g_multipla;

} // namespace

void CriaPesquisasGlobais(QObject* Owner)
{
    QWidget* dono = qobject_cast<QWidget*>(Owner);
    auto* unica = new TF_PesquisaGlobal7(dono);
    g_unica = unica;
    F_PesquisaGlobal7 = unica;
    if (!dono)
        ui::adoptWindow(unica);
    auto* multipla = new TF_PesquisaGlobal7Report(dono);
    g_multipla = multipla;
    F_PesquisaGlobal7Report = multipla;
    if (!dono)
        ui::adoptWindow(multipla);
}

void DestroiPesquisasGlobais()
{
    F_PesquisaGlobal7 = nullptr;
    delete g_unica.data();
    F_PesquisaGlobal7Report = nullptr;
    delete g_multipla.data();
}
