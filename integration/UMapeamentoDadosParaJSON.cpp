// The EcoTrace field maps: the list type they are kept in, the fixed tables of the eight maps,
// and their building at the library's start-up and freeing at its unload.
#include "integration/UMapeamentoDadosParaJSON.h"

#include <span>

// The eight map pointers are null until InicializaMapeamentosJSON fills them, and
// FinalizaMapeamentosJSON sets them back to null, so code that reads them outside that window gets
// null.
TListaMapeamento* MapeamentoEscalaAbate = nullptr;
TListaMapeamento* MapeamentoNotaFiscalProdutor = nullptr;
TListaMapeamento* MapeamentoClassificacaoCarcaca = nullptr;
TListaMapeamento* MapeamentoPesagemLote = nullptr;
TListaMapeamento* MapeamentoPesagem = nullptr;
TListaMapeamento* MapeamentoCarcacaLote = nullptr;
TListaMapeamento* MapeamentoLoteFornecedor = nullptr;
TListaMapeamento* MapeamentoLadoCarcaca = nullptr;

// A linear scan that ignores letter case and returns the first match. For example, "data_abate"
// finds the row keyed "DATA_ABATE". The longest table has 36 rows, so a lookup makes at most 36
// comparisons.
int TListaMapeamento::IndexOf(const QString& Chave) const
{
    for (size_t i = 0; i < FItens.size(); ++i) {
        if (FItens[i].first.compare(Chave, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Only the first row with a given key can be found by key. In kMapeamentoEscalaAbate, Localiza("
// ") returns the faz_num_lar_lau entry, and the other four blank-keyed rows are reached only
// through Objects(i).
TDeDadosParaJSON* TListaMapeamento::Localiza(const QString& Chave) const
{
    const int i = IndexOf(Chave);
    return i < 0 ? nullptr : Objects(i);
}

// Appends with no duplicate check. The list holds the pointer without owning it; libera deletes
// the entry.
void TListaMapeamento::AddObject(const QString& Chave, TDeDadosParaJSON* Entrada)
{
    FItens.emplace_back(Chave, Entrada);
}

namespace {

// One row of a map: data-set column (the key), API name, kind. A single blank as data-set
// column marks an API field without a source column.
struct Linha {
    // Used both as the lookup key and as the entry's data-set column. It is read with
    // QString::fromLatin1, so the text must be Latin-1.
    const char* coluna;
    const char* api;
    TJSONTipoCampo tipo;
};

// 36 rows, five of which have the blank column " " (API fields with no source column).
const Linha kMapeamentoEscalaAbate[] = {
    {"NUMERO_ORDEM_PRODUCAO", "nr_op", TJSONTipoCampo::tpString},
    {"DATA_ABATE", "dt_abate", TJSONTipoCampo::tpDate},
    {"CNPJ_FRIGORIFICO", "cnpj_emp_destino", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_RURAL", "faz_nome", TJSONTipoCampo::tpString},
    {"NUMERO_CAR", "faz_num_car", TJSONTipoCampo::tpString},
    {"INCRA", "faz_num_incra", TJSONTipoCampo::tpString},
    {" ", "faz_num_lar_lau", TJSONTipoCampo::tpString},
    {" ", "faz_num_licenca_ambiental", TJSONTipoCampo::tpString},
    {" ", "faz_num_licenca_operacao", TJSONTipoCampo::tpString},
    {"NIRF", "faz_num_nirf", TJSONTipoCampo::tpString},
    {" ", "faz_num_sisbov", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_ENDERECO", "faz_endereco", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_CIDADE", "faz_cidade", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_ESTADO", "faz_estado", TJSONTipoCampo::tpString},
    {"PROPRIEDADE_CEP", "faz_cep", TJSONTipoCampo::tpString},
    {"ID_LOTE_ECOTRACE", "nr_lote_abate", TJSONTipoCampo::tpString},
    {"SEQUENCIA", "nr_escala_abate", TJSONTipoCampo::tpString},
    {"SEQUENCIA_INICIAL_LOTE", "nr_seq_abate", TJSONTipoCampo::tpString},
    {"CURRAIS", "nr_currais", TJSONTipoCampo::tpString},
    {"SIGLA", "mercado", TJSONTipoCampo::tpString},
    {"QUANTIDADE", "qtde", TJSONTipoCampo::tpInteger},
    {"ESPECIE", "tipo_animal", TJSONTipoCampo::tpString},
    {"GTAS", "gtas", TJSONTipoCampo::tpString},
    {"NOME_PRODUTOR", "prod_nome_razaosocial", TJSONTipoCampo::tpString},
    {"CNPJ_PROPRIEDADE", "prod_cpf_cnpj", TJSONTipoCampo::tpString},
    {"INSCRICAO_PRODUTOR", "prod_num_ie", TJSONTipoCampo::tpString},
    {"NUMERO_RG", "prod_rg", TJSONTipoCampo::tpString},
    {"RG_ORGAO_EMISSOR", "prod_rg_orgaoemissor", TJSONTipoCampo::tpString},
    {"DATA_NASCIMENTO_FORNECEDOR", "prod_dt_nascimento", TJSONTipoCampo::tpDate},
    {"ENDERECO", "prod_endereco", TJSONTipoCampo::tpString},
    {"CIDADE", "prod_cidade", TJSONTipoCampo::tpString},
    {"UF", "prod_estado", TJSONTipoCampo::tpString},
    {"CEP", "prod_cep", TJSONTipoCampo::tpString},
    {"E_MAIL", "prod_email", TJSONTipoCampo::tpString},
    {" ", "dt_alteracao_escala", TJSONTipoCampo::tpDate},
    {"NUMERO_MONITORAMENTO_TAC", "id_monitoramento", TJSONTipoCampo::tpString},
};

const Linha kMapeamentoNotaFiscalProdutor[] = {
    {"CHAVE_ACESSO", "chave", TJSONTipoCampo::tpString},
    {"NUMERO_NOTA_FISCAL_PRODUTOR", "numero", TJSONTipoCampo::tpString},
    {"SERIE", "serie", TJSONTipoCampo::tpString},
};

// The keys here are lower case, while other tables use upper case. Lookup ignores case, so callers
// may use either.
const Linha kMapeamentoClassificacaoCarcaca[] = {
    {"id_acabamento", "in_id_acabamento", TJSONTipoCampo::tpInteger},
    {"id_conformacao", "in_id_conformacao", TJSONTipoCampo::tpInteger},
    {"id_contusao", "in_flag_contusao", TJSONTipoCampo::tpInteger},
    {"data_abate", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"id_destino_abate", "in_id_destino_abate", TJSONTipoCampo::tpInteger},
    {"id_destino_mercado", "in_id_destino_mercado", TJSONTipoCampo::tpNumeric},
    {"st_genero_animal", "in_st_genero_animal", TJSONTipoCampo::tpString},
    {"st_forn_cpf_cnpj", "in_st_forn_cpf_cnpj", TJSONTipoCampo::tpString},
    {"id_escala_abate", "in_nr_escala_abate", TJSONTipoCampo::tpInteger},
    {"id_empresa_abate", "in_id_empresa_abate", TJSONTipoCampo::tpString},
    {"st_forn_ie", "in_st_forn_ie", TJSONTipoCampo::tpString},
    {"id_status_integracao", "in_id_status_integracao", TJSONTipoCampo::tpInteger},
    {"nr_banda", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"id_maturidade", "in_id_maturidade", TJSONTipoCampo::tpInteger},
    {"nr_lote_abate", "in_nr_lote_abate", TJSONTipoCampo::tpString},
    {"id_raca", "in_id_raca", TJSONTipoCampo::tpInteger},
    {"nr_sequencial", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_sequencial_final", "in_nr_sequencial_final", TJSONTipoCampo::tpInteger},
    {"st_sisbov", "in_st_sisbov", TJSONTipoCampo::tpString},
    {"st_chip", "in_st_chip", TJSONTipoCampo::tpString},
    {"peso", "in_peso", TJSONTipoCampo::tpNumeric},
    {"in_dif", "in_dif", TJSONTipoCampo::tpString},
    {"cod_barra_ind", "in_cod_barra_ind", TJSONTipoCampo::tpString},
};

// Same first four rows as kMapeamentoPesagem, plus the lot id. Each table still gets its own list
// and its own entries.
const Linha kMapeamentoPesagemLote[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"PESO", "in_peso", TJSONTipoCampo::tpNumeric},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", TJSONTipoCampo::tpString},
};

const Linha kMapeamentoPesagem[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"PESO", "in_peso", TJSONTipoCampo::tpNumeric},
};

const Linha kMapeamentoCarcacaLote[] = {
    {"DATA_ABATE", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"SEQUENCIA", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"CARCACA", "in_nr_banda", TJSONTipoCampo::tpInteger},
    {"ID_LOTE_ECOTRACE", "in_nr_lote_abate", TJSONTipoCampo::tpString},
};

const Linha kMapeamentoLoteFornecedor[] = {
    {"data_abate", "v_dt_abate", TJSONTipoCampo::tpDate},
    {"st_forn_cpf_cnpj", "v_forn_cpf_cnpj", TJSONTipoCampo::tpString},
    {"st_forn_ie", "v_forn_ie", TJSONTipoCampo::tpString},
    {"forn_nfs", "v_forn_nfes", TJSONTipoCampo::tpString},
    {"nr_lote_abate", "v_nr_lote_abate", TJSONTipoCampo::tpString},
    {"nr_sequencial", "v_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_sequencial_final", "v_nr_sequencial_final", TJSONTipoCampo::tpInteger},
    {"id_escala_abate", "v_nr_escala_abate", TJSONTipoCampo::tpInteger},
};

const Linha kMapeamentoLadoCarcaca[] = {
    {"dt_abate", "in_dt_abate", TJSONTipoCampo::tpDate},
    {"nr_sequencial", "in_nr_sequencial", TJSONTipoCampo::tpInteger},
    {"nr_lote_abate", "in_nr_lote_abate", TJSONTipoCampo::tpString},
    {"nr_lado", "in_nr_lado", TJSONTipoCampo::tpInteger},
};

// The tables in the order they are built.
struct Tabela {
    // Points at one of the global map pointers, so that building and freeing can set it directly.
    TListaMapeamento** variavel;
    std::span<const Linha> linhas;
};

// This order is the order in which the lists are built and freed.
const Tabela kTabelas[] = {
    {&MapeamentoEscalaAbate, kMapeamentoEscalaAbate},
    {&MapeamentoNotaFiscalProdutor, kMapeamentoNotaFiscalProdutor},
    {&MapeamentoClassificacaoCarcaca, kMapeamentoClassificacaoCarcaca},
    {&MapeamentoPesagemLote, kMapeamentoPesagemLote},
    {&MapeamentoPesagem, kMapeamentoPesagem},
    {&MapeamentoCarcacaLote, kMapeamentoCarcacaLote},
    {&MapeamentoLoteFornecedor, kMapeamentoLoteFornecedor},
    {&MapeamentoLadoCarcaca, kMapeamentoLadoCarcaca},
};

// Set on the first InicializaMapeamentosJSON, which makes later calls do nothing; only
// FinalizaMapeamentosJSON clears it.
bool g_construido = false;

// Takes the global pointer by reference so that it can be set to null. A pointer that is already
// null is skipped, which covers tables never built and a second call.
void libera(TListaMapeamento*& variavel)
{
    TListaMapeamento* lista = variavel;
    if (!lista)
        return;
    // Entries are freed first to last; a destructor here cannot fail, so nothing stops the walk.
    for (int i = 0; i < lista->Count(); ++i)
        delete lista->Objects(i);
    // The global is cleared before the list is deleted, so at no point does it name a list that is
    // being freed.
    variavel = nullptr;
    delete lista;
}

} // namespace

void InicializaMapeamentosJSON()
{
    // Returns at once while the maps exist. Without this check, a second start-up would overwrite
    // the globals and lose the lists built the first time.
    if (g_construido)
        return;
    g_construido = true;
    for (const Tabela& t : kTabelas) {
        // The list is stored in its global before any rows are added.
        auto* lista = new TListaMapeamento;
        *t.variavel = lista;
        for (const Linha& l : t.linhas) {
            // One QString serves as the key and as the entry's data-set column name, so the key
            // and NomeColunaDataSet() are equal when built. Later setNomeColunaDataSet calls
            // change only the entry, not the key.
            const QString coluna = QString::fromLatin1(l.coluna);
            // Each row gets its own heap entry, so the 36+3+23+5+4+4+8+4 = 87 rows raise
            // TDeDadosParaJSON::instancias() by 87 in total.
            lista->AddObject(coluna, new TDeDadosParaJSON(coluna, QString::fromLatin1(l.api), l.tipo));
        }
    }
}

void FinalizaMapeamentosJSON()
{
    // Frees in kTabelas order. For each table, the entries go first to last, then the list itself.
    // After this, each global is null and instancias() drops by the number of entries freed.
    for (const Tabela& t : kTabelas)
        libera(*t.variavel);
    // Clearing the flag lets a later InicializaMapeamentosJSON build everything again, as happens
    // when the library is started a second time in the same process.
    g_construido = false;
}
