// Signing with tarnex-cli and checking signed descriptors, with keys and certificates made for
// each test. What tarnex-cli signs is verified with OpenSSL's command line (and a Java runtime's
// java.security where one is installed), independently of tarnex-cli's own check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CliRun.h"
#include "TestPki.h"
#include "ZipBuilder.h"
#include "core/text/StringTable.h"

namespace tarnex {
namespace {

using testing::CliRun;
using testing::readFile;
using testing::runCli;
using testing::runShell;
using testing::TempHome;
namespace fs = std::filesystem;

// The manifest ends with a blank line (CRLF CRLF); the first test expects the descriptor to carry
// it without those last two bytes.
constexpr const char* kSuiteManifest =
    "MIDlet-Name: Game\r\nMIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\n"
    "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n"
    "MIDlet-1: Game, , hello.Hello\r\n\r\n";
// The subject the outputs are expected to name for pki/signer.pem.
constexpr const char* kSignerSubject = "CN=Test Signer,O=Tarnex Tests";
// Checked only to never appear in the error output of any failing set-up.
constexpr const char* kPassphrase = "correct horse battery";

// A home with keys and certificates in pki/ and a signed-to-be suite work/game.jar.
struct SigningHome {
    // Members are initialized in declaration order: home, then work inside it, then ready, which
    // creates pki under work and builds the archive there. Each test asserts ready before using
    // anything.
    TempHome home;
    std::string work = home.makeFolder("work");
    bool ready = testing::makeTestPki(home.makeFolder("work/pki")) &&
                 testing::buildMidletSuite(work + "/game.jar", kSuiteManifest);
};

// The value of the descriptor line that starts with `name` and ": ", or nothing.
std::string descriptorValue(const std::string& descriptor, const std::string& name) {
    // Matches the name only at the start of the descriptor or right after a newline, so a name
    // that appears mid-line is not taken.
    const std::string start = name + ": ";
    std::size_t at = descriptor.starts_with(start) ? 0 : descriptor.find("\n" + start);
    if (at == std::string::npos) {
        return {};
    }
    // Steps past the newline (when not at the start) and the "name: " prefix. For "A: 1\r\nB:
    // x\r\n" and "B", the find gives 5, so at becomes 5+1+3=9, the "x". The value runs to the next
    // CRLF, or to the end if there is none.
    at += (at == 0 ? 0 : 1) + start.size();
    return descriptor.substr(at, descriptor.find("\r\n", at) - at);
}

// The descriptor with the line of attribute `name` replaced by `line` (removed when empty).
std::string replaceLine(const std::string& descriptor, const std::string& name,
                        const std::string& line) {
    // Finds the first occurrence of "name: " anywhere. The line must exist and end in CRLF,
    // because the two bytes after the next CRLF are where the kept text resumes.
    const std::size_t at = descriptor.find(name + ": ");
    const std::size_t end = descriptor.find("\r\n", at) + 2;
    return descriptor.substr(0, at) + (line.empty() ? "" : line + "\r\n") + descriptor.substr(end);
}

// The certificate of a PEM file as base64 of its DER bytes, as OpenSSL writes it.
std::string certificateBase64(const std::string& folder, const std::string& pem) {
    // Converts the PEM to DER and base64 without line wraps (-w0), the single-line form one
    // descriptor attribute can hold.
    const CliRun run = runShell(folder, "openssl x509 -in " + pem + " -outform DER | base64 -w0");
    return run.out;
}

// OpenSSL's own verdict on the archive and the signature the descriptor carries.
bool openSslVerifies(const std::string& work, const std::string& jar, const std::string& descriptor,
                     const std::string& publicKey) {
    // Decodes the descriptor's signature to raw bytes and has openssl dgst verify it as SHA-1 over
    // the whole archive file. Only the exact "Verified OK" line with status 0 counts.
    testing::writeFile(work + "/sig.b64", descriptorValue(descriptor, "MIDlet-Jar-RSA-SHA1"));
    const CliRun run = runShell(work, "base64 -d sig.b64 > sig.bin && openssl dgst -sha1 -verify " +
                                          publicKey + " -signature sig.bin " + jar);
    return run.status == 0 && run.out == "Verified OK\n";
}

void changeOneByte(const std::string& path, std::streamoff offset) {
    // The file is opened for reading and writing without truncation, so only the one byte changes
    // and the size stays the same.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(offset);
    // The byte is read, and the put position is then set back to the same offset before writing.
    // XOR with 1 flips the lowest bit, so the new byte always differs from the old.
    const char old = char(file.get());
    file.seekp(offset);
    file.put(char(old ^ 0x01));
}

TEST(SigningTest, pemKeyAndChain_verifiedByOpenSslAndChecked) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    // Signs with a PEM private key and a PEM chain file, with no passphrase.
    const CliRun run = runCli(s.work, "--sign pki/signer.key --certificate pki/chain.pem game.jar");
    ASSERT_EQ(run.status, 0) << run.err;

