/*
 * Pins down the bytes that ClientInitData::write sends, the text that toString gives for logs, and
 * the filter that keeps the user's own system properties. The wire tests write a record into a
 * memory stream and compare it with hand-written bytes, so a change of field order or width shows
 * up at once.
 */
#include "brod/client/client_init_data.h"

#include <gtest/gtest.h>

#include "brod/client/client_util.h"
#include "support/memory_streams.h"

namespace brod::client {
namespace {

// Takes numbers so that zero bytes and bytes above 0x7F can be listed; a string built from a plain
// literal would end at the first zero.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

TEST(ClientInitData, WireLayoutMatchesTheGolden) {
  ClientInitData data{true, "1.2", std::nullopt, {"\xC3\xA4", ""}, {{"A", ""}, {"B", "x"}}, {{"foo.bar", "1"}}};
  testing_support::MemoryOutputStream out;
  data.write(out);
  // Lengths and counts take four bytes, high byte first. A missing string is written as length -1
  // (FF FF FF FF), which keeps it apart from an empty one, written as length 0.
  std::string golden = bytes({0x01,                                                    // interactive
                              0,    0,    0,    3,    '1',  '.',  '2',                 // version
                              0xFF, 0xFF, 0xFF, 0xFF,                                  // no JVM home
                              0,    0,    0,    2,                                     // two args
                              0,    0,    0,    2,    0xC3, 0xA4,                      // "ä" counts its UTF-8 bytes
                              0,    0,    0,    0,                                     // ""
                              0,    0,    0,    2,                                     // env entries
                              0,    0,    0,    1,    'A',  0,    0,   0,   0,         // an empty value
                              0,    0,    0,    1,    'B',  0,    0,   0,   1,   'x',  //
                              0,    0,    0,    1,                                     // properties
                              0,    0,    0,    7,    'f',  'o',  'o', '.', 'b', 'a', 'r', 0, 0, 0, 1, '1'});
  EXPECT_EQ(out.content(), golden);
}

TEST(ClientInitData, EmptyRecordAndJvmHome) {
  ClientInitData data{false, "", std::string("/opt/jdk"), {}, {}, {}};
  testing_support::MemoryOutputStream out;
  data.write(out);
  // The first five bytes are the flag and the empty version's length, then 8 for the eight bytes
  // of "/opt/jdk". The last twelve zeros are the three empty counts.
  EXPECT_EQ(out.content(), bytes({0,   0,   0, 0, 0, 0, 0, 0, 8, '/', 'o', 'p', 't', '/', 'j',
                                  'd', 'k', 0, 0, 0, 0, 0, 0, 0, 0,   0,   0,   0,   0}));
}

TEST(ClientInitData, LogFormShowsKeysButNoValues) {
  // The value "hunter2" must not reach the log text, whereas arguments are shown in full.
  ClientInitData data{false, "1.0", std::nullopt, {"compile", "+"}, {{"SECRET", "hunter2"}, {"X", "1"}}, {{"p", "q"}}};
  EXPECT_EQ(data.toString(),
            "ClientInitData{interactive=false, clientBrodVersion='1.0', clientJavaVersion='null', args=[compile, +], "
            "env=[SECRET, X], userSpecifiedProperties=[p]}");
}

TEST(UserSetProperties, DropsThePlatformFamiliesByTheirFirstPart) {
  std::map<std::string, std::string> given = {
      {"foo.bar", "1"},  {"java.foo", "1"}, {"user.x", "1"},   {"javax.x", "1"},       {"os", "1"},
      {"sun.jnu", "1"},  {"jdk.x", "1"},    {"path.sep", "1"}, {"line.sep", "1"},      {"native.x", "1"},
      {"file.enc", "1"}, {"Java.x", "1"},   {"...", "1"},      {"http.proxyHost", "h"}};
  // The part before the first dot is compared whole and with its case: "java.foo" goes, but
  // "javax.x" and "Java.x" stay. "os" goes although it has no dot, and "..." stays.
  std::map<std::string, std::string> expected = {
      {"foo.bar", "1"}, {"javax.x", "1"}, {"Java.x", "1"}, {"...", "1"}, {"http.proxyHost", "h"}};
  EXPECT_EQ(ClientUtil::userSetPropertiesOf(given), expected);
}

}  // namespace
}  // namespace brod::client
