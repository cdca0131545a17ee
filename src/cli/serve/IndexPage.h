#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/serve/ServedSuites.h"

namespace tarnex::cli {

// Suites on one page: a page stays a few kilobytes, which a WAP 2.0 browser takes whole.
inline constexpr std::size_t kSuitesPerPage = 10;
// Pages linked by number: all of them up to this many pages, else the first, the last, those
// within kNearPages of the page shown and a few spread between.
inline constexpr std::size_t kAllPagesUpTo = 20;
inline constexpr std::size_t kNearPages = 3;

// The number of pages the suites fill (at least one).
std::size_t pageCount(const ServedSuites& suites);

// Page `page` (from 1) of the index, in XHTML Mobile Profile, UTF-8, with no script and no
// style sheet: each suite with its icon when it has one (at a handset's size), its name beside
// its file name, vendor, version and size, linking to its descriptor (a suite that cannot be
// installed says why instead), then links to pages by number and to the pages before and after.
// Nothing when there is no such page.
std::optional<std::string> indexPage(const ServedSuites& suites, std::size_t page);

}  // namespace tarnex::cli
