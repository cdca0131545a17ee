#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>

#include "core/descriptor/ArchiveConversion.h"
#include "core/files/Paths.h"

namespace tarnex {

// The job list as a conversion pass sees it. The window program implements it over a channel
// to its list model: rows reach the worker in batches and each outcome goes back as an update, so
// the pass seldom waits for the UI thread. Rows may be added or deleted between two calls, so
// the list, not the pass, keeps the pass's place.
class JobRows {
public:
    virtual ~JobRows() = default;
    // Puts the pass's place before the first row.
    virtual void startPass() = 0;
    // Makes the next row current, shows "converting" in it, scrolls it into view and gives its
    // path; nothing when the pass has reached the end of the list as it stands now.
    virtual std::optional<JobPath> beginNextRow() = 0;
    // Shows the outcome in the current row, unless that row was deleted meanwhile.
    virtual void finishRow(const Outcome& outcome) = 0;
};

struct PassResult {
    bool needsAttention = false;
    bool stopped = false;  // `stopRequested` cut the pass short
};

class DescriptorLedger;

// One job of a pass: the archive's conversion, unless the pass already wrote its descriptor for
// another archive (`ledger`), which then fails with attention and names that archive. The
// manifest is read straight from the archive where that gives the same result (see
// convertArchiveDirectly); otherwise through the extraction folder held as `site`, which
// `stopRequested` cuts short. Both front ends convert through here, so that an archive gets the
// same outcome in the window as from tarnex-cli.
Outcome convertJob(const JobPath& jobPath, std::span<char> manifestBuffer,
                   const std::atomic<bool>& stopRequested, ExtractionSite& site,
                   DescriptorLedger& ledger, const DescriptorOptions& options);

// Converts every row in list order, from the first, looking at the list again after each row so
// that rows added meanwhile are converted too. `stopRequested` is looked at between rows and
// inside the archive being converted. `options` say where descriptors go and whether they are
// signed, as for convertArchive.
PassResult runConversionPass(JobRows& rows, const std::atomic<bool>& stopRequested,
                             const DescriptorOptions& options = {});

}  // namespace tarnex
