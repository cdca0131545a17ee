#pragma once

#include <microhttpd.h>

#include "core/text/Reason.h"

namespace tarnex::cli {

// The functions of libmicrohttpd that the server calls, each of its own type. tarnex-cli links
// none of it: the library brings GnuTLS and the libraries under it, whose loading and set-up at
// every start would cost a run that converts one archive more than the conversion itself. Only
// "tarnex-cli serve" loads it, when the server starts.
struct HttpLibrary {
    decltype(&MHD_start_daemon) startDaemon = nullptr;
    decltype(&MHD_stop_daemon) stopDaemon = nullptr;
    decltype(&MHD_quiesce_daemon) quiesceDaemon = nullptr;
    decltype(&MHD_create_response_from_buffer) createResponseFromBuffer = nullptr;
    decltype(&MHD_create_response_from_fd_at_offset64) createResponseFromFdAtOffset64 = nullptr;
    decltype(&MHD_add_response_header) addResponseHeader = nullptr;
    decltype(&MHD_destroy_response) destroyResponse = nullptr;
    decltype(&MHD_queue_response) queueResponse = nullptr;
    decltype(&MHD_lookup_connection_value) lookupConnectionValue = nullptr;
    decltype(&MHD_get_connection_info) getConnectionInfo = nullptr;
    decltype(&MHD_lookup_connection_value_n) lookupConnectionValueN = nullptr;
    decltype(&MHD_get_connection_values) getConnectionValues = nullptr;
};

// The library, loaded the first time it is asked for and never unloaded; null, with the
// loader's reason in `why`, when it or one of its functions cannot be had.
const HttpLibrary* httpLibrary(Reason& why);

}  // namespace tarnex::cli
