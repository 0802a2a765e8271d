#pragma once

// Counts what the program holds on the heap through operator new, so a test
// can say how much memory reading one input took at its peak.

#include <cstddef>

namespace kelvard::fuzz::AllocationMeter {

// Starts a measurement: the peak becomes what is held now.
void ResetPeak();
// The most held at once since ResetPeak, above what was held then.
std::size_t PeakSinceReset();

}  // namespace kelvard::fuzz::AllocationMeter
