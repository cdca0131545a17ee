#include "core/text/StringTable.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "TarnexConfig.h"
#include "core/text/CatalogueData.h"

namespace tarnex {
namespace {

// Set once at start-up, before any worker thread reads it; atomic all the same, so that a
// late change is never a data race.
std::atomic<Language> g_language{Language::SimplifiedChinese};

void ReplaceMark(std::string& text, std::string_view mark, const std::string& value) {
    if (const auto at = text.find(mark); at != std::string::npos) {
        text.replace(at, mark.size(), value);
    }
}

const detail::Catalogue& CatalogueOf(Language language) {
    return language == Language::English ? detail::kEnglishCatalogue : detail::kChineseCatalogue;
}

}  // namespace

namespace detail {

const char* FindText(const Catalogue& catalogue, int id) {
    const CatalogueText* end = catalogue.texts + catalogue.count;
    const CatalogueText* it = std::lower_bound(
        catalogue.texts, end, id, [](const CatalogueText& text, int key) { return text.id < key; });
    return it != end && it->id == id ? it->text : nullptr;
}

}  // namespace detail

void SetLanguage(Language language) {
    g_language.store(language, std::memory_order_relaxed);
}

Language CurrentLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

std::string AdHost() {
    const char* host = std::getenv("TARNEX_AD_HOST");
    return host && *host ? host : TARNEX_DEFAULT_AD_HOST;
}

std::string LoadString(int id) {
    return LoadString(id, CurrentLanguage());
}

std::string LoadString(int id, Language language) {
    const char* found = detail::FindText(CatalogueOf(language), id);
    if (!found) {
        return {};
    }
    std::string text = found;
    ReplaceMark(text, "{AD_HOST}", AdHost());
    ReplaceMark(text, "{VERSION}", TARNEX_VERSION);
    return text;
}

std::string FormatString(int id, std::initializer_list<std::string_view> values) {
    std::string text = LoadString(id);
    std::size_t from = 0;
    for (const std::string_view value : values) {
        const auto at = text.find("%s", from);
        if (at == std::string::npos) {
            break;
        }
        text.replace(at, 2, value);
        from = at + value.size();
    }
    return text;
}

}  // namespace tarnex
