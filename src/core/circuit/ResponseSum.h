#pragma once

#include <complex>
#include <cstddef>

namespace qb {

// One driver's share of a total response, over n grid points:
//     net[i] = gain[i] * (sign * measured[i]),   total[i] += net[i],
// with sign +1 or -1 (the driver's polarity) and net all zero when gain is null. Products are
// those of std::complex: where the plain formula gives NaN in both parts, the library's
// handling of infinities decides. net and total must not overlap the inputs or each other.
void addDriverResponse(const std::complex<double>* gain, const std::complex<double>* measured, double sign,
                       std::complex<double>* net, std::complex<double>* total, std::size_t n);

} // namespace qb
