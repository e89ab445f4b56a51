/*
 * Keeps a fixed table of 13 colours, looked up by 1-based number; paletteColour() shares one
 * palette, built at its first call.
 */
#include "Palette.h"

namespace qb {

void Palette::build()
{
    static const int rgb[13][3] = {
        {50, 50, 50},    {255, 40, 40}, {40, 220, 40}, {220, 220, 40}, {40, 40, 255}, {250, 40, 250}, {40, 230, 230},
        {180, 180, 180}, {150, 40, 40}, {40, 150, 45}, {150, 150, 40}, {40, 40, 150}, {150, 40, 150},
    };
    m_colours.clear();
    for (const auto& c : rgb)
        m_colours.emplace_back(c[0], c[1], c[2]);
}

QColor Palette::colour(int n) const
{
    // Numbers out of range take the last entry: 0 and 14 both become 13, index 12.
    if (n < 1 || n > static_cast<int>(m_colours.size()))
        n = static_cast<int>(m_colours.size());
    return m_colours[static_cast<std::size_t>(n - 1)];
}

QColor paletteColour(int n)
{
    static const Palette palette;
    return palette.colour(n);
}

} // namespace qb
