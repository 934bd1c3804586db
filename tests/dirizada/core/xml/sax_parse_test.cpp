/*
 * Exercises xmlParseSax, which rewrites HTML references, parses the text and passes start, text
 * and end events to a caller's handler. Most tests record those events through RecordingHandler
 * and compare the full sequence. The rest cover what happens around the events: malformed or
 * refused input, exceptions thrown by a handler, parsing from inside a handler, and parsing on
 * several threads. Because a thread's parser is reused, several tests check that one parse leaves
 * nothing behind for the next.
 */
#include "dirizada/core/xml/sax_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dirizada/core/xml/expat_reader.h"
#include "dirizada/core/xml/xml_parse_failure.h"
#include "dirizada/core/xml/xml_tree.h"

namespace dirizada::core::xml {
namespace {

// Writes the events as "<name", "text", ">name", joining adjacent text pieces.
class RecordingHandler final : public util::SaxHandler {
 public:
  void startElement(std::string_view name) override {
    // Closes the current text run, so text after this tag starts an entry of its own.
    inText_ = false;
    events.push_back("<" + std::string(name));
  }
  void characters(std::string_view text) override {
    // A parser may deliver one run of text in several pieces. Joining them keeps the expected
    // lists independent of where it splits; back() is valid because the flag is set only after an
    // entry has been added.
    if (!inText_) events.emplace_back();
    events.back() += text;
    inText_ = true;
  }
  void endElement(std::string_view name) override {
    inText_ = false;
    events.push_back(">" + std::string(name));
  }

  std::vector<std::string> events;

