#pragma once
// A day of the pH register held in memory, for the benchmarks of the printed form and of the
// preview: `camaras` chambers, one opening each, `meias` half carcasses per opening, with the
// lots, totals and legends a real day gives every chamber.

#include "tests/reports/ph_register/layout_fixture.h"

#include <memory>

namespace bench {

inline std::unique_ptr<layout_test::Dia> diaDe(int camaras, int meias)
{
    auto d = std::make_unique<layout_test::Dia>();
    for (int c = 1; c <= camaras; ++c) {
        const double id = 100.0 + c;
        d->abertura({id, double(c), QStringLiteral("%1 - CÂMARA %1").arg(c), meias / 2.0});
        d->itens(id, c, meias);
        d->lotes[id] = {907, 908, 912};
        d->totais[id] = {{QStringLiteral("UE, CHINA, RUSSIA"), double(meias)}};
        d->legendas[id] = {
            {QStringLiteral("UE"), QStringLiteral("5,40 a 5,80"), QStringLiteral("pH Aceito Maturacao")}};
    }
    d->totalGeral({{QStringLiteral("UE, CHINA, RUSSIA"), double(camaras * meias)}});
    d->legendaGeral(QStringLiteral("UE com Maturação"), QStringLiteral("5,40 a 5,80"));
    d->layout->ppSubReport5->visible = false;
    return d;
}

} // namespace bench
