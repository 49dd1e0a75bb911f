// The check of a company code shared by every entry point (see CodigoEmpresa.h).
#include "data/CodigoEmpresa.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace {

[[noreturn]] void recusa(const QString& origem, const QString& motivo)
{
    throw std::invalid_argument(QStringLiteral("%1: %2").arg(origem, motivo).toStdString());
}

// The value as a person here writes it: decimal comma, no thousands separator.
QString comoTexto(double valor) { return QString::number(valor, 'g', 15).replace(u'.', u','); }

} // namespace

int validaCodigoEmpresa(double valor, const QString& origem)
{
    if (!std::isfinite(valor))
        recusa(origem, QStringLiteral("o código da empresa não é um número finito."));
    if (valor != std::trunc(valor))
        recusa(origem,
               QStringLiteral("o código da empresa deve ser um número inteiro (recebido %1).").arg(comoTexto(valor)));
    if (valor < kCodigoEmpresaMinimo || valor > kCodigoEmpresaMaximo)
        recusa(origem, QStringLiteral("código da empresa fora do intervalo de %1 a %2 (recebido %3).")
                           .arg(kCodigoEmpresaMinimo)
                           .arg(kCodigoEmpresaMaximo)
                           .arg(comoTexto(valor)));
    return int(valor);
}

int validaCodigoEmpresa(const QString& texto, const QString& origem)
{
    // Plain decimal text only: Qt would also read "nan", "inf" and hexadecimal.
    const QRegularExpression numero(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?$"));
    const QString t = texto.trimmed();
    bool ok = false;
    double valor = 0;
    if (t.size() <= 40 && numero.match(t).hasMatch())
        valor = QString(t).replace(u',', u'.').toDouble(&ok);
    if (!ok)
        recusa(origem, QStringLiteral("'%1' não é um código de empresa: use um número inteiro de %2 a %3.")
                           .arg(t.left(40))
                           .arg(kCodigoEmpresaMinimo)
                           .arg(kCodigoEmpresaMaximo));
    return validaCodigoEmpresa(valor, origem);
}
