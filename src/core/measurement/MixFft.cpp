#include "MixFft.h"

#include "FftButterflies.h"

#include <algorithm>
#include <cmath>

namespace qb {

using namespace fftdetail;

namespace {

constexpr double Pi = 3.14159265358979323846;

// Plans kept per object; more distinct lengths than this start the cache afresh.
constexpr std::size_t MaxCachedPlans = 8;

// exp(-2 pi i num / den) with num reduced first, so that large products stay exact.
void unitRoot(long long num, long long den, double& re, double& im)
{
    const double a = 2.0 * Pi * static_cast<double>(num % den) / static_cast<double>(den);
    re = std::cos(a);
    im = -std::sin(a);
}

} // namespace

// ---- Plans

// One pass: radix p over groups of p * s values.
struct FftPass {
    int p = 1; // radix
    int s = 1; // product of the radices of the earlier passes
    int r = 1; // number of groups: n / (s * p)
    // Twiddle factors w(d, b) = exp(-2 pi i d b / (s p)), b = 1 .. p-1, d = 0 .. s-1; empty when
    // s = 1. Fixed radices: in the order the pass reads them, block by block of columns d .. d+w-1
    // (widths as columnBlock gives them), per block for each b the w real parts, then the w
    // imaginary parts. General odd radix: twRe/twIm at [(b - 1) * s + d].
    std::vector<double> tw;
    std::vector<double> twRe, twIm;
    // General odd radix only: exp(-2 pi i e / p) for e = 0 .. p-1.
    std::vector<double> rootRe, rootIm;
};

struct FftPlan {
    std::vector<FftPass> passes;
    std::vector<int> order; // position m takes input order[m] (mixed-radix digit reversal)
    // The group of the first pass whose first input is j, for j = 0 .. n / p(1) - 1.
    std::vector<int> firstGroup;
    int largestOddPrime = 0; // of the passes that use the general butterfly; 0 when none does
};

struct FftRealPlan {
    FftPlan half; // complex plan of length n / 2
    std::vector<double> wRe, wIm; // exp(-2 pi i k / n), k = 0 .. n/4
};

MixFft::MixFft(int maxLanes)
    : m_lanes(simd::simdLanes(maxLanes))
{ }

MixFft::~MixFft() = default;

std::vector<int> MixFft::passFactors(int n)
{
    if (n <= 1)
        return {1};
    std::vector<int> found;
    int rest = n;
    for (int radix : {10, 8, 5, 4, 3, 2}) {
        while (rest % radix == 0) {
            found.push_back(radix);
            rest /= radix;
        }
        if (rest == 1)
            break;
    }
    // A final 8 x 2 runs better as 4 x 4.
    if (found.size() >= 2 && found.back() == 2) {
        for (std::size_t j = found.size() - 1; j-- > 0;) {
            if (found[j] == 8) {
                found[j] = 4;
                found.back() = 4;
                break;
            }
        }
    }
    if (rest > 1) {
        for (int j = 2; static_cast<double>(j) < std::sqrt(static_cast<double>(rest)) + 1.0; ++j) {
            while (rest % j == 0) {
                found.push_back(j);
                rest /= j;
            }
        }
        if (rest > 1)
            found.push_back(rest);
    }
    std::reverse(found.begin(), found.end());
    return found;
}

namespace {

bool isFixedRadix(int p) { return p == 2 || p == 3 || p == 4 || p == 5 || p == 8 || p == 10; }

// The width of the column block that starts at column d of a pass with s columns, for passes
// run on `lanes`-wide vectors: full vectors, then at most one of each narrower width, then
// single columns.
inline int columnBlock(int d, int s, int lanes)
{
    for (int w = lanes; w >= 2; w /= 2)
        if (d + w <= s)
            return w;
    return 1;
}

void buildPlan(int n, int lanes, FftPlan& plan)
{
    const std::vector<int> factors = MixFft::passFactors(n);
    const std::size_t k = factors.size();
    plan.passes.assign(k, FftPass());
    plan.largestOddPrime = 0;
    // remaining[i]: n divided by the radices of passes 1 .. i (index 0 holds n, index k + 1 is 0).
    std::vector<long long> remaining(k + 2, 0);
    remaining[0] = n;
    int s = 1;
    for (std::size_t i = 0; i < k; ++i) {
        FftPass& ps = plan.passes[i];
        ps.p = factors[i];
        ps.s = s;
        ps.r = n / (s * ps.p);
        remaining[i + 1] = remaining[i] / ps.p;
        const long long span = static_cast<long long>(s) * ps.p;
        if (s > 1 && isFixedRadix(ps.p)) {
            ps.tw.resize(2 * static_cast<std::size_t>(ps.p - 1) * s);
            double* at = ps.tw.data();
            for (int d = 0; d < s;) {
                const int w = columnBlock(d, s, lanes);
                for (int b = 1; b < ps.p; ++b, at += 2 * w)
                    for (int l = 0; l < w; ++l)
                        unitRoot(static_cast<long long>(d + l) * b, span, at[l], at[w + l]);
                d += w;
            }
        } else if (s > 1) {
            ps.twRe.resize(static_cast<std::size_t>(ps.p - 1) * s);
            ps.twIm.resize(ps.twRe.size());
            for (int b = 1; b < ps.p; ++b)
                for (int d = 0; d < s; ++d) {
                    const std::size_t at = static_cast<std::size_t>(b - 1) * s + d;
                    unitRoot(static_cast<long long>(d) * b, span, ps.twRe[at], ps.twIm[at]);
                }
        }
        if (ps.p > 1 && !isFixedRadix(ps.p)) {
            ps.rootRe.resize(ps.p);
            ps.rootIm.resize(ps.p);
            for (int e = 0; e < ps.p; ++e)
                unitRoot(e, ps.p, ps.rootRe[e], ps.rootIm[e]);
            plan.largestOddPrime = std::max(plan.largestOddPrime, ps.p);
        }
        s *= ps.p;
    }

    // Mixed-radix counter: digit i (radix of pass i) steps the input index by remaining[i].
    plan.order.assign(n, 0);
    std::vector<int> digit(k + 2, 0);
    long long index = 0;
    for (int m = 0; m + 1 < n; ++m) {
        plan.order[m] = static_cast<int>(index);
        std::size_t i = 1;
        ++digit[1];
        index += remaining[1];
        while (i <= k && digit[i] == factors[i - 1]) {
            digit[i] = 0;
            index += remaining[i + 1] - remaining[i - 1];
            ++i;
            ++digit[i];
        }
    }
    plan.order[n - 1] = n - 1;

    const int p1 = factors.front();
    plan.firstGroup.assign(n / p1, 0);
    for (int g = 0; g < n / p1; ++g)
        plan.firstGroup[plan.order[static_cast<std::size_t>(g) * p1]] = g;
}

// Where the first pass takes its values: element j is (re[j * step], im[j * step]).
struct Source {
    const double* re;
    const double* im;
    std::size_t step;
};

// Stores v[b] (b = 0 .. P-1), whose lane l belongs to group l, as dst[l][0 .. P-1]: square
// blocks are transposed in registers, leftover rows go lane by lane.
template <int P, typename T>
QB_SIMD_INLINE void storeTransposed(double* const* dst, const T* v)
{
    int b = 0;
    if constexpr (lanes<T>() > 1) {
        for (; b + lanes<T>() <= P; b += lanes<T>()) {
            T rows[lanes<T>()];
            transpose(rows, v + b);
            for (int l = 0; l < lanes<T>(); ++l)
                store(dst[l] + b, rows[l]);
        }
    }
    for (; b < P; ++b)
        for (int l = 0; l < lanes<T>(); ++l)
            dst[l][b] = lane(v[b], l);
}

#ifdef QB_SIMD_X86
// Eight lanes as two sets of four.
template <int P>
QB_SIMD_INLINE void storeTransposed(double* const* dst, const V8* v)
{
    V4 low[P], high[P];
    for (int b = 0; b < P; ++b)
        split(v[b], low[b], high[b]);
    storeTransposed<P>(dst, low);
    storeTransposed<P>(dst + 4, high);
}
#endif

// Lanes of element j .. j + lanes - 1 of the source.
template <typename T>
QB_SIMD_INLINE void loadSource(T& re, T& im, const Source& src, std::size_t j)
{
    if (src.step == 1) {
        load(re, src.re + j);
        load(im, src.im + j);
    } else {
        // Interleaved pairs (re, im): two loads, then the even and the odd lanes.
        T a, b;
        load(a, src.re + 2 * j);
        load(b, src.re + 2 * j + lanes<T>());
        deinterleave(re, im, a, b);
    }
}

// The first pass (s = 1, no twiddle factors) fused with the digit-reversal gather. It walks
// the source in order: the groups whose first input is j .. j + lanes - 1 (each group takes
// the inputs j + b r, b = 0 .. P-1) and writes each to its own place, group[j] * P.
template <int P, typename T>
QB_SIMD_INLINE void firstGroups(std::size_t j, std::size_t r, const int* group, const Source& src, double* re,
                                double* im)
{
    T ar[P], ai[P];
    for (int b = 0; b < P; ++b)
        loadSource(ar[b], ai[b], src, j + b * r);
    Butterfly<P>::run(ar, ai);
    double* gr[lanes<T>()];
    double* gi[lanes<T>()];
    for (int l = 0; l < lanes<T>(); ++l) {
        gr[l] = re + static_cast<std::size_t>(group[j + l]) * P;
        gi[l] = im + static_cast<std::size_t>(group[j + l]) * P;
    }
    storeTransposed<P>(gr, ar);
    storeTransposed<P>(gi, ai);
}

template <int P, typename V>
QB_SIMD_INLINE void firstPass(const FftPlan& plan, const Source& src, double* re, double* im)
{
    const std::size_t r = static_cast<std::size_t>(plan.passes.front().r);
    const int* group = plan.firstGroup.data();
    std::size_t j = 0;
    for (; j + lanes<V>() <= r; j += lanes<V>())
        firstGroups<P, V>(j, r, group, src, re, im);
    for (; j < r; ++j)
        firstGroups<P, double>(j, r, group, src, re, im);
}

// Columns d .. d + lanes - 1 of one group of a later pass; gr/gi point at column d, tw at the
// twiddle block of these columns. Returns the next twiddle block.
template <int P, typename T>
QB_SIMD_INLINE const double* twiddledColumns(std::size_t s, const double* tw, double* gr, double* gi)
{
    constexpr int W = lanes<T>();
    T ar[P], ai[P];
    load(ar[0], gr);
    load(ai[0], gi);
    for (int b = 1; b < P; ++b) {
        T xr, xi, wr, wi;
        load(xr, gr + b * s);
        load(xi, gi + b * s);
        load(wr, tw + 2 * W * (b - 1));
        load(wi, tw + 2 * W * (b - 1) + W);
        ar[b] = xr * wr - xi * wi;
        ai[b] = xr * wi + xi * wr;
    }
    Butterfly<P>::run(ar, ai);
    for (int b = 0; b < P; ++b) {
        store(gr + b * s, ar[b]);
        store(gi + b * s, ai[b]);
    }
    return tw + 2 * W * (P - 1);
}

// The columns d ... s-1 left after the full vectors: at most one block of each narrower
// width, then single columns, as columnBlock lays them out. Returns the next twiddle block.
template <int P, typename T>
QB_SIMD_INLINE const double* remainingColumns(std::size_t d, std::size_t s, const double* tw, double* gr, double* gi)
{
    if constexpr (lanes<T>() > 1) {
        if (d + lanes<T>() <= s) {
            tw = twiddledColumns<P, T>(s, tw, gr + d, gi + d);
            d += lanes<T>();
        }
        return remainingColumns<P, typename Narrower<T>::type>(d, s, tw, gr, gi);
    } else {
        for (; d < s; ++d)
            tw = twiddledColumns<P, double>(s, tw, gr + d, gi + d);
        return tw;
    }
}

// A later pass (s > 1): the column blocks of each group, as columnBlock lays them out.
template <int P, typename V>
QB_SIMD_INLINE void twiddledPass(const FftPass& ps, double* re, double* im)
{
    const std::size_t s = static_cast<std::size_t>(ps.s);
    for (int g = 0; g < ps.r; ++g) {
        double* gr = re + g * s * P;
        double* gi = im + g * s * P;
        const double* tw = ps.tw.data();
        std::size_t d = 0;
        for (; d + lanes<V>() <= s; d += lanes<V>())
            tw = twiddledColumns<P, V>(s, tw, gr + d, gi + d);
        remainingColumns<P, typename Narrower<V>::type>(d, s, tw, gr, gi);
    }
}

// One pass of any odd radix p (or 1): the DFT by pairing z(m) with z(p - m).
// scratch holds 6 arrays of p doubles.
void oddPass(const FftPass& ps, double* re, double* im, double* scratch)
{
    const int p = ps.p;
    const int s = ps.s;
    const int h = (p + 1) / 2;
    double* zr = scratch;
    double* zi = zr + p;
    double* vr = zi + p;
    double* vi = vr + p;
    double* ur = vi + p;
    double* ui = ur + p;
    const double* c = ps.rootRe.data();
    const double* t = ps.rootIm.data();
    for (int g = 0; g < ps.r; ++g) {
        for (int d = 0; d < s; ++d) {
            const std::size_t base = static_cast<std::size_t>(g) * s * p + d;
            for (int b = 0; b < p; ++b) {
                const double xr = re[base + static_cast<std::size_t>(b) * s];
                const double xi = im[base + static_cast<std::size_t>(b) * s];
                if (s > 1 && b > 0) {
                    const double wr = ps.twRe[static_cast<std::size_t>(b - 1) * s + d];
                    const double wi = ps.twIm[static_cast<std::size_t>(b - 1) * s + d];
                    zr[b] = xr * wr - xi * wi;
                    zi[b] = xr * wi + xi * wr;
                } else {
                    zr[b] = xr;
                    zi[b] = xi;
                }
            }
            double sumR = zr[0], sumI = zi[0];
            for (int m = 1; m < h; ++m) {
                vr[m] = zr[m] + zr[p - m];
                vi[m] = zi[m] + zi[p - m];
                ur[m] = zr[m] - zr[p - m];
                ui[m] = zi[m] - zi[p - m];
                sumR += vr[m];
                sumI += vi[m];
            }
            re[base] = sumR;
            im[base] = sumI;
            for (int j = 1; j < h; ++j) {
                double cr = zr[0], ci = zi[0], tr = 0.0, ti = 0.0;
                int e = 0;
                for (int m = 1; m < h; ++m) {
                    e += j;
                    if (e >= p)
                        e -= p;
                    cr += c[e] * vr[m];
                    ci += c[e] * vi[m];
                    tr += t[e] * ui[m];
                    ti += t[e] * ur[m];
                }
                re[base + static_cast<std::size_t>(j) * s] = cr - tr;
                im[base + static_cast<std::size_t>(j) * s] = ci + ti;
                re[base + static_cast<std::size_t>(p - j) * s] = cr + tr;
                im[base + static_cast<std::size_t>(p - j) * s] = ci - ti;
            }
        }
    }
}

// Even-length real transform from the n/2-point complex transform Z of z[j] = x[2j] + i x[2j+1]
// held in re/im[0 .. h-1]: X[k] = E + W^k O with E = (Z[k] + conj Z[h-k]) / 2,
// O = -i (Z[k] - conj Z[h-k]) / 2, X[h-k] = conj(E - W^k O) and X[n-k] = conj X[k].
// Lane l handles k + l and, mirrored, h - k - l.
template <typename T>
QB_SIMD_INLINE void unpackColumns(int n, int k, const double* wRe, const double* wIm, double* re, double* im)
{
    constexpr int W = lanes<T>();
    const int h = n / 2;
    const int j = h - k - (W - 1); // lowest index of the mirrored block
    T ar, ai, br, bi, wr, wi;
    load(ar, re + k);
    load(ai, im + k);
    load(br, re + j);
    load(bi, im + j);
    reverse(br);
    reverse(bi);
    load(wr, wRe + k);
    load(wi, wIm + k);
    const T er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
    const T orr = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
    const T tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
    T xr = er + tr, xi = ei + ti; // X[k]
    T yr = er - tr, yi = ti - ei; // X[h-k]
    T nxi = -xi, nyi = -yi;
    store(re + k, xr);
    store(im + k, xi);
    store(re + h + k, yr);
    store(im + h + k, nyi);
    reverse(xr);
    reverse(nxi);
    store(re + n - k - (W - 1), xr);
    store(im + n - k - (W - 1), nxi);
    reverse(yr);
    reverse(yi);
    store(re + j, yr);
    store(im + j, yi);
}

template <typename V>
QB_SIMD_INLINE void unpackReal(int n, const FftRealPlan& rp, double* re, double* im)
{
    const int h = n / 2;
    const double z0r = re[0], z0i = im[0];
    re[0] = z0r + z0i;
    im[0] = 0.0;
    re[h] = z0r - z0i;
    im[h] = 0.0;
    // The two blocks of one step must not meet: k + lanes - 1 < h - k - (lanes - 1).
    int k = 1;
    for (; 2 * (k + lanes<V>() - 1) < h; k += lanes<V>())
        unpackColumns<V>(n, k, rp.wRe.data(), rp.wIm.data(), re, im);
    for (; 2 * k <= h; ++k)
        unpackColumns<double>(n, k, rp.wRe.data(), rp.wIm.data(), re, im);
}

template <typename V>
QB_SIMD_INLINE void runPasses(const FftPlan& plan, const Source& src, double* re, double* im, double* scratch)
{
    const FftPass& first = plan.passes.front();
    const int* order = plan.order.data();
    switch (first.p) {
    case 2: firstPass<2, V>(plan, src, re, im); break;
    case 3: firstPass<3, V>(plan, src, re, im); break;
    case 4: firstPass<4, V>(plan, src, re, im); break;
    case 5: firstPass<5, V>(plan, src, re, im); break;
    case 8: firstPass<8, V>(plan, src, re, im); break;
    case 10: firstPass<10, V>(plan, src, re, im); break;
    default:
        for (std::size_t m = 0; m < plan.order.size(); ++m) {
            const std::size_t j = static_cast<std::size_t>(order[m]) * src.step;
            re[m] = src.re[j];
            im[m] = src.im[j];
        }
        if (first.p > 1)
            oddPass(first, re, im, scratch);
        break;
    }
    for (std::size_t i = 1; i < plan.passes.size(); ++i) {
        const FftPass& ps = plan.passes[i];
        switch (ps.p) {
        case 2: twiddledPass<2, V>(ps, re, im); break;
        case 3: twiddledPass<3, V>(ps, re, im); break;
        case 4: twiddledPass<4, V>(ps, re, im); break;
        case 5: twiddledPass<5, V>(ps, re, im); break;
        case 8: twiddledPass<8, V>(ps, re, im); break;
        case 10: twiddledPass<10, V>(ps, re, im); break;
        default: oddPass(ps, re, im, scratch); break;
        }
    }
}

// One transform: the passes of plan from src into re/im, then the unpacking when real is set.
struct Job {
    const FftPlan* plan;
    const FftRealPlan* real; // even-length real input; null for a complex transform
    int n;
    Source src;
    double* re;
    double* im;
    double* scratch;
};

template <typename V>
QB_SIMD_INLINE void runJob(const Job& job)
{
    runPasses<V>(*job.plan, job.src, job.re, job.im, job.scratch);
    if (job.real)
        unpackReal<V>(job.n, *job.real, job.re, job.im);
}

void runJob2(const Job& job) { runJob<V2>(job); }

#ifdef QB_SIMD_X86
__attribute__((target("avx2,fma"))) void runJob4(const Job& job) { runJob<V4>(job); }
__attribute__((target("avx512f,avx2,fma"))) void runJob8(const Job& job) { runJob<V8>(job); }
#endif

} // namespace

const FftPlan& MixFft::plan(int n)
{
    auto it = m_plans.find(n);
    if (it != m_plans.end())
        return *it->second;
    if (m_plans.size() >= MaxCachedPlans)
        m_plans.clear();
    auto p = std::make_unique<FftPlan>();
    buildPlan(n, m_lanes, *p);
    return *m_plans.emplace(n, std::move(p)).first->second;
}

const FftRealPlan& MixFft::realPlan(int n)
{
    auto it = m_realPlans.find(n);
    if (it != m_realPlans.end())
        return *it->second;
    if (m_realPlans.size() >= MaxCachedPlans)
        m_realPlans.clear();
    auto p = std::make_unique<FftRealPlan>();
    buildPlan(n / 2, m_lanes, p->half);
    const int quarter = n / 4;
    p->wRe.resize(quarter + 1);
    p->wIm.resize(quarter + 1);
    for (int k = 0; k <= quarter; ++k)
        unitRoot(k, n, p->wRe[k], p->wIm[k]);
    return *m_realPlans.emplace(n, std::move(p)).first->second;
}

void MixFft::run(const FftPlan& plan, const FftRealPlan* real, int n, const double* srcRe, const double* srcIm,
                 std::size_t step, double* yRe, double* yIm)
{
    if (plan.largestOddPrime > 0 && m_scratch.size() < 6u * plan.largestOddPrime)
        m_scratch.resize(6u * plan.largestOddPrime);
    const Job job{&plan, real, n, Source{srcRe, srcIm, step}, yRe, yIm, m_scratch.data()};
#ifdef QB_SIMD_X86
    if (m_lanes == 8) {
        runJob8(job);
        return;
    }
    if (m_lanes == 4) {
        runJob4(job);
        return;
    }
#endif
    runJob2(job);
}

void MixFft::mixfft(int n, const double* xRe, const double* xIm, double* yRe, double* yIm)
{
    if (n < 1)
        return;
    run(plan(n), nullptr, n, xRe, xIm, 1, yRe, yIm);
}

void MixFft::fftReal(int n, const double* x, double* yRe, double* yIm)
{
    if (n < 1)
        return;
    if (n % 2 != 0) {
        if (m_zeros.size() < static_cast<std::size_t>(n))
            m_zeros.assign(n, 0.0);
        run(plan(n), nullptr, n, x, m_zeros.data(), 1, yRe, yIm);
        return;
    }
    // Pairs of real values as one complex value: z[j] = x[2j] + i x[2j+1].
    const FftRealPlan& rp = realPlan(n);
    run(rp.half, &rp, n, x, x + 1, 2, yRe, yIm);
}

} // namespace qb
