#pragma once

#include <dlfcn.h>

#include <string>

namespace tarnex::cli {

// A library tarnex-cli serve loads only when it needs it (libmicrohttpd for the server,
// libqrencode for --qr), so that no other run pays for it: its handle, or why there is none.
struct LoadedLibrary {
    void* handle = nullptr;
    std::string why;  // the loader's reason when there is no handle
};

inline LoadedLibrary loadLibrary(const char* name) {
    LoadedLibrary library;
    library.handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
        const char* error = ::dlerror();
        library.why = error ? error : name;
    }
    return library;
}

// Looks `symbol` up in `library` (called `name`) into `function`; the first symbol that is
// missing is named in `why`.
template <typename Function>
void bindSymbol(const LoadedLibrary& library, const char* name, const char* symbol,
                Function& function, std::string& why) {
    function = reinterpret_cast<Function>(::dlsym(library.handle, symbol));
    if (!function && why.empty()) {
        why = std::string(name) + ": " + symbol;
    }
}

}  // namespace tarnex::cli
