/*
 * Gives the command line's paths first, then each opened list's names in list order; a list is
 * left only when it gives nothing, and a reason from any list stops every later one.
 */
#include "cli/RunPaths.h"

namespace tarnex::cli {

bool RunPaths::openLists(Reason& why) {
    for (const std::string& file : m_options.pathLists) {
        if (!m_lists.emplace_back().open(file, m_options.nullSeparated, why)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> RunPaths::next(const std::function<void()>& waiting) {
    if (m_argument < m_options.paths.size()) {
        return m_options.paths[m_argument++];
    }
    // m_list moves on only when a list gives nothing; once m_problem holds a reason, no further
    // list is read, and the reason stays for problem().
    for (; m_list < m_lists.size() && !m_problem; ++m_list) {
        if (std::optional<std::string> name = m_lists[m_list].next(waiting, m_problem)) {
            return name;
        }
    }
    return std::nullopt;
}

}  // namespace tarnex::cli
