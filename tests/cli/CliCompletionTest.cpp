// tarnex-cli's bash completion, as bash runs it with bash-completion: the options, and what each
// option's argument is.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "TempHome.h"
#include "ZipBuilder.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::TempHome;

// What completion offers for `line` typed in `folder`, sorted, each followed by a blank. The
// line is cut into words as bash cuts it, "=" a word of its own. Outside a real completion
// compopt has nothing to set.
std::string offered(const std::string& folder, const std::string& line) {
    // bash-completion is sourced before the tarnex-cli script so the helpers that script calls
    // exist. Padding each "=" with blanks splits "tarnex-cli --sign=" into tarnex-cli, --sign and
    // "=". Because the line ends in "=", an empty fourth word is added, so COMP_CWORD is 3, the
    // current word is "" and the previous word is "=". Results print only when COMPREPLY is
    // non-empty, so a line with no offer returns "".
    const std::string script = R"(
        source /usr/share/bash-completion/bash_completion
        source "$1"
        compopt() { :; }
        COMP_LINE=$2
        COMP_POINT=${#COMP_LINE}
        read -ra COMP_WORDS <<<"${COMP_LINE//=/ = }"
        [[ $COMP_LINE == *[\ =] ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _tarnex_cli tarnex-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        [ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')";
    // "bash" fills $0, so the completion script arrives as $1 and the typed line as $2. Running in
    // `folder` makes file completions list its entries.
    const CliRun run = testing::runProgram(
        {"bash", "-c", script, "bash", TARNEX_SOURCE_DIR "/res/completion/tarnex-cli", line},
        testing::inFolder(folder));
    // Any message on stderr, such as a missing helper, fails the case and is tagged with its line.
    EXPECT_EQ(run.err, "") << line;
    return run.out;
}

// The folder holds files whose extensions differ in case and one subfolder, "out". The
// expectations show that extension matching ignores case (B.JAR beside a.jar, signer.PEM beside
// signer.key), that notes.txt is offered only after --files-from, and that "out" is offered
// wherever a file is asked for.
TEST(CliCompletionTest, optionsAndTheirArguments) {
    TempHome home;
    const std::string work = home.makeFolder("work");
    home.makeFolder("work/out");
    for (const char* name : {"a.jar", "B.JAR", "notes.txt", "signer.key", "signer.PEM",
                             "bundle.p12", "chain.crt", "dist.jad"}) {
        ASSERT_TRUE(testing::writeFile(work + "/" + name, ""));
    }
    ::setenv("TARNEX_COMPLETION_SECRET", "x", 1);
    // Each pair is a typed line and what should be offered for it: sorted, each entry followed by
    // a blank, and "" where nothing is offered, as for --url-prefix and -j.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tarnex-cli ", "B.JAR a.jar out "},
        {"tarnex-cli -- ", "B.JAR a.jar out "},
        {"tarnex-cli --u", "--update --url-prefix "},
        {"tarnex-cli --wh", "--whole-stem "},
        {"tarnex-cli --outp", "--output --output-dir "},
        {"tarnex-cli --att", "--attribute "},
        {"tarnex-cli --sign ", "bundle.p12 out signer.PEM signer.key "},
        {"tarnex-cli --sign=", "bundle.p12 out signer.PEM signer.key "},
        {"tarnex-cli --certificate ", "chain.crt out signer.PEM "},
        {"tarnex-cli --trust ", "chain.crt out signer.PEM "},
        {"tarnex-cli -d ", "out "},
        {"tarnex-cli --output-dir=", "out "},
        {"tarnex-cli -o ", "dist.jad out "},
        {"tarnex-cli --output ", "dist.jad out "},
        {"tarnex-cli --url-prefix ", ""},
        {"tarnex-cli --url-prefix=", ""},
        {"tarnex-cli --attribute MIDlet-I", "MIDlet-Info-URL= MIDlet-Install-Notify= "},
        {"tarnex-cli --passphrase-env TARNEX_COMPLETION_S", "TARNEX_COMPLETION_SECRET "},
        {"tarnex-cli -j ", ""},
        {"tarnex-cli se", "serve "},
        {"tarnex-cli serve ", "out "},
        {"tarnex-cli serve --l", "--listen "},
        {"tarnex-cli serve --u", "--url "},
        {"tarnex-cli serve --url ", ""},
        {"tarnex-cli serve --q", "--qr "},
        {"tarnex-cli --files-from ",
         "B.JAR a.jar bundle.p12 chain.crt dist.jad notes.txt out "
         "signer.PEM signer.key "},
    };
    for (const auto& [line, expected] : cases) {
        // A failing case is tagged with the line it typed.
        EXPECT_EQ(offered(work, line), expected) << line;
    }
    ::unsetenv("TARNEX_COMPLETION_SECRET");
}

}  // namespace
}  // namespace tarnex
