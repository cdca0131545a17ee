#include "cli/RunPaths.h"

#include "core/text/PrintableText.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

std::string listProblem(const std::string& file, const std::string& why) {
    return formatString(kTextCliPathList, {printableText(file), why});
}

}  // namespace

std::optional<std::string> RunPaths::openLists() {
    for (const std::string& file : m_options.pathLists) {
        std::string why;
        if (!m_lists.emplace_back().open(file, m_options.nullSeparated, why)) {
            return listProblem(file, why);
        }
    }
    return std::nullopt;
}

std::optional<std::string> RunPaths::next(const std::function<void()>& waiting) {
    if (m_argument < m_options.paths.size()) {
        return m_options.paths[m_argument++];
    }
    for (; m_list < m_lists.size() && !m_problem; ++m_list) {
        std::string why;
        if (std::optional<std::string> name = m_lists[m_list].next(waiting, why)) {
            return name;
        }
        if (!why.empty()) {
            m_problem = listProblem(m_options.pathLists[m_list], why);
        }
    }
    return std::nullopt;
}

}  // namespace tarnex::cli
