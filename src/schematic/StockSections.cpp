#include "StockSections.h"

// Placeholder: the section tables arrive with the stock section dialogs.
namespace qb {

SectionTemplate lowPassTemplate(int, double, double) { return {}; }
SectionTemplate highPassTemplate(int, double, double) { return {}; }
SectionTemplate seriesRlcTemplate(double, double, double) { return {}; }
SectionTemplate parallelRlcTemplate(double, double, double) { return {}; }

} // namespace qb
