#pragma once

namespace tarnex::cli {

// tarnex-cli's exit statuses, as its help and man page give them.
enum ExitStatus : int {
    // Every job done (with --check: consistent); serve ended by Ctrl+C or SIGTERM.
    kExitDone = 0,
    // A job that did not end done (consistent), a folder that could not be read, a warning in a
    // strict run; serve that cannot listen or finds no suite.
    kExitFailed = 1,
    // A usage error, or a run refused before any archive is read: a list of paths, the output
    // folder, the signing key or the trusted roots that cannot be used.
    kExitRefused = 2,
};

}  // namespace tarnex::cli
