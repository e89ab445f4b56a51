#pragma once

#include "StockSections.h"

class QWidget;

namespace qb {

// Run the stock section dialogs modally; each returns the section to place, or an empty
// template when the dialog was cancelled.
SectionTemplate askFilterSection(QWidget* parent, bool highPass);
SectionTemplate askSeriesRlc(QWidget* parent);
SectionTemplate askParallelRlc(QWidget* parent);

} // namespace qb
