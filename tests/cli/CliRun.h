#pragma once

#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TempHome.h"

namespace tarnex::testing {

// A manifest that breaks none of MIDP's rules in an archive that buildMidletSuite makes.
inline constexpr const char* kCompleteManifest =
    "MIDlet-Name: G\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\n"
    "MIDlet-1: G, , hello.Hello\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\n";

// What a run of tarnex-cli left: its exit status, standard output and standard error.
using CliRun = ProgramRun;

// The tests compare the program's output with the catalogue's English, the language of a
// build machine's C locale, in which runCli starts it unless asked otherwise.
inline const std::string kCLocale = "LANGUAGE= LC_ALL=C";

// Each run inherits this process's environment, and so the home a TempHome has set up.

// Runs tarnex-cli in `folder` through the shell with the arguments (the shell's words and
// redirections), after the shell commands in `before` (limits, for instance), with the locale
// variables of `locale`, through `launcher` when given (a command that runs it as another user).
CliRun runCli(const std::string& folder, const std::string& arguments,
              const std::string& before = "true", const std::string& locale = kCLocale,
              const std::string& launcher = "");

// Runs a shell command in `folder`, standard error kept apart from standard output.
CliRun runShell(const std::string& folder, const std::string& command);

// Where a run's standard output goes when it cannot take what is written.
enum class BrokenOutput { kFull, kClosed, kPipeWithoutReader };

// Runs tarnex-cli in `folder` with the arguments, its standard output broken as `output` says
// (a pipe without a reader with SIGPIPE ignored, as some pipelines and services run programs).
// `out` stays empty.
CliRun runCliBroken(const std::string& folder, const std::vector<std::string>& arguments,
                    BrokenOutput output);

}  // namespace tarnex::testing