    // The usual descriptor without the manifest's closing blank line, then the signer's
    // certificate, the intermediate's (the root left out) and the signature.
    const std::string descriptor = readFile(s.work + "/game.jad");
    const std::string manifest(kSuiteManifest);
    // The expected start is the size line, the URL line and the manifest with its final CRLF cut
    // off, which leaves one CRLF after the last attribute. Then come the two certificate lines and
    // the start of the signature line.
    const std::string expectedStart =
        "MIDlet-Jar-Size: " + std::to_string(fs::file_size(s.work + "/game.jar")) +
        "\r\nMIDlet-Jar-URL: game.jar\r\n" + manifest.substr(0, manifest.size() - 2) +
        "MIDlet-Certificate-1-1: " + certificateBase64(s.work, "pki/signer.pem") +
        "\r\nMIDlet-Certificate-1-2: " + certificateBase64(s.work, "pki/intermediate.pem") +
        "\r\nMIDlet-Jar-RSA-SHA1: ";
    EXPECT_TRUE(descriptor.starts_with(expectedStart)) << descriptor;
    EXPECT_TRUE(descriptor.ends_with("\r\n"));
    // No blank line anywhere, which is stricter than checking only before the signature.
    EXPECT_EQ(descriptor.find("\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(openSslVerifies(s.work, "game.jar", descriptor, "pki/signer-public.pem"));

    // Who signed is shown, and is no finding: a strict check of a trusted signer passes.
    const CliRun check = runCli(s.work, "--check --strict --trust pki/root.pem game.jar");
    EXPECT_EQ(check.status, 0) << check.out;
    // The signer line is followed by its validity dates, so only the text up to "valid from " is
    // matched.
    EXPECT_NE(check.out.find("\n  signer: " + std::string(kSignerSubject) + ", valid from "),
              std::string::npos)
        << check.out;

    // One byte changed, same size: the signature no longer matches.
    changeOneByte(s.work + "/game.jar", 10);
    EXPECT_FALSE(openSslVerifies(s.work, "game.jar", descriptor, "pki/signer-public.pem"));
    const CliRun tampered = runCli(s.work, "--check game.jar");
    // Status 1 is what an inconsistent check gives here.
    EXPECT_EQ(tampered.status, 1);
    EXPECT_TRUE(tampered.out.starts_with(loadString(kCheckInconsistent))) << tampered.out;
    EXPECT_NE(tampered.out.find("  " + loadString(kFindSignatureMismatch) + "\n"),
              std::string::npos)
        << tampered.out;
}

TEST(SigningTest, everyKindOfKey_signsTheSameWay) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    struct Case {
        std::string options;
        std::string subject;
        int certificates;
        std::string publicKey;
        std::string root;  // what the check is asked to trust
    };
    // Each case signs with a different key form: an encrypted PKCS#12 bundle, an unencrypted
    // bundle, an encrypted PEM key, a DER key with --certificate=, and a self-signed pair.
    // certificates is how many certificate lines the descriptor must carry.
    const std::vector<Case> cases = {
        {"--sign pki/bundle.p12 --passphrase-file pki/passphrase.txt", kSignerSubject, 2,
         "pki/signer-public.pem", "pki/root.pem"},
        {"--sign pki/open-bundle.p12", kSignerSubject, 2, "pki/signer-public.pem", "pki/root.pem"},
        {"--sign pki/signer-encrypted.key --certificate pki/chain.pem "
         "--passphrase-file pki/passphrase.txt",
         kSignerSubject, 2, "pki/signer-public.pem", "pki/root.pem"},
        {"--sign pki/signer.der --certificate=pki/chain.pem", kSignerSubject, 2,
         "pki/signer-public.pem", "pki/root.pem"},
        {"--sign=pki/self.key --certificate pki/self.pem", "CN=Self Signer,O=Tarnex Tests", 1,
         "self-public.pem", "pki/self.pem"},
    };
    // The self-signed key's public half is written to work/, not pki/, so the case names it as
    // "self-public.pem".
    ASSERT_EQ(runShell(s.work, "openssl pkey -in pki/self.key -pubout -out self-public.pem").status,
              0);
    for (const Case& c : cases) {
        // Removed first so that a descriptor left over from an earlier case cannot pass for this
        // one.
        fs::remove(s.work + "/game.jad");
        const CliRun run = runCli(s.work, "--json " + c.options + " game.jar");
        EXPECT_EQ(run.status, 0) << c.options << ": " << run.err;
        // In JSON the signer subject is expected as the last field of the job's object.
        EXPECT_NE(run.out.find(",\"signer\":\"" + c.subject + "\"}"), std::string::npos)
            << c.options << ": " << run.out;
        const std::string descriptor = readFile(s.work + "/game.jad");
        for (int m = 1; m <= 3; ++m) {
            const std::string name = "MIDlet-Certificate-1-" + std::to_string(m);
            EXPECT_EQ(descriptorValue(descriptor, name).empty(), m > c.certificates)
                << c.options << ": " << name;
        }
        EXPECT_TRUE(openSslVerifies(s.work, "game.jar", descriptor, c.publicKey)) << c.options;
        // The check trusts only the case's root, so the self-signed case passes only because its
        // own certificate is trusted.
        const CliRun check = runCli(s.work, "--check --json --trust " + c.root + " game.jar");
        EXPECT_EQ(check.status, 0) << c.options << ": " << check.out;
        EXPECT_NE(check.out.find("\"signer\":\"" + c.subject + "\""), std::string::npos)
            << check.out;
        EXPECT_NE(check.out.find("\"verified\":true}"), std::string::npos) << check.out;
    }
}

TEST(SigningTest, setUpErrors_reportedBeforeAnyArchiveIsTouched) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    // The signer certificate followed directly by the root, skipping the intermediate, gives a
    // chain whose links do not hold.
    ASSERT_TRUE(testing::writeFile(
        s.work + "/pki/signer-root.pem",
        readFile(s.work + "/pki/signer.pem") + readFile(s.work + "/pki/root.pem")));
    // Nests a signing reason, filled with its one detail, inside kTextCliCannotSign, the way the
    // error line is built.
    const auto cannotSign = [](ReasonText reason, const std::string& detail) {
        return formatString(kTextCliCannotSign, {formatString(reason, {detail})});
    };
    struct Case {
        std::string options;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"--sign pki/none.key --certificate pki/chain.pem",
         cannotSign(ReasonText::kSignReadFile, "pki/none.key: No such file or directory")},
        {"--sign pki/chain.pem --certificate pki/chain.pem",
         cannotSign(ReasonText::kSignNoKey, "pki/chain.pem")},
        {"--sign pki/signer-encrypted.key --certificate pki/chain.pem",
         cannotSign(ReasonText::kSignNeedsPassphrase, "pki/signer-encrypted.key")},
        {"--sign pki/signer-encrypted.key --certificate pki/chain.pem "
         "--passphrase-file pki/wrong-passphrase.txt",
         cannotSign(ReasonText::kSignWrongPassphrase, "pki/signer-encrypted.key")},
        {"--sign pki/bundle.p12", cannotSign(ReasonText::kSignNeedsPassphrase, "pki/bundle.p12")},
        {"--sign pki/bundle.p12 --passphrase-file pki/wrong-passphrase.txt",
         cannotSign(ReasonText::kSignWrongPassphrase, "pki/bundle.p12")},
        {"--sign pki/bundle.p12 --passphrase-file pki/none.txt",
         cannotSign(ReasonText::kSignReadFile, "pki/none.txt: No such file or directory")},
        {"--sign pki/ec.key --certificate pki/ec.pem",
         cannotSign(ReasonText::kSignNotRsa, "pki/ec.key")},
        {"--sign pki/signer.key", loadString(kTextCliCannotSign)
                                      .replace(loadString(kTextCliCannotSign).find("%s"), 2,
                                               loadString(ReasonText::kSignNoCertificate))},
        {"--sign pki/signer.key --certificate pki/signer.key",
         cannotSign(ReasonText::kSignNotCertificates, "pki/signer.key")},
        {"--sign pki/other.key --certificate pki/chain.pem",
         cannotSign(ReasonText::kSignKeyMismatch, kSignerSubject)},
        {"--sign pki/signer.key --certificate pki/signer-root.pem",
         cannotSign(ReasonText::kSignBrokenChain, kSignerSubject)},
        {"--certificate pki/chain.pem", formatString(kTextCliNeedsSign, {"--certificate"})},
        {"--passphrase-file pki/passphrase.txt",
         formatString(kTextCliNeedsSign, {"--passphrase-file"})},
        {"--check --sign pki/signer.key --certificate pki/chain.pem",
         loadString(kTextCliSignWithCheck)},
        {"--trust pki/root.pem", loadString(kTextCliTrustWithoutCheck)},
        {"--check --trust pki/root.pem --trust pki/none.pem",
         formatString(kTextCliTrust, {formatString(ReasonText::kSignReadFile,
                                                   {"pki/none.pem: No such file or directory"})})},
        {"--check --trust pki/signer.key",
         formatString(kTextCliTrust,
                      {formatString(ReasonText::kSignNotCertificates, {"pki/signer.key"})})},
        {"--check --trust empty",
         formatString(kTextCliTrust, {formatString(ReasonText::kSignNotCertificates, {"empty"})})},
    };
    // The last case trusts this folder, which holds no certificates.
    s.home.makeFolder("work/empty");
    for (const Case& c : cases) {
        const CliRun run = runCli(s.work, c.options + " game.jar");
        // Status 2, an empty stdout and no descriptor together show that the run stopped before
        // any archive was processed.
        EXPECT_EQ(run.status, 2) << c.options;
        EXPECT_EQ(run.out, "") << c.options;
        EXPECT_EQ(run.err, c.message + "\n") << c.options;
        // Several cases read pki/passphrase.txt or a wrong one, and none may echo the passphrase.
        EXPECT_EQ(run.err.find(kPassphrase), std::string::npos) << c.options;
        EXPECT_FALSE(fs::exists(s.work + "/game.jad")) << c.options;
    }
    // An option given after the archive with no value is still reported as missing its argument.
    // Only the start of stderr is compared, since more may follow the first line.
    const CliRun noValue = runCli(s.work, "game.jar --sign");
    EXPECT_EQ(noValue.status, 2);
    EXPECT_TRUE(noValue.err.starts_with(formatString(kTextCliMissingArgument, {"--sign"}) + "\n"))
        << noValue.err;
}

