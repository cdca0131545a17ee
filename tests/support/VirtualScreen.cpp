/*
 * Runs a private Xvfb that writes its free display number to descriptor 1, keeps that number as
 * ":N", and hands it to tested programs as environment changes, either as a list or as an env(1)
 * prefix.
 */
#include "VirtualScreen.h"

#include <csignal>

namespace tarnex::testing {

VirtualScreen::VirtualScreen()
    : m_server(std::make_unique<StartedProgram>(std::vector<std::string>{
          "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"})) {
    // The server names its display once it takes connections.
    if (const std::optional<std::string> number = m_server->readLine(30000);
        number && !number->empty()) {
        m_display = ":" + *number;
    }
}

VirtualScreen::~VirtualScreen() {
    if (m_server->signal(SIGTERM)) {
        m_server->wait(10000);
    }
}

std::vector<std::string> VirtualScreen::variables() const {
    return {"WAYLAND_DISPLAY", "DISPLAY=" + m_display, "QT_QPA_PLATFORM=xcb",
            "LSAN_OPTIONS=suppressions=" TARNEX_LSAN_SYSTEM_SUPPRESSIONS};
}

std::string VirtualScreen::environment() const {
    std::string call = "env ";
    for (const std::string& change : variables()) {
        // Entries without "=" become -u unsets, and the rest are quoted whole, so "DISPLAY=:5"
        // adds 'DISPLAY=:5' and a space.
        call += (change.find('=') == std::string::npos ? "-u '" : "'") + change + "' ";
    }
    return call;
}

}  // namespace tarnex::testing
