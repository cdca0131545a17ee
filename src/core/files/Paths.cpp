#include "core/files/Paths.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace tarnex {

JobPath splitJobPath(std::string_view path) {
    const auto last = path.rfind('/');
    if (last == std::string_view::npos) {
        return {};
    }
    return {std::string(path.substr(last + 1)), std::string(path.substr(0, last))};
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    // The root named as "/" (tarnex-cli -d /) rather than as the empty folder of a job path.
    if (!folder.ends_with('/')) {
        joined.append("/");
    }
    joined.append(name);
    return joined;
}

std::string withoutTrailingSlashes(std::string_view folder) {
    while (folder.ends_with('/')) {
        folder.remove_suffix(1);
    }
    return std::string(folder);
}

namespace {

// The components of a path, "." and empty ones left out: they never change which file a path
// names.
std::vector<std::string_view> pathComponents(std::string_view path) {
    std::vector<std::string_view> components;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return components;
}

std::string joined(std::string start, const std::vector<std::string_view>& components,
                   std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (!start.ends_with('/')) {
            start += '/';
        }
        start.append(components[i]);
    }
    return start;
}

}  // namespace

std::string makeAbsolute(std::string_view path) {
    std::string absolute;
    if (!path.empty() && path.front() == '/') {
        absolute = path;
    } else {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) {
            return {};
        }
        absolute = joinPath(cwd, path);
    }
    const std::vector<std::string_view> components = pathComponents(absolute);
    const bool endsAsFolder = absolute.ends_with('/') || lastComponent(absolute) == ".";
    // ".." is the parent of the folder the path has reached, which is the parent of a link's
    // target, not the folder the text names before the link: the part up to the last ".." is
    // asked of the system. When it cannot say (a folder is missing), the path stays as written,
    // and fails as it would have.
    std::string start = "/";
    std::size_t rest = 0;
    const auto lastUp = std::find(components.rbegin(), components.rend(), "..");
    if (lastUp != components.rend()) {
        const std::size_t up = std::size_t(components.rend() - lastUp);
        char* real = ::realpath(joined("/", components, 0, up).c_str(), nullptr);
        if (real) {
            start = real;
            rest = up;
            std::free(real);
        }
    }
    std::string made = joined(start, components, rest, components.size());
    if (endsAsFolder && !made.ends_with('/')) {
        made += '/';
    }
    return made;
}

std::string_view lastComponent(std::string_view path) {
    const auto last = path.rfind('/');
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

std::string withoutExtension(std::string_view path) {
    const auto nameStart = path.size() - lastComponent(path).size();
    const auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < nameStart) {
        return std::string(path);
    }
    return std::string(path.substr(0, dot));
}

std::string pathInFolder(std::string_view folder, std::string_view name) {
    return folder == "." ? std::string(name) : joinPath(folder, name);
}

bool hasDotDotComponent(std::string_view path) {
    while (true) {
        const auto slash = path.find('/');
        if (path.substr(0, slash) == "..") {
            return true;
        }
        if (slash == std::string_view::npos) {
            return false;
        }
        path.remove_prefix(slash + 1);
    }
}

}  // namespace tarnex
