#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/Reason.h"

namespace tarnex::cli {

// tarnex-cli's command line as read by getopt_long: GNU's habits (options among the paths,
// --name=value, unambiguous abbreviations of long names, bundled short options, "--" ending
// the options). Arguments are the system's bytes and are kept as they are. A first argument
// "serve" starts the server, whose options are its own.
struct Options {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    bool check = false;
    bool json = false;
    bool quiet = false;
    bool strict = false;
    bool nullSeparated = false;               // names in the path lists end with NUL
    bool followLinks = false;                 // walk links to folders met in a folder scan
    std::vector<std::string> pathLists;       // files of paths ("-": standard input), in order
    std::optional<std::string> outputFolder;  // none: each descriptor beside its archive
    unsigned workers = 0;                     // conversions at once; 0: one a processor core
    std::optional<std::string> signingKey;    // none: descriptors are not signed
    std::optional<std::string> certificates;  // the signer's chain, when the key holds none
    // What unlocks the key: the last given of these three, the others left empty.
    std::optional<std::string> passphraseFile;      // the first line of this file
    std::optional<int> passphraseFd;                // the first line read from this descriptor
    std::optional<std::string> passphraseVariable;  // the value of this environment variable
    std::vector<std::string> trustedRoots;  // --check: PEM files or folders; none: the system's
    // What build pipelines ask of the descriptors (see DescriptorOptions).
    bool update = false;                   // keep the own lines of the descriptor there
    std::optional<std::string> urlPrefix;  // MIDlet-Jar-URL: this, then the encoded name
    std::vector<std::pair<std::string, std::string>> attributes;  // name and value, in order
    bool wholeStem = false;                 // name descriptors by all of the name but its extension
    std::optional<std::string> outputFile;  // the one archive's descriptor; "-": standard output
    std::vector<std::string> paths;         // every argument that is not an option, in order
    // "tarnex-cli serve ...": the folders' suites go on a web server instead (see cli/serve).
    bool serve = false;
    std::optional<std::string> listen;     // serve: ADDR:PORT; none: 127.0.0.1 and a free port
    std::optional<std::string> publicUrl;  // serve: where phones reach it besides its own address
    bool qr = false;                       // serve: each address also as a QR code
    Reason problem;                        // with kUsageError: what is wrong
};

Options parseOptions(int argc, char** argv);

}  // namespace tarnex::cli
