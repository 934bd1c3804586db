/*
 * Covers xmlParseDom, which returns either an error text or the root of a read-only tree seen
 * through util::Xml::Node. parsed() and errorOf() unwrap the side a test expects and report a
 * failure for the other. The tests then walk labels, text, attributes and namespaces, and check
 * the rendered form. Two properties matter to callers beyond the content: a child view stays
 * usable after the root is gone, and a node can be read from several threads at once.
 */
#include "dirizada/core/xml/xml_tree_node.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dirizada/core/xml/expat_reader.h"
#include "dirizada/core/xml/xml_tree.h"

namespace dirizada::core::xml {
namespace {

using NodePtr = std::shared_ptr<const util::Xml::Node>;

// ADD_FAILURE records the error without ending the test, and the caller then receives a null
// pointer.
NodePtr parsed(std::string_view text) {
  auto result = xmlParseDom(text);
  if (result.isLeft()) ADD_FAILURE() << result.left();
  return result.isRight() ? result.right() : nullptr;
}

// The reverse of parsed(): success is the failure here, and it yields an empty text.
std::string errorOf(std::string_view text) {
  auto result = xmlParseDom(text);
  if (result.isRight()) {
    ADD_FAILURE() << "parsed " << text;
    return {};
  }
  return result.left();
}

// The parts of a child that the tests compare; isElement and isText are both false for comments,
// processing instructions and CDATA.
struct NodeShape {
  std::string label;
  bool isElement;
  bool isText;
  std::string textContent;
};

std::vector<NodeShape> shapesOf(const util::Xml::Node& node) {
  std::vector<NodeShape> shapes;
  for (const auto& child : node.children())
    shapes.push_back({child->label(), child->isElement(), child->isText(), child->textContent()});
  return shapes;
}

// The ASSERT stops the loop from indexing past the shorter list, but it returns only from this
// helper, so the calling test goes on.
void expectShapes(const util::Xml::Node& node, const std::vector<NodeShape>& expected) {
  const std::vector<NodeShape> actual = shapesOf(node);
  ASSERT_EQ(actual.size(), expected.size()) << node.toString();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].label, expected[i].label) << i;
    EXPECT_EQ(actual[i].isElement, expected[i].isElement) << i;
    EXPECT_EQ(actual[i].isText, expected[i].isText) << i;
    EXPECT_EQ(actual[i].textContent, expected[i].textContent) << i;
  }
}

TEST(XmlParseDom, GivesTheRootWithEveryKindOfChild) {
  // Every markup boundary starts a new child, so x and y stay separate around the comment. CDATA
  // shares the label #PCDATA with text but answers false to isText, which is the way to tell the
  // two apart.
  NodePtr root = parsed("<?xml version='1.0'?><!-- before --><a>x<!--c-->y<?pi data?><![CDATA[<z>]]><b>in</b> </a>");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->label(), "a");
  EXPECT_TRUE(root->isElement());
  expectShapes(*root, {{"#PCDATA", false, true, "x"},
                       {"#REM", false, false, ""},
                       {"#PCDATA", false, true, "y"},
                       {"#PI", false, false, ""},
                       {"#PCDATA", false, false, "<z>"},
                       {"b", true, false, "in"},
                       {"#PCDATA", false, true, " "}});
  // The root's text joins text, CDATA and descendant text in document order, and skips the comment
  // and the processing instruction: x, y, <z>, in and the final blank.
  EXPECT_EQ(root->textContent(), "xy<z>in ");
}

TEST(XmlParseDom, KeepsTextRunsWholeAndUntrimmed) {
  NodePtr root = parsed("<v> 1.0 </v>");
  expectShapes(*root, {{"#PCDATA", false, true, " 1.0 "}});
  EXPECT_EQ(root->textContent(), " 1.0 ");
  // Decoded references do not split a run: a, & and b, and the accented letter end up in one
  // child.
  expectShapes(*parsed("<v>a&amp;b&#233;</v>"), {{"#PCDATA", false, true, "a&b\xC3\xA9"}});
  expectShapes(*parsed("<v><![CDATA[1.0]]></v>"), {{"#PCDATA", false, false, "1.0"}});
}

