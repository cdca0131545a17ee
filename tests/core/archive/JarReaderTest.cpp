// Manifest extraction over real archives made with minizip's zip half.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <functional>

#include "TempHome.h"
#include "ZipBuilder.h"
#include "core/archive/JarReader.h"
#include "core/archive/ManifestExtraction.h"
#include "core/descriptor/DescriptorCheck.h"
#include "core/files/FolderTree.h"

namespace tarnex {
namespace {

using testing::buildZip;
using testing::readFile;
using testing::TempHome;
using testing::ZipEntrySpec;
namespace fs = std::filesystem;

// The CRLF line ends are part of the expected bytes: each comparison below is exact, so extraction
// must copy the entry without touching line ends.
const std::string kManifest = "Manifest-Version: 1.0\r\nMIDlet-Name: Hello\r\n";

// Each test gets a fresh TempHome. The target sits two folders deep, so extraction has to create
// the missing parents itself.
class JarReaderTest : public ::testing::Test {
protected:
    TempHome m_home;
    std::string m_archive = m_home / "game.jar";
    std::string m_target = m_home / "out/temp";

    // Lists every file and folder below the given folder as sorted relative paths. Folders count
    // too, which is why a folder entry shows up as two items. The error_code overload turns a
    // missing folder into an empty list instead of an exception.
    std::vector<std::string> filesBelow(const std::string& folder) {
        std::vector<std::string> files;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
            files.push_back(fs::relative(entry.path(), folder).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }
};

// Builds a two-entry suite and checks that only the manifest lands, flattened out of its folder,
// with its bytes unchanged. Its modification time must come from the entry's stored date and time,
// read back in the local time zone, not from the moment of extraction.
TEST_F(JarReaderTest, standardArchive_writesManifestWithEntryDate) {
    ASSERT_TRUE(testing::buildMidletSuite(m_archive, kManifest));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));

    EXPECT_EQ(filesBelow(m_target), std::vector<std::string>{"MANIFEST.MF"});
    EXPECT_EQ(readFile(m_target + "/MANIFEST.MF"), kManifest);
    struct stat info {};
    ASSERT_EQ(stat((m_target + "/MANIFEST.MF").c_str(), &info), 0);
    std::tm local{};
    localtime_r(&info.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2025);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 11);
    EXPECT_EQ(local.tm_hour, 11);
    EXPECT_EQ(local.tm_min, 33);
}

// Each case maps entry names to what must appear under the target. The match ignores case and
// takes backslash as a separator. A last part that merely starts with MANIFEST.MF is written too.
// Names climbing out with "..", absolute paths and drive prefixes write nothing, yet the call
// still succeeds.
TEST_F(JarReaderTest, entryNames_decideWhatIsWrittenAndWhere) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> written;  // below the target folder, after flattening
    };
    const std::vector<Case> cases = {
        {{"meta-inf/manifest.mf"}, {"manifest.mf"}},
        {{"META-INF\\MANIFEST.MF"}, {"MANIFEST.MF"}},
        {{"META-INF/MANIFEST.MF", "META-INF/MANIFEST.MF.BAK"}, {"MANIFEST.MF", "MANIFEST.MF.BAK"}},
        {{"a/Main.class", "README"}, {}},
        {{"../MANIFEST.MF", "/etc/MANIFEST.MF", "C:/MANIFEST.MF", "x/../../MANIFEST.MF",
          "..\\MANIFEST.MF"},
         {}},
    };
    // Every case runs in its own TempHome, so files left by one case cannot satisfy the next. The
    // count of exactly one item in "deep" proves only "out" was made there.
    for (const Case& c : cases) {
        TempHome scope;
        const std::string zip = scope / "a.jar";
        const std::string out = scope / "deep/out";
        std::vector<ZipEntrySpec> entries;
        for (const auto& name : c.names) {
            entries.push_back({name, "from " + name});
        }
        ASSERT_TRUE(buildZip(zip, entries));
        EXPECT_TRUE(extractJarManifest(zip, out)) << c.names.front();
        EXPECT_EQ(filesBelow(out), c.written) << c.names.front();
        // Nothing lands beside or above the target folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(scope / "deep"), fs::directory_iterator()),
                  1)
            << c.names.front();
    }
}

