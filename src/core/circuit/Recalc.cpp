#include "Recalc.h"

#include "CacheKeys.h"
#include "Netlist.h"
#include "Placement.h"
#include "ResponseSum.h"
#include "Solver.h"
#include "Simulation.h"
#include "SplitRange.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace qb {

namespace {

const AngleSet& totalAngles(const Simulation& sim, Plane plane)
{
    return plane == Plane::H ? sim.totalAnglesH : sim.totalAnglesV;
}

// The driver's measured responses of the plane that have all n points, by angle.
AngleCurves driverAngles(Simulation& sim, const Element& d, Plane plane)
{
    // Nothing is sorted here: interpolateResponse needs ascending angles, so the order of the
    // label list has to supply them. The result points into the measurement store and holds only
    // while those curves keep their values in place.
    AngleCurves out;
    for (const std::string& label : totalAngles(sim, plane).labels) {
        const ResponseCurve* meas = sim.measurementStore.find(keys::measured(d.name, plane, label));
        if (!meas || meas->values.size() < sim.gridSize())
            continue;
        out.angles.push_back(std::strtod(label.c_str(), nullptr));
        out.curves.push_back(meas->values.data());
    }
    return out;
}

} // namespace

Result<> checkNetlist(Simulation& sim, const std::vector<Element*>& elements)
{
    Result<> result;
    std::vector<Element*> list = elements;
    Result<int> check = validateNetlist(list, false);
    if (!check.ok()) {
        // The schematic's parts: say which one, so that it can be found.
        const QString culprit = netlistCulprit(list);
        for (Problem& p : check.problems)
            if (p.isError() && !culprit.isEmpty())
                p.reason += QLatin1Char(' ') + culprit;
        result.append(check);
        sim.solver.networkActive = false;
        sim.solver.inactiveReason = result.errorReason();
        sim.solver.netlistChanged = true;
        // The previous netlist's records are gone with the rebuild: never solve them again.
        sim.solver.currentNetlist.clear();
        sim.solver.hasNetlist = false;
        return result;
    }
    sim.solver.currentNetlist = elements;
    sim.solver.hasNetlist = true;
    for (SumPlan& plan : sim.sumPlans)
        plan = SumPlan(); // planned afresh with the netlist's curves
    for (Element* e : elements) {
        if (e->type != ElementType::Driver)
            continue;
        for (Plane plane : BothPlanes)
            linkDriverCurves(sim, *e, plane);
        linkDriverImpedance(sim, *e);
    }
    sim.solver.netlistChanged = true;
    return result;
}

void linkDriverCurves(Simulation& sim, Element& d, Plane plane)
{
    const AngleSet& angles = totalAngles(sim, plane);
    if (d.name.empty() || angles.labels.empty())
        return;
    const std::string gainKey = keys::netGain(d.name);
    // The key names no plane: the horizontal and the vertical responses of a driver share one gain
    // curve.
    ResponseCurve* gain = sim.resultStore.find(gainKey);
    if (!gain) {
        gain = &sim.resultStore.curve(gainKey);
        gain->kind = CurveKind::NetGain;
        // Zeros at full grid length let sumResponses use the curve by its size check even before a
        // solve has filled it.
        gain->values.assign(sim.gridSize(), Complex());
        gain->valid = false;
    }
    // Set again on each link, because the curve stays in the store while a rebuild replaces the
    // element it pointed to.
    gain->element = &d;

    const ResponseCurve* lastMeasured = nullptr;
    for (const std::string& label : angles.labels) {
        ResponseCurve* meas = sim.measurementStore.find(keys::measured(d.name, plane, label));
        if (!meas)
            continue;
        meas->touch();
        meas->element = &d;
        // A pointer into the gain curve itself. Net curves are added to the same store further
        // down while it is in use, so the store must not move its curves when it grows.
        meas->gainLink = &gain->display;
        lastMeasured = meas;

        const std::string netKey = keys::netResponse(d.name, plane, label);
        if (ResponseCurve* net = sim.resultStore.find(netKey)) {
            net->element = &d;
            net->touch();
            continue;
        }
        ResponseCurve& net = sim.resultStore.curve(netKey);
        // A new net response starts as the measured one with the polarity applied, as if the gain
        // were 1, until sumResponses writes the solved product over it.
        net.values = meas->values;
        if (d.polarity != '+')
            for (Complex& v : net.values)
                v = -v;
        net.kind = plane == Plane::H ? CurveKind::NetH : CurveKind::NetV;
        net.angleIndex = meas->angleIndex;
        net.gainLink = meas->gainLink;
        net.plane = meas->plane;
        net.colour = meas->colour;
        net.name = meas->name;
        net.element = &d;
        net.touch();
    }
    // Without a measurement in this plane the driver's gainCurve stays as it was. With several,
    // the gain curve takes colour and name from the last angle found.
    if (lastMeasured) {
        gain->touch();
        gain->colour = lastMeasured->colour;
        gain->name = lastMeasured->name;
        d.gainCurve = gain;
    }
}