 private:
  bool inText_ = false;
};

// If the parse throws, the events gathered so far are lost with the local handler. Tests that
// inspect them after a failure declare their own handler.
std::vector<std::string> eventsOf(std::string_view text) {
  RecordingHandler handler;
  xmlParseSax(text, handler);
  return handler.events;
}

using Events = std::vector<std::string>;

TEST(XmlParseSax, DeliversElementsAndTextInOrderAndReturnsTheHandler) {
  RecordingHandler handler;
  // The result is a reference to the very handler passed in, not a copy. The attribute a='1'
  // leaves no trace, as the start event carries only the name.
  util::SaxHandler& returned = xmlParseSax("<project a='1'><version>1.0</version><empty/></project>", handler);
  EXPECT_EQ(&returned, &handler);
  EXPECT_EQ(handler.events, (Events{"<project", "<version", "1.0", ">version", "<empty", ">empty", ">project"}));
}

TEST(XmlParseSax, GivesTheTextOfCdataButNoOtherMarkup) {
  // Comments and processing instructions raise no callback at all, so x, y and the CDATA text join
  // into the single entry xy<z>.
  EXPECT_EQ(eventsOf("<!-- licence --><?pi before?><a>x<!-- c --><?p d?>y<![CDATA[<z>]]></a><!-- after -->"),
            (Events{"<a", "xy<z>", ">a"}));
}

// Names arrive as written, prefix included, unlike the labels of the tree parse, which are local
// names.
TEST(XmlParseSax, KeepsNamespacePrefixes) {
  EXPECT_EQ(eventsOf("<m:project xmlns:m='urn:m'><m:version>2</m:version></m:project>"),
            (Events{"<m:project", "<m:version", "2", ">m:version", ">m:project"}));
}

TEST(XmlParseSax, AcceptsDoctypeWithInternalSubset) {
  // An entity declared inside the document is expanded and reaches the handler as ordinary text.
  EXPECT_EQ(eventsOf("<!DOCTYPE a [<!ENTITY e 'inner'>]><a>&e;</a>"), (Events{"<a", "inner", ">a"}));
}

TEST(XmlParseSax, ExternalEntitiesContributeNothingAndAreNeverRead) {
  // The reference is accepted but yields no text, so x and y become neighbours and join.
  EXPECT_EQ(eventsOf("<!DOCTYPE a [<!ENTITY ext SYSTEM 'file:///etc/passwd'>]><a>x&ext;y</a>"),
            (Events{"<a", "xy", ">a"}));
  EXPECT_EQ(eventsOf("<!DOCTYPE a SYSTEM 'http://127.0.0.1:1/never.dtd'><a>z</a>"), (Events{"<a", "z", ">a"}));
}

TEST(XmlParseSax, RewritesHtmlEntitiesFirst) {
  // The rewrite has to run before the parser, which would refuse &nbsp; and &eacute; as
  // undeclared. They become &#160; and &#233;, which the parser decodes to the two-byte UTF-8
  // sequences expected here, while &amp; is left for it to decode.
  EXPECT_EQ(eventsOf("\xEF\xBB\xBF<a>x&nbsp;&amp;&eacute;</a>"), (Events{"<a", "x\xC2\xA0&\xC3\xA9", ">a"}));
}

TEST(XmlParseSax, ReadsTheTextAsUtf8WhateverTheDeclarationSays) {
  // Read as ISO-8859-1, the two bytes would become two characters and four bytes of UTF-8. Getting
  // the same two bytes back shows that the declared encoding is overridden.
  EXPECT_EQ(eventsOf("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xC3\xA9</a>"), (Events{"<a", "\xC3\xA9", ">a"}));
}

TEST(XmlParseSax, MalformedTextRaisesAfterTheEventsBeforeTheBreak) {
  // Declared outside the try block so that the events delivered before the failure can still be
  // checked after it.
  RecordingHandler handler;
  try {
    xmlParseSax("<project>\n<version>1.0</version>\n<name>x", handler);
    FAIL() << "no failure";
  } catch (const XmlParseFailure& failure) {
    EXPECT_EQ(failure.typeName(), "org.xml.sax.SAXParseException");
    // The input ends inside the name element, on the third line, and that is the line reported.
    EXPECT_EQ(failure.lineNumber(), 3);
    EXPECT_FALSE(failure.message().value_or("").empty());
  }
  // Events are delivered while parsing goes on, not held back until the document proves well
  // formed. A handler must therefore cope with a start that never gets its end.
  EXPECT_EQ(handler.events, (Events{"<project", "\n", "<version", "1.0", ">version", "\n", "<name", "x"}));
}

TEST(XmlParseSax, RefusesWhatNoDocumentMayHold) {
  std::string nested;
  // The <= opens one element more than kMaxElementDepth.
  for (int i = 0; i <= kMaxElementDepth; ++i) nested += "<a>";
  // Each entity from b to i holds ten copies of the one before it. Eight such levels turn the
  // single &i; into a hundred million copies of the text of a, so the parse has to stop long
  // before the expansion is complete.
  const std::string laughs =
      "<!DOCTYPE l [<!ENTITY a 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'>"
      "<!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>"
      "<!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'><!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>"
      "<!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'><!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'>"
      "<!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'><!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]>"
      "<l>&i;</l>";
  // Among the plain syntax errors, &hellip; is refused because the rewrite does not know it and
  // the document does not declare it. An XML declaration is legal only at the very start.
  for (const std::string& text :
       {std::string(), std::string("<a>"), std::string("<a></b>"), std::string("<a>&hellip;</a>"),
        std::string("<a><!-- x -- y --></a>"), std::string("<a><?xml version='1.0'?></a>"), nested, laughs}) {
    RecordingHandler handler;
    // Only the first 40 characters are printed, as the nested text runs to thousands.
    EXPECT_THROW(xmlParseSax(text, handler), XmlParseFailure) << text.substr(0, 40);
  }
}

TEST(XmlParseSax, HandlerExceptionsPassThroughTheParserUnchanged) {
  struct Throwing final : util::SaxHandler {
    void startElement(std::string_view name) override {
      // Throws before counting, so the start of b is not part of seen.
      if (name == "b") throw std::runtime_error("handler refused b");
      ++seen;
    }
    void characters(std::string_view) override {}
    void endElement(std::string_view) override { ++seen; }
    int seen = 0;
  } handler;
  try {
    xmlParseSax("<a><b/><c/></a>", handler);
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "handler refused b");
  }
  // Only the start of a was counted: after the exception neither the end of b nor anything about c
  // reaches the handler.
  EXPECT_EQ(handler.seen, 1);
}

// A thread reuses its parser from one document to the next.
TEST(XmlParseSax, ADocumentSeesNothingOfTheOnesParsedBeforeIt) {
  EXPECT_EQ(eventsOf("<!DOCTYPE a [<!ENTITY e 'inner'>]><a>&e;</a>"), (Events{"<a", "inner", ">a"}));
  RecordingHandler undeclared;
  // The entity e was declared by the previous document only. If its declaration survived in the
  // reused parser, this text would parse.
  EXPECT_THROW(xmlParseSax("<a>&e;</a>", undeclared), XmlParseFailure);

  struct Throwing final : util::SaxHandler {
    void startElement(std::string_view) override { throw std::runtime_error("stop"); }
    void characters(std::string_view) override {}
    void endElement(std::string_view) override {}
  } throwing;
  // The exception abandons the parser in the middle of a document; the next call must still start
  // from a clean state.
  EXPECT_THROW(xmlParseSax("<a><b/></a>", throwing), std::runtime_error);
  EXPECT_EQ(eventsOf("<c>d</c>"), (Events{"<c", "d", ">c"}));

  RecordingHandler malformed;
  EXPECT_THROW(xmlParseSax("<a>\n\n<b>", malformed), XmlParseFailure);
  try {
    xmlParseSax("<a></b>", malformed);
    FAIL() << "no failure";
  } catch (const XmlParseFailure& failure) {
    EXPECT_EQ(failure.lineNumber(), 1);
  }

  // The tree parse refuses a DOCTYPE; the event parse after it takes one again.
  EXPECT_THROW(XmlTree::parse("<!DOCTYPE a><a/>"), XmlParseFailure);
  EXPECT_EQ(eventsOf("<!DOCTYPE a><a/>"), (Events{"<a", ">a"}));
}

TEST(XmlParseSax, AHandlerMayParseAnotherDocument) {
  struct Nesting final : util::SaxHandler {
    void startElement(std::string_view name) override {
      names.push_back(std::string(name));
      // The inner parse starts while the outer one is still inside its callback, so the two cannot
      // share one parser's state. The later "after" element shows that the outer parse carries on
      // undisturbed.
      if (name == "outer") inner = eventsOf("<inner>i</inner>");
    }
    void characters(std::string_view) override {}
    void endElement(std::string_view) override {}
    std::vector<std::string> names;
    Events inner;
  } handler;
  xmlParseSax("<outer><after/></outer>", handler);
  EXPECT_EQ(handler.names, (std::vector<std::string>{"outer", "after"}));
  EXPECT_EQ(handler.inner, (Events{"<inner", "i", ">inner"}));
}

TEST(XmlParseSax, ParsesOnSeveralThreadsWithTheirOwnHandlers) {
  std::vector<Events> results(4);
  std::vector<std::thread> threads;
  // The results are sized before any thread starts and each thread writes only its own element, so
  // no lock is needed. The index is captured by value because the loop goes on changing it.
  for (std::size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] {
      for (int round = 0; round < 50; ++round)
        results[i] = eventsOf("<d" + std::to_string(i) + ">t</d" + std::to_string(i) + ">");
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string name = "d" + std::to_string(i);
    EXPECT_EQ(results[i], (Events{"<" + name, "t", ">" + name}));
  }
}

// Relies on nothing in this test process setting the property, since the switch keeps the first
// value it reads.
TEST(ThrowExceptions, IsOffWhenThePropertyIsUnset) { EXPECT_FALSE(throwExceptions()); }

}  // namespace
}  // namespace dirizada::core::xml
