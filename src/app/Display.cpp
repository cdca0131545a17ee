#include "app/Display.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace tarnex {
namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The platform Qt is asked for: the first of a ";" list, without its ":" arguments.
std::string_view platformAskedFor() {
    std::string_view platform = environment("QT_QPA_PLATFORM");
    platform = platform.substr(0, platform.find(';'));
    return platform.substr(0, platform.find(':'));
}

// Connects as Qt's X platform would, and lets go at once.
bool xServerAnswers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace

bool nobodyCanSeeWindows() {
    const std::string_view platform = platformAskedFor();
    if (platform == "offscreen" || platform == "minimal") {
        return true;
    }
    if (!platform.empty() && platform != "xcb") {
        return false;  // Wayland, a frame buffer, VNC: Qt's own business
    }
    if (platform.empty() && !environment("WAYLAND_DISPLAY").empty()) {
        return false;
    }
    return environment("DISPLAY").empty() || !xServerAnswers();
}

}  // namespace tarnex
