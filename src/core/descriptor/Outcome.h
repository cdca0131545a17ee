#pragma once

#include <string>
#include <vector>

#include "core/text/Reason.h"
#include "core/text/TextId.h"
#include "core/text/Warning.h"

namespace tarnex {

// What one conversion reports: the status text its row shows, whether the failure is one the
// user has to look at, why it failed, and what a converted manifest breaks of MIDP's rules.
struct Outcome {
    JobStatus status = JobStatus::kDone;  // kDone, kInvalidJar, kCannotOpen or kCannotWrite
    bool needsAttention = false;
    Reason reason;                  // for every outcome but done
    std::vector<Warning> warnings;  // for done only; they change nothing else

    // Two outcomes are the same when a row shows them the same: reasons and warnings explain.
    bool operator==(const Outcome& other) const {
        return status == other.status && needsAttention == other.needsAttention;
    }
};

}  // namespace tarnex
