#pragma once

#include <functional>

#include "cli/RunItems.h"
#include "core/descriptor/ArchiveConversion.h"
#include "core/descriptor/Outcome.h"

namespace tarnex::cli {

// Calls `take` once for each item of the run, in order (see listItems), and `waiting` before it
// waits for more items to come (from a list that is still being written, say).
using ItemSource = std::function<void(const std::function<void(RunItem)>& take,
                                      const std::function<void()>& waiting)>;
// Reported of each item in order: an archive with its outcome, or an unreadable folder (no
// outcome).
using ItemHandler = std::function<void(const RunItem&, const Outcome*)>;

// Converts the archives `source` hands over, while it goes on finding more, on `workers`
// threads at once. `finished` is called on the calling thread in the order of the items, each as
// soon as every item before it is reported. Archives whose descriptors have the same path are
// converted by one worker, one after another, in list order, so the result is the one a single
// worker gives and a later archive never overwrites the descriptor an earlier one of the run
// wrote. Only a bounded window of items is held at any time: memory stays flat however many
// archives the source finds. `idle` is called before the calling thread waits for a worker or
// for the source (to let buffered lines out), so that what is done is reported while the source
// waits for more.
void convertInOrder(const ItemSource& source, unsigned workers, const DescriptorOptions& options,
                    const ItemHandler& finished, const std::function<void()>& idle);

}  // namespace tarnex::cli