TEST(SigningTest, manifestEndings_noBlankLineBeforeTheSignature) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    struct Case {
        std::string manifest;
        std::string kept;  // what stands between the URL line and the first certificate
    };
    // A closing blank line is dropped whatever the line ending ("\n\n" keeps "\n", "\r\r" keeps
    // "\r"). A manifest without a final break gets CRLF, a blank line between sections is kept,
    // and an empty manifest leaves nothing.
    const std::vector<Case> cases = {
        {"A: 1\r\n\r\n", "A: 1\r\n"},
        {"A: 1\r\n", "A: 1\r\n"},
        {"A: 1", "A: 1\r\n"},
        {"A: 1\n\n", "A: 1\n"},
        {"A: 1\r\r", "A: 1\r"},
        {"A: 1\r\n\r\nName: hello/Hello.class\r\nB: 2\r\n\r\n",
         "A: 1\r\n\r\nName: hello/Hello.class\r\nB: 2\r\n"},
        {"", ""},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own archive name, so each writes its own s<i>.jad.
        const std::string jar = "s" + std::to_string(i) + ".jar";
        ASSERT_TRUE(testing::buildMidletSuite(s.work + "/" + jar, cases[i].manifest));
        const CliRun run =
            runCli(s.work, "--sign pki/signer.key --certificate pki/chain.pem " + jar);
        EXPECT_EQ(run.status, 0) << i << ": " << run.err;
        const std::string descriptor = readFile(s.work + "/s" + std::to_string(i) + ".jad");
        const std::string head = "MIDlet-Jar-URL: " + jar + "\r\n";
        // What stands between the URL line and the first certificate line is exactly the manifest
        // part the descriptor kept.
        const std::size_t from = descriptor.find(head) + head.size();
        EXPECT_EQ(descriptor.substr(from, descriptor.find("MIDlet-Certificate-1-1: ") - from),
                  cases[i].kept)
            << i;
        // The signature must still verify, so the trimming touches only the descriptor and never
        // the archive.
        EXPECT_TRUE(openSslVerifies(s.work, jar, descriptor, "pki/signer-public.pem")) << i;
    }
}

