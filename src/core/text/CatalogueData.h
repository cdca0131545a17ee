#pragma once

#include <cstddef>

namespace tarnex::detail {

// One text of a compiled catalogue: its number and its UTF-8 bytes.
struct CatalogueText {
    int id;
    const char* text;
};

// A language's texts, sorted by number. The build compiles them from res/po/*.po.
struct Catalogue {
    const CatalogueText* texts;
    std::size_t count;
};

extern const Catalogue kEnglishCatalogue;
extern const Catalogue kChineseCatalogue;

// The text of that number in the catalogue, or null when it has none.
const char* findText(const Catalogue& catalogue, int id);

}  // namespace tarnex::detail
