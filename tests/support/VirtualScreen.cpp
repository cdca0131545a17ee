#include "VirtualScreen.h"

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

std::string VirtualScreen::environment() const {
    return "env -u WAYLAND_DISPLAY DISPLAY=" + m_display + " QT_QPA_PLATFORM=xcb ";
}

}  // namespace tarnex::testing