TEST(SigningTest, manifestWithItsOwnSignature_failsWithAttention) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    // Each pass rebuilds own.jar with one signature attribute already in its manifest.
    for (const std::string attribute : {"MIDlet-Jar-RSA-SHA1", "MIDlet-Certificate-1-1"}) {
        ASSERT_TRUE(testing::buildMidletSuite(s.work + "/own.jar",
                                              "MIDlet-Name: A\r\n" + attribute + ": AAAA\r\n"));
        const CliRun run =
            runCli(s.work, "--sign pki/signer.key --certificate pki/chain.pem own.jar");
        // The job fails with status 1 and the invalid-archive status, the reason names the
        // attribute, and no descriptor is written.
        EXPECT_EQ(run.status, 1) << attribute;
        EXPECT_TRUE(run.out.starts_with(loadString(JobStatus::kInvalidJar) + "\t")) << run.out;
        EXPECT_NE(run.err.find(formatString(ReasonText::kSignManifestHasSignature, {attribute})),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(s.work + "/own.jad"));
    }
}

TEST(SigningTest, check_malformedOrBrokenSignatures_areFindings) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    ASSERT_EQ(runCli(s.work, "--sign pki/signer.key --certificate pki/chain.pem game.jar").status,
              0);
    const std::string good = readFile(s.work + "/game.jad");
    const std::string root = certificateBase64(s.work, "pki/root.pem");
    // The valid base64 of the signer's certificate, later cut short to make a truncated
    // certificate.
    const std::string signerCertificate = descriptorValue(good, "MIDlet-Certificate-1-1");
    const std::string certificate1 = "MIDlet-Certificate-1-1";
    const std::string certificate2 = "MIDlet-Certificate-1-2";
    const std::string signature = "MIDlet-Jar-RSA-SHA1";
    struct Case {
        std::string descriptor;
        std::string finding;
    };
    // Each case breaks one line of a good descriptor. "!!!" is not base64, while "AAAA" is valid
    // base64 but decodes to no certificate, and as a signature gives a mismatch rather than a
    // decoding finding. Putting the root at 1-2 breaks the link from 1-1, and removing both
    // certificates makes 1-1 missing.
    const std::vector<Case> cases = {
        {replaceLine(good, certificate1, certificate1 + ": !!!"),
         formatString(kFindNotBase64, {certificate1})},
        {replaceLine(good, certificate1, certificate1 + ": AAAA"),
         formatString(kFindNotCertificate, {certificate1})},
        {replaceLine(good, certificate1, certificate1 + ": " + signerCertificate.substr(0, 400)),
         formatString(kFindNotCertificate, {certificate1})},
        {replaceLine(good, certificate2, certificate2 + ": " + root),
         formatString(kFindChainBroken, {certificate1, certificate2})},
        {replaceLine(replaceLine(good, certificate2, ""), certificate1, ""),
         formatString(kFindAttributeMissing, {certificate1})},
        {replaceLine(good, signature, signature + ": %%%"),
         formatString(kFindNotBase64, {signature})},
        {replaceLine(good, signature, signature + ": AAAA"), loadString(kFindSignatureMismatch)},
        {replaceLine(good, signature, ""), formatString(kFindAttributeMissing, {signature})},
    };
    for (const Case& c : cases) {
        // Every case writes its descriptor from the same good one, so each shows only its own
        // change.
        ASSERT_TRUE(testing::writeFile(s.work + "/game.jad", c.descriptor));
        const CliRun run = runCli(s.work, "--check game.jar");
        EXPECT_EQ(run.status, 1) << c.finding;
        EXPECT_TRUE(run.out.starts_with(loadString(kCheckInconsistent) + "\t")) << run.out;
        EXPECT_NE(run.out.find("  " + c.finding + "\n"), std::string::npos) << run.out;
    }
}