void linkDriverImpedance(Simulation& sim, Element& d)
{
    if (d.name.empty())
        return;
    if (ResponseCurve* imp = sim.impedanceStore.find(keys::impedance(d.name))) {
        imp->touch();
        imp->element = &d;
        d.impCurve = imp;
    }
}

namespace {

// What a plane's plan depends on: the stores' curves (their generations and counts; curves
// stay where they are until one is removed), the grid's size, the drivers and their names,
// and the plane's total angles.
std::vector<std::string> planSource(const Simulation& sim, Plane plane)
{
    std::vector<std::string> from = {std::to_string(sim.measurementStore.generation()) + ' '
                                     + std::to_string(sim.measurementStore.size()) + ' '
                                     + std::to_string(sim.resultStore.generation()) + ' '
                                     + std::to_string(sim.resultStore.size()) + ' ' + std::to_string(sim.gridSize())};
    for (const Element* d : sim.solver.solverDrivers)
        from.push_back(std::to_string(addressOf(d)) + ' ' + d->name);
    from.push_back(std::string()); // between the drivers and the angles
    const std::vector<std::string>& labels = totalAngles(sim, plane).labels;
    from.insert(from.end(), labels.begin(), labels.end());
    return from;
}

// Every angle of the plane a driver has: the net responses of the drivers that have it, and the
// total where every driver has it. An angle a driver lacks keeps its total as it was, and is
// named in `unsummed` with the drivers that lack it.
std::vector<AngleSum> planSums(Simulation& sim, Plane plane, std::vector<std::string>& unsummed)
{
    const std::size_t n = sim.gridSize();
    const std::vector<Element*>& drivers = sim.solver.solverDrivers;
    const std::vector<std::string>& labels = totalAngles(sim, plane).labels;
    std::vector<AngleSum> sums;
    unsummed.clear();
    for (std::size_t a = 0; a < labels.size(); ++a) {
        const std::string& label = labels[a];
        AngleSum sum;
        sum.index = a;
        std::string lacking;
        for (std::size_t k = 0; k < drivers.size(); ++k) {
            Element* d = drivers[k];
            const ResponseCurve* meas = sim.measurementStore.find(keys::measured(d->name, plane, label));
            if (!meas || meas->values.size() < n) {
                lacking += (lacking.empty() ? "" : ", ") + d->name;
                continue;
            }
            ResponseCurve& net = sim.resultStore.curve(keys::netResponse(d->name, plane, label));
            if (net.kind == CurveKind::None)
                net.kind = plane == Plane::H ? CurveKind::NetH : CurveKind::NetV;
            net.element = d;
            net.plane = plane;
            sum.drivers.push_back(k);
            sum.measured.push_back(meas);
            sum.nets.push_back(&net);
        }
        if (sum.measured.empty())
            continue;
        if (lacking.empty()) {
            sum.total = &sim.resultStore.curve(keys::total(plane, label));
            sum.total->kind = plane == Plane::H ? CurveKind::TotalH : CurveKind::TotalV;
        } else {
            unsummed.push_back(std::string(1, planeLetter(plane)) + label + " (" + lacking + ')');
            // What it held summed drivers that one of them has no longer.
            if (ResponseCurve* stale = sim.resultStore.find(keys::total(plane, label)))
                stale->valid = false;
        }
        sum.angle = std::strtod(label.c_str(), nullptr);
        sums.push_back(std::move(sum));
    }
    return sums;
}

// What a net response is computed from: its gain and measured curves (where they lie, their
// change counts), the polarity, the placement factor and the grid. Equal keys give equal
// values.
std::vector<std::uint64_t> netSource(const Simulation& sim, const ResponseCurve& net, const ResponseCurve* gain,
                                     const ResponseCurve& measured, double sign, const PlacementFactor* f)
{
    std::vector<std::uint64_t> key = {
        static_cast<std::uint64_t>(net.changeCount),
        addressOf(gain),
        gain ? static_cast<std::uint64_t>(gain->changeCount) : 0,
        gain ? addressOf(gain->values.data()) : 0,
        addressOf(&measured),
        static_cast<std::uint64_t>(measured.changeCount),
        addressOf(measured.values.data()),
        sim.measurementStore.generation(),
        bitsOf(sign),
        addressOf(sim.grid().values().data()),
        sim.gridSize(),
        f ? 1u : 0u,
    };
    if (f)
        key.insert(key.end(), {bitsOf(f->gain), bitsOf(f->delay), bitsOf(f->angle)});
    return key;
}

// total[i] += net[i]: what computing the net gives the total, from the net as it is.
void addNet(const Complex* net, Complex* total, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        total[i] += net[i];
}

// The net responses and totals of the planned angles [begin, end) of the plane. Writes only
// their curves and their own placement slots. A net response whose sources are as when it
// was last computed (a drag leaves most gains as they were) is added as it is, untouched.
void addSums(Simulation& sim, Plane plane, const AngleSum* begin, const AngleSum* end)
{
    const std::size_t n = sim.gridSize();
    const std::vector<Element*>& drivers = sim.solver.solverDrivers;
    const double distance = sim.netlist.listeningDistance;
    // At a finite distance each driver sees the listener under its own angle: its responses at
    // every measured angle, and the one interpolated for the driver in hand.
    std::vector<AngleCurves> measuredAngles;
    std::vector<Complex> seen;
    std::vector<Complex> unsummed; // where an angle has no total: its drivers' nets add up here
    for (const AngleSum* it = begin; it != end; ++it) {
        const AngleSum& sum = *it;
        std::vector<Complex>& totalValues = sum.total ? sum.total->values : unsummed;
        totalValues.assign(n, Complex());
        if (sum.total)
            sum.total->valid = false;

        for (std::size_t entry = 0; entry < sum.nets.size(); ++entry) {
            const std::size_t k = sum.drivers[entry];
            Element* d = drivers[k];
            const ResponseCurve* gain = d->gainCurve && d->gainCurve->values.size() >= n ? d->gainCurve : nullptr;
            const Complex* g = gain ? gain->values.data() : nullptr;
            const double sign = d->polarity != '+' ? -1.0 : 1.0;
            ResponseCurve& netCurve = *sum.nets[entry];
            netCurve.values.resize(n);
            Complex* net = netCurve.values.data();
            const bool placed = distance != 0.0 || !d->placement.isZero();
            const PlacementFactor f =
                placed ? placementFactor(d->placement, plane, sum.angle, distance) : PlacementFactor();
            // At a finite distance the net reads every measured angle: it is computed each time.
            std::vector<std::uint64_t> source;
            if (distance == 0.0) {
                source = netSource(sim, netCurve, gain, *sum.measured[entry], sign, placed ? &f : nullptr);
                if (source == netCurve.madeFrom) {
                    addNet(net, totalValues.data(), n);
                    continue;
                }
            }
            if (!placed) {
                // Not placed: the plain sum, with exactly the arithmetic of unplaced projects.
                addDriverResponse(g, sum.measured[entry]->values.data(), sign, net, totalValues.data(), n);
            } else {
                const Complex* measured = sum.measured[entry]->values.data();
                if (distance > 0.0) {
                    if (measuredAngles.empty()) {
                        for (Element* e : drivers)
                            measuredAngles.push_back(driverAngles(sim, *e, plane));
                        seen.resize(n);
                    }
                    interpolateResponse(measuredAngles[k], f.angle, seen.data(), n);
                    measured = seen.data();
                }
                const Complex* factors = sim.placementFactors.factors(
                    placementSlot(sum.index, plane, k, drivers.size()), f, sim.grid().values().data(), n);
                addPlacedResponse(g, measured, sign, factors, net, totalValues.data(), n);
            }
            netCurve.touch();
            if (!source.empty())
                source[0] = static_cast<std::uint64_t>(netCurve.changeCount);
            netCurve.madeFrom = std::move(source);
        }
        if (sum.total)
            sum.total->touch();
    }
}

} // namespace

