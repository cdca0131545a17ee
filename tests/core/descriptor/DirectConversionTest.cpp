// Reading the manifest straight from the archive against reading it through the extraction
// folder: over a table of odd archives both give the same outcome, reasons, warnings and
// descriptor bytes, and the archives of the common kind never touch the extraction folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>

#include "CaseName.h"
#include "ConversionFixture.h"
#include "PatternMatch.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/JarReader.h"
#include "core/descriptor/DescriptorFile.h"
#include "core/descriptor/ManifestInMemory.h"
#include "core/files/FixedPaths.h"
#include "core/text/StringTable.h"
#include "core/text/Warning.h"

namespace tarnex {
namespace {

using testing::rawManifestEntry;
using testing::readFile;
namespace fs = std::filesystem;

const std::string kManifest =
    "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\nMIDlet-Version: 1.0\r\n"
    "MIDlet-Vendor: Tarnex\r\nMicroEdition-Profile: MIDP-2.0\r\n"
    "MicroEdition-Configuration: CLDC-1.1\r\nMIDlet-Icon: /icons/hello.png\r\n"
    "MIDlet-1: Hello, /icons/hello.png, hello.Hello\r\nMIDlet-2: Other, /other.png, Other\r\n";

struct Conversion {
    Outcome outcome;
    std::vector<Warning> warnings;
    std::string descriptor;  // "(none)" when there is none
    bool extractionFolderUsed = false;
};

// Converts a copy of the archive in a fresh home, through the extraction folder or directly.
Conversion convertCopy(const std::string& archive, bool directly) {
    ConversionFolder place;
    const std::string& folder = place.jars;
    fs::copy_file(archive, folder + "/game.jar");
    Conversion result;
    result.outcome = directly ? place.convertDirectly("game.jar") : place.convert("game.jar");
    // Each conversion has a home of its own: a path in a reason is compared without it.
    const std::string& home = place.home.path();
    for (std::string& detail : result.outcome.reason.details) {
        if (const auto at = detail.find(home); at != std::string::npos) {
            detail.replace(at, home.size(), "HOME");
        }
    }
    result.warnings = result.outcome.warnings;
    result.descriptor =
        fs::exists(folder + "/game.jad") ? readFile(folder + "/game.jad") : "(none)";
    result.extractionFolderUsed = fs::exists(extractionFolder());
    return result;
}

std::string deflated(const std::string& bytes) {
    return testing::rawDeflate(bytes);
}

struct OddArchive {
    std::string what;
    std::function<bool(const std::string&)> build;
    bool direct;  // read without the extraction folder
};

ZipEntrySpec entry(std::string name, std::string data, std::uint32_t attributes = 0) {
    return {std::move(name), std::move(data), attributes};
}

// An entry of an archive made on Unix, whose file has `mode`.
ZipEntrySpec unixEntry(std::string name, std::string data, std::uint32_t mode) {
    ZipEntrySpec entry{std::move(name), std::move(data), testing::unixMode(mode)};
    entry.versionMadeBy = testing::kMadeOnUnix;
    return entry;
}

bool suite(const std::string& path, std::vector<ZipEntrySpec> entries) {
    return buildZip(path, entries);
}

std::vector<OddArchive> oddArchives() {
    const std::uint32_t crc = testing::crcOf(kManifest);
    const std::uint64_t size = kManifest.size();
    const std::string big(1024 * 1024 + 1, 'b');
    const std::string megabyte(1024 * 1024, 'm');
    std::vector<OddArchive> archives = {
        {"plain suite, every named entry missing",
         [](auto& p) { return testing::buildMidletSuite(p, kManifest); }, true},
        {"plain suite, every named entry there",
         [](auto& p) {
             return suite(p, {entry("META-INF/MANIFEST.MF", kManifest),
                              entry("icons/hello.png", "png"), entry("hello/Hello.class", "c"),
                              entry("other.png", "png"), entry("Other.class", "c")});
         },
         true},
        {"manifest last behind many entries",
         [](auto& p) {
             std::vector<ZipEntrySpec> entries;
             for (int i = 0; i < 3000; ++i) {
                 entries.push_back({"res/file" + std::to_string(i) + ".bin", "x", 0, 0, false});
             }
             entries.push_back(entry("hello/Hello.class", "c"));
             entries.push_back(entry("META-INF/MANIFEST.MF", kManifest));
             return suite(p, entries);
         },
         true},
        {"more entries than the end record can count",
         [](auto& p) {
             std::vector<ZipEntrySpec> entries(70000, ZipEntrySpec{"r", "", 0, 0, false});
             entries.push_back(entry("META-INF/MANIFEST.MF", kManifest));
             entries.push_back(entry("hello/Hello.class", "c"));
             return suite(p, entries);
         },
         true},
        {"two manifests in other case: the later wins",
         [](auto& p) {
             return suite(
                 p, {entry("META-INF/manifest.mf", "lower"), entry("MANIFEST.MF", kManifest)});
         },
         true},
        {"backslashes in names",
         [](auto& p) {
             return suite(
                 p, {entry("META-INF\\MANIFEST.MF", kManifest), entry("icons\\hello.png", "png")});
         },
         true},
        {"no manifest", [](auto& p) { return suite(p, {entry("Main.class", "code")}); }, true},
        {"manifest only outside the folder",
         [](auto& p) { return suite(p, {entry("../MANIFEST.MF", kManifest)}); }, true},
        {"CRC mismatch",
         [=](auto& p) { return suite(p, {rawManifestEntry(kManifest, false, size, crc ^ 1)}); },
         true},
        {"longer than declared",
         [=](auto& p) {
             return suite(p, {rawManifestEntry(deflated(kManifest), true, size - 5, crc)});
         },
         true},
        {"shorter than declared",
         [=](auto& p) {
             return suite(p, {rawManifestEntry(deflated(kManifest), true, size + 5, crc)});
         },
         true},
        {"bytes after the deflate stream",
         [=](auto& p) {
             return suite(p, {rawManifestEntry(deflated(kManifest) + "junk", true, size, crc)});
         },
         true},
        {"broken deflate stream",
         [=](auto& p) {
             return suite(p, {rawManifestEntry(testing::brokenDeflateStream(kManifest), true,
                                               size * 2, crc)});
         },
         true},
        {"stored with sizes that differ",
         [=](auto& p) { return suite(p, {rawManifestEntry(kManifest, false, size - 5, crc)}); },
         true},
        {"encrypted",
         [=](auto& p) {
             ZipEntrySpec entry = rawManifestEntry(kManifest, false, size, crc);
             entry.flags = 0x01;
             return suite(p, {entry});
         },
         true},
        {"unknown method",
         [=](auto& p) {
             return suite(p, {rawManifestEntry(kManifest, false, size, crc)}) &&
                    testing::setCompressionMethod(p, 12);
         },
         true},
        {"damaged entry that is not read back",
         [=](auto& p) {
             ZipEntrySpec odd = rawManifestEntry(kManifest, false, size, crc ^ 1);
             odd.name = "old/MANIFEST.MF.bak";
             return suite(p, {entry("META-INF/MANIFEST.MF", kManifest), odd});
         },
         true},
        {"declared size past the limit",
         [=](auto& p) {
             return suite(
                 p, {rawManifestEntry(kManifest, false, JarReader::kMaxManifestBytes + 1, crc)});
         },
         true},
        {"many records of one entry, past the limit",
         [=](auto& p) {
             return suite(p, {entry("META-INF/MANIFEST.MF", megabyte)}) &&
                    testing::repeatCentralDirectory(p, 17);
         },
         true},
        {"manifest too large to copy",
         [=](auto& p) { return suite(p, {entry("META-INF/MANIFEST.MF", big)}); }, true},
        {"bytes in front of the archive",
         [](auto& p) {
             return testing::buildMidletSuite(p, kManifest) &&
                    testing::writeFile(p, "#!/bin/sh stub\n" + readFile(p));
         },
         true},
        {"read-only manifest before another",
         [](auto& p) {
             return suite(p, {entry("META-INF/manifest.mf", "lower", 0x01),
                              entry("MANIFEST.MF", kManifest)});
         },
         false},
        {"folder named like the manifest",
         [](auto& p) {
             return suite(
                 p, {entry("META-INF/MANIFEST.MF/", "", 0x10), entry("MANIFEST.MF", kManifest)});
         },
         false},
        {"no archive at all", [](auto& p) { return testing::writeFile(p, "plain text"); }, false},
        {"empty file", [](auto& p) { return testing::writeFile(p, ""); }, false},
        {"archive cut short",
         [](auto& p) {
             const bool built = testing::buildMidletSuite(p, kManifest);
             const std::string bytes = readFile(p);
             return built && testing::writeFile(p, bytes.substr(0, bytes.size() - 30));
         },
         false},
        {"archive cut inside its end record",
         [](auto& p) {
             const bool built = testing::buildMidletSuite(p, kManifest);
             const std::string bytes = readFile(p);
             return built && testing::writeFile(p, bytes.substr(0, bytes.size() - 10));
         },
         false},
        {"manifest that is a symbolic link",
         [](auto& p) {
             return suite(p, {unixEntry("META-INF/MANIFEST.MF", "../../etc/passwd", 0120777)});
         },
         true},
        {"manifest that is a Unix folder",
         [](auto& p) { return suite(p, {unixEntry("META-INF/MANIFEST.MF", "", 040755)}); }, true},
        {"manifest that is an MS-DOS folder",
         [](auto& p) {
             return suite(
                 p, {entry("MANIFEST.MF", "", 0x10), entry("META-INF/MANIFEST.MF", kManifest)});
         },
         true},
        {"Unix folder named like the manifest, then the manifest",
         [](auto& p) {
             return suite(p, {unixEntry("META-INF/MANIFEST.MF/", "", 040755),
                              entry("MANIFEST.MF", kManifest)});
         },
         false},
        {"link of another manifest name, then the manifest",
         [](auto& p) {
             return suite(p, {unixEntry("META-INF/MANIFEST.MF.old", "/etc/passwd", 0120777),
                              entry("META-INF/MANIFEST.MF", kManifest)});
         },
         true},
        {"NUL bytes in the manifest",
         [](auto& p) {
             return suite(p,
                          {entry("META-INF/MANIFEST.MF", kManifest + std::string("X: \0\r\n", 6))});
         },
         true},
    };
    // A ZIP64 locator's signature in an entry's data, which the search of the archive's end
    // finds at each place a block of its search can put it: minizip takes it for a ZIP64
    // archive's, finds nothing it points to and goes on to the usual end record.
    for (int shift = 0; shift < 20; ++shift) {
        archives.push_back(
            {"ZIP64 locator signature in the data, shifted by " + std::to_string(shift),
             [shift](auto& p) {
                 const std::string data =
                     std::string(std::size_t(shift), 'x') + "PK\x06\x07" + std::string(16, '\0');
                 ZipEntrySpec stored = entry("pad.bin", data);
                 stored.deflate = false;
                 return suite(p, {entry("META-INF/MANIFEST.MF", kManifest), stored});
             },
             false});
    }
    return archives;
}

// Each odd archive is a test of its own, named by what it is.
class DirectConversionTest : public ::testing::TestWithParam<OddArchive> {};

TEST_P(DirectConversionTest, oddArchives_sameResultAsThroughTheExtractionFolder) {
    const OddArchive& c = GetParam();
    TempHome fixtures;
    const std::string archive = fixtures / "fixture.jar";
    ASSERT_TRUE(c.build(archive)) << c.what;
    const Conversion expected = convertCopy(archive, false);
    const Conversion got = convertCopy(archive, true);
    EXPECT_EQ(got.outcome.status, expected.outcome.status) << c.what;
    EXPECT_EQ(got.outcome.needsAttention, expected.outcome.needsAttention) << c.what;
    EXPECT_EQ(got.outcome.reason.text, expected.outcome.reason.text) << c.what;
    EXPECT_EQ(got.outcome.reason.details, expected.outcome.reason.details) << c.what;
    EXPECT_EQ(got.warnings, expected.warnings) << c.what;
    EXPECT_EQ(got.descriptor, expected.descriptor) << c.what;
    EXPECT_EQ(got.extractionFolderUsed, !c.direct) << c.what;
}

// The manifest read into memory, as the server makes descriptors on request, is the one a
// conversion puts into the descriptor; where the conversion fails, it fails with the same
// reason. Only the archives that a conversion reads through the extraction folder touch it.
TEST_P(DirectConversionTest, oddArchives_manifestInMemoryAsConverted) {
    const OddArchive& c = GetParam();
    TempHome fixtures;
    const std::string archive = fixtures / "fixture.jar";
    ASSERT_TRUE(c.build(archive)) << c.what;
    const Conversion expected = convertCopy(archive, false);
    ConversionFolder place;
    std::uint64_t size = 0;
    Reason why;
    UniqueFd file = openArchiveFile(archive, size, why);
    if (!file) {
        EXPECT_NE(expected.outcome.status, JobStatus::kDone) << c.what;
        return;
    }
    const ManifestInMemory read = readManifestInMemory(archive, std::move(file), size, place.site);
    if (expected.outcome.status == JobStatus::kDone) {
        EXPECT_EQ(read.result, ManifestInMemory::Result::kRead) << c.what;
        EXPECT_EQ(descriptorHead("fixture.jar", size) + read.manifest,
                  testing::replaceEveryMatch(expected.descriptor, "game\\.jar", "fixture.jar"))
            << c.what;
    } else {
        EXPECT_NE(read.result, ManifestInMemory::Result::kRead) << c.what;
        EXPECT_EQ(read.why.text, expected.outcome.reason.text) << c.what;
    }
    EXPECT_EQ(fs::exists(extractionFolder()), !c.direct) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Archives, DirectConversionTest, ::testing::ValuesIn(oddArchives()),
                         [](const ::testing::TestParamInfo<OddArchive>& row) {
                             return testing::caseName(row.param.what);
                         });

// Where the manifest itself needs a word, both ways of reading it give the same warning: the
// archive holds the manifest more than once (the last one written is the one used, and the
// warning names it, ahead of the rest), or the manifest holds NUL bytes.
TEST(DirectConversionTest, severalManifestsOrNulBytes_warnedAlikeOnBothPaths) {
    TempHome fixtures;
    const std::string archive = fixtures / "fixture.jar";
    const std::string other = "Manifest-Version: 1.0\r\nMIDlet-Name: Other\r\n";
    const std::string withNul = std::string("A: 1\0\r\n", 7) + kManifest;
    const auto several = [](int count, const std::string& used) {
        return formatString(kWarnSeveralManifests, {std::to_string(count), used});
    };
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> build;
        std::string manifest;  // the one used
        std::string several;   // the warning that names it, or none
        bool nul;
    };
    const std::vector<Case> cases = {
        {"two in other case",
         [&](auto& p) {
             return suite(p, {entry("META-INF/MANIFEST.MF", kManifest),
                              entry("meta-inf/manifest.mf", other)});
         },
         other, several(2, "meta-inf/manifest.mf"), false},
        {"three in other folders",
         [&](auto& p) {
             return suite(p, {entry("MANIFEST.MF", other), entry("META-INF/MANIFEST.MF", other),
                              entry("old\\Manifest.mf", kManifest)});
         },
         kManifest, several(3, "old/Manifest.mf"), false},
        {"one entry listed three times",
         [&](auto& p) {
             return suite(p, {entry("META-INF/MANIFEST.MF", kManifest)}) &&
                    testing::repeatCentralDirectory(p, 3);
         },
         kManifest, several(3, "META-INF/MANIFEST.MF"), false},
        {"only one is the manifest",
         [&](auto& p) {
             return suite(p,
                          {entry("../MANIFEST.MF", other), entry("META-INF/MANIFEST.MF", kManifest),
                           entry("META-INF/MANIFEST.MF.bak", other),
                           entry("META-INF/MANIFEST.MF/", "", 0x10)});
         },
         kManifest, "", false},
        {"NUL bytes", [&](auto& p) { return suite(p, {entry("META-INF/MANIFEST.MF", withNul)}); },
         withNul, "", true},
    };
    const std::string nulWarning = loadString(kWarnNulBytes);
    for (const Case& c : cases) {
        // What the manifest alone, the archive's only entry, is warned of.
        ASSERT_TRUE(suite(archive, {entry("META-INF/MANIFEST.MF", c.manifest)})) << c.what;
        std::vector<Warning> expected = convertCopy(archive, false).warnings;
        if (!c.several.empty()) {
            expected.insert(expected.begin(), {"several-manifests", c.several});
        }
        ASSERT_TRUE(c.build(archive)) << c.what;
        for (const bool directly : {false, true}) {
            const Conversion got = convertCopy(archive, directly);
            const std::string what = c.what + std::string(directly ? ", directly" : "");
            EXPECT_EQ(got.outcome.status, JobStatus::kDone) << what;
            EXPECT_EQ(got.warnings, expected) << what;
            EXPECT_EQ(std::count(got.warnings.begin(), got.warnings.end(),
                                 Warning{"nul-bytes", nulWarning}),
                      c.nul ? 1 : 0)
                << what;
            EXPECT_TRUE(got.descriptor.ends_with("\r\n" + c.manifest)) << what;
        }
    }
}

// A stop request (the window closing) is honoured within the archive being read, as the
// extraction honours it: an archive of many entries is not walked to its end, nothing is written
// and the extraction folder is not touched. With more entries than the end record can count, the
// walk cannot tell the count right and hands over to the extraction, which stops at once.
TEST(DirectConversionTest, stopRequest_endsTheReadWithinTheArchive) {
    const std::atomic<bool> stop{true};
    for (const int count : {20000, 70000}) {
        ConversionFolder place;
        std::vector<ZipEntrySpec> entries(std::size_t(count), ZipEntrySpec{"r", "", 0, 0, false});
        entries.push_back(entry("META-INF/MANIFEST.MF", kManifest));
        ASSERT_TRUE(suite(place.jars + "/game.jar", entries));
        const Outcome outcome =
            convertArchiveDirectly("game.jar", place.jars, place.buffer, place.site, {}, &stop);
        EXPECT_EQ(outcome.status, JobStatus::kInvalidJar) << count;
        EXPECT_TRUE(outcome.needsAttention) << count;
        EXPECT_EQ(outcome.reason.text, ReasonText::kStopped) << count;
        EXPECT_FALSE(fs::exists(place.jars + "/game.jad")) << count;
        EXPECT_EQ(fs::exists(extractionFolder()), count > 65535) << count;
    }
}

}  // namespace
}  // namespace tarnex