// A signature is judged three ways, each reported apart: whether it matches the archive under the
// signer's key, whether each certificate is signed by the next, and whether the chain ends at a
// trusted root. Only all three make a suite verified; an untrusted signer is a warning.
TEST(SigningTest, check_trustToldApartFromSignatureAndChain) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    const std::string chain = "--sign pki/signer.key --certificate pki/chain.pem";
    const std::string self = "--sign pki/self.key --certificate pki/self.pem";
    const std::string untrustedRoot =
        formatString(kFindSignerUntrusted, {"CN=Test Root,O=Tarnex Tests"});
    const std::string untrustedSelf =
        formatString(kFindSignerUntrusted, {"CN=Self Signer,O=Tarnex Tests"});
    // The changes are made after signing: one archive byte is flipped, or the second certificate
    // is replaced with the root.
    enum class Change { kNone, kArchiveByte, kChainLink };
    struct Case {
        std::string sign;
        std::string trust;  // the check's --trust options; none: the system's roots
        Change change;      // made after signing
        bool matches, holds, trusted;
        std::string finding;  // none, or the one finding
        std::string warning;  // none, or the one warning
    };
    const std::vector<Case> cases = {
        {chain, "", Change::kNone, true, true, false, "", untrustedRoot},
        {chain, "--trust pki/root.pem", Change::kNone, true, true, true, "", ""},
        {chain, "--trust=pki", Change::kNone, true, true, true, "", ""},
        {chain, "--trust pki/self.pem --trust pki/intermediate.pem", Change::kNone, true, true,
         false, "", untrustedRoot},
        // A forger's own certificate: whole, matching, and not trusted.
        {self, "", Change::kNone, true, true, false, "", untrustedSelf},
        {self, "--trust pki/root.pem", Change::kNone, true, true, false, "", untrustedSelf},
        {self, "--trust pki/self.pem", Change::kNone, true, true, true, "", ""},
        {chain, "--trust pki/root.pem", Change::kArchiveByte, false, true, true,
         loadString(kFindSignatureMismatch), ""},
        // Every certificate's dates count, the root's too, and what the signer's may be used
        // for: as openssl verify judges them.
        {"--sign pki/signer.key --certificate pki/expired-root-chain.pem",
         "--trust pki/expired-root.pem", Change::kNone, true, true, false, "",
         formatString(kFindSignerNotAccepted, {"certificate has expired"})},
        {"--sign pki/signer.key --certificate pki/no-signing-chain.pem", "--trust pki/root.pem",
         Change::kNone, true, true, false, "",
         formatString(kFindSignerNotAccepted, {"key usage does not include digital signature"})},
        {"--sign pki/signer.key --certificate pki/server-chain.pem", "--trust pki/root.pem",
         Change::kNone, true, true, false, "",
         formatString(kFindSignerNotAccepted, {"unsuitable certificate purpose"})},
        {chain, "--trust pki/root.pem", Change::kChainLink, true, false, false,
         formatString(kFindChainBroken, {"MIDlet-Certificate-1-1", "MIDlet-Certificate-1-2"}), ""},
    };
    // Writes a JSON boolean the way the check's output spells it.
    const auto json = [](bool value) { return value ? std::string("true") : std::string("false"); };
    const auto array = [](const std::string& text) {
        // Writes the findings array for at most one finding.
        return text.empty() ? std::string("[]") : "[\"" + text + "\"]";
    };
    // The check's warnings here are all of trust, and name their kind in their code.
    const auto warnings = [&](const Case& c) {
        if (c.warning.empty()) {
            return std::string("[]");
        }
        // Only the two untrusted-signer warnings get "signer-untrusted"; every other warning here
        // is "signer-not-accepted".
        const char* code = c.warning == untrustedRoot || c.warning == untrustedSelf
                               ? "signer-untrusted"
                               : "signer-not-accepted";
        return "[{\"code\":\"" + std::string(code) + "\",\"text\":\"" + c.warning + "\"}]";
    };
    for (const Case& c : cases) {
        const std::string what = c.sign + " / " + c.trust;
        // The archive is rebuilt each time because one case flips a byte of it.
        ASSERT_TRUE(testing::buildMidletSuite(s.work + "/game.jar", kSuiteManifest));
        ASSERT_EQ(runCli(s.work, c.sign + " game.jar").status, 0) << what;
        if (c.change == Change::kArchiveByte) {
            changeOneByte(s.work + "/game.jar", 10);
        } else if (c.change == Change::kChainLink) {
            const std::string name = "MIDlet-Certificate-1-2";
            ASSERT_TRUE(testing::writeFile(
                s.work + "/game.jad",
                replaceLine(readFile(s.work + "/game.jad"), name,
                            name + ": " + certificateBase64(s.work, "pki/root.pem"))));
        }
        // verified needs all three judgements to be true. In the untrusted cases the signature
        // matches and the chain holds, yet the suite is not verified.
        const bool verified = c.matches && c.holds && c.trusted;
        const CliRun strict = runCli(s.work, "--check --json --strict " + c.trust + " game.jar");
        // A strict run fails whenever the suite is not verified, warnings included.
        EXPECT_EQ(strict.status, verified ? 0 : 1) << what << ": " << strict.out;
        // The fields are matched in the order written: warnings just before the descriptor,
        // findings followed by a comma, and the three judgements with verified closing the object.
        EXPECT_NE(strict.out.find("\"warnings\":" + warnings(c) + ",\"descriptor\":"),
                  std::string::npos)
            << what << ": " << strict.out;
        EXPECT_NE(strict.out.find("\"findings\":" + array(c.finding) + ","), std::string::npos)
            << what << ": " << strict.out;
        EXPECT_NE(strict.out.find("\"signatureMatches\":" + json(c.matches) + ",\"chainHolds\":" +
                                  json(c.holds) + ",\"trusted\":" + json(c.trusted) +
                                  ",\"verified\":" + json(verified) + "}"),
                  std::string::npos)
            << what << ": " << strict.out;
        // The text says it in words; an untrusted signer alone fails only a strict run.
        const CliRun text = runCli(s.work, "--check " + c.trust + " game.jar");
        // Without --strict, only a finding makes the status 1.
        EXPECT_EQ(text.status, c.finding.empty() ? 0 : 1) << what << ": " << text.out;
        if (!c.warning.empty()) {
            EXPECT_NE(text.out.find("\n  " + formatString(kTextCheckWarning, {c.warning}) + "\n"),
                      std::string::npos)
                << what << ": " << text.out;
        }
    }
}

