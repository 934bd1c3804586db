/*
 * Checks equality, hashing and text form of Bytes and of ByteData::Chunks, a sequence of such
 * blocks. Small literals are turned into blocks and compared by content, and chunk lists also by
 * order and block boundaries.
 */
#include "strom/byte_data.h"

#include <gtest/gtest.h>

#include <concepts>
#include <string>

#include "strom/bytes.h"

namespace strom {
namespace {

// Copies by iterator range, so NUL bytes inside the view are kept.
Bytes bytesOf(std::string_view text) { return Bytes({text.begin(), text.end()}); }

// A block of bytes is its own kind of value: never equal to a text or to a
// sequence of blocks, whatever their content.
static_assert(!std::equality_comparable_with<Bytes, std::string>);
static_assert(!std::equality_comparable_with<Bytes, ByteData::Chunks>);

TEST(Bytes, EqualByContent) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  // The NUL case passes its length, since a view made from the bare literal would end before the
  // NUL and equal "a".
  const Case cases[] = {
      {"abc", "abc", true},
      {"", "", true},
      {"abc", "ab", false},
      {"abc", "abd", false},
      {std::string_view("a\0", 2), "a", false},
  };
  for (const Case& c : cases) {
    const Bytes a = bytesOf(c.a);
    const Bytes b = bytesOf(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " vs " << c.b;
    // Equal blocks must hash alike; unequal ones may collide, so their hashes are not compared.
    if (c.equal) {
      EXPECT_EQ(a.hashCode(), b.hashCode()) << c.a;
    }
  }
}

TEST(Bytes, TextIsReplacingUtf8) {
  // FF can never occur in UTF-8 and C3 lacks its second byte; each becomes one replacement
  // character, EF BF BD. The literals are split before "e" because it would otherwise be read as
  // another hex digit of \x9F.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC"},
      {"\xFF", "\xEF\xBF\xBD"},
      {"a\xC3", "a\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(bytesOf(bytes).toString(), text);
}

TEST(Chunks, EqualityOrderAndText) {
  const ByteData::Chunks ab({bytesOf("a"), bytesOf("b")});
  EXPECT_EQ(ab, ByteData::Chunks({bytesOf("a"), bytesOf("b")}));
  EXPECT_EQ(ab.hashCode(), ByteData::Chunks({bytesOf("a"), bytesOf("b")}).hashCode());
  EXPECT_NE(ab, ByteData::Chunks({bytesOf("b"), bytesOf("a")}));
  // The joined bytes are the same, but the block boundaries count. An empty block at the end
  // counts too.
  EXPECT_NE(ab, ByteData::Chunks({bytesOf("ab")}));
  EXPECT_NE(ab, ByteData::Chunks({bytesOf("a"), bytesOf("b"), bytesOf("")}));

  EXPECT_EQ(ab.toString(), "Chunks(List(a, b))");
  EXPECT_EQ(ByteData::Chunks({}).toString(), "Chunks(List())");
  EXPECT_EQ(ByteData::Chunks({bytesOf("\xFF")}).toString(), "Chunks(List(\xEF\xBF\xBD))");
}

}  // namespace
}  // namespace strom
