#include "cli/serve/IndexPage.h"

#include <string_view>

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

std::string suiteParagraph(const ServedSuites& suites, std::size_t suite) {
    const JobPath& jobPath = suites[suite];
    const SuiteDetails details = readSuiteDetails(suites, suite);
    const std::string name = shown(details.name.empty() ? jobPath.name : details.name);
    if (details.why) {
        return "<p>" + name + "<br/>" +
               escapeHtml(formatString(kTextServeNotInstallable, {details.why.message()})) +
               "</p>\n";
    }
    std::string paragraph = "<p><a href=\"" + escapeHtml(descriptorPath(suite, jobPath)) + "\">";
    if (details.hasIcon) {
        paragraph += "<img src=\"" + iconPath(suite) + "\" alt=\"\"/> ";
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