TEST(SigningTest, check_expiredSigner_isAWarningOnly) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    // pki/expired.pem carries the signer's certificate outside its dates; signing with it still
    // succeeds.
    ASSERT_EQ(runCli(s.work, "--sign pki/signer.key --certificate pki/expired.pem game.jar").status,
              0);
    const CliRun run = runCli(s.work, "--check game.jar");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.out.starts_with(loadString(kCheckConsistent) + "\t")) << run.out;
    EXPECT_NE(run.out.find("CN=Expired Signer,O=Tarnex Tests"), std::string::npos) << run.out;
    // Only the first 20 characters of the expired-signer text are matched, so the remainder does
    // not have to match.
    EXPECT_NE(run.out.find("  " + formatString(kTextCheckWarning,
                                               {loadString(kFindSignerExpired).substr(0, 20)})),
              std::string::npos)
        << run.out;
    // A warning, not a finding, in JSON too; it fails a strict run.
    const CliRun json = runCli(s.work, "--check --json --strict game.jar");
    // The same warning fails a strict run even though there are no findings.
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find("\"warnings\":[{\"code\":\"signer-expired\",\"text\":\"" +
                            loadString(kFindSignerExpired).substr(0, 20)),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"findings\":[]"), std::string::npos) << json.out;
}

// A signer's certificate outside its dates, or a short key, warns on every suite it signs; the
// descriptors are written all the same, and only a strict run fails.
TEST(SigningTest, doubtfulSigner_warnsAndStillSigns) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    // Returns the text up to its "%s", so a warning can be matched by its fixed start.
    const auto start = [](int text) {
        const std::string whole = loadString(text);
        return whole.substr(0, whole.find("%s"));
    };
    struct Case {
        std::string options;
        std::string warning;  // the start of the one warning; none: no warning
    };
    const std::vector<Case> cases = {
        {"--sign pki/signer.key --certificate pki/chain.pem", ""},
        {"--sign pki/signer.key --certificate pki/expired.pem", start(kWarnSignerExpired)},
        {"--sign pki/signer.key --certificate pki/future.pem", start(kWarnSignerNotYetValid)},
        {"--sign pki/short.key --certificate pki/short.pem", formatString(kWarnShortKey, {"1024"})},
        {"--sign pki/signer.key --certificate pki/sha1-chain.pem",
         formatString(kWarnBrokenDigest, {"CN=SHA-1 Signer,O=Tarnex Tests", "SHA-1"})},
        {"--sign pki/signer.key --certificate pki/not-ca-chain.pem",
         formatString(kWarnIssuerNotCa, {"CN=Plain Issuer,O=Tarnex Tests"})},
    };
    for (const Case& c : cases) {
        fs::remove(s.work + "/game.jad");
        // With --strict, a warning makes the status 1, yet the job is still done and its
        // descriptor is written.
        const CliRun run = runCli(s.work, "--strict " + c.options + " game.jar");
        EXPECT_EQ(run.status, c.warning.empty() ? 0 : 1) << c.options << ": " << run.err;
        EXPECT_TRUE(run.out.starts_with(loadString(JobStatus::kDone) + "\t")) << run.out;
        // One warning line, or none.
        const std::string line =
            c.warning.empty() ? "" : formatString(kTextCliWarning, {"game.jar", c.warning});
        EXPECT_TRUE(run.err.starts_with(line)) << c.options << ": " << run.err;
        // With a warning, stderr holds exactly one line ending at its last byte; without one,
        // stderr holds no line break at all.
        EXPECT_EQ(run.err.find('\n'), c.warning.empty() ? std::string::npos : run.err.size() - 1)
            << c.options << ": " << run.err;
        EXPECT_TRUE(fs::exists(s.work + "/game.jad")) << c.options;
    }
}

