// Turns gettext catalogues (.po) into a C++ table of texts by number, so that the programs
// carry their texts in every language without files to find at run time.
//
//     tarnex_compile_catalogue OUTPUT.cpp NAME=FILE.po...
//
// Each entry's context (msgctxt) is the text's number. Entries that are fuzzy, untranslated,
// or without a numeric context are left out, as gettext leaves them out of a compiled
// catalogue; the catalogue test then names the numbers that are missing.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// One catalogue entry being gathered; finish turns it into a numbered text or drops it.
struct Entry {
    std::string context, id, text;
    bool hasContext = false, fuzzy = false;
};

struct Parser {
    std::string file;
    int lineNumber = 0;
    std::map<int, std::string> texts;
    Entry entry;
    // The field a following bare quoted line continues; null after finish, so a continuation there
    // fails.
    std::string* target = nullptr;
    // Set by the first msgstr line, after which the next msgid also begins a new entry.
    bool inText = false;

    [[noreturn]] void fail(const std::string& why) const {
        std::cerr << file << ':' << lineNumber << ": " << why << '\n';
        std::exit(1);
    }

    void finish() {
        // Only an all-digit context counts, so "0042" is stored as 42 and would clash with "42".
        const bool numbered = entry.hasContext && !entry.context.empty() &&
                              entry.context.find_first_not_of("0123456789") == std::string::npos;
        if (numbered && !entry.fuzzy && !entry.text.empty()) {
            // emplace reports false when the number is already taken, which stops the whole run.
            if (!texts.emplace(std::stoi(entry.context), entry.text).second) {
                fail("number " + entry.context + " appears twice");
            }
        }
        entry = {};
        target = nullptr;
        inText = false;
    }

    // The bytes of a C-style quoted string, escapes resolved.
    std::string unquote(const std::string& quoted) const {
        // The string runs from the first to the last quote on the line; one quote alone, or none,
        // fails.
        const auto open = quoted.find('"');
        const auto close = quoted.rfind('"');
        if (open == std::string::npos || close == open) {
            fail("expected a quoted string");
        }
        std::string out;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (quoted[i] != '\\') {
                out += quoted[i];
                continue;
            }
            // A backslash just before the closing quote, as in "abc\", leaves no character to
            // escape.
            if (++i >= close) {
                fail("a backslash ends the string");
            }
            // Equal positions pair an escape letter with its byte: 'n' at position 0 gives a
            // newline.
            static const std::string kFrom = "ntr\"\\abfv", kTo = "\n\t\r\"\\\a\b\f\v";
            if (const auto at = kFrom.find(quoted[i]); at != std::string::npos) {
                out += kTo[at];
            } else if (quoted[i] >= '0' && quoted[i] <= '7') {
                int value = 0;
                // At most three octal digits are read: \101 gives 'A', and in \1018 the 8 stays a
                // plain character.
                for (int digits = 0;
                     digits < 3 && i < close && quoted[i] >= '0' && quoted[i] <= '7';
                     ++digits, ++i) {
                    value = value * 8 + (quoted[i] - '0');
                }
                // Steps back onto the last digit, since the outer loop advances i again.
                --i;
                out += char(value);
            } else {
                fail(std::string("unknown escape \\") + quoted[i]);
            }
        }
        return out;
    }

    void keyword(const std::string& line, const std::string& word, std::string* field) {
        // msgctxt always opens an entry; msgid does so only after a msgstr, because an entry's own
        // context comes before its msgid.
        if (word == "msgctxt" || (word == "msgid" && inText)) {
            finish();
        }
        if (word == "msgctxt") {
            entry.hasContext = true;
        }
        inText = inText || word.starts_with("msgstr");
        // Bare quoted lines that follow append to this same field.
        target = field;
        *target = unquote(line.substr(word.size()));
    }

    void line(const std::string& line) {
        ++lineNumber;
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos) {
            finish();
            return;
        }
        const std::string text = line.substr(start);
        if (text.starts_with("#,")) {
            entry.fuzzy = entry.fuzzy || text.find("fuzzy") != std::string::npos;
        } else if (text.starts_with('#')) {
            return;
        } else if (text.starts_with('"')) {
            if (!target) {
                fail("a string continues nothing");
            }
            *target += unquote(text);
        } else {
            readKeyword(text);
        }
    }

    void readKeyword(const std::string& text) {
        // msgid_plural and the plural forms past msgstr[0] land in this throwaway string, so only
        // the singular translation becomes the text.
        static std::string ignored;
        const std::string word = text.substr(0, text.find_first_of(" \t"));
        if (word == "msgctxt") {
            keyword(text, word, &entry.context);
        } else if (word == "msgid") {
            keyword(text, word, &entry.id);
        } else if (word == "msgstr" || word == "msgstr[0]") {
            keyword(text, word, &entry.text);
        } else if (word == "msgid_plural" || word.starts_with("msgstr[")) {
            keyword(text, word, &ignored);
        } else {
            fail("unknown keyword " + word);
        }
    }
};

std::map<int, std::string> readCatalogue(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << path << ": cannot read\n";
        std::exit(1);
    }
    Parser parser;
    parser.file = path;
    for (std::string line; std::getline(in, line);) {
        parser.line(line);
    }
    // Closes the last entry when the file does not end with a blank line.
    parser.finish();
    return parser.texts;
}

// A C++ string literal of those bytes; octal escapes never swallow a following digit.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // '?' is escaped too, so no trigraph can form in the literal.
        if (c == '"' || c == '\\' || c == '?') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + '"';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tarnex_compile_catalogue OUTPUT.cpp NAME=FILE.po...\n";
        return 2;
    }
    std::ostringstream out;
    out << "// Compiled from the .po catalogues at build time; edit those instead.\n"
           "#include \"core/text/CatalogueData.h\"\n\nnamespace tarnex::detail {\n";
    // Arguments after the output path are NAME=FILE pairs, each producing a NAMETexts array and a
    // Catalogue object named NAME.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const auto texts = readCatalogue(argument.substr(equals + 1));
        out << "namespace {\nconst CatalogueText " << name << "Texts[] = {\n";
        // The map yields ascending numbers; the count written after the array leaves out the
        // closing pair.
        for (const auto& [id, text] : texts) {
            out << "    {" << id << ", " << literal(text) << "},\n";
        }
        // The closing pair keeps the array well-formed when a catalogue has no texts.
        out << "    {0, nullptr},\n};\n}  // namespace\nconst Catalogue " << name << "{" << name
            << "Texts, " << texts.size() << "};\n";
    }
    out << "}  // namespace tarnex::detail\n";
    // The output opens only after every catalogue has parsed, since a failed parse exits first and
    // leaves it untouched.
    std::ofstream file(argv[1], std::ios::binary);
    file << out.str();
    file.close();
    // The stream state after close also reports a failed write, as status 1.
    return file ? 0 : 1;
}
