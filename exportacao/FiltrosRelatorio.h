#pragma once
// The filters of one run of the pH register as a person sets them in the report window's
// controls: the conformity choice and the three lists of codes.

#include <QStringList>

namespace exportacao {

struct FiltrosRelatorio {
    int situacao = 2; // 0 Conforme, 1 Não Conforme, 2 Todas
    QStringList destinos, lotes, camaras;
};

} // namespace exportacao