// What makes a chain weak warns in a check as it does when signing, and a gap in the
// certificates' numbers is a finding: a device never reads past it.
TEST(SigningTest, check_weakChainsWarnAndNumberingGapsAreFindings) {
    SigningHome s;
    ASSERT_TRUE(s.ready);
    struct Case {
        std::string sign;
        std::string warning;
    };
    // Each weak chain is signed and then checked, and the check must show the same kind of
    // weakness as a warning.
    for (const Case& c :
         {Case{"--sign pki/short.key --certificate pki/short.pem",
               formatString(kFindShortKey, {"1024"})},
          Case{"--sign pki/signer.key --certificate pki/sha1-chain.pem",
               formatString(kFindBrokenDigest, {"CN=SHA-1 Signer,O=Tarnex Tests", "SHA-1"})}}) {
        ASSERT_EQ(runCli(s.work, c.sign + " game.jar").status, 0) << c.sign;
        const CliRun run = runCli(s.work, "--check game.jar");
        EXPECT_NE(run.out.find("\n  " + formatString(kTextCheckWarning, {c.warning}) + "\n"),
                  std::string::npos)
            << c.sign << ": " << run.out;
    }

    ASSERT_EQ(runCli(s.work, "--sign pki/signer.key --certificate pki/chain.pem game.jar").status,
              0);
    const std::string descriptor = readFile(s.work + "/game.jad");
    const std::string second = "MIDlet-Certificate-1-2:";
    ASSERT_NE(descriptor.find(second), std::string::npos);
    std::string gapped = descriptor;
    // Renaming the second certificate to 1-3 leaves a gap at 1-2; the finding names 1-2, the
    // number that is missing.
    gapped.replace(gapped.find(second), second.size(), "MIDlet-Certificate-1-3:");
    ASSERT_TRUE(testing::writeFile(s.work + "/game.jad", gapped));
    const CliRun run = runCli(s.work, "--check --json game.jar");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(formatString(kFindCertificateGap, {"MIDlet-Certificate-1-2"})),
              std::string::npos)
        << run.out;
}