TEST(XmlParseDom, ShowsWhitespaceBetweenElementsAsText) {
  // Indentation is not dropped, so code that looks for elements must skip these text children.
  expectShapes(*parsed("<a>\n  <b/>\n</a>"),
               {{"#PCDATA", false, true, "\n  "}, {"b", true, false, ""}, {"#PCDATA", false, true, "\n"}});
}

TEST(XmlParseDom, ReadsEntitiesAndByteOrderMarks) {
  // The byte order mark and the named reference are both dealt with before the parser sees the
  // text, as in the event parse.
  EXPECT_EQ(parsed("\xEF\xBB\xBF<metadata><v>caf&eacute;</v></metadata>")->textContent(), "caf\xC3\xA9");
  // A rewritten reference inside CDATA stays literal text.
  EXPECT_EQ(parsed("<v><![CDATA[&nbsp;]]></v>")->textContent(), "&#160;");
}

TEST(XmlParseDom, LabelsElementsByTheirLocalName) {
  NodePtr root = parsed("<p:project xmlns:p='urn:p'><p:dependency/></p:project>");
  EXPECT_EQ(root->label(), "project");
  // Index 0 is the dependency element because the source has no whitespace in front of it.
  EXPECT_EQ(root->children().at(0)->label(), "dependency");
}

TEST(XmlParseDom, ResolvesAttributeNamespacesInTheElementsScope) {
  // An attribute without a prefix takes the element's default namespace here, although the XML
  // namespaces standard gives it none. The xmlns declarations are not listed, which leaves three
  // attributes, and the xml prefix is bound without a declaration.
  NodePtr root = parsed("<a xmlns='urn:d' xmlns:p='urn:p' x='1' p:y='2' xml:z='3'/>");
  const auto attributes = root->attributes();
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0].namespaceUri, "urn:d");
  EXPECT_EQ(attributes[0].name, "x");
  EXPECT_EQ(attributes[0].value, "1");
  EXPECT_EQ(attributes[1].namespaceUri, "urn:p");
  EXPECT_EQ(attributes[1].name, "y");
  EXPECT_EQ(attributes[1].value, "2");
  EXPECT_EQ(attributes[2].namespaceUri, kXmlNamespace);
  EXPECT_EQ(attributes[2].name, "z");
  EXPECT_EQ(attributes[2].value, "3");
}

TEST(XmlParseDom, InheritsOverridesAndClearsNamespaces) {
  // On b the prefix p is redeclared, so p:k resolves to urn:q, while u still inherits urn:d from
  // the root. On c the empty xmlns clears the default, and u has no namespace.
  NodePtr root = parsed("<a xmlns='urn:d' xmlns:p='urn:p'><b xmlns:p='urn:q' p:k='1' u='2'/><c xmlns='' u='3'/></a>");
  const auto b = root->children().at(0)->attributes();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].namespaceUri, "urn:q");
  EXPECT_EQ(b[1].namespaceUri, "urn:d");
  const auto c = root->children().at(1)->attributes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].namespaceUri, "");
  // An undeclared prefix is not an error: the namespace is empty.
  EXPECT_EQ(parsed("<a q:y='1'/>")->attributes().at(0).namespaceUri, "");
}

TEST(XmlParseDom, LaterSameNamedAttributeWinsInTheMap) {
  // The map is keyed by local name, so p:k and r:k collide and the later value 2 replaces 1.
  // Lookup by namespace still reaches the first one.
  NodePtr root = parsed("<a xmlns:p='urn:p' xmlns:r='urn:r' p:k='1' r:k='2'/>");
  EXPECT_EQ(root->attributesMap(), (std::map<std::string, std::string>{{"k", "2"}}));
  // The lookup returns right with the value or left with a message, so a missing attribute is not
  // confused with an empty one.
  EXPECT_EQ(root->attribute("k").right(), "2");
  EXPECT_EQ(root->attribute("m").left(), "Missing attribute m");
  EXPECT_EQ(root->attributesFromNamespace("urn:p"), (std::vector<std::pair<std::string, std::string>>{{"k", "1"}}));
}

TEST(XmlParseDom, NonElementsHaveNoAttributesOrChildren) {
  for (const auto& child : parsed("<a>t<!--c--><?p d?><![CDATA[x]]></a>")->children()) {
    EXPECT_TRUE(child->attributes().empty()) << child->label();
    EXPECT_TRUE(child->children().empty()) << child->label();
    EXPECT_TRUE(child->attributesMap().empty()) << child->label();
  }
}