// Both names flatten to MANIFEST.MF, so the entry later in the archive overwrites the earlier
// one's bytes.
TEST_F(JarReaderTest, twoEntriesFlattenedToOneName_laterWins) {
    ASSERT_TRUE(
        buildZip(m_archive, {{"META-INF/MANIFEST.MF", "first"}, {"old/MANIFEST.MF", "second"}}));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));
    EXPECT_EQ(readFile(m_target + "/MANIFEST.MF"), "second");
}

// The later entry goes into the file already there under the other case. The name keeps the first
// spelling, "manifest.mf", while the contents become "upper".
TEST_F(JarReaderTest, laterEntryInOtherCase_replacesEarlierFile) {
    ASSERT_TRUE(buildZip(m_archive, {{"META-INF/manifest.mf", "lower"}, {"MANIFEST.MF", "upper"}}));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));
    EXPECT_EQ(filesBelow(m_target), std::vector<std::string>{"manifest.mf"});
    EXPECT_EQ(readFile(m_target + "/manifest.mf"), "upper");
}

// Folder entries, marked by the trailing slash and attribute 0x10, keep their full path instead of
// being flattened. The listing therefore holds META-INF and META-INF/MANIFEST.MF and no file.
TEST_F(JarReaderTest, folderEntry_createsFolderUnderFullNameEvenWhenFlattening) {
    ASSERT_TRUE(buildZip(m_archive, {{"META-INF/MANIFEST.MF/", "", 0x10}}));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));
    EXPECT_TRUE(fs::is_directory(m_target + "/META-INF/MANIFEST.MF"));
    EXPECT_EQ(filesBelow(m_target).size(), 2u);  // the two folders, no file
}

