/*
 * Loads libmicrohttpd at run time, at most once per process, and binds each function the server
 * calls into an HttpLibrary. load fills a Loaded with the functions or a reason. httpLibrary hands
 * that same static result to every caller.
 */
#include "cli/serve/HttpLibrary.h"

#include "cli/serve/LibraryLoading.h"

namespace tarnex::cli {
namespace {

// Every libmicrohttpd from 0.9.71, the oldest the build accepts, keeps this interface.
constexpr const char* kLibraryName = "libmicrohttpd.so.12";

struct Loaded {
    HttpLibrary functions;
    Reason why;  // none when every function was found
};

Loaded load() {
    Loaded loaded;
    const LoadedLibrary library = loadLibrary(kLibraryName);
    // With no library handle no symbol is bound, and the loader's own reason is passed on.
    if (!library.handle) {
        loaded.why = library.why;
        return loaded;
    }
    HttpLibrary& f = loaded.functions;
    // Every symbol reports into the one loaded.why, which httpLibrary checks before it hands out
    // any function.
    const auto bind = [&](const char* symbol, auto& function) {
        bindSymbol(library, kLibraryName, symbol, function, loaded.why);
    };
    bind("MHD_start_daemon", f.startDaemon);
    bind("MHD_stop_daemon", f.stopDaemon);
    bind("MHD_quiesce_daemon", f.quiesceDaemon);
    bind("MHD_create_response_from_buffer", f.createResponseFromBuffer);
    bind("MHD_create_response_from_fd_at_offset64", f.createResponseFromFdAtOffset64);
    bind("MHD_add_response_header", f.addResponseHeader);
    bind("MHD_destroy_response", f.destroyResponse);
    bind("MHD_queue_response", f.queueResponse);
    bind("MHD_lookup_connection_value", f.lookupConnectionValue);
    bind("MHD_get_connection_info", f.getConnectionInfo);
    bind("MHD_lookup_connection_value_n", f.lookupConnectionValueN);
    bind("MHD_get_connection_values", f.getConnectionValues);
    return loaded;
}

}  // namespace

const HttpLibrary* httpLibrary(Reason& why) {
    // A function-local static is initialised once even with threads racing. A failed load is never
    // retried: each later call gets the same reason.
    static const Loaded kLoaded = load();
    if (kLoaded.why) {
        why = kLoaded.why;
        return nullptr;
    }
    return &kLoaded.functions;
}

}  // namespace tarnex::cli