TEST(XmlParseDom, ChildrenAreFreshViewsOfTheSameTree) {
  NodePtr root = parsed("<a><b x='1'>t</b></a>");
  auto first = root->children();
  auto second = root->children();
  ASSERT_EQ(first.size(), 1u);
  // Both lists are alive at this point, so different addresses prove different objects. Nodes must
  // therefore be compared by content, never by pointer.
  EXPECT_NE(first[0].get(), second[0].get());
  EXPECT_EQ(first[0]->label(), second[0]->label());
  EXPECT_EQ(first[0]->textContent(), second[0]->textContent());
  // The view keeps its subtree alive without the root.
  NodePtr child = first[0];
  root.reset();
  first.clear();
  second.clear();
  EXPECT_EQ(child->attribute("x").right(), "1");
}

TEST(XmlParseDom, RendersElementsWithTheirScopeAndContent) {
  NodePtr root = parsed("<p:a xmlns:p='urn:p' k='v&quot;'><b>1 &lt; 2</b><!--c--><![CDATA[x]]><e/></p:a>");
  // Rendering rebuilds the markup instead of echoing the source: attribute quotes become double,
  // and special characters are escaped again.
  EXPECT_EQ(root->toString(), "<p:a xmlns:p=\"urn:p\" k=\"v&quot;\"><b>1 &lt; 2</b><!--c--><![CDATA[x]]><e/></p:a>");
  // Rendered on its own, a child repeats the declarations in scope, so its prefixes would still
  // resolve. Inside the root's text the same element carries none, as the root already declares
  // them.
  EXPECT_EQ(root->children().at(0)->toString(), "<b xmlns:p=\"urn:p\">1 &lt; 2</b>");
  EXPECT_EQ(root->children().at(0)->children().at(0)->toString(), "1 &lt; 2");
}

TEST(XmlParseDom, FailuresBecomeTextsWithKindPositionAndMessage) {
  const std::vector<std::string> bad = {
      "", "<a>", "<a></b>", "<!DOCTYPE a><a/>", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<a>&hellip;</a>",
  };
  // The front of the text gives kind and position, and the message comes again in brackets at the
  // end. The tree parse refuses a DOCTYPE even with an internal subset, which the event parse
  // accepts.
  for (const std::string& text : bad) {
    const std::string error = errorOf(text);
    EXPECT_TRUE(error.starts_with("org.xml.sax.SAXParseException; lineNumber: ")) << error;
    EXPECT_TRUE(error.ends_with(")")) << error;
    EXPECT_NE(error.find(" ("), std::string::npos) << error;
  }
  // Column 12 is the > that closes the declaration, counted from one.
  EXPECT_EQ(errorOf("<!DOCTYPE a><a/>"),
            "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 12; DOCTYPE declarations are not allowed. "
            "(DOCTYPE declarations are not allowed.)");
}

TEST(XmlParseDom, RefusesDeepNesting) {
  std::string nested;
  for (int i = 0; i <= kMaxElementDepth; ++i) nested += "<a>";
  // The text is also unclosed, so the message is checked to make sure that the depth limit is what
  // ended the parse. With a limit of 1000, the loop above opens 1001 elements.
  EXPECT_NE(errorOf(nested).find("nested deeper than 1000"), std::string::npos);
}

TEST(XmlParseDom, AttributesAreComputedOnceAcrossThreads) {
  // One shared node is read by all threads without a lock, so whatever it computes on first use
  // must tolerate simultaneous first calls. Each thread adds two attributes and two map entries,
  // hence 4.
  NodePtr root = parsed("<a x='1' y='2'/>");
  std::vector<std::thread> threads;
  std::vector<std::size_t> sizes(4);
  for (std::size_t i = 0; i < sizes.size(); ++i)
    threads.emplace_back([&, i] { sizes[i] = root->attributes().size() + root->attributesMap().size(); });
  for (auto& thread : threads) thread.join();
  for (std::size_t size : sizes) EXPECT_EQ(size, 4u);
}

}  // namespace
}  // namespace dirizada::core::xml
