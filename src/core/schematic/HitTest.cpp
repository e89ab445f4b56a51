/*
 * Finds the item under a pixel by trying parts, then wires, then grounds, so a part hides a wire
 * running through its centre. Within a group the first match in the model's order wins. The
 * pointer returned is to an item the model holds.
 */
#include "HitTest.h"

#include "EditorGrid.h"
#include "SchematicModel.h"

#include <cstdlib>

namespace qb {

namespace {

// Whether the span a0 ... a1 (either order) covers the step from cell to cell + 1.
bool coversStep(int a0, int a1, int cell) { return (a0 <= cell && cell + 1 <= a1) || (a1 <= cell && cell + 1 <= a0); }

} // namespace

SchematicItem* itemAt(const SchematicModel& model, int pitch, int x, int y)
{
    GridPoint g;
    if (!toGrid(pitch, x, y, g))
        return nullptr;
    for (const auto& p : model.parts) {
        if (p->row == g.row && p->col == g.col)
            return p.get();
    }

    const bool nearCol = std::abs(x - (g.col + 1) * pitch) < pitch / 3;
    const bool nearRow = std::abs(y - (g.row + 1) * pitch) < pitch / 3;
    if (nearCol || nearRow) {
        // The step under the pixel can differ from the nearest point: at pitch 25, y 70 is nearest
        // to row 2 but lies in the step from row 1 to row 2.
        const int cellRow = (y - pitch) / pitch;
        const int cellCol = (x - pitch) / pitch;
        for (const auto& w : model.wires) {
            // dRow may be negative, which is why coversStep takes both directions.
            if (nearCol && w->dCol == 0 && w->col == g.col && coversStep(w->row, w->row + w->dRow, cellRow))
                return w.get();
            if (nearRow && w->dRow == 0 && w->row == g.row && coversStep(w->col, w->col + w->dCol, cellCol))
                return w.get();
        }
    }

    for (const auto& gr : model.grounds) {
        if (gr->row == g.row && gr->col == g.col)
            return gr.get();
    }
    return nullptr;
}

} // namespace qb
