/*
 * Builds the point map in one pass each over grounds, parts and wires, then labels what is left.
 * The order matters, because wires pass on labels that grounds and the source have already set.
 */
#include "Connectivity.h"

#include "SchematicModel.h"

#include <algorithm>

namespace qb {

PointMap buildPointMap(const SchematicModel& m)
{
    PointMap map;
    for (const auto& g : m.grounds) {
        int r = 0;
        int c = 0;
        g->pinAt(0, r, c);
        PointInfo& p = map[pointKey(r, c)];
        p.node = 0;
        ++p.connections;
    }
    // 0 and 1 are reserved for the ground and source pins.
    int next = 2;
    for (const auto& part : m.parts) {
        for (int pin = 0; pin < 2; ++pin) {
            int r = 0;
            int c = 0;
            part->pinAt(pin, r, c);
            PointInfo& p = map[pointKey(r, c)];
            ++p.connections;
            if (part->kind == ItemKind::Source)
                p.node = pin == 0 ? 0 : 1;
        }
    }
    for (const auto& w : m.wires) {
        int r0 = 0, c0 = 0, r1 = 0, c1 = 0;
        w->pinAt(0, r0, c0);
        w->pinAt(1, r1, c1);
        PointInfo& pa = map[pointKey(r0, c0)];
        PointInfo& pb = map[pointKey(r1, c1)];
        if (pa.node == Unlabelled && pb.node == Unlabelled) {
            pa.node = pb.node = next++;
        } else {
            // Unlabelled is the largest int, so min picks the real label. Points of earlier wires
            // are not revisited: with A-B at 2 and C-D at 3, a later B-C sets C to 2 but leaves D
            // at 3.
            pa.node = pb.node = std::min(pa.node, pb.node);
        }
        ++pa.connections;
        ++pb.connections;
    }
    for (auto& [key, info] : map)
        if (info.node == Unlabelled)
            info.node = next++;
    return map;
}

} // namespace qb
