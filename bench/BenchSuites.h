#pragma once

#include <string>

// The suites the benchmarks work on, made the same way by every driver: Qt-free, so that the
// drivers of tarnex-cli's measurements build without the window program.
namespace tarnex::bench {

// COUNT MIDlet suites "suite0.jar" ... of 10 to 250 entries, the manifest among the first
// entries as jar tools put it; 0, or 1 when an archive could not be written.
int makeSuites(const std::string& folder, int count);
// One suite of ENTRIES entries with the manifest last.
int makeBigSuite(const std::string& file, int count);

}  // namespace tarnex::bench
