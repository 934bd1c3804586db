/*
 * Checks how a cached artifact is compared with its stored checksum, and which checksum type is
 * chosen for a download. The fixture puts the artifact and checksum files where CacheLocation
 * expects them, so validateChecksum() works on disk alone. It returns null for a match and
 * otherwise an error whose kind tells a missing, an unreadable and a wrong checksum apart. The
 * last test uses no files: it builds candidates from download results and passes them to
 * chooseChecksum() and checksumErrors().
 */
#include "dirizada/cache/checksum_validation.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dirizada/cache/auxiliary_files.h"
#include "dirizada/cache/cache_checksum.h"
#include "platform/digest.h"
#include "support/temp_dir.h"

namespace dirizada::cache {
namespace {

const std::string kUrl = "https://repo.example/lib/lib-1.0.jar";

// GoogleTest builds a new fixture for each test, so each has its own directory. Within a test,
// repeated cached() calls use the same address and so replace the earlier files.
class ChecksumValidation : public ::testing::Test {
 protected:
  ChecksumValidation() { cache_.location = dir_ / "cache"; }

  // Writes the artifact and, when given, its checksum file, into the cache.
  util::Artifact cached(const std::string& content, std::optional<std::string> sumFile,
                        const std::string& sumType = "SHA-1") {
    // The checksum address is entered in the map explicitly, because the at() lookup below throws
    // for a type that is absent.
    util::Artifact artifact =
        util::Artifact::apply(kUrl).withChecksumUrls({{sumType, checksumUrl(util::Artifact::apply(kUrl), sumType)}});
    write(cache_.fileOf(kUrl, artifact), content);
    if (sumFile) write(cache_.fileOf(artifact.checksumUrls.at(sumType), artifact), *sumFile);
    return artifact;
  }
  static void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps raw digest bytes and line ends unchanged, and opening the stream truncates
    // what an earlier call wrote.
    std::ofstream(file, std::ios::binary) << content;
  }
  static std::string sha1Hex(const std::string& content) {
    platform::MessageDigest digest("SHA-1");
    digest.update(content);
    return platform::toHex(digest.digest());
  }

  testing_support::TempDir dir_;
  CacheLocation cache_;
};

TEST_F(ChecksumValidation, RightChecksumInEachLayout) {
  const std::string sum = sha1Hex("jar bytes");
  std::string upper = sum;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string raw;
  // Each pair of hex digits becomes one byte, so the 40 digits turn into the 20-byte raw form.
  for (std::size_t i = 0; i < sum.size(); i += 2) raw += static_cast<char>(std::stoi(sum.substr(i, 2), nullptr, 16));
  // The last layout cuts the 40 digits into five groups of eight, so the reader has to join groups
  // before it meets the file name.
  for (const std::string& layout : {sum, sum + "\n", upper, sum + "  lib-1.0.jar\n", "SHA1(lib-1.0.jar)= " + sum, raw,
                                    sum.substr(0, 8) + " " + sum.substr(8, 8) + " " + sum.substr(16, 8) + " " +
                                        sum.substr(24, 8) + " " + sum.substr(32) + "  lib-1.0.jar"}) {
    SCOPED_TRACE(layout);
    const auto artifact = cached("jar bytes", layout);
    EXPECT_EQ(validateChecksum(cache_, artifact, "SHA-1"), nullptr);
  }
}

TEST_F(ChecksumValidation, WrongChecksumNamesBothValues) {
  // Forty hex digits are well formed for SHA-1, so this fails as a mismatch and not as a format
  // error.
  const auto artifact = cached("jar bytes", std::string(40, 'a'));
  const auto error = asKind<WrongChecksum>(validateChecksum(cache_, artifact, "SHA-1"));
  ASSERT_TRUE(error);
  // The expected text goes through Checksum because the computed value is printed without leading
  // zeros, which the raw hex may have.
  EXPECT_EQ(error->got(), Checksum::fromHex(sha1Hex("jar bytes")).toString());
  EXPECT_EQ(error->expected(), std::string(40, 'a'));
  EXPECT_EQ(error->file(), cache_.fileOf(kUrl, artifact).string());
  // An MD5-length value in a SHA-1 file is read and then does not match.
  EXPECT_TRUE(asKind<WrongChecksum>(validateChecksum(cache_, cached("jar bytes", std::string(32, 'b')), "SHA-1")));
}

TEST_F(ChecksumValidation, ComputedValueDropsLeadingZeros) {
  std::string content;
  // The loop body is empty because the condition does the work: it stores the next content and
  // stops once its digest starts with '0', which takes about 16 tries on average.
  for (int i = 0; sha1Hex(content = "content " + std::to_string(i))[0] != '0'; ++i) {
  }
  const auto error = asKind<WrongChecksum>(validateChecksum(cache_, cached(content, std::string(40, 'f')), "SHA-1"));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->got(), sha1Hex(content).substr(sha1Hex(content).find_first_not_of('0')));
}

