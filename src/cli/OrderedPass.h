#pragma once

#include <functional>

#include "core/descriptor/DescriptorWriter.h"
#include "core/pass/JobTable.h"

namespace tarnex::cli {

// Converts every row of the table on `workers` threads at once. The rows get their outcomes on
// the calling thread in list order, each as soon as every row before it has its own. Archives
// whose descriptors are the same file are converted one after another, in list order, so the
// result is the one a single worker gives. `idle` is called before the calling thread waits for
// a worker (to let buffered lines out). A later archive never overwrites the descriptor an
// earlier one of the run wrote.
void ConvertInOrder(JobTable& jobs, unsigned workers, const DescriptorOptions& options,
                    const std::function<void()>& idle);

}  // namespace tarnex::cli
