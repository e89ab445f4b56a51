/*
 * Minimises a sum of squared residuals by damped least-squares steps on the logarithms of the
 * values, from one start or from several. Each call of refine or search checks the problem, then
 * builds one Run, which all its refinements share: it converts between values and log points,
 * counts evaluations and remembers the best point reached. refineFrom does the descent, with
 * choleskySolve giving each step. search refines the given values first, then the cheapest random
 * samples, and both entry points read their answer from the Run rather than from the last
 * refinement.
 */
#include "Optimiser.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace qb {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Damping beyond which no step can lower the cost any more.
constexpr double MaxDamping = 1e16;
// A floor above zero is needed because damping grows by multiplication: from zero it could never
// rise again.
constexpr double MinDamping = 1e-15;

// Must pass before a Run is built, since that takes the logarithm of the bounds. The comparisons
// are negated so that a NaN bound fails them too.
bool wellFormed(const LeastSquaresProblem& problem, std::size_t startSize)
{
    if (!problem.residuals || problem.residualCount == 0 || startSize != problem.variables.size())
        return false;
    for (const OptimiserVariable& v : problem.variables) {
        if (!(v.minimum > 0.0) || !(v.maximum >= v.minimum) || !std::isfinite(v.maximum))
            return false;
    }
    return true;
}

// One run of the engine (a refinement, a search): the box in log space, the evaluation count,
// cancellation and the best point reported so far.
class Run {
public:
    // Keeps references to the problem and the control, so both must outlive the Run.
    Run(const LeastSquaresProblem& problem, const OptimiserControl& control)
        : m_problem(problem)
        , m_control(control)
        , m_values(problem.variables.size())
    {
        for (const OptimiserVariable& v : problem.variables) {
            lower.push_back(std::log(v.minimum));
            upper.push_back(std::log(v.maximum));
        }
    }

    std::size_t size() const { return lower.size(); }
    std::size_t residualCount() const { return m_problem.residualCount; }

    // Latches: once a cancel request has been seen, the run stays cancelled even if the caller
    // clears the flag.
    bool cancelled()
    {
        if (!m_cancelled && m_control.cancelled())
            m_cancelled = true;
        return m_cancelled;
    }

    // The log point of some values, clipped into the box.
    std::vector<double> toLog(const std::vector<double>& values) const
    {
        std::vector<double> u(values.size());
        for (std::size_t j = 0; j < u.size(); ++j) {
            const double x = values[j];
            // A value without a usable logarithm (zero, negative, NaN or infinite) starts at the
            // lower bound. With bounds 1 and 100, a value of 500 becomes log 100 and a value of 0
            // becomes log 1.
            u[j] = x > 0.0 && std::isfinite(x) ? std::clamp(std::log(x), lower[j], upper[j]) : lower[j];
        }
        return u;
    }

    // The values of a log point. On a bound the bound itself, so that fixed values stay exact.
    void toValues(const std::vector<double>& u, std::vector<double>& values) const
    {
        values.resize(u.size());
        for (std::size_t j = 0; j < u.size(); ++j) {
            const OptimiserVariable& v = m_problem.variables[j];
            if (u[j] <= lower[j])
                values[j] = v.minimum;
            else if (u[j] >= upper[j])
                values[j] = v.maximum;
            else
                values[j] = std::clamp(std::exp(u[j]), v.minimum, v.maximum);
        }
    }

    // Counts failed evaluations too, and does not touch the best point: difference points and
    // random samples pass through here without becoming a result. Only reached() records one.
    double cost(const std::vector<double>& u, std::vector<double>& r)
    {
        ++evaluations;
        toValues(u, m_values);
        return evaluateCost(m_problem, m_values, r);
    }

    // A point reached: kept when it is the best so far, and shown to the progress callback.
    void reached(const std::vector<double>& u, double cost, int start, int iteration)
    {
        // A tie keeps the earlier point. Until a finite cost has been reached, best stays empty.
        if (cost < bestCost) {
            bestCost = cost;
            toValues(u, best);
        }
        if (m_control.progress) {
            OptimiserProgress p;
            p.start = start;
            p.iteration = iteration;
            p.evaluations = evaluations;
            p.cost = cost;
            p.bestCost = bestCost;
            p.best = &best;
            m_control.progress(p);
        }
    }

