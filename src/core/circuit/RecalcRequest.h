#pragma once

#include "Plane.h"

namespace qb {

class Workers;

// What a caller needs from a recalculation beyond what it always computes (every driver's
// gain and the input impedance). The main window asks for what its open windows show; the
// command line for what it exports or renders. More asked means more work, never other values:
// a result is the same whatever else was asked with it.
struct RecalcRequest {
    bool sumH = false; // horizontal net responses and totals, with their display forms
    bool sumV = false; // the same for the vertical plane
    bool mapH = false; // rebuild the horizontal polar map (through RecalcHooks::markMapStale)
    bool mapV = false; // the same for the vertical plane
    bool impedance = false; // display forms of the measured and the input impedance
    bool directivity = false; // the directivity curves, from the totals of both planes
    // Display forms of the plane's driver net responses with its sums: a chart draws them, a
    // polar map only the totals.
    bool netsH = true;
    bool netsV = true;
    // Threads to solve, sum and convert on beside the caller's, each taking shares of the
    // points, angles or curves (the same results with or without them). Not owned.
    Workers* workers = nullptr;
    // A step of a drag (a tweak slider held down): while one element's value is all that moves,
    // the solve may follow it from the drag's first step, equal to a full solve to rounding
    // (see LiveBase). The caller solves the step after the drag without it.
    bool live = false;

    // Whether the net responses and totals of the plane are needed: asked for, or for the
    // directivity (which needs no display forms of them).
    bool sums(Plane plane) const { return directivity || (plane == Plane::H ? sumH : sumV); }
    bool map(Plane plane) const { return plane == Plane::H ? mapH : mapV; }
    bool nets(Plane plane) const { return plane == Plane::H ? netsH : netsV; }

    // Both planes summed, the impedances converted and the directivity computed: every curve
    // a file export writes.
    static RecalcRequest allCurves() { return {true, true, false, false, true, true}; }
};

} // namespace qb