TEST_F(ChecksumValidation, MissingOrUnreadableChecksum) {
  // With no checksum text given, no checksum file is written, which is reported differently from a
  // file whose text holds no checksum.
  const auto missing = validateChecksum(cache_, cached("jar bytes", std::nullopt), "SHA-1");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind(), ArtifactError::Kind::ChecksumNotFound);
  const auto garbage = validateChecksum(cache_, cached("jar bytes", "<html>no such file</html>"), "SHA-1");
  ASSERT_TRUE(garbage);
  EXPECT_EQ(garbage->kind(), ArtifactError::Kind::ChecksumFormatError);
}

TEST_F(ChecksumValidation, HeaderChecksumWinsOverTheChecksumFile) {
  const auto artifact = cached("jar bytes", std::string(40, 'a'));
  // The checksum file holds a wrong value, so a null result is possible only if the auxiliary file
  // beside the artifact is used first.
  write(auxiliaryFile(cache_.fileOf(kUrl, artifact), "SHA-1"), sha1Hex("jar bytes"));
  EXPECT_EQ(validateChecksum(cache_, artifact, "SHA-1"), nullptr);
}

TEST(ChecksumChoice, CandidatesAndTheirErrors) {
  const util::Artifact artifact = util::Artifact::apply(kUrl);
  const std::string sha1 = kUrl + ".sha1";
  const std::string md5 = kUrl + ".md5";
  const ArtifactErrorPtr notFound = std::make_shared<NotFound>(sha1, true);

  // The map is keyed by checksum address: a missing entry means not downloaded, null means
  // downloaded, and an error means the download failed. Here SHA-1 failed, so the empty type after
  // it is chosen.
  auto candidates = checksumCandidates(artifact, {"SHA-1", std::nullopt}, {{sha1, notFound}});
  ASSERT_TRUE(chooseChecksum(candidates));
  EXPECT_FALSE(chooseChecksum(candidates)->sumType);

  candidates = checksumCandidates(artifact, {"SHA-1"}, {});
  EXPECT_FALSE(chooseChecksum(candidates));
  EXPECT_EQ(checksumErrors(candidates)->description(), "checksum errors: SHA-1: " + sha1 + " not downloaded");

  // The failed SHA-1 is skipped and MD5, whose entry is null, is taken.
  candidates = checksumCandidates(artifact, {"SHA-1", "MD5"}, {{sha1, notFound}, {md5, nullptr}});
  EXPECT_EQ(chooseChecksum(candidates)->sumType, "MD5");

  candidates = checksumCandidates(artifact, {"SHA-1"}, {{sha1, notFound}});
  EXPECT_EQ(checksumErrors(candidates)->description(), "checksum errors: SHA-1: not found: " + sha1);

  // With no types requested there is nothing to list, so only the message prefix remains.
  EXPECT_EQ(checksumErrors(checksumCandidates(artifact, {}, {}))->description(), "checksum errors: ");
  // An address given explicitly for a type is used as it stands, with no suffix added to the
  // artifact's address.
  EXPECT_EQ(checksumUrl(artifact.withChecksumUrls({{"SHA-256", "https://elsewhere/x"}}), "SHA-256"),
            "https://elsewhere/x");
}

}  // namespace
}  // namespace dirizada::cache
