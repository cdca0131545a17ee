// Writes the fuzzer's seed archives into a folder: the kinds of archive the tests build, from a
// plain suite to damaged, encrypted, ZIP64, cut, repeated-record and Unix link or folder ones, and
// inputs that hold several archives for one pass (joined by the separator the fuzz target splits
// at).
#include <cstdio>
#include <string>
#include <vector>

#include "ZipBuilder.h"

using namespace tarnex::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tarnex_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string manifest = "Manifest-Version: 1.0\r\nMIDlet-1: Hello, , Hello\r\n";
    const auto raw = &rawManifestEntry;
    ZipEntrySpec encrypted = raw(manifest, false, manifest.size(), crcOf(manifest));
    encrypted.flags = 0x01;
    ZipEntrySpec zip64{"META-INF/MANIFEST.MF", manifest};
    zip64.zip64 = true;
    // Entries of an archive made on Unix: the manifest as a symbolic link, and as a folder.
    ZipEntrySpec link{"META-INF/MANIFEST.MF", "../../etc/passwd", unixMode(0120777)};
    link.versionMadeBy = kMadeOnUnix;
    ZipEntrySpec unixFolder{"META-INF/MANIFEST.MF", "", unixMode(040755)};
    unixFolder.versionMadeBy = kMadeOnUnix;
    const std::vector<std::pair<std::string, std::vector<ZipEntrySpec>>> seeds = {
        {"suite", {{"hello/Hello.class", "\xCA\xFE\xBA\xBE"}, {"META-INF/MANIFEST.MF", manifest}}},
        {"stored", {{"META-INF/MANIFEST.MF", manifest, 0, 0x5A6B5C20, false}}},
        {"bare", {{"Main.class", "code"}}},
        {"lower", {{"meta-inf/manifest.mf", manifest}, {"MANIFEST.MF.BAK", "old"}}},
        {"folders", {{"META-INF/MANIFEST.MF/", "", 0x10}, {"a/b/MANIFEST.MF/", "", 0x10}}},
        {"escape", {{"../MANIFEST.MF", manifest}, {"/etc/MANIFEST.MF", manifest}}},
        {"readonly", {{"META-INF/MANIFEST.MF", manifest, 0x01}}},
        {"crc", {raw(manifest, false, manifest.size(), crcOf(manifest) ^ 1)}},
        {"broken", {raw(brokenDeflateStream(manifest), true, 200, 0)}},
        {"longer", {raw(rawDeflate(manifest), true, manifest.size() - 4, 0)}},
        {"encrypted", {encrypted}},
        {"zip64", {{"a.class", "code", 0, 0x5A6B5C20, true, false, 0, 0, 0, true}, zip64}},
        {"empty", {}},
        {"link", {{"hello/Hello.class", "\xCA\xFE\xBA\xBE"}, link}},
        {"unix-folder", {unixFolder, {"MANIFEST.MF", manifest}}},
        {"several", {{"META-INF/MANIFEST.MF", manifest}, {"meta-inf/manifest.mf", "A: 1\r\n"}}},
        {"nul", {{"META-INF/MANIFEST.MF", manifest + std::string("B: \0\r\n", 6)}}},
    };
    int failed = 0;
    for (const auto& [name, entries] : seeds) {
        failed += !buildZip(folder + "/" + name + ".jar", entries);
    }
    // An archive cut short inside its end record.
    const std::string suite = readFile(folder + "/suite.jar");
    failed += !writeFile(folder + "/cut.jar", suite.substr(0, suite.size() - 10));
    const std::string repeated = folder + "/repeated.jar";
    failed += !buildZip(repeated, {{"META-INF/MANIFEST.MF", manifest}}) ||
              !repeatCentralDirectory(repeated, 8);
    // Several archives for one pass: a folder entry where the next one's manifest goes, and two
    // archives that name one descriptor.
    const std::string separator = "TARNEX-NEXT-ARCHIVE";
    const auto seed = [&](const char* name) { return readFile(folder + "/" + name + ".jar"); };
    failed += !writeFile(folder + "/pass-folders.bin",
                         seed("folders") + separator + seed("suite") + separator + seed("lower"));
    failed += !writeFile(folder + "/pass-same.bin",
                         seed("stored") + separator + seed("readonly") + separator + seed("suite"));
    return failed == 0 ? 0 : 1;
}
