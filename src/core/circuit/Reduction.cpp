#include "Reduction.h"

#include "Element.h"
#include "Simulation.h"
#include "Solver.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace qb {

namespace {

// One element taking part in the reduction: a netlist record or a group made here.
struct WorkEntry {
    Element* element = nullptr;
    int nodeA = 0; // nodeA < nodeB
    int nodeB = 0;
    bool active = false; // may still be merged; drivers never are
};

// Per node, rebuilt for every series pass: how many entries end on it, and the first two of
// them with the node at their other end.
struct NodeRecord {
    int count = 0;
    int entry[2] = {-1, -1};
    int other[2] = {-1, -1};
};

bool holdsDriver(const WorkEntry& w) { return w.element->type == ElementType::Driver; }

// Makes a group owned by the solver state and appends an active work entry for it.
void appendGroup(SolverState& s, std::vector<WorkEntry>& work, ElementType type, int nodeA, int nodeB,
                 std::vector<Element*> members)
{
    auto group = std::make_unique<Element>();
    group->type = type;
    group->name = type == ElementType::SeriesGroup ? "sgrp" : "pgrp";
    group->nodeA = nodeA;
    group->nodeB = nodeB;
    group->members = std::move(members);
    work.push_back({group.get(), nodeA, nodeB, true});
    s.groups.push_back(std::move(group));
}

// Groups active entries on one node pair, at most MaxParallelMembers at a time: the later
// entries first, the entry that found them last. Entries appended here are walked too.
bool parallelPass(SolverState& s, std::vector<WorkEntry>& work)
{
    bool merged = false;
    std::vector<std::size_t> partners;
    for (std::size_t m = 0; m < work.size(); ++m) {
        if (!work[m].active)
            continue;
        const int a = work[m].nodeA;
        const int b = work[m].nodeB;
        partners.clear();
        for (std::size_t j = m + 1; j < work.size() && partners.size() + 1 < MaxParallelMembers; ++j) {
            if (work[j].active && work[j].nodeA == a && work[j].nodeB == b)
                partners.push_back(j);
        }
        if (partners.empty())
            continue;
        std::vector<Element*> members;
        members.reserve(partners.size() + 1);
        for (std::size_t j : partners) {
            members.push_back(work[j].element);
            work[j].active = false;
        }
        members.push_back(work[m].element);
        work[m].active = false;
        appendGroup(s, work, ElementType::ParallelGroup, a, b, std::move(members));
        merged = true;
    }
    return merged;
}

// Joins the runs of entries through nodes that connect exactly two of them (never node 0 or
// 1, never a node on a driver) into series groups between the run's two outer nodes.
bool seriesPass(SolverState& s, std::vector<WorkEntry>& work, int nodeCount)
{
    std::vector<NodeRecord> nodes(static_cast<std::size_t>(nodeCount));
    auto note = [&nodes](int node, int entry, int other) {
        NodeRecord& r = nodes[node];
        if (r.count < 2) {
            r.entry[r.count] = entry;
            r.other[r.count] = other;
        }
        ++r.count;
    };
    for (std::size_t k = 0; k < work.size(); ++k) {
        const WorkEntry& w = work[k];
        if (!w.active && !holdsDriver(w))
            continue;
        note(w.nodeA, static_cast<int>(k), w.nodeB);
        note(w.nodeB, static_cast<int>(k), w.nodeA);
    }
    nodes[0].count = 0;
    nodes[1].count = 0;
    for (NodeRecord& r : nodes) {
        if (r.count == 2 && (holdsDriver(work[r.entry[0]]) || holdsDriver(work[r.entry[1]])))
            r.count = 0;
    }

    bool merged = false;
    std::vector<int> run;
    for (int p = 0; p < nodeCount; ++p) {
        if (nodes[p].count != 2)
            continue;
        run.assign({nodes[p].entry[0], nodes[p].entry[1]});
        int ends[2] = {nodes[p].other[0], nodes[p].other[1]};
        for (int& end : ends) {
            int previous = p;
            while (nodes[end].count == 2) {
                NodeRecord& r = nodes[end];
                const int k = r.other[0] != previous ? 0 : 1;
                run.push_back(r.entry[k]);
                r.count = 0;
                previous = end;
                end = r.other[k];
            }
        }
        std::vector<Element*> members;
        members.reserve(run.size());
        for (int k : run) {
            members.push_back(work[k].element);
            work[k].active = false;
        }
        appendGroup(s, work, ElementType::SeriesGroup, std::min(ends[0], ends[1]), std::max(ends[0], ends[1]),
                    std::move(members));
        nodes[p].count = 0;
        merged = true;
    }
    return merged;
}

} // namespace

Result<int> reduceCircuit(Simulation& sim)
{
    Result<int> result;
    SolverState& s = sim.solver;
    s.solverElements.clear();
    s.groups.clear();

    std::vector<WorkEntry> work;
    work.reserve(2 * s.currentNetlist.size());
    int maxNode = 1;
    for (Element* e : s.currentNetlist) {
        work.push_back({e, e->nodeA, e->nodeB, e->type != ElementType::Driver});
        maxNode = std::max({maxNode, e->nodeA, e->nodeB});
    }

    for (;;) {
        const bool parallel = parallelPass(s, work);
        const bool series = seriesPass(s, work, maxNode + 1);
        if (!parallel && !series)
            break;
    }

    std::vector<Element*> reduced;
    for (const WorkEntry& w : work) {
        if (w.active || holdsDriver(w))
            reduced.push_back(w.element);
    }
    // Checked without renumbering: the solver maps node numbers itself, and the netlist's
    // records keep one consistent numbering for the next check.
    const Result<int> check = validateNetlist(reduced, false);
    if (!check.ok()) {
        result.append(check);
        result.error(QStringLiteral("Invalid result nodes!"));
        return result;
    }
    s.solverElements = std::move(reduced);
    result.value = static_cast<int>(s.solverElements.size());
    return result;
}

} // namespace qb
