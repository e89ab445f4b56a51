#include "StockDialogs.h"

// Placeholder until the stock section dialogs are built.
namespace qb {

SectionTemplate askFilterSection(QWidget*, bool) { return {}; }
SectionTemplate askSeriesRlc(QWidget*) { return {}; }
SectionTemplate askParallelRlc(QWidget*) { return {}; }

} // namespace qb
