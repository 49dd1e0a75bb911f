#pragma once
// The PDF pages of the pH quality of a period, A4 landscape, drawn with the report engine's page
// primitives in black, white and greys: a first page with the period, lines, company and the
// three main findings; the ranking of the ranchers; the funnel; the p-chart of the days with
// the days outside its limits; and the tables of farms, chambers, typifications and days.

#include "QualidadePh.h"

#include "platform/report/page_model.h"
#include "platform/report/text_measurer.h"

namespace qualidade {

report::Document documento(const Resultado& r, report::TextMeasurer& medidor);

} // namespace qualidade