// The DOS read-only bit (0x01) strips every write bit but keeps owner read. No set-id or execute
// bit may appear.
TEST_F(JarReaderTest, readOnlyAttribute_leavesReadOnlyFile) {
    ASSERT_TRUE(buildZip(m_archive, {{"META-INF/MANIFEST.MF", kManifest, 0x01 | 0x20}}));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));
    struct stat info {};
    ASSERT_EQ(stat((m_target + "/MANIFEST.MF").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    EXPECT_NE(info.st_mode & S_IRUSR, 0u);
    EXPECT_EQ(info.st_mode & (S_ISUID | S_ISGID | 0111), 0u);
}

// The upper 16 bits carry a Unix mode of setuid plus rwxr-xr-x. The file must come out neither
// setuid nor executable, and still owner-writable.
TEST_F(JarReaderTest, unixModeBitsInAttributes_areNeverApplied) {
    const std::uint32_t setUidExecutable = (0104755u << 16) | 0x20;
    ASSERT_TRUE(buildZip(m_archive, {{"META-INF/MANIFEST.MF", kManifest, setUidExecutable}}));
    ASSERT_TRUE(extractJarManifest(m_archive, m_target));
    struct stat info {};
    ASSERT_EQ(stat((m_target + "/MANIFEST.MF").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & (S_ISUID | 0111), 0u);
    EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(JarReaderTest, archivesThatAreNotUsable_fail) {
    // Not a ZIP archive at all: fails before the target folder is made.
    ASSERT_TRUE(testing::writeFile(m_archive, "just text, no archive"));
    EXPECT_FALSE(extractJarManifest(m_archive, m_target));
    EXPECT_FALSE(fs::exists(m_target));
    EXPECT_FALSE(extractJarManifest(m_home / "missing.jar", m_target));

    // An archive without entries: fails after the target folder was made. (A lead-in keeps the
    // end record off offset 0, where minizip does not look for it.)
    ASSERT_TRUE(buildZip(m_archive, {}));
    ASSERT_TRUE(testing::writeFile(m_archive, "lead-in " + readFile(m_archive)));
    EXPECT_FALSE(extractJarManifest(m_archive, m_target));
    EXPECT_TRUE(fs::is_directory(m_target));
}

// Each open failure maps to its own reason. An empty path counts as one that cannot be opened.
TEST_F(JarReaderTest, open_saysWhyItFailed) {
    ASSERT_TRUE(testing::writeFile(m_archive, "just text, no archive"));
    fs::create_directory(m_home / "folder.jar");
    struct Case {
        std::string path;
        ReasonText reason;
    };
    for (const Case& c : std::vector<Case>{{m_home / "missing.jar", ReasonText::kCannotOpen},
                                           {m_home / "folder.jar", ReasonText::kNotPlainFile},
                                           {m_archive, ReasonText::kNotZip},
                                           {"", ReasonText::kCannotOpen}}) {
        JarReader reader;
        Reason why;
        EXPECT_FALSE(reader.open(c.path.c_str(), &why)) << c.path;
        EXPECT_EQ(why.text, c.reason) << c.path;
    }
    ExtractionReport report;
    EXPECT_FALSE(extractJarManifest(m_home / "missing.jar", m_target, {}, &report));
    EXPECT_EQ(report.why.text, ReasonText::kCannotOpen);
    // The report carries the system's error text as its detail, here in the language the tests run
    // under.
    EXPECT_EQ(report.why.details, std::vector<std::string>{"文件或目录不存在"});
}

// A status is never taken for a reason, nor a number for either.
template <typename Text>
constexpr bool kTakenAsReason = requires(Reason* why, Text text) {
    // True only when fail(why, text) compiles for that type of text.
    fail(why, text);
};
static_assert(kTakenAsReason<ReasonText>);
static_assert(!kTakenAsReason<JobStatus> && !kTakenAsReason<int>);
// This rules out a JobStatus reaching fail through an implicit conversion to int.
static_assert(!std::is_convertible_v<JobStatus, int>);

// The stream is damaged partway through, and the entry declares 6000 bytes. The failed run keeps
// what was inflated: some bytes, but never more than the 3000 good ones.
TEST_F(JarReaderTest, brokenData_failsAndLeavesPartialFile) {
    const std::string good(3000, 'm');
    ASSERT_TRUE(buildZip(m_archive, {{"META-INF/MANIFEST.MF", testing::brokenDeflateStream(good), 0,
                                      0x5A6B5C20, true, true, 6000, 0}}));
    EXPECT_FALSE(extractJarManifest(m_archive, m_target));
    const std::string partial = readFile(m_target + "/MANIFEST.MF");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LE(partial.size(), good.size());
}

TEST_F(JarReaderTest, damagedOrUnreadableManifestData_fails) {
    const std::string deflated = testing::rawDeflate(kManifest);
    const std::uint32_t crc = testing::crcOf(kManifest);
    const std::size_t size = kManifest.size();
    // rawManifestEntry takes the data, whether it is deflated, the declared size and the declared
    // CRC. Each case below lies about exactly one of these.
    const auto raw = &testing::rawManifestEntry;
    struct Case {
        const char* what;
        ZipEntrySpec entry;
    };
    std::vector<Case> cases = {
        {"CRC mismatch, stored", raw(kManifest, false, size, crc ^ 1)},
        {"CRC mismatch, deflated", raw(deflated, true, size, crc ^ 1)},
        {"longer than declared",
         raw(deflated, true, size - 5, testing::crcOf(kManifest.substr(0, size - 5)))},
        {"shorter than declared", raw(deflated, true, size + 5, crc)},
        {"stored with sizes that differ", raw(kManifest, false, size - 5, crc)},
        {"bytes after the deflate stream", raw(deflated + "junk", true, size, crc)},
        {"encrypted", raw(kManifest, false, size, crc)},
        {"unknown method", raw(kManifest, false, size, crc)},
    };
    // Sets general-purpose flag bit 0, the ZIP encryption flag, on the "encrypted" case.
    cases[6].entry.flags = 0x01;
    for (const Case& c : cases) {
        ASSERT_TRUE(buildZip(m_archive, {c.entry})) << c.what;
        // The method is patched into the finished archive, since the builder only writes stored or
        // deflated entries.
        if (c.what == std::string("unknown method")) {
            ASSERT_TRUE(testing::setCompressionMethod(m_archive, 12));  // bzip2
        }
        EXPECT_FALSE(extractJarManifest(m_archive, m_target)) << c.what;
    }
    // The same bytes with honest figures pass.
    ASSERT_TRUE(buildZip(m_archive, {raw(deflated, true, size, crc)}));
    EXPECT_TRUE(extractJarManifest(m_archive, m_target));
    EXPECT_EQ(readFile(m_target + "/MANIFEST.MF"), kManifest);
}

// A declared size one byte over kMaxManifestBytes is refused before any file is created. An empty
// listing also covers a target folder that was never made.
TEST_F(JarReaderTest, entryDeclaringHugeSize_isRefusedBeforeWriting) {
    ASSERT_TRUE(
        buildZip(m_archive, {{"META-INF/MANIFEST.MF", kManifest, 0, 0x5A6B5C20, false, true,
                              JarReader::kMaxManifestBytes + 1, testing::crcOf(kManifest)}}));
    EXPECT_FALSE(extractJarManifest(m_archive, m_target));
    EXPECT_TRUE(filesBelow(m_target).empty());
}

TEST_F(JarReaderTest, manyRecordsOfOneEntry_boundedInTotal) {
    // Central-directory records that all point at one 1 MiB manifest: 16 of them fit the
    // archive's limit, the 17th does not.
    const std::string megabyte(1024 * 1024, 'm');
    // The archive is rebuilt on each pass, so repeatCentralDirectory always starts from a single
    // record. All copies point at the same data, yet each counts toward the total.
    for (const auto& [copies, fits] : {std::pair{16, true}, std::pair{17, false}}) {
        ASSERT_TRUE(buildZip(m_archive, {{"META-INF/MANIFEST.MF", megabyte}}));
        ASSERT_TRUE(testing::repeatCentralDirectory(m_archive, copies));
        EXPECT_EQ(extractJarManifest(m_archive, m_target), fits) << copies;
    }
}

// Each of the 40 entries would add two folders, fN and fN/MANIFEST.MF. Extraction fails once the
// folder limit is reached, and no more than kMaxFoldersCreated items exist afterwards.
TEST_F(JarReaderTest, manyManifestFolders_boundedInNumber) {
    std::vector<ZipEntrySpec> entries;
    for (int i = 0; i < 40; ++i) {
        entries.push_back({"f" + std::to_string(i) + "/MANIFEST.MF/", "", 0x10});
    }
    ASSERT_TRUE(buildZip(m_archive, entries));
    EXPECT_FALSE(extractJarManifest(m_archive, m_target));
    EXPECT_LE(filesBelow(m_target).size(), std::size_t(JarReader::kMaxFoldersCreated));
}

TEST_F(JarReaderTest, stopRequest_endsExtractionWithinTheArchive) {
    ASSERT_TRUE(testing::buildMidletSuite(m_archive, kManifest));
    // The stop flag is already set before the call, so extraction ends at its first check and the
    // manifest is never written whole.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(extractJarManifest(m_archive, m_target, {&stop, false, nullptr}));
    EXPECT_NE(readFile(m_target + "/MANIFEST.MF"), kManifest);
}

TEST_F(JarReaderTest, namesFoldWithoutTheLocale) {
    // Under a Turkish locale the C library folds "i" to a dotted capital, not to "I".
    const std::string previous = setlocale(LC_ALL, nullptr);
    ASSERT_NE(setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "the set-up makes this locale";
    ASSERT_TRUE(buildZip(m_archive, {{"meta-inf/manifest.mf", kManifest}, {"song.midi", "x"}}));
    const bool extracted = extractJarManifest(m_archive, m_target);
    // The locale is restored before any assertion, so a failure here cannot leave later tests
    // under the Turkish locale.
    setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(extracted);
    EXPECT_EQ(readFile(m_target + "/manifest.mf"), kManifest);
}

// Trailing slashes and whitespace are trimmed from the target. A plain file in the target's place
// is refused, and so are an empty path and a path with no separator.
TEST_F(JarReaderTest, targetFolder_trimmedOrRefused) {
    ASSERT_TRUE(testing::buildMidletSuite(m_archive, kManifest));
    EXPECT_TRUE(extractJarManifest(m_archive, m_target + "// \t"));
    EXPECT_EQ(readFile(m_target + "/MANIFEST.MF"), kManifest);

    ASSERT_TRUE(testing::writeFile(m_home / "plain", "x"));
    EXPECT_FALSE(extractJarManifest(m_archive, m_home / "plain"));
    EXPECT_FALSE(createFolderTree(""));
    EXPECT_FALSE(createParentFolders("no-separator"));
}

TEST_F(JarReaderTest, relativePath_resolvedAgainstCurrentFolder) {
    ASSERT_TRUE(testing::buildMidletSuite(m_archive, kManifest));
    const auto previous = fs::current_path();
    // The working folder is restored before the assertions, so a failed open cannot leave it
    // changed for later tests.
    fs::current_path(m_home.path());
    JarReader reader;
    const bool opened = reader.open("./game.jar");
    fs::current_path(previous);
    ASSERT_TRUE(opened);
    // buildMidletSuite writes two entries. The first close succeeds; a second close on the closed
    // reader returns false.
    EXPECT_EQ(reader.getEntryCount(), 2u);
    EXPECT_TRUE(reader.close());
    EXPECT_FALSE(reader.close());
}

// The descriptor check reads the manifest as a conversion does, and refuses what the extraction
// refuses, with the same reason: a manifest entry that is a link (whose target's name
// would otherwise be read as the manifest) or a folder, and an archive cut short.
TEST_F(JarReaderTest, linksFoldersAndCutArchives_refusedByBothReaders) {
    // Marking the entry as made on Unix makes the readers honour the file-type bits in its mode:
    // 0120777 is a symbolic link and 040755 a folder.
    const auto unixEntry = [](std::string name, std::string data, std::uint32_t mode) {
        ZipEntrySpec entry{std::move(name), std::move(data), testing::unixMode(mode)};
        entry.versionMadeBy = testing::kMadeOnUnix;
        return entry;
    };
    // Drops the last bytes of the archive. 22 bytes is the smallest ZIP end record, so cutting 22
    // removes it entirely, while cutting 10 leaves it cut short.
    const auto cut = [&](std::size_t dropped) {
        const std::string bytes = readFile(m_archive);
        return testing::writeFile(m_archive, bytes.substr(0, bytes.size() - dropped));
    };
    struct Case {
        const char* what;
        std::function<bool()> build;
        ReasonText reason;
    };
    const std::vector<Case> cases = {
        {"link",
         [&] {
             return buildZip(m_archive,
                             {unixEntry("META-INF/MANIFEST.MF", "/etc/passwd", 0120777)});
         },
         ReasonText::kManifestIsLink},
        {"folder",
         [&] { return buildZip(m_archive, {unixEntry("META-INF/MANIFEST.MF", "", 040755)}); },
         ReasonText::kManifestIsFolder},
        {"end record cut",
         [&] { return testing::buildMidletSuite(m_archive, kManifest) && cut(10); },
         ReasonText::kTruncated},
        {"end record gone",
         [&] { return testing::buildMidletSuite(m_archive, kManifest) && cut(22); },
         ReasonText::kTruncated},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.build()) << c.what;
        // Clears the previous case's output, so the missing-manifest check below reflects this
        // case alone.
        fs::remove_all(m_target);
        ExtractionReport report;
        EXPECT_FALSE(extractJarManifest(m_archive, m_target, {}, &report)) << c.what;
        EXPECT_EQ(report.why.text, c.reason) << c.what << ": " << report.why.message();
        EXPECT_FALSE(fs::exists(m_target + "/MANIFEST.MF")) << c.what;

        // A descriptor must exist beside the archive for checkDescriptor to open the archive at
        // all. It must then fail with the same reason the extraction gave.
        ASSERT_TRUE(testing::writeFile(m_home / "game.jad", "MIDlet-Jar-Size: 1\r\n"));
        const DescriptorCheck check = checkDescriptor("game.jar", m_home.path(), {}, nullptr);
        EXPECT_EQ(check.verdict, DescriptorCheck::Verdict::kCannotOpen) << c.what;
        EXPECT_EQ(check.reason.text, c.reason) << c.what << ": " << check.reason.message();
    }
}

}  // namespace
}  // namespace tarnex
