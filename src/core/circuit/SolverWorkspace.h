#pragma once

#include "LineVector.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace qb {

// Buffers of the nodal solve (Solver.cpp), sized when the solved element list changes and
// reused at every grid point, so that a solve allocates nothing per frequency. Each has cache
// blocks of its own: the runs of a grid solved side by side write theirs at every point.
struct alignas(CacheBlock) SolverWorkspace {
    using Complex = std::complex<double>;

    // Where a node's voltage comes from: an unknown of the equation system (index >= 0),
    // or one of these fixed values.
    static constexpr int SlotZero = -1; // ground and every node no current reaches from node 1: 0 V
    static constexpr int SlotSource = -2; // nodes tied to node 1 without current: 1 V

    // One conducting element that touches an unknown: `a` is an unknown, `b` an unknown or
    // SlotZero.
    struct Stamp {
        int element = 0; // index into solverElements
        int a = 0;
        int b = 0;
    };

    bool stale = true; // the solved element list changed: resize and plan again
    int nodeCount = 0; // node numbers 0 .. nodeCount - 1

    // Per solved element, at the current grid point.
    LineVector<Complex> admittance; // 1 / Z of a conducting element, else 0
    LineVector<signed char> state; // conducting, short (Z == 0) or open (no conduction)

    // The plan: how nodes map onto unknowns for one pattern of shorts and opens. Valid for
    // the element states in `planState`; rebuilt at a grid point whose states differ.
    bool planned = false;
    LineVector<signed char> planState;
    LineVector<int> nodeSlot; // per node
    LineVector<int> shortRoot; // union-find over nodes joined by shorts
    LineVector<int> linkRoot; // union-find over supernodes joined by conducting elements
    LineVector<signed char> reach; // per part (linkRoot root): reaches ground, node 1
    LineVector<Stamp> stamps;
    bool sourceShorted = false; // node 1 and ground are one supernode
    bool carriesCurrent = false; // some conducting path joins node 1 to ground
    int unknowns = 0; // size d of the equation system; unknown 0 is node 1

    Complex inputImpedance; // at the current grid point, while current flows
    // The solution at the current grid point cannot be trusted: a pivot of 0, an overflow, or a
    // refinement as large as the solution (values that cancel each other's digits).
    bool accuracyLost = false;

    // The first point of the last run whose solve cannot be trusted, and why.
    enum class Trouble : signed char { None, SourceShorted, AccuracyLost };
    Trouble trouble = Trouble::None;
    std::size_t troublePoint = 0;

    // The equation system: d x d row-major, then its LU factors; rhs becomes the solution,
    // then the node voltages for 1 V on node 1.
    LineVector<Complex> matrix;
    LineVector<Complex> rhs;
    LineVector<Complex> residual;
    LineVector<int> pivots;
    LineVector<int> columns; // scratch of the factorisation
    LineVector<Complex> pivotInverse;
};

// What a drag's steps are solved from while one element's value moves (a tweak slider): the
// solution at the first step, and at every point the response of the network to a current
// through that element. Each later step then finds every point from these by the
// Sherman-Morrison formula, without assembling or factorising anything. The values equal a
// full solve's to rounding, not to the bit, so the step after the drag is solved in full.
struct LiveBase {
    using Complex = std::complex<double>;

    int element = -1; // the element followed, index into solverElements; -1: nothing kept
    std::vector<std::uint64_t> values; // every solved element's values at the base (valuesOf)

    // Per grid point, from the base's solve with 1 V on node 1 (s) and of A z = w, w the
    // element's incidence (+1 on its first end's unknown, -1 on the other's).
    std::vector<signed char> usable; // 0: the point is solved in full at every step
    std::vector<signed char> state; // the element's state at the base
    std::vector<Complex> admittance; // the element's, at the base
    std::vector<Complex> inputImpedance;
    std::vector<Complex> across; // w's s: the voltage across the element
    std::vector<Complex> sourceResponse; // z at node 1
    std::vector<Complex> acrossResponse; // w's z
    // Per point, driver after driver: the gain at the base and z across the driver.
    std::vector<Complex> gains;
    std::vector<Complex> gainResponses;
    // Per point and driver: whether the element changes the driver's gain there. A driver in a
    // branch of its own across the source (another driver's filter holds the element) keeps
    // its gain: z across it is then its gain times z at node 1.
    std::vector<signed char> coupled;
    // Per driver, once the base is made: whether the element changes its gain at no point.
    // The steps leave such a gain as it is, untouched.
    std::vector<signed char> fixed;
};

} // namespace qb