void sumResponses(Simulation& sim, const std::vector<Plane>& planes, Workers* workers)
{
    std::vector<const std::vector<AngleSum>*> sums;
    std::size_t angles = 0;
    for (Plane plane : planes) {
        SumPlan& plan = sim.sumPlans[plane == Plane::H ? 0 : 1];
        std::vector<std::string> from = planSource(sim, plane);
        // A curve resized since leaves or joins the plan: its size counts as well.
        const std::size_t n = sim.gridSize();
        bool current = from == plan.from;
        for (const AngleSum& sum : plan.angles)
            for (const ResponseCurve* meas : sum.measured)
                current = current && meas->values.size() >= n;
        if (!current) {
            plan.angles = planSums(sim, plane, plan.unsummed);
            plan.from = planSource(sim, plane); // planning may have made curves
        }
        sums.push_back(&plan.angles);
        angles = std::max(angles, totalAngles(sim, plane).labels.size());
    }
    // Every slot exists before the angles compute theirs.
    sim.placementFactors.reserve(placementSlot(angles, Plane::H, 0, sim.solver.solverDrivers.size()));
    // Each plane in as many runs of angles as threads: a run writes only its own angles' curves.
    const std::size_t runs = static_cast<std::size_t>(threadsOf(workers));
    runParts(workers, planes.size() * runs, [&](std::size_t part) {
        const std::vector<AngleSum>& plane = *sums[part / runs];
        const std::size_t k = part % runs;
        const std::size_t n = plane.size();
        addSums(sim, planes[part / runs], plane.data() + n * k / runs, plane.data() + n * (k + 1) / runs);
    });
}

