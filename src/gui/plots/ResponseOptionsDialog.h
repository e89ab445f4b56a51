#pragma once

#include "PlotState.h"
#include "PolarMap.h"

#include <QDialog>
#include <memory>

namespace Ui {
class ResponseOptionsDialog;
}

namespace qb {

// "Frequency Response View - Options": the chart options and the polar map options of a
// frequency response view. Each value field is enabled exactly while its check box or radio
// button is on; values show with at most two significant digits and read back as numbers
// (text that is not a number reads as 0).
class ResponseOptionsDialog : public QDialog {
    Q_OBJECT

public:
    ResponseOptionsDialog(QWidget* parent, const FrOptions& chart, const MapOptions& map);
    ~ResponseOptionsDialog() override;

    // The options as entered.
    FrOptions chartOptions() const;
    MapOptions mapOptions() const;

private:
    void updateEnabled();

    std::unique_ptr<Ui::ResponseOptionsDialog> m_ui;
};

} // namespace qb