    std::vector<double> lower;
    std::vector<double> upper;
    long evaluations = 0;
    double bestCost = Infinity;
    std::vector<double> best;

private:
    const LeastSquaresProblem& m_problem;
    const OptimiserControl& m_control;
    std::vector<double> m_values;
    bool m_cancelled = false;
};

// Where one refinement ended, as opposed to Run::best, which spans them all. The cost stays
// infinite when the start was not evaluated or could not be.
struct Refined {
    std::vector<double> u;
    double cost = Infinity;
    int iterations = 0;
    OptimiserStop stop = OptimiserStop::NotEvaluable;
};

// Solves M x = b in place for a symmetric positive definite M (k x k, row-major) by Cholesky.
// False when M is not numerically positive definite.
bool choleskySolve(std::vector<double>& m, std::vector<double>& b, std::size_t k)
{
    // The factor L overwrites the lower triangle; the upper one is neither read nor written. For M
    // = (4 2; 2 3) and b = (8, 7), L is (2 0; 1 1.414) and the solution is (1.25, 1.5).
    for (std::size_t j = 0; j < k; ++j) {
        double d = m[j * k + j];
        for (std::size_t p = 0; p < j; ++p)
            d -= m[j * k + p] * m[j * k + p];
        // Negated so that a NaN pivot also ends here. M is then partly overwritten, so a caller
        // that retries has to rebuild it.
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        m[j * k + j] = d;
        for (std::size_t i = j + 1; i < k; ++i) {
            double s = m[i * k + j];
            for (std::size_t p = 0; p < j; ++p)
                s -= m[i * k + p] * m[j * k + p];
            m[i * k + j] = s / d;
        }
    }
    for (std::size_t i = 0; i < k; ++i) {
        double s = b[i];
        for (std::size_t p = 0; p < i; ++p)
            s -= m[i * k + p] * b[p];
        b[i] = s / m[i * k + i];
    }
    // Solves with the transpose of L by reading its columns. The unsigned index is tested before
    // it is decremented, so it runs from k - 1 down to 0 without wrapping.
    for (std::size_t i = k; i-- > 0;) {
        double s = b[i];
        for (std::size_t p = i + 1; p < k; ++p)
            s -= m[p * k + i] * b[p];
        b[i] = s / m[i * k + i];
    }
    return true;
}

