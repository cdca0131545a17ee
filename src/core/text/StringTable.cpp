#include "core/text/StringTable.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "TarnexConfig.h"
#include "core/text/CatalogueData.h"

namespace tarnex {
namespace {

// Set once at start-up, before any worker thread reads it; atomic all the same, so that a
// late change is never a data race.
std::atomic<Language> gLanguage{Language::kSimplifiedChinese};

void replaceMark(std::string& text, std::string_view mark, const std::string& value) {
    if (const auto at = text.find(mark); at != std::string::npos) {
        text.replace(at, mark.size(), value);
    }
}

const detail::Catalogue& catalogueOf(Language language) {
    return language == Language::kEnglish ? detail::kEnglishCatalogue : detail::kChineseCatalogue;
}

}  // namespace

namespace detail {

const char* findText(const Catalogue& catalogue, int id) {
    const CatalogueText* end = catalogue.texts + catalogue.count;
    const CatalogueText* it = std::lower_bound(
        catalogue.texts, end, id, [](const CatalogueText& text, int key) { return text.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

}  // namespace detail

void setLanguage(Language language) {
    gLanguage.store(language, std::memory_order_relaxed);
}

Language currentLanguage() {
    return gLanguage.load(std::memory_order_relaxed);
}

std::string loadString(int id) {
    return loadString(id, currentLanguage());
}

std::string loadString(int id, Language language) {
    const char* found = detail::findText(catalogueOf(language), id);
    if (!found) {
        return {};
    }
    std::string text = found;
    replaceMark(text, "{VERSION}", TARNEX_VERSION);
    return text;
}

std::string formatString(int id, std::span<const std::string_view> values) {
    std::string text = loadString(id);
    std::size_t from = 0;
    for (const std::string_view value : values) {
        // "%d" is a number's place (the file-count line); the caller hands the number as text.
        const auto at = std::min(text.find("%s", from), text.find("%d", from));
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

}  // namespace tarnex
