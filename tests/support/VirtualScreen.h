#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace tarnex::testing {

// An X server of a test's own (Xvfb, on the first free display), for a program that must run
// where it can be seen: without a display that answers, the window program runs unattended. The
// server ends with the object.
class VirtualScreen {
public:
    VirtualScreen();
    // Ends the server as a user would, so that it removes its lock file and socket.
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool started() const { return !m_display.empty(); }
    // ":N"
    const std::string& display() const { return m_display; }
    // What changes in a program's environment to put it on this screen: "NAME=value" sets, a
    // bare "NAME" unsets. Under LeakSanitizer the system libraries Qt's X platform loads keep
    // allocations for the process's life; those are not reported.
    std::vector<std::string> variables() const;
    // The env(1) call that makes those changes, as a shell command's start (ending in a space).
    std::string environment() const;

private:
    std::unique_ptr<StartedProgram> m_server;
    std::string m_display;
};

}  // namespace tarnex::testing