// The outer loop builds the Jacobian at the current point; the inner one raises the damping until
// a step lowers the cost or a stop applies. The point u, its residuals r and its cost always
// belong together, and change only when a step is accepted.
Refined refineFrom(Run& run, std::vector<double> u, const RefineOptions& opt, int start)
{
    const std::size_t m = run.residualCount();
    Refined out;
    std::vector<double> r(m), rt(m);
    if (run.cancelled()) {
        out.u = std::move(u);
        out.stop = OptimiserStop::Cancelled;
        return out;
    }
    double cost = run.cost(u, r);
    out.u = u;
    if (!std::isfinite(cost)) {
        // A request to cancel may arrive during the evaluation, and is then reported in preference
        // to a failed start.
        out.stop = run.cancelled() ? OptimiserStop::Cancelled : OptimiserStop::NotEvaluable;
        return out;
    }
    out.cost = cost;
    run.reached(u, cost, start, 0);

    auto finish = [&](OptimiserStop stop) {
        out.u = u;
        out.cost = cost;
        out.stop = stop;
        return out;
    };
    if (cost == 0.0)
        return finish(OptimiserStop::ZeroCost);

    // Maps a column of the Jacobian to its variable. Variables with equal bounds are left out,
    // which saves their evaluations and leaves no zero-width box to difference in.
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < run.size(); ++j) {
        if (run.lower[j] < run.upper[j])
            free.push_back(j);
    }
    const std::size_t nf = free.size();
    if (nf == 0)
        return finish(OptimiserStop::Stationary);

    std::vector<double> jac(m * nf); // column-major: column q holds d r / d u[free[q]]
    std::vector<double> a(nf * nf), g(nf), diag(nf), ut(u.size()), mat, rhs;
    std::vector<std::size_t> active; // positions in `free` that the step may move
    double damping = opt.initialDamping;
    double growth = 2.0;

    while (true) {
        if (out.iterations >= opt.maxIterations)
            return finish(OptimiserStop::IterationLimit);

        // Forward differences, stepping away from a bound that is too close.
        for (std::size_t q = 0; q < nf; ++q) {
            const std::size_t j = free[q];
            const double up = run.upper[j] - u[j];
            const double down = u[j] - run.lower[j];
            double h = opt.differenceStep;
            // Without room for a full step upwards, a full one downwards is taken, or else the
            // longer side. With h = 1e-7, room of 2e-8 above and 5e-8 below gives -5e-8. One side
            // is above zero, as a free variable has lower < upper, so h is not zero.
            if (up < h)
                h = down >= h ? -h : (up >= down ? up : -down);
            ut = u;
            ut[j] += h;
            if (run.cancelled())
                return finish(OptimiserStop::Cancelled);
            const double ct = run.cost(ut, rt);
            double* column = &jac[q * m];
            if (std::isfinite(ct)) {
                const double step = ut[j] - u[j]; // the step as represented
                for (std::size_t i = 0; i < m; ++i)
                    column[i] = (rt[i] - r[i]) / step;
            } else {
                // A zero column makes g[q] zero, which keeps this variable out of the step for
                // this iteration.
                std::fill(column, column + m, 0.0); // no slope where the network cannot be evaluated
            }
        }
        double maxDiag = 0.0;
        for (std::size_t p = 0; p < nf; ++p) {
            const double* cp = &jac[p * m];
            // g is J^T r, half the gradient of the cost, and a is J^T J. The model of the cost
            // after a step d is therefore cost + 2 g.d + d.a.d.
            g[p] = std::inner_product(cp, cp + m, r.begin(), 0.0);
            for (std::size_t q = 0; q <= p; ++q) {
                const double* cq = &jac[q * m];
                a[p * nf + q] = a[q * nf + p] = std::inner_product(cp, cp + m, cq, 0.0);
            }
            maxDiag = std::max(maxDiag, a[p * nf + p]);
        }
        // The floors keep the scaling above zero, so that damping still acts on a variable with
        // almost no influence on the residuals.
        for (std::size_t p = 0; p < nf; ++p)
            diag[p] = std::max({a[p * nf + p], 1e-12 * maxDiag, std::numeric_limits<double>::min()});

        // A value on a bound that the gradient pushes outwards stays there this iteration.
        active.clear();
        for (std::size_t q = 0; q < nf; ++q) {
            const std::size_t j = free[q];
            // A positive g means the cost falls as u falls, which at the lower bound would lead
            // out of the box.
            const bool outLow = u[j] <= run.lower[j] && g[q] > 0.0;
            const bool outHigh = u[j] >= run.upper[j] && g[q] < 0.0;
            if (!outLow && !outHigh && g[q] != 0.0)
                active.push_back(q);
        }
        if (active.empty())
            return finish(OptimiserStop::Stationary);
        const std::size_t k = active.size();

        bool accepted = false;
        // Each pass accepts a step, returns, or raises the damping, so the loop ends at MaxDamping
        // at the latest. The Jacobian is reused; the matrix is rebuilt because the solver
        // overwrote it.
        while (!accepted) {
            mat.assign(k * k, 0.0);
            rhs.assign(k, 0.0);
            for (std::size_t p = 0; p < k; ++p) {
                for (std::size_t q = 0; q < k; ++q)
                    mat[p * k + q] = a[active[p] * nf + active[q]];
                mat[p * k + p] += damping * diag[active[p]];
                rhs[p] = -g[active[p]];
            }
            const bool solved = choleskySolve(mat, rhs, k);
            double stepSize = 0.0;
            if (solved) {
                // After the solve, rhs holds the step. It is measured before clipping, so a step
                // cut short by a bound does not count as converged.
                for (double d : rhs)
                    stepSize = std::max(stepSize, std::abs(d));
                if (stepSize < opt.stepTolerance)
                    return finish(OptimiserStop::StepConverged);
            }
            // The trial point, clipped into the box, and the fall the linear model predicts for
            // the step actually taken.
            double predicted = 0.0;
            double clippedSize = 0.0;
            if (solved) {
                ut = u;
                // dp is the same storage as rhs: each entry of the step is read first and then
                // replaced by its clipped length.
                std::vector<double>& dp = rhs;
                for (std::size_t p = 0; p < k; ++p) {
                    const std::size_t j = free[active[p]];
                    ut[j] = std::clamp(u[j] + rhs[p], run.lower[j], run.upper[j]);
                    dp[p] = ut[j] - u[j];
                    clippedSize = std::max(clippedSize, std::abs(dp[p]));
                }
                double quad = 0.0, lin = 0.0;
                for (std::size_t p = 0; p < k; ++p) {
                    lin += g[active[p]] * dp[p];
                    for (std::size_t q = 0; q < k; ++q)
                        quad += dp[p] * a[active[p] * nf + active[q]] * dp[q];
                }
                // With one residual -1.5 and slope 2, g is -3 and a is 4. A step of 0.75 gives lin
                // = -2.25 and quad = 2.25, so the predicted fall is 2.25, the whole cost.
                predicted = -(2.0 * lin + quad);
            }
            // Clipping can turn a good step into one that predicts no fall. That costs no
            // evaluation and goes straight to more damping.
            if (solved && predicted > 0.0 && clippedSize > 0.0) {
                if (run.cancelled())
                    return finish(OptimiserStop::Cancelled);
                const double ct = run.cost(ut, rt);
                if (ct < cost) { // a finite cost below the current one
                    const double fall = cost - ct;
                    const double rho = fall / predicted;
                    u.swap(ut);
                    // The residuals must move with the point, because the next differences are
                    // taken against r.
                    r.swap(rt);
                    cost = ct;
                    ++out.iterations;
                    run.reached(u, cost, start, out.iterations);
                    // rho compares the real fall with the predicted one. At rho = 1 the damping
                    // drops to a third, at 0.5 it stays, and near 0 it almost doubles although the
                    // step was accepted.
                    damping = std::max(MinDamping, damping * std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * rho - 1.0, 3)));
                    growth = 2.0;
                    if (cost == 0.0)
                        return finish(OptimiserStop::ZeroCost);
                    // cost + fall is the cost before the step, so the test is relative to it. The
                    // step has already been counted and reported.
                    if (fall <= opt.costTolerance * (cost + fall))
                        return finish(OptimiserStop::CostConverged);
                    accepted = true;
                    // Leaves the inner loop without passing the increase of the damping below.
                    continue;
                }
            }
            // Reached when the solve failed, no fall was predicted or the cost did not fall. The
            // factor itself doubles, so repeated refusals take 1e-3 to 2e-3, 8e-3 and 6.4e-2.
            damping *= growth;
            growth *= 2.0;
            if (damping > MaxDamping)
                return finish(OptimiserStop::Stationary);
        }
    }
}

