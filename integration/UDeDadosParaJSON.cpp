// One entry of the EcoTrace field maps, the names of the JSON value kinds, and a count of live
// entries that lets tests see every map freed.
#include "integration/UDeDadosParaJSON.h"

#include <atomic>

namespace {
std::atomic<int> g_instancias{0};
}

const char* TJSONTipoCampoNome(TJSONTipoCampo tipo)
{
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return "tpString";
    case TJSONTipoCampo::tpNumeric:
        return "tpNumeric";
    case TJSONTipoCampo::tpInteger:
        return "tpInteger";
    case TJSONTipoCampo::tpBoolean:
        return "tpBoolean";
    case TJSONTipoCampo::tpDate:
        return "tpDate";
    case TJSONTipoCampo::tpDateTime:
        return "tpDateTime";
    case TJSONTipoCampo::tpMoney:
        return "tpMoney";
    }
    return "?";
}

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                                   TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
{
    ++g_instancias;
}

TDeDadosParaJSON::~TDeDadosParaJSON() { --g_instancias; }

int TDeDadosParaJSON::instancias() { return g_instancias.load(); }
