#pragma once
// The printed form R10, "Registro de pH em Meias Carcaças": the report ppRelatorio of the pH
// register window, built section by section on the banded report engine, with its eight
// pipelines over the window's data sets. A4 landscape; page header, one group per chamber
// (header with the lots list, the items tables of its openings in two columns, the totals
// with the chamber legend), a closing summary page with the grand totals, the general legend
// and the reasons table, and the page footer with the signatures.
//
// The layout carries no print-time logic: the window binds its handlers to the events of the
// bands and elements exposed below (logo, filter captions, visibility switches, header height,
// status-cell colours, reopening of the per-chamber data sets). Three callbacks are the layout's
// own and must be left in place: the chamber header frame's onPrint, which keeps the frame
// flush with the header's current height, the onGetText of the two sums (chamber totals,
// reasons table), which add up their column over the table's rows, and the page header's
// afterPrint, which names the document after the form, line and date.

#include "RMapaRegistroPHV6DataSets.h"

#include "platform/report/definition.h"
#include "platform/report/pipeline.h"

#include <array>

class TRMapaRegistroPHV6Layout {
public:
    explicit TRMapaRegistroPHV6Layout(ph_register::RMapaRegistroPHV6DataSets& dados);
    TRMapaRegistroPHV6Layout(const TRMapaRegistroPHV6Layout&) = delete;
    TRMapaRegistroPHV6Layout& operator=(const TRMapaRegistroPHV6Layout&) = delete;

    // Pipelines: 1 cds_Relatorio (report body), 2 cds_RelatorioItem, 3 CDS_Total,
    // 4 CDS_Legenda, 5 cds_lotes, 6 cdsLegendaAnomalias, 7 CDS_TotalGeral, 8 CDS_LegendaGeral.
    report::Pipeline ppBDEPipeline1;
    report::Pipeline ppBDEPipeline2;
    report::Pipeline ppBDEPipeline3;
    report::Pipeline ppBDEPipeline4;
    report::Pipeline ppBDEPipeline5;
    report::Pipeline ppBDEPipeline6;
    report::Pipeline ppBDEPipeline7;
    report::Pipeline ppBDEPipeline8;

    report::Report ppRelatorio;

    // Page header.
    report::Band* ppHeaderBand1 = nullptr;
    report::Image* ppImage1 = nullptr;
    report::Label* ppLblProcedencia = nullptr;
    report::Label* ppLblLote = nullptr;
    report::Label* ppLblCamara = nullptr;

    // Chamber group: header with the collection rows and the lots list.
    report::Group* ppGroup1 = nullptr;
    report::Band* ppGroupHeaderBand1 = nullptr;
    report::Label* ppLabel23 = nullptr;        // "Data Início Coleta:"
    report::DBText* ppDBText19 = nullptr;      // DATA_INICIO_COLETA
    report::Label* ppLabel24 = nullptr;        // "Data Final Coleta:"
    report::DBText* ppDBText20 = nullptr;      // DATA_FIM_COLETA
    report::Label* ppLabel11 = nullptr;        // "Total Horas:"
    report::DBText* ppDBText33 = nullptr;      // TOTAL_HORAS
    report::SubReport* ppSubReport2 = nullptr; // lots

    // The six collection rows, shown or hidden together.
    std::array<report::Element*, 6> LinhasColeta() const
    {
        return {ppLabel23, ppDBText19, ppLabel24, ppDBText20, ppLabel11, ppDBText33};
    }

    // Body: the items table of each chamber opening.
    report::Band* ppDetailBand1 = nullptr;
    report::SubReport* ppSubReport3 = nullptr;
    report::Band* ppColumnHeaderBand2 = nullptr;
    report::Band* ppDetailBand5 = nullptr;
    report::Region* ppRegionConformePara = nullptr;
    report::Shape* ppShape18 = nullptr;
    report::DBText* ppDBText24 = nullptr;
    report::Band* ppSummaryBand5 = nullptr;

    // Group footer: chamber totals and chamber legend.
    report::Band* ppGroupFooterBand1 = nullptr;
    report::SubReport* ppSubReport1 = nullptr;
    report::Band* ppSummaryBand2 = nullptr;
    report::SubReport* ppSubReport4 = nullptr;
    report::DBText* ppDBText13 = nullptr;

    // Report summary: grand totals with the general legend, reasons table.
    report::Band* ppSummaryBand1 = nullptr;
    report::SubReport* ppSubReport6 = nullptr;
    report::Band* ppSummaryBand4 = nullptr;
    report::SubReport* ppSubReport7 = nullptr;
    report::Band* ppTitleBand5 = nullptr;
    report::Label* pplblDescrPH = nullptr;
    report::SubReport* ppSubReport5 = nullptr;

    // Page footer.
    report::Band* ppFooterBand1 = nullptr;
    report::Region* ppRegion1 = nullptr;
    report::Label* ppTxtAssinatura = nullptr;
    report::Label* ppLabel7 = nullptr;                   // "Emissão:"
    report::SystemVariable* ppSystemVariable1 = nullptr; // print date
    report::SystemVariable* PaginaNDeM = nullptr;        // "Page n of m"

private:
    void montarCabecalhoPagina();
    void montarCabecalhoCamara();
    void montarItens();
    void montarTotaisCamara();
    void montarResumo();
    void montarRodape();
};