Result<> recalculate(const SchematicModel& model, Simulation& sim, bool rebuild, const RecalcRequest& request,
                     const RecalcHooks& hooks)
{
    Result<> result;
    if (rebuild) {
        sim.netlist = extractNetlist(model);
        if (sim.netlist.elements.empty()) {
            sim.solver.currentNetlist.clear();
            sim.solver.hasNetlist = false;
            sim.solver.netlistChanged = true;
            sim.solver.networkActive = false;
            sim.solver.inactiveReason = QStringLiteral("the schematic has no resistor, capacitor, inductor or driver");
            if (hooks.refreshViews)
                hooks.refreshViews(false, true);
            return result;
        }
        rebuildAngleSets(sim.measurementStore);
        sim.setTotalAngles(sim.measurementStore.anglesH, sim.measurementStore.anglesV);
        result = checkNetlist(sim, sim.netlist.elementList());
        if (!result.ok()) {
            if (hooks.refreshViews)
                hooks.refreshViews(false, true);
            return result;
        }
    }
    if (sim.netlist.elements.empty())
        return result;
    updatePlacements(sim.netlist, model);

    // A failed solve leaves the network inactive; the views show that, the caller gets why.
    // The solver names the planes to sum when it has solved; both are summed after it.
    std::vector<Plane> planes;
    result.append(solveCircuit(sim, request, [&planes](Plane plane) { planes.push_back(plane); }));
    sumResponses(sim, planes, request.workers);
    // A total sums only the angles every driver has; the nets of the others are computed all
    // the same.
    for (Plane plane : planes) {
        const std::vector<std::string>& unsummed = sim.sumPlans[plane == Plane::H ? 0 : 1].unsummed;
        if (unsummed.empty())
            continue;
        QStringList angles;
        for (const std::string& a : unsummed)
            angles << QString::fromStdString(a);
        result.note(QStringLiteral("no total at %1: the drivers named have no response there")
                        .arg(angles.join(QStringLiteral(", "))));
    }

    if (rebuild)
        rebuildAngleSets(sim.resultStore);
    if (request.directivity && sim.solver.networkActive) {
        sim.directivity.update(sim.resultStore, sim.totalAnglesH, sim.totalAnglesV, sim.gridSize(), sim.SPLref(),
                               request.workers);
        sim.directivity.store(sim.resultStore, sim.SPLref(), request.workers);
    } else if (!request.directivity) {
        Directivity::withdraw(sim.resultStore);
    }
    CurveKinds mask = CurveKind::NetGain;
    if (request.sumH)
        mask |= request.netsH ? CurveKind::NetH | CurveKind::TotalH : CurveKinds(CurveKind::TotalH);
    if (request.sumV)
        mask |= request.netsV ? CurveKind::NetV | CurveKind::TotalV : CurveKinds(CurveKind::TotalV);
    updateDisplay(sim.resultStore, sim.SPLref(), std::string(), mask, request.workers);
    if (hooks.markMapStale) {
        for (Plane plane : BothPlanes) {
            if (request.map(plane))
                hooks.markMapStale(plane);
        }
    }
    if (request.impedance)
        updateDisplay(sim.impedanceStore, sim.SPLref(), std::string(),
                      CurveKind::MeasImpedance | CurveKind::TotalImpedance, request.workers);
    if (hooks.refreshViews)
        hooks.refreshViews(sim.solver.networkActive, rebuild);
    return result;
}

} // namespace qb