// Requires a finite bestCost, since run.best is empty otherwise; both callers handle that case
// first.
OptimiserResult resultOf(const Run& run, int iterations, OptimiserStop stop)
{
    OptimiserResult res;
    res.values = run.best;
    res.cost = run.bestCost;
    res.iterations = iterations;
    res.evaluations = run.evaluations;
    res.stop = stop;
    return res;
}

} // namespace

double evaluateCost(const LeastSquaresProblem& problem, const std::vector<double>& values,
                    std::vector<double>& residuals)
{
    residuals.assign(problem.residualCount, 0.0);
    // A callback that changes the number of residuals counts as having failed.
    if (!problem.residuals(values, residuals) || residuals.size() != problem.residualCount)
        return Infinity;
    double cost = 0.0;
    for (double x : residuals)
        cost += x * x;
    // Turns NaN and overflow into infinity, so callers can compare costs with a plain < and a bad
    // point never wins.
    return std::isfinite(cost) ? cost : Infinity;
}

OptimiserResult refine(const LeastSquaresProblem& problem, const std::vector<double>& start,
                       const RefineOptions& options, const OptimiserControl& control)
{
    if (!wellFormed(problem, start.size()))
        return {};
    Run run(problem, control);
    Refined r = refineFrom(run, run.toLog(start), options, 0);
    // No point could be evaluated, so the values returned are the start clipped into the bounds,
    // with the cost left infinite.
    if (!std::isfinite(run.bestCost)) {
        OptimiserResult res;
        run.toValues(r.u, res.values);
        res.evaluations = run.evaluations;
        res.stop = r.stop;
        return res;
    }
    return resultOf(run, r.iterations, r.stop);
}

