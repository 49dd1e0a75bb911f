#pragma once
// The eight EcoTrace field maps: fixed tables from data-set column names to the API field names
// and JSON value kinds of the service's records. They are built once when the library loads
// (InicializaMapeamentosJSON, called by the library's start-up before anything else) and freed
// when it unloads (FinalizaMapeamentosJSON); in between they are read-only.

#include "integration/UDeDadosParaJSON.h"

#include <QString>

#include <utility>
#include <vector>

// An ordered list of (key, entry) pairs with the behaviour of the original runtime's string list under
// its default settings: insertion order kept, not sorted, duplicate keys accepted, keys looked
// up without regard to letter case, entries not owned (the unit's release step frees them).
class TListaMapeamento {
public:
    int Count() const { return static_cast<int>(FItens.size()); }
    // Key and entry at a position (from 0); out-of-range positions throw std::out_of_range.
    const QString& Strings(int Index) const { return FItens.at(static_cast<size_t>(Index)).first; }
    TDeDadosParaJSON* Objects(int Index) const { return FItens.at(static_cast<size_t>(Index)).second; }
    // Position of the first entry with this key, -1 when none.
    int IndexOf(const QString& Chave) const;
    // Entry of the first position with this key, null when none.
    TDeDadosParaJSON* Localiza(const QString& Chave) const;

    void AddObject(const QString& Chave, TDeDadosParaJSON* Entrada);
    void Clear() { FItens.clear(); }

private:
    std::vector<std::pair<QString, TDeDadosParaJSON*>> FItens;
};

extern TListaMapeamento* MapeamentoEscalaAbate;
extern TListaMapeamento* MapeamentoNotaFiscalProdutor;
extern TListaMapeamento* MapeamentoClassificacaoCarcaca;
extern TListaMapeamento* MapeamentoPesagemLote;
extern TListaMapeamento* MapeamentoPesagem;
extern TListaMapeamento* MapeamentoCarcacaLote;
extern TListaMapeamento* MapeamentoLoteFornecedor;
extern TListaMapeamento* MapeamentoLadoCarcaca;

// Builds the eight tables. Does nothing while they are built.
void InicializaMapeamentosJSON();
// Frees every entry of every table, then the tables, clearing each variable first. Tables
// never built are skipped; calling it again does nothing.
void FinalizaMapeamentosJSON();
