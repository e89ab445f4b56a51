#include "Solver.h"

#include "PartUnits.h"

#include "DenseLu.h"
#include "DriverName.h"
#include "CacheKeys.h"
#include "Element.h"
#include "Reduction.h"
#include "Simulation.h"
#include "SplitRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace qb {

namespace {

using lu::isZero;
using lu::mul;
using lu::reciprocal;

constexpr double TwoPi = 6.283185307179586;

// The impedance of an element that conducts nothing.
const Complex NoConduction(std::numeric_limits<double>::infinity(), 0.0);

enum ElementState : signed char {
    Conducting = 0,
    Shorted = 1, // Z == 0: its two nodes are one
    Open = 2, // admittance 0: it joins nothing
};

// t += (re, im), component by component (keeps the compiler from a slow round trip through
// memory in the stamping loop).
inline void add(Complex& t, double re, double im)
{
    t.real(t.real() + re);
    t.imag(t.imag() + im);
}

inline bool isFinite(const Complex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }

inline ElementState classify(const Complex& z)
{
    if (!isFinite(z))
        return Open;
    return isZero(z) ? Shorted : Conducting;
}

// Union-find with path halving; the root of a set is its smallest node number, so ground's
// set has root 0.
int findRoot(LineVector<int>& parent, int k)
{
    while (parent[k] != k) {
        parent[k] = parent[parent[k]];
        k = parent[k];
    }
    return k;
}

void unite(LineVector<int>& parent, int a, int b)
{
    a = findRoot(parent, a);
    b = findRoot(parent, b);
    if (a != b)
        parent[std::max(a, b)] = std::min(a, b);
}

// Sizes the buffers for the current solverElements, whose node numbers are 0 .. n-1 (a reduced
// list may use only a few of them).
void prepareWorkspace(SolverWorkspace& w, const std::vector<Element*>& elements)
{
    int maxNode = 1;
    for (const Element* e : elements)
        maxNode = std::max({maxNode, e->nodeA, e->nodeB});
    w.nodeCount = maxNode + 1;
    const std::size_t count = elements.size();
    const std::size_t nodes = static_cast<std::size_t>(w.nodeCount);
    w.admittance.assign(count, Complex());
    w.state.assign(count, Conducting);
    w.planState.assign(count, Conducting);
    w.nodeSlot.assign(nodes, SolverWorkspace::SlotZero);
    w.shortRoot.assign(nodes, 0);
    w.linkRoot.assign(nodes, 0);
    w.reach.assign(nodes, 0);
    w.stamps.clear();
    w.stamps.reserve(count);

    // Every node in use but ground may become an unknown (counted with `reach` as the mark;
    // buildPlan clears it).
    std::size_t maxUnknowns = 0;
    for (const Element* e : elements) {
        for (int node : {e->nodeA, e->nodeB}) {
            if (node != 0 && w.reach[node] == 0) {
                w.reach[node] = 1;
                ++maxUnknowns;
            }
        }
    }
    w.matrix.assign(maxUnknowns * maxUnknowns, Complex());
    w.rhs.assign(maxUnknowns, Complex());
    w.residual.assign(maxUnknowns, Complex());
    w.pivots.assign(maxUnknowns, 0);
    w.columns.assign(maxUnknowns, 0);
    w.pivotInverse.assign(maxUnknowns, Complex());
    w.unknowns = 0;
    w.planned = false;
    w.stale = false;
}

// Maps nodes onto unknowns for the element states in w.state. Nodes joined by shorts become
// one supernode. Conducting elements join the other supernodes into parts; a part carries
// current only when it reaches both node 1 and ground, and its nodes are unknowns, as is node
// 1 whenever current flows. A part that reaches node 1 alone sits at the source voltage, one
// that reaches ground alone or nothing at 0 V. Allocates nothing.
void buildPlan(SolverWorkspace& w, const std::vector<Element*>& elements)
{
    using Slot = SolverWorkspace;
    enum : signed char { ReachesGround = 1, ReachesSource = 2, ReachesBoth = 3 };
    const std::size_t count = elements.size();
    const int nodes = w.nodeCount;
    w.planState = w.state;
    w.planned = true;

    for (int k = 0; k < nodes; ++k)
        w.shortRoot[k] = k;
    for (std::size_t e = 0; e < count; ++e) {
        if (w.state[e] == Shorted)
            unite(w.shortRoot, elements[e]->nodeA, elements[e]->nodeB);
    }
    const int source = findRoot(w.shortRoot, 1);
    w.sourceShorted = source == 0;
    auto fixed = [source](int root) { return root == 0 || root == source; };

    for (int k = 0; k < nodes; ++k) {
        w.linkRoot[k] = k;
        w.reach[k] = 0;
    }
    for (std::size_t e = 0; e < count; ++e) {
        if (w.state[e] != Conducting)
            continue;
        const int a = findRoot(w.shortRoot, elements[e]->nodeA);
        const int b = findRoot(w.shortRoot, elements[e]->nodeB);
        if (!fixed(a) && !fixed(b))
            unite(w.linkRoot, a, b);
    }
    bool current = false; // some element joins the source's supernode straight to ground's
    for (std::size_t e = 0; e < count; ++e) {
        if (w.state[e] != Conducting)
            continue;
        const int a = findRoot(w.shortRoot, elements[e]->nodeA);
        const int b = findRoot(w.shortRoot, elements[e]->nodeB);
        if (fixed(a) && fixed(b)) {
            current = current || a != b;
        } else if (fixed(a) || fixed(b)) {
            const int terminal = fixed(a) ? a : b;
            w.reach[findRoot(w.linkRoot, fixed(a) ? b : a)] |= terminal == 0 ? ReachesGround : ReachesSource;
        }
    }
    for (int k = 0; k < nodes && !current; ++k)
        current = w.reach[k] == ReachesBoth;
    w.carriesCurrent = current && !w.sourceShorted;

    // Unknown 0 is node 1's supernode when current flows.
    w.unknowns = w.carriesCurrent ? 1 : 0;
    for (int k = 0; k < nodes; ++k) {
        const int root = findRoot(w.shortRoot, k);
        if (root != k) {
            w.nodeSlot[k] = w.nodeSlot[root]; // root < k: already placed
        } else if (w.sourceShorted || k == 0) {
            w.nodeSlot[k] = Slot::SlotZero;
        } else if (k == source) {
            w.nodeSlot[k] = w.carriesCurrent ? 0 : Slot::SlotSource;
        } else {
            const signed char reach = w.reach[findRoot(w.linkRoot, k)];
            if (reach == ReachesBoth)
                w.nodeSlot[k] = w.unknowns++;
            else
                w.nodeSlot[k] = reach == ReachesSource ? Slot::SlotSource : Slot::SlotZero;
        }
    }

    w.stamps.clear();
    for (std::size_t e = 0; e < count; ++e) {
        if (w.state[e] != Conducting)
            continue;
        int a = w.nodeSlot[elements[e]->nodeA];
        int b = w.nodeSlot[elements[e]->nodeB];
        // Elements without an unknown end, and those from node 1 to the parts hanging from it
        // alone, carry no current.
        if (a == b || (a < 0 && b < 0) || a == Slot::SlotSource || b == Slot::SlotSource)
            continue;
        if (a < 0)
            std::swap(a, b);
        w.stamps.push_back({static_cast<int>(e), a, b});
    }
}

inline double norm1(const Complex& z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

// Drives 1 A into node 1 and solves for the node voltages: unknown 0 is then the input
// impedance itself, and the voltages scaled by its reciprocal are those for 1 V on node 1.
// One step of iterative refinement follows, with the residual taken element by element: the
// assembled matrix adds small admittances to large ones on the diagonal and so loses their
// low bits, the element currents do not.
void solvePoint(SolverWorkspace& w)
{
    w.accuracyLost = false;
    const int d = w.unknowns;
    if (d == 0)
        return;
    Complex* A = w.matrix.data();
    Complex* x = w.rhs.data();
    Complex* r = w.residual.data();
    std::fill(A, A + d * d, Complex());
    for (const SolverWorkspace::Stamp& s : w.stamps) {
        const double yr = w.admittance[s.element].real();
        const double yi = w.admittance[s.element].imag();
        add(A[s.a * d + s.a], yr, yi);
        if (s.b >= 0) {
            add(A[s.b * d + s.b], yr, yi);
            add(A[s.a * d + s.b], -yr, -yi);
            add(A[s.b * d + s.a], -yr, -yi);
        }
    }
    lu::factor(A, w.pivots.data(), w.pivotInverse.data(), w.columns.data(), d);
    std::fill(x, x + d, Complex());
    x[0] = Complex(1.0, 0.0);
    lu::substitute(A, w.pivots.data(), w.pivotInverse.data(), x, d);

    std::fill(r, r + d, Complex());
    r[0] = Complex(1.0, 0.0);
    for (const SolverWorkspace::Stamp& s : w.stamps) {
        const Complex current = mul(w.admittance[s.element], s.b >= 0 ? x[s.a] - x[s.b] : x[s.a]);
        r[s.a] -= current;
        if (s.b >= 0)
            r[s.b] += current;
    }
    lu::substitute(A, w.pivots.data(), w.pivotInverse.data(), r, d);
    double size = 0.0, correction = 0.0;
    bool singular = false;
    for (int k = 0; k < d; ++k) {
        x[k] += r[k];
        size += norm1(x[k]);
        correction += norm1(r[k]);
        singular = singular || isZero(w.pivotInverse[k]);
    }
    // Well-posed networks refine by the last digits; a correction of a millionth of the
    // solution or more means the digits cancelled, and a pivot of 0 exact cancellation.
    constexpr double MaxCorrection = 1e-6;
    w.accuracyLost = singular || !(correction <= MaxCorrection * size);

    // A zero or non-finite input impedance needs an exact cancellation or an overflow; the
    // voltages are then taken as 0.
    const Complex z = x[0];
    w.inputImpedance = isFinite(z) ? z : Complex(OpenInputImpedance, 0.0);
    const Complex scale = isZero(z) || !isFinite(z) ? Complex() : reciprocal(z);
    for (int k = 1; k < d; ++k) {
        const Complex v = mul(x[k], scale);
        x[k] = isFinite(v) ? v : Complex();
    }
    x[0] = isZero(scale) ? Complex() : Complex(1.0, 0.0); // exactly the source's 1 V
}

inline Complex slotVoltage(const SolverWorkspace& w, int slot)
{
    if (slot >= 0)
        return w.rhs[slot];
    return slot == SolverWorkspace::SlotSource ? Complex(1.0, 0.0) : Complex();
}

inline Complex nodeVoltage(const SolverWorkspace& w, int node) { return slotVoltage(w, w.nodeSlot[node]); }

Complex inputImpedance(const SolverWorkspace& w)
{
    if (w.sourceShorted)
        return Complex();
    return w.carriesCurrent ? w.inputImpedance : Complex(OpenInputImpedance, 0.0);
}

ResponseCurve& inputImpedanceCurve(Simulation& sim)
{
    const std::string key = keys::inputImpedance();
    if (!sim.impedanceStore.contains(key))
        sim.ensureTotals();
    return sim.impedanceStore.curve(key);
}

} // namespace

Result<int> validateNetlist(std::vector<Element*>& list, bool renumber)
{
    Result<int> result;
    bool onGround = false;
    bool onSource = false;
    std::vector<int> ends;
    ends.reserve(2 * list.size());
    for (const Element* e : list) {
        if (e->nodeA == e->nodeB) {
            result.error(QStringLiteral("Same node number!"));
            return result;
        }
        ends.push_back(e->nodeA);
        ends.push_back(e->nodeB);
        onGround = onGround || e->nodeA == 0 || e->nodeB == 0;
        onSource = onSource || e->nodeA == 1 || e->nodeB == 1;
    }
    if (!onGround || !onSource) {
        result.error(QStringLiteral("Don't have source nodes!"));
        return result;
    }
    std::sort(ends.begin(), ends.end());
    std::vector<int> nodes;
    for (std::size_t k = 0; k < ends.size();) {
        std::size_t next = k;
        while (next < ends.size() && ends[next] == ends[k])
            ++next;
        if (ends[k] > 1 && next - k < 2) {
            result.error(QStringLiteral("invalid nodes with count < 2!"));
            return result;
        }
        nodes.push_back(ends[k]);
        k = next;
    }
    if (renumber) {
        auto rank = [&nodes](int node) {
            return static_cast<int>(std::lower_bound(nodes.begin(), nodes.end(), node) - nodes.begin());
        };
        for (Element* e : list) {
            e->nodeA = rank(e->nodeA);
            e->nodeB = rank(e->nodeB);
            if (e->nodeA > e->nodeB)
                std::swap(e->nodeA, e->nodeB);
        }
    }
    result.value = static_cast<int>(nodes.size());
    return result;
}

Result<> checkElementValues(const std::vector<Element*>& elements)
{
    Result<> result;
    const auto check = [&result](const Element& e, Quantity q, double si) {
        const PartUnit u = unitOf(q);
        const double typed = si * u.fromSi;
        const QString problem = partValueProblem(q, typed);
        if (!problem.isEmpty() && result.ok())
            result.error(QStringLiteral("%1: %2 %3 is %4")
                             .arg(driverNameText(e.name))
                             .arg(typed)
                             .arg(QString::fromLatin1(u.symbol), problem));
    };
    for (const Element* e : elements) {
        switch (e->type) {
        case ElementType::Resistor: check(*e, Quantity::Resistance, e->R); break;
        case ElementType::Capacitor: check(*e, Quantity::Capacitance, e->C); break;
        case ElementType::Inductor:
            check(*e, Quantity::Inductance, e->L);
            check(*e, Quantity::Resistance, e->R);
            break;
        default: break;
        }
    }
    return result;
}

QString netlistCulprit(const std::vector<Element*>& list)
{
    std::map<int, int> ends;
    for (const Element* e : list) {
        if (e->nodeA == e->nodeB)
            return QStringLiteral("(%1: both ends are joined)").arg(driverNameText(e->name));
        ++ends[e->nodeA];
        ++ends[e->nodeB];
    }
    for (const Element* e : list) {
        for (int node : {e->nodeA, e->nodeB})
            if (node > 1 && ends[node] < 2)
                return QStringLiteral("(%1: an end is connected to nothing)").arg(driverNameText(e->name));
    }
    return QString();
}

Complex elementImpedance(const Element& e, std::size_t i, double omega)
{
    switch (e.type) {
    case ElementType::Driver:
        if (!e.impCurve || i >= e.impCurve->values.size())
            return Complex();
        return e.impCurve->values[i];
    case ElementType::Resistor: return Complex(e.R, 0.0);
    case ElementType::Capacitor:
        if (e.C == 0.0)
            return NoConduction;
        return Complex(0.0, -1.0 / (omega * e.C));
    case ElementType::Inductor: return Complex(e.R, omega * e.L);
    case ElementType::SeriesGroup: {
        Complex sum;
        for (const Element* m : e.members) {
            const Complex z = elementImpedance(*m, i, omega);
            if (!isFinite(z))
                return NoConduction;
            sum += z;
        }
        return sum;
    }
    case ElementType::ParallelGroup: {
        Complex admittance;
        for (const Element* m : e.members) {
            const Complex z = elementImpedance(*m, i, omega);
            if (!isFinite(z))
                continue;
            if (isZero(z))
                return Complex();
            admittance += reciprocal(z);
        }
        return isZero(admittance) ? NoConduction : reciprocal(admittance);
    }
    default: return Complex();
    }
}

namespace {

// Point i solved in full with workspace w (sized for the elements beforehand).
void solveAt(const std::vector<Element*>& elements, SolverWorkspace& w, std::size_t i, double omega)
{
    const std::size_t count = elements.size();
    bool samePlan = w.planned;
    for (std::size_t e = 0; e < count; ++e) {
        const Complex z = elementImpedance(*elements[e], i, omega);
        const ElementState state = classify(z);
        w.state[e] = state;
        w.admittance[e] = state == Conducting ? reciprocal(z) : Complex();
        samePlan = samePlan && w.planState[e] == state;
    }
    if (!samePlan)
        buildPlan(w, elements);
    solvePoint(w);
}

// The gains and the input impedance of point i as solved in w; a drag's step leaves the gains
// of the drivers its element cannot change (`fixed`) as they are.
void writePoint(const SolverState& s, const SolverWorkspace& w, ResponseCurve& imp, std::size_t i,
                const std::vector<signed char>* fixed = nullptr)
{
    for (std::size_t k = 0; k < s.solverDrivers.size(); ++k) {
        const Element* d = s.solverDrivers[k];
        if (d->gainCurve && !(fixed && (*fixed)[k]))
            d->gainCurve->values[i] = nodeVoltage(w, d->nodeB) - nodeVoltage(w, d->nodeA);
    }
    imp.values[i] = inputImpedance(w);
}

// What the live base keeps of point i, just solved in w, for a drag of element e: z from the
// point's factors, and the values the steps start from.
void recordPoint(LiveBase& b, const SolverState& s, SolverWorkspace& w, std::size_t i, int e)
{
    const std::size_t drivers = s.solverDrivers.size();
    b.state[i] = w.state[static_cast<std::size_t>(e)];
    b.admittance[i] = w.admittance[static_cast<std::size_t>(e)];
    const int d = w.unknowns;
    const Complex zin = w.inputImpedance;
    // Without current, through a shorted source or from a solution that was cut to 0, every
    // step solves the point in full.
    b.usable[i] = w.carriesCurrent && !w.sourceShorted && d > 0 && isFinite(zin) && !isZero(zin);
    if (!b.usable[i])
        return;
    int a = SolverWorkspace::SlotZero, c = SolverWorkspace::SlotZero;
    for (const SolverWorkspace::Stamp& st : w.stamps) {
        if (st.element == e) {
            a = st.a;
            c = st.b;
            break;
        }
    }
    Complex* z = w.residual.data();
    std::fill(z, z + d, Complex());
    if (a >= 0) { // else the element carries no current here, and its value changes nothing
        z[a] = Complex(1.0, 0.0);
        if (c >= 0)
            z[c] = Complex(-1.0, 0.0);
        lu::substitute(w.matrix.data(), w.pivots.data(), w.pivotInverse.data(), z, d);
    }
    const auto response = [z](int slot) {
        if (slot >= 0)
            return z[slot];
        return slot == SolverWorkspace::SlotSource ? z[0] : Complex(); // tied to node 1, or 0 V
    };
    const auto across = [a, c](const Complex* v) {
        if (a < 0)
            return Complex();
        return c >= 0 ? v[a] - v[c] : v[a];
    };
    b.inputImpedance[i] = zin;
    b.across[i] = across(w.rhs.data());
    b.sourceResponse[i] = z[0];
    b.acrossResponse[i] = across(z);
    for (std::size_t k = 0; k < drivers; ++k) {
        const Element* drv = s.solverDrivers[k];
        b.gains[i * drivers + k] = nodeVoltage(w, drv->nodeB) - nodeVoltage(w, drv->nodeA);
        b.gainResponses[i * drivers + k] = response(w.nodeSlot[drv->nodeB]) - response(w.nodeSlot[drv->nodeA]);
    }
    bool finite = isFinite(b.across[i]) && isFinite(b.sourceResponse[i]) && isFinite(b.acrossResponse[i]);
    for (std::size_t k = 0; k < drivers; ++k) {
        const Complex g = b.gains[i * drivers + k], dz = b.gainResponses[i * drivers + k];
        finite = finite && isFinite(g) && isFinite(dz);
        // Unchanged by the element to the last digits: (g - dz c) / (1 - z0 c) is then g.
        constexpr double Digits = 1e-12;
        b.coupled[i * drivers + k] = norm1(dz - mul(g, z[0])) > Digits * (norm1(dz) + norm1(g) * norm1(z[0]));
    }
    b.usable[i] = finite;
}

// |a| against |b| in the 1-norm: whether a keeps most of the digits of a sum it results from.
inline bool wellAway(const Complex& a, const Complex& b)
{
    constexpr double Digits = 1e-8; // at most 8 of the 16 digits lost to cancellation
    return norm1(a) >= Digits * std::max(1.0, norm1(b));
}

// Point i of a drag's step from the live base: the element's admittance moved by delta, so
// the matrix by delta w w^T, and with c = delta w's / (1 + delta w'z) the voltages for 1 V on
// node 1 become (s - z c) / (1 - z0 c) and the input impedance zin (1 - z0 c). False where
// the point must be solved in full: its states differ from the base's, or the formula would
// cancel away the digits.
bool followPoint(const LiveBase& b, const SolverState& s, ResponseCurve& imp, std::size_t i, double omega)
{
    if (!b.usable[i])
        return false;
    const Complex zNew = elementImpedance(*s.solverElements[static_cast<std::size_t>(b.element)], i, omega);
    const ElementState state = classify(zNew);
    if (state != b.state[i])
        return false;
    const Complex delta = state == Conducting ? reciprocal(zNew) - b.admittance[i] : Complex();
    const Complex change = mul(delta, b.acrossResponse[i]);
    const Complex t = Complex(1.0, 0.0) + change;
    if (!wellAway(t, change))
        return false;
    const Complex c = mul(mul(delta, b.across[i]), reciprocal(t));
    const Complex drop = mul(b.sourceResponse[i], c);
    const Complex den = Complex(1.0, 0.0) - drop;
    if (!wellAway(den, drop))
        return false;
    const Complex scale = reciprocal(den);
    const Complex zin = mul(b.inputImpedance[i], den);
    if (!isFinite(zin) || !isFinite(scale))
        return false;
    const std::size_t drivers = s.solverDrivers.size();
    for (std::size_t k = 0; k < drivers; ++k) {
        if (b.fixed[k])
            continue;
        const Complex g = mul(b.gains[i * drivers + k] - mul(b.gainResponses[i * drivers + k], c), scale);
        if (!isFinite(g))
            return false;
        if (ResponseCurve* curve = s.solverDrivers[k]->gainCurve)
            curve->values[i] = g;
    }
    imp.values[i] = zin;
    return true;
}

// How grid points [begin, end) are solved: in full, in full keeping what a drag of the live
// base's element follows, or followed from the base.
enum class PointSolve { Full, Record, Follow };

// Grid points [begin, end) solved with workspace w.
void solveRange(Simulation& sim, SolverWorkspace& w, ResponseCurve& imp, std::size_t begin, std::size_t end,
                PointSolve how)
{
    SolverState& s = sim.solver;
    const std::vector<Element*>& elements = s.solverElements;
    if (w.stale)
        prepareWorkspace(w, elements);
    const FrequencyGrid& grid = sim.grid();
    w.trouble = SolverWorkspace::Trouble::None;
    for (std::size_t i = begin; i < end; ++i) {
        const double omega = TwoPi * grid[i];
        if (how == PointSolve::Follow && followPoint(s.live, s, imp, i, omega))
            continue;
        solveAt(elements, w, i, omega);
        if (w.trouble == SolverWorkspace::Trouble::None && (w.sourceShorted || w.accuracyLost)) {
            w.trouble =
                w.sourceShorted ? SolverWorkspace::Trouble::SourceShorted : SolverWorkspace::Trouble::AccuracyLost;
            w.troublePoint = i;
        }
        writePoint(s, w, imp, i, how == PointSolve::Follow ? &s.live.fixed : nullptr);
        if (how == PointSolve::Record)
            recordPoint(s.live, s, w, i, s.live.element);
    }
}

// The values a solve reads from an element, bit for bit, a group's with its members'.
void appendValues(const Element& e, std::vector<std::uint64_t>& out)
{
    out.push_back(static_cast<std::uint64_t>(e.type));
    out.push_back(bitsOf(e.R));
    out.push_back(bitsOf(e.C));
    out.push_back(bitsOf(e.L));
    if (e.type == ElementType::Driver) {
        const ResponseCurve* curve = e.impCurve;
        out.push_back(addressOf(curve));
        out.push_back(curve ? addressOf(curve->values.data()) : 0);
        out.push_back(curve ? curve->values.size() : 0);
        out.push_back(curve ? static_cast<std::uint64_t>(curve->changeCount) : 0);
    }
    out.push_back(e.members.size());
    for (const Element* m : e.members)
        appendValues(*m, out);
}

// The grid and every solved element's values: the grid's size, where its values lie, its
// ends, the element count, then each element's values after their count.
constexpr std::size_t ValuesHeader = 5;
std::vector<std::uint64_t> valuesOf(const Simulation& sim)
{
    const FrequencyGrid& grid = sim.grid();
    std::vector<std::uint64_t> out;
    out.push_back(grid.size());
    out.push_back(addressOf(grid.values().data()));
    out.push_back(grid.size() ? bitsOf(grid[0]) : 0);
    out.push_back(grid.size() ? bitsOf(grid[grid.size() - 1]) : 0);
    out.push_back(sim.solver.solverElements.size());
    for (const Element* e : sim.solver.solverElements) {
        const std::size_t at = out.size();
        out.push_back(0);
        appendValues(*e, out);
        out[at] = out.size() - at - 1;
    }
    return out;
}

// The one element whose values differ between two valuesOf() lists: its index; -1 when the
// lists are equal, -2 when more elements differ or anything else does.
int onlyChange(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    if (a.size() < ValuesHeader || b.size() < ValuesHeader
        || !std::equal(a.begin(), a.begin() + ValuesHeader, b.begin()))
        return -2;
    int changed = -1;
    std::size_t i = ValuesHeader;
    for (int e = 0; e < static_cast<int>(a[ValuesHeader - 1]); ++e) {
        if (i >= a.size() || i >= b.size() || a[i] != b[i] || i + 1 + a[i] > a.size() || i + 1 + b[i] > b.size())
            return -2;
        const std::size_t end = i + 1 + a[i];
        if (!std::equal(a.begin() + i + 1, a.begin() + end, b.begin() + i + 1)) {
            if (changed != -1)
                return -2;
            changed = e;
        }
        i = end;
    }
    return changed;
}

// Sizes the live base for element e of the current elements at `values`.
void startLiveBase(LiveBase& b, std::size_t points, std::size_t drivers, int e, std::vector<std::uint64_t> values)
{
    b.element = e;
    b.values = std::move(values);
    b.usable.assign(points, 0);
    b.state.assign(points, Conducting);
    b.admittance.assign(points, Complex());
    b.inputImpedance.assign(points, Complex());
    b.across.assign(points, Complex());
    b.sourceResponse.assign(points, Complex());
    b.acrossResponse.assign(points, Complex());
    b.gains.assign(points * drivers, Complex());
    b.gainResponses.assign(points * drivers, Complex());
    b.coupled.assign(points * drivers, 1);
    b.fixed.assign(drivers, 0);
}

// After the base's points are recorded: the drivers whose gains the element changes nowhere.
void findFixedDrivers(LiveBase& b, std::size_t points, std::size_t drivers)
{
    for (std::size_t k = 0; k < drivers; ++k) {
        bool fixed = true;
        for (std::size_t i = 0; i < points && fixed; ++i)
            fixed = b.usable[i] && !b.coupled[i * drivers + k];
        b.fixed[k] = fixed;
    }
}

} // namespace

SolveTrouble nodalSolve(Simulation& sim, Workers* workers, bool live)
{
    SolverState& s = sim.solver;
    const std::size_t n = sim.grid().size();
    ResponseCurve& imp = inputImpedanceCurve(sim);
    imp.values.resize(n);
    for (Element* d : s.solverDrivers) {
        if (d->gainCurve)
            d->gainCurve->values.resize(n);
    }

    // A drag's step follows the moving element from the base while it is the only change
    // since the base; the first step that changes one element alone since the last solve
    // makes the base. Any other solve drops it.
    std::vector<std::uint64_t> values = valuesOf(sim);
    const int moved = live && s.live.element >= 0 ? onlyChange(values, s.live.values) : -2;
    PointSolve how = PointSolve::Full;
    if (moved == -1 || (moved >= 0 && moved == s.live.element)) {
        how = PointSolve::Follow;
    } else if (const int e = live ? onlyChange(values, s.lastValues) : -2; e >= 0) {
        startLiveBase(s.live, n, s.solverDrivers.size(), e, values);
        how = PointSolve::Record;
    } else {
        s.live = LiveBase();
    }
    s.lastValues = std::move(values);

    // A plan depends only on the element states of its point, so every run solves each point
    // exactly as one pass over the grid would. Each run keeps its own workspace.
    const std::size_t parts = static_cast<std::size_t>(threadsOf(workers));
    if (s.partWork.size() + 1 < parts)
        s.partWork.resize(parts - 1);
    std::vector<SolverWorkspace*> used(parts, nullptr);
    splitRange(n, parts, workers, [&sim, &imp, &used, how](std::size_t part, std::size_t begin, std::size_t end) {
        SolverWorkspace& w = part == 0 ? sim.solver.work : sim.solver.partWork[part - 1];
        used[part] = &w;
        solveRange(sim, w, imp, begin, end, how);
    });
    SolveTrouble trouble;
    for (const SolverWorkspace* w : used) {
        if (!w || w->trouble == SolverWorkspace::Trouble::None)
            continue;
        if (trouble.kind == SolveTrouble::Kind::None || w->troublePoint < trouble.point) {
            trouble.kind = w->trouble == SolverWorkspace::Trouble::SourceShorted ? SolveTrouble::Kind::SourceShorted
                                                                                 : SolveTrouble::Kind::AccuracyLost;
            trouble.point = w->troublePoint;
        }
    }
    if (how == PointSolve::Record)
        findFixedDrivers(s.live, n, s.solverDrivers.size());

    // A gain the drag leaves as it is stays untouched, and so do the responses made from it.
    for (std::size_t k = 0; k < s.solverDrivers.size(); ++k) {
        Element* d = s.solverDrivers[k];
        if (d->gainCurve && !(how == PointSolve::Follow && s.live.fixed[k]))
            d->gainCurve->touch();
    }
    imp.touch();
    if (trouble.kind != SolveTrouble::Kind::None) {
        // Nothing that cannot be trusted is shown or written as a result.
        for (Element* d : s.solverDrivers) {
            if (d->gainCurve)
                d->gainCurve->valid = false;
        }
        imp.valid = false;
        s.live = LiveBase();
    }
    return trouble;
}

Result<> solveCircuit(Simulation& sim, const RecalcRequest& request, const std::function<void(Plane plane)>& sum)
{
    Result<> result;
    SolverState& s = sim.solver;
    if (!s.hasNetlist)
        return result;
    const auto fail = [&s, &result]() -> Result<> {
        s.networkActive = false;
        s.inactiveReason = result.errorReason();
        return result;
    };
    if (s.netlistChanged) {
        const Result<int> check = validateNetlist(s.currentNetlist, true);
        if (!check.ok()) {
            result.append(check);
            result.error(QStringLiteral("Invalid circuit!"));
            return fail();
        }
        bool reduced = false;
        if (sim.optimizeCircuit()) {
            // A reduction that fails costs speed, not results: the full netlist is solved.
            const Result<int> reduction = reduceCircuit(sim);
            reduced = reduction.ok();
            for (Problem p : reduction.problems) {
                if (p.isError())
                    p.severity = Problem::Severity::Warning;
                result.add(std::move(p));
            }
        }
        if (!reduced)
            s.solverElements = s.currentNetlist;
        s.work.stale = true;
        for (SolverWorkspace& w : s.partWork)
            w.stale = true;
        s.lastValues.clear();
        s.live = LiveBase();

        s.solverDrivers.clear();
        for (Element* e : s.solverElements) {
            if (e->type == ElementType::Driver)
                s.solverDrivers.push_back(e);
        }
        for (const Element* d : s.solverDrivers) {
            if (!d->impCurve || d->impCurve->values.size() != sim.gridSize()) {
                result.error(QStringLiteral("Driver %1 has no impedance data!").arg(driverNameText(d->name)));
                return fail();
            }
        }
        s.netlistChanged = false;
    }

    // A value beyond what the solve keeps exact beside the others gives a plausible wrong curve:
    // the network is inactive instead, and says which part.
    const Result<> values = checkElementValues(s.currentNetlist);
    if (!values.ok()) {
        result.append(values);
        return fail();
    }

    const SolveTrouble trouble = nodalSolve(sim, request.workers, request.live);
    if (trouble.kind != SolveTrouble::Kind::None) {
        const QString at = QString::number(sim.grid()[trouble.point], 'g', 4);
        result.error(
            trouble.kind == SolveTrouble::Kind::SourceShorted
                ? QStringLiteral("the source is shorted at %1 Hz: parts of 0 ohm join its terminals").arg(at)
                : QStringLiteral("the solve loses its accuracy at %1 Hz: values in the network cancel").arg(at));
        return fail();
    }
    if (sum) {
        for (Plane plane : BothPlanes) {
            if (request.sums(plane))
                sum(plane);
        }
    }
    s.networkActive = true;
    s.inactiveReason.clear();
    return result;
}

void releaseSolverBuffers(Simulation& sim)
{
    sim.solver.work = SolverWorkspace();
    sim.solver.partWork.clear();
    sim.solver.lastValues.clear();
    sim.solver.live = LiveBase();
}

} // namespace qb