// A verifier that only a Java runtime's java.security takes part in: the chain of
// MIDlet-Certificate-1-<m> and MIDlet-Jar-RSA-SHA1 over the archive, as a device checks them.
constexpr const char* kJavaVerifier = R"(
import java.nio.file.*;
import java.security.*;
import java.security.cert.*;
import java.util.*;

public class Verify {
    public static void main(String[] args) throws Exception {
        Map<String, String> attributes = new HashMap<>();
        for (String line : Files.readAllLines(Path.of(args[0]))) {
            int colon = line.indexOf(':');
            attributes.put(line.substring(0, colon), line.substring(colon + 1).trim());
        }
        CertificateFactory factory = CertificateFactory.getInstance("X.509");
        List<X509Certificate> chain = new ArrayList<>();
        for (int m = 1; attributes.containsKey("MIDlet-Certificate-1-" + m); ++m) {
            byte[] der = Base64.getDecoder().decode(attributes.get("MIDlet-Certificate-1-" + m));
            chain.add((X509Certificate) factory.generateCertificate(
                new java.io.ByteArrayInputStream(der)));
        }
        for (int i = 0; i + 1 < chain.size(); ++i) {
            chain.get(i).verify(chain.get(i + 1).getPublicKey());
        }
        Signature signature = Signature.getInstance("SHA1withRSA");
        signature.initVerify(chain.get(0).getPublicKey());
        signature.update(Files.readAllBytes(Path.of(args[1])));
        byte[] value = Base64.getDecoder().decode(attributes.get("MIDlet-Jar-RSA-SHA1"));
        System.out.println(signature.verify(value) ? "verified" : "not verified");
    }
}
)";

TEST(SigningTest, javaSecurityVerifiesWhatIsSigned) {
    // The test is skipped rather than failed when no java command is found on the shell's path.
    if (testing::runProgram(testing::shellCommand("command -v java")).status != 0) {
        GTEST_SKIP() << "no Java runtime";
    }
    SigningHome s;
    ASSERT_TRUE(s.ready);
    ASSERT_TRUE(testing::writeFile(s.work + "/Verify.java", kJavaVerifier));
    // Signed from the encrypted PKCS#12 bundle, so the verifier sees the chain that the bundle
    // supplies.
    ASSERT_EQ(runCli(s.work, "--sign pki/bundle.p12 --passphrase-file pki/passphrase.txt game.jar")
                  .status,
              0);
    // java runs the single source file directly; the descriptor is the first argument and the
    // archive the second.
    const CliRun run = runShell(s.work, "java Verify.java game.jad game.jar");
    EXPECT_EQ(run.out, "verified\n") << run.err;
    changeOneByte(s.work + "/game.jar", 10);
    // After one byte of the archive is flipped, the Java verifier must reject the same signature.
    EXPECT_EQ(runShell(s.work, "java Verify.java game.jad game.jar").out, "not verified\n");
}

}  // namespace
}  // namespace tarnex