OptimiserResult search(const LeastSquaresProblem& problem, const std::vector<double>& start,
                       const SearchOptions& options, const OptimiserControl& control)
{
    if (!wellFormed(problem, start.size()))
        return {};
    Run run(problem, control);
    const std::size_t n = run.size();
    // The given values go first, so the result is never worse than they are once clipped into the
    // bounds.
    Refined first = refineFrom(run, run.toLog(start), options.refine, 0);
    int iterations = first.iterations;
    OptimiserStop stop = first.stop;
    double bestRefined = first.cost;

    // Random points, uniform in log space. Every variable draws a number, fixed or not, so that
    // a seed gives the same points whatever the bounds.
    struct Sample {
        double cost;
        std::size_t index;
        std::vector<double> u;
    };
    std::vector<Sample> samples;
    UniformSource source(options.seed);
    std::vector<double> r(run.residualCount());
    // Can be settled once, before sampling, because samples do not change run.bestCost.
    const bool enough = run.bestCost <= options.enoughCost;
    for (int s = 0; s < options.samples && !enough && !run.cancelled(); ++s) {
        Sample smp{Infinity, static_cast<std::size_t>(s), std::vector<double>(n)};
        for (std::size_t j = 0; j < n; ++j)
            smp.u[j] = run.lower[j] + (run.upper[j] - run.lower[j]) * source.next();
        smp.cost = run.cost(smp.u, r);
        if (std::isfinite(smp.cost))
            samples.push_back(std::move(smp));
    }
    // A stable sort keeps samples of equal cost in the order drawn, so that a seed leads to the
    // same starts everywhere.
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.cost < b.cost; });
    // A negative count is raised to zero before the cast, which would otherwise make it a huge
    // unsigned number.
    const std::size_t starts = std::min(samples.size(), static_cast<std::size_t>(std::max(0, options.starts)));
    for (std::size_t s = 0; s < starts && run.bestCost > options.enoughCost && !run.cancelled(); ++s) {
        Refined res = refineFrom(run, samples[s].u, options.refine, static_cast<int>(s + 1));
        iterations += res.iterations;
        // The stop reason reported is that of the refinement with the lowest cost, while the
        // iterations are summed over all of them.
        if (res.cost < bestRefined) {
            bestRefined = res.cost;
            stop = res.stop;
        }
    }
    // Cancellation overrides that reason, even when a good result is returned.
    if (run.cancelled())
        stop = OptimiserStop::Cancelled;
    // Neither the given values nor a refined sample could be evaluated: the clipped start is
    // returned, as in refine.
    if (!std::isfinite(run.bestCost)) {
        OptimiserResult res;
        run.toValues(first.u, res.values);
        res.evaluations = run.evaluations;
        res.stop = run.cancelled() ? OptimiserStop::Cancelled : OptimiserStop::NotEvaluable;
        return res;
    }
    return resultOf(run, iterations, stop);
}

} // namespace qb
