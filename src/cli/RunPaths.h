#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/Options.h"
#include "cli/PathList.h"
#include "core/files/FolderScan.h"
#include "core/text/Reason.h"

namespace tarnex::cli {

// The run's paths as they come: those of the command line, then each list's, in order, every
// name taken as soon as its line arrives. A list that cannot be read on ends the paths; the
// reason is kept for the end of the run.
class RunPaths {
public:
    explicit RunPaths(const Options& options) : m_options(options) {}

    // Opens every list before any job runs; false, with the reason in `why`, when one cannot be
    // read.
    bool openLists(Reason& why);

    // The next path; nothing at the end of the paths, or where a list broke off.
    std::optional<std::string> next(const std::function<void()>& waiting);

    // What the folder scans do with links: left alone, as find does, unless asked.
    FolderLinks links() const {
        return m_options.followLinks ? FolderLinks::kFollow : FolderLinks::kSkip;
    }

    // Why a list broke off; no reason when every list was read to its end.
    const Reason& problem() const { return m_problem; }

private:
    const Options& m_options;
    std::vector<PathList> m_lists;
    std::size_t m_argument = 0;
    std::size_t m_list = 0;
    Reason m_problem;
};

}  // namespace tarnex::cli
