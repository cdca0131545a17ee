#include "cli/serve/IndexPage.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/serve/Routes.h"
#include "cli/serve/SuiteReading.h"
#include "core/text/DisplayText.h"
#include "core/text/StringTable.h"

namespace tarnex::cli {
namespace {

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Text from a manifest or a file name, shown readably whatever its encoding, made safe for the
// page.
std::string shown(std::string_view bytes) {
    return escapeHtml(displayText(bytes));
}

std::string pageLink(std::size_t page, int text) {
    return "<a href=\"/?page=" + std::to_string(page) + "\">" + escapeHtml(loadString(text)) +
           "</a>";
}

// Icons are drawn at a handset's size: at most kIconSide pixels either way, the picture's own
// shape kept; a smaller icon at its own size.
constexpr std::uint64_t kIconSide = 32;

std::string iconImage(std::size_t number, const SuiteDetails& details) {
    std::uint64_t width = details.iconWidth;
    std::uint64_t height = details.iconHeight;
    if (width > kIconSide || height > kIconSide) {
        const std::uint64_t longer = std::max(width, height);
        // Rounded to the nearest pixel, and never less than one.
        width = std::max<std::uint64_t>(1, (width * kIconSide + longer / 2) / longer);
        height = std::max<std::uint64_t>(1, (height * kIconSide + longer / 2) / longer);
    }
    return "<img src=\"" + iconPath(number) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" alt=\"\"/> ";
}

std::string suiteParagraph(const ServedSuites& suites, std::size_t suite) {
    const JobPath& jobPath = suites[suite];
    const std::size_t number = suites.number(suite);
    const SuiteDetails details = readSuiteDetails(suites, suite);
    // The file name beside the suite's own name: several builds of a game share the name.
    const std::string name =
        details.name.empty()
            ? shown(jobPath.name)
            : escapeHtml(formatString(kTextServeNameAndFile,
                                      {displayText(details.name), displayText(jobPath.name)}));
    if (details.why) {
        return "<p>" + name + "<br/>" +
               escapeHtml(formatString(kTextServeNotInstallable, {details.why.message()})) +
               "</p>\n";
    }
    std::string paragraph = "<p><a href=\"" + escapeHtml(descriptorPath(number, jobPath)) + "\">";
    if (details.hasIcon) {
        paragraph += iconImage(number, details);
    }
    paragraph += name + "</a><br/>";
    for (const std::string* value : {&details.vendor, &details.version}) {
        if (!value->empty()) {
            paragraph += shown(*value) + ", ";
        }
    }
    const std::uint64_t kilobytes = (details.size + 1023) / 1024;
    return paragraph + escapeHtml(formatString(kTextServeSizeKb, {std::to_string(kilobytes)})) +
           "</p>\n";
}

// The pages to link by number from `page`: every page when there are few; else the first and
// the last, the pages near this one, and milestones spread over the rest (at most about ten),
// so that any page is a few steps away while the list stays short for a handset.
std::vector<std::size_t> numberedPages(std::size_t page, std::size_t pages) {
    std::vector<std::size_t> shown;
    const std::size_t step = std::max<std::size_t>(10, (pages + 9) / 10);
    for (std::size_t candidate = 1; candidate <= pages; ++candidate) {
        const bool near = candidate + kNearPages >= page && candidate <= page + kNearPages;
        if (pages <= kAllPagesUpTo || candidate == 1 || candidate == pages || near ||
            candidate % step == 0) {
            shown.push_back(candidate);
        }
    }
    return shown;
}

std::string pageNumbers(std::size_t page, std::size_t pages) {
    std::string html = "<p>";
    std::size_t previous = 0;
    for (const std::size_t number : numberedPages(page, pages)) {
        if (previous != 0) {
            html += number == previous + 1 ? " " : " .. ";
        }
        html += number == page ? "<strong>" + std::to_string(number) + "</strong>"
                               : "<a href=\"/?page=" + std::to_string(number) + "\">" +
                                     std::to_string(number) + "</a>";
        previous = number;
    }
    return html + "</p>\n";
}

}  // namespace

std::size_t pageCount(const ServedSuites& suites) {
    return suites.size() == 0 ? 1 : (suites.size() + kSuitesPerPage - 1) / kSuitesPerPage;
}

std::optional<std::string> indexPage(const ServedSuites& suites, std::size_t page) {
    const std::size_t pages = pageCount(suites);
    if (page < 1 || page > pages) {
        return std::nullopt;
    }
    const std::string title = escapeHtml(loadString(kTextServePageTitle));
    std::string html =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE html PUBLIC \"-//WAPFORUM//DTD XHTML Mobile 1.0//EN\" "
        "\"http://www.wapforum.org/DTD/xhtml-mobile10.dtd\">\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>" +
        title + "</title></head>\n<body>\n<p>" +
        escapeHtml(formatString(kTextServeSuiteCount, {std::to_string(suites.size())}));
    if (pages > 1) {
        html += "<br/>" + escapeHtml(formatString(kTextServePageOf,
                                                  {std::to_string(page), std::to_string(pages)}));
    }
    html += "</p>\n";
    const std::size_t first = (page - 1) * kSuitesPerPage;
    for (std::size_t suite = first; suite < suites.size() && suite < first + kSuitesPerPage;
         ++suite) {
        html += suiteParagraph(suites, suite);
    }
    if (pages > 1) {
        html += pageNumbers(page, pages);
        html += "<p>";
        if (page > 1) {
            html += pageLink(page - 1, kTextServePreviousPage);
        }
        if (page > 1 && page < pages) {
            html += " | ";
        }
        if (page < pages) {
            html += pageLink(page + 1, kTextServeNextPage);
        }
        html += "</p>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace tarnex::cli
