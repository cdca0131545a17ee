#pragma once

#include <memory>
#include <string>

#include "ProgramRun.h"

namespace tarnex::testing {

// An X server of a test's own (Xvfb, on the first free display), for a program that must run
// where it can be seen: without a display that answers, the window program runs unattended. The
// server ends with the object.
class VirtualScreen {
public:
    VirtualScreen();

    bool started() const { return !m_display.empty(); }
    // ":N"
    const std::string& display() const { return m_display; }
    // The env(1) call that starts a program on this screen, ending in a space.
    std::string environment() const;

private:
    std::unique_ptr<StartedProgram> m_server;
    std::string m_display;
};

}  // namespace tarnex::testing
