#pragma once

#include <QColor>
#include <vector>

namespace qb {

// Curve colours by angle position 1 ... 13.
class Palette {
public:
    Palette() { build(); }
    void build();
    // Entry n for n in 1 ... 13; entry 13 for any other n.
    QColor colour(int n) const;

private:
    std::vector<QColor> m_colours;
};

// The colour of angle position n with the standard palette.
QColor paletteColour(int n);

} // namespace qb
