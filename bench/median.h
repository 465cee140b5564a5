/*
 * Sorts a by-value copy of the samples, leaving the caller's order intact.
 */
#pragma once

#include <algorithm>
#include <vector>

namespace zorv::bench {

// The middle sample; 0 for none.
inline double median(std::vector<double> samples) {
  if (samples.empty())
    return 0;
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  // Four samples average indexes 1 and 2; three take index 1.
  return samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

}  // namespace zorv::bench
