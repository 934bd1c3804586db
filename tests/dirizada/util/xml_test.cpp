/*
 * Tests text and attribute lookups on XML nodes, and the parsing of compact timestamps. FakeNode
 * supplies the tree in memory, so no parser takes part; the lookups come from Xml and from the
 * base class Node. It also counts calls to attributes(), which is how the concurrency test sees
 * whether the attribute map was built more than once.
 */
#include "dirizada/util/xml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace dirizada::util {
namespace {

// A small in-memory document node: an element, or a text when `text` is set.
class FakeNode final : public Xml::Node {
 public:
  // Both factories fill the private fields first and then return a pointer to const, so a node's
  // content no longer changes once it is part of a tree.
  static std::shared_ptr<const FakeNode> element(std::string label,
                                                 std::vector<std::shared_ptr<const Node>> children = {},
                                                 std::vector<Xml::Attribute> attributes = {}) {
    auto node = std::make_shared<FakeNode>();
    node->label_ = std::move(label);
    node->children_ = std::move(children);
    node->attributes_ = std::move(attributes);
    return node;
  }
  static std::shared_ptr<const FakeNode> text(std::string content) {
    auto node = std::make_shared<FakeNode>();
    // "#" cannot occur in an XML name, so a search by element name does not hit a text node.
    node->label_ = "#PCDATA";
    node->text_ = std::move(content);
    return node;
  }

  std::string label() const override { return label_; }
  std::vector<Xml::Attribute> attributes() const override {
    // Counts inside a const method, hence the mutable counter; it is atomic because several
    // threads may get here at once.
    ++attributeCalls;
    return attributes_;
  }
  std::vector<std::shared_ptr<const Node>> children() const override { return children_; }
  bool isText() const override { return text_.has_value(); }
  // An element joins the texts of its descendants in document order, so a text "a" followed by an
  // element holding "b" gives "ab".
  std::string textContent() const override {
    if (text_) return *text_;
    std::string all;
    for (const auto& child : children_) all += child->textContent();
    return all;
  }
  bool isElement() const override { return !text_; }
  std::string toString() const override { return text_ ? *text_ : "<" + label_ + "/>"; }

  mutable std::atomic<int> attributeCalls{0};

 private:
  std::string label_;
  // Also tells the two kinds of node apart: an empty string still makes a text node, and only an
  // unset value makes an element.
  std::optional<std::string> text_;
  std::vector<std::shared_ptr<const Node>> children_;
  std::vector<Xml::Attribute> attributes_;
};

const std::string kExtra = "http://ant.apache.org/ivy/extra";

TEST(XmlText, TheFirstTextChildOfTheFirstMatchingChild) {
  auto project = FakeNode::element(
      "project", {FakeNode::element("groupId", {FakeNode::element("comment"), FakeNode::text("  org.example ")}),
                  FakeNode::element("groupId", {FakeNode::text("later")})});
  // The comment element is passed over, the blanks around the text are kept, and the second
  // groupId is not looked at.
  EXPECT_EQ(Xml::text(*project, "groupId", "Organization").right(), "  org.example ");
  // Labels match by case, and the message uses the description passed in, not the label.
  EXPECT_EQ(Xml::text(*project, "GroupId", "Organization").left(), "Organization not found");
}

TEST(XmlText, OnlyTheFirstChildWithTheLabelIsConsulted) {
  auto node = FakeNode::element("versioning", {FakeNode::element("a"), FakeNode::element("b", {FakeNode::text("b")}),
                                               FakeNode::element("a", {FakeNode::text("second")})});
  // The first "a" has no text, and the search does not move on to the last one, which has.
  EXPECT_EQ(Xml::text(*node, "a", "d").left(), "d not found");
}

TEST(XmlTextExtractor, GivesTextOfTextNodesOnly) {
  EXPECT_EQ(Xml::Text::unapply(*FakeNode::text("x")), "x");
  EXPECT_EQ(Xml::Text::unapply(*FakeNode::element("e", {FakeNode::text("x")})), std::nullopt);
}

TEST(XmlAttributes, LookupsOverEveryNamespace) {
  // Attributes are given as namespace, name and value. The name module appears twice, in different
  // namespaces, to show that attribute() looks at the name alone.
  auto info = FakeNode::element("info", {},
                                {{"", "organisation", "org"},
                                 {kExtra, "scalaVersion", "2.13"},
                                 {"", "module", "core"},
                                 {kExtra, "module", "extra-core"},
                                 {kExtra, "sbtVersion", "1.0"}});
  EXPECT_EQ(info->attribute("organisation").right(), "org");
  EXPECT_EQ(info->attribute("module").right(), "extra-core") << "the later attribute wins";
  EXPECT_EQ(info->attribute("revision").left(), "Missing attribute revision");
  EXPECT_EQ(info->attributesFromNamespace(kExtra),
            (std::vector<std::pair<std::string, std::string>>{
                {"scalaVersion", "2.13"}, {"module", "extra-core"}, {"sbtVersion", "1.0"}}));
  EXPECT_TRUE(info->attributesFromNamespace("urn:unused").empty());
}

TEST(XmlAttributes, TheMapIsBuiltOnceEvenUnderConcurrentFirstUse) {
  auto node = FakeNode::element("dependency", {}, {{"", "org", "o"}, {"", "name", "n"}});
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { EXPECT_EQ(node->attribute("name").right(), "n"); });
  for (std::thread& thread : threads) thread.join();
  // Read after the joins, so all eight lookups are counted; a map built per thread would show up
  // as a larger number.
  EXPECT_EQ(node->attributeCalls, 1);
}

// Fields are cut by position as four digits and then five pairs, with no calendar check, so month
// 13 and day 99 come through. The Arabic-Indic digits take two bytes each in UTF-8, so the length
// of fourteen is counted in characters.
TEST(ParseDateTime, FourteenDecimalDigitsOfAnyScript) {
  EXPECT_EQ(Xml::parseDateTime("20240131235959"), (util::DateTime{2024, 1, 31, 23, 59, 59}));
  EXPECT_EQ(Xml::parseDateTime("20241399999999"), (util::DateTime{2024, 13, 99, 99, 99, 99}));
  // Arabic-Indic digits: ٢٠٢٤٠١٣١٢٣٥٩٥٩
  EXPECT_EQ(Xml::parseDateTime("\u0662\u0660\u0662\u0664\u0660\u0661\u0663\u0661\u0662\u0663\u0665\u0669\u0665\u0669"),
            (util::DateTime{2024, 1, 31, 23, 59, 59}));
  // The last text has eight digits and six invalid UTF-8 bytes: fourteen bytes, but not fourteen
  // digits.
  for (const char* bad : {"2024013123595", "202401312359590", "2024013123595a", "2024013123595 ", "-2024013123595", "",
                          "20240131\xff\xff\xff\xff\xff\xff"}) {
    EXPECT_EQ(Xml::parseDateTime(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace dirizada::util
