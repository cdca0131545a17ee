#pragma once

#include <dlfcn.h>

#include <string>

#include "core/text/Reason.h"

namespace tarnex::cli {

// A library tarnex-cli serve loads only when it needs it (libmicrohttpd for the server,
// libqrencode for --qr), so that no other run pays for it: its handle, or why there is none.
struct LoadedLibrary {
    void* handle = nullptr;
    Reason why;  // the loader's own words when there is no handle
};

inline LoadedLibrary loadLibrary(const char* name) {
    LoadedLibrary library;
    library.handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        const char* error = ::dlerror();
        fail(&library.why, ReasonText::kLibraryUnavailable, error ? error : name);
    }
    return library;
}

// Looks `symbol` up in `library` (called `name`) into `function`; the first symbol that is
// missing is named in `why`.
template <typename Function>
void bindSymbol(const LoadedLibrary& library, const char* name, const char* symbol,
                Function& function, Reason& why) {
    function = reinterpret_cast<Function>(::dlsym(library.handle, symbol));
    if (!function) {
        fail(&why, ReasonText::kLibraryUnavailable, std::string(name) + ": " + symbol);
    }
}

}  // namespace tarnex::cli
