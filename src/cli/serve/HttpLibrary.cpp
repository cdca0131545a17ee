#include "cli/serve/HttpLibrary.h"

#include <dlfcn.h>

namespace tarnex::cli {
namespace {

// Every libmicrohttpd from 0.9.71, the oldest the build accepts, keeps this interface.
constexpr const char* kLibraryName = "libmicrohttpd.so.12";

struct Loaded {
    HttpLibrary functions;
    std::string why;  // empty when every function was found
};

template <typename Function>
void bind(void* library, const char* name, Function& function, Loaded& loaded) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function && loaded.why.empty()) {
        loaded.why = std::string(kLibraryName) + ": " + name;
    }
}

Loaded load() {
    Loaded loaded;
    void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        loaded.why = error ? error : kLibraryName;
        return loaded;
    }
    HttpLibrary& f = loaded.functions;
    bind(library, "MHD_start_daemon", f.startDaemon, loaded);
    bind(library, "MHD_stop_daemon", f.stopDaemon, loaded);
    bind(library, "MHD_quiesce_daemon", f.quiesceDaemon, loaded);
    bind(library, "MHD_create_response_from_buffer", f.createResponseFromBuffer, loaded);
    bind(library, "MHD_create_response_from_fd_at_offset64", f.createResponseFromFdAtOffset64,
         loaded);
    bind(library, "MHD_add_response_header", f.addResponseHeader, loaded);
    bind(library, "MHD_destroy_response", f.destroyResponse, loaded);
    bind(library, "MHD_queue_response", f.queueResponse, loaded);
    bind(library, "MHD_lookup_connection_value", f.lookupConnectionValue, loaded);
    bind(library, "MHD_get_connection_info", f.getConnectionInfo, loaded);
    bind(library, "MHD_lookup_connection_value_n", f.lookupConnectionValueN, loaded);
    bind(library, "MHD_get_connection_values", f.getConnectionValues, loaded);
    return loaded;
}

}  // namespace

const HttpLibrary* httpLibrary(std::string& why) {
    static const Loaded kLoaded = load();
    if (!kLoaded.why.empty()) {
        why = kLoaded.why;
        return nullptr;
    }
    return &kLoaded.functions;
}

}  // namespace tarnex::cli
