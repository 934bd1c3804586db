/*
 * Checks how links are taken from HTML listings, from raw anchor targets down to the names of
 * entries directly below a page. listWebPageRawElements shows what the reader recognises as an
 * anchor; the other functions filter by page URL and split the names into files and directories by
 * their trailing slash. Pages are mostly inline strings, while one saved listing is loaded by
 * fixture, which needs BROD_TEST_FIXTURES in the environment.
 */
#include "dirizada/util/web_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/linear_time.h"

namespace dirizada::util {
namespace {

using Names = std::vector<std::string>;

const std::string kUrl = "https://repo.example/maven2/org/lib/";

// Throws when the variable or the file is missing, so a broken setup fails the test and cannot
// pass for a page without links. Binary mode keeps the bytes as they are stored.
std::string fixture(const std::string& name) {
  const char* root = std::getenv("BROD_TEST_FIXTURES");
  if (root == nullptr) throw std::runtime_error("BROD_TEST_FIXTURES is not set");
  std::ifstream in(std::string(root) + "/web_page/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(WebPage, ListingSavedFromAPythonHttpServer) {
  const std::string page = fixture("python_http_server_listing.html");
  const std::string url = "http://127.0.0.1:8000/listing/";
  // Percent escapes stay encoded in the names. The trailing slash survives here and is dropped by
  // listDirectories.
  EXPECT_EQ(WebPage::listElements(url, page),
            (Names{"1.0.0/", "2.0.0-M1/", "lib-1.0.jar", "maven-metadata.xml", "notes%20%26%20readme.txt"}));
  EXPECT_EQ(WebPage::listDirectories(url, page), (Names{"1.0.0", "2.0.0-M1"}));
  EXPECT_EQ(WebPage::listFiles(url, page), (Names{"lib-1.0.jar", "maven-metadata.xml", "notes%20%26%20readme.txt"}));
}

TEST(WebPage, KeepsOnlyEntriesDirectlyBelowThePage) {
  const std::string page =
      "<html><body><pre>"
      "<a href=\"../\">../</a>"
      "<a href=\"a/\">a/</a>"
      "<a href=\"b.jar\">b.jar</a>"
      "<a href=\"" +
      kUrl +
      "c/\">c/</a>"
      "<a href=\":d.pom\">d.pom</a>"
      "<a href=\"./\">.</a><a href=\".\">.</a><a href=\"..\">..</a><a href=\"/\">/</a>"
      "<a href=\"x/y.jar\">deep</a><a href=\"/abs/\">abs</a><a href=\"e//\">e</a>"
      "<a href=\"https://elsewhere/f/\">f</a>"
      "<a href=\"HTTPS://REPO.EXAMPLE/maven2/org/lib/g.jar\">g</a>"
      "<a href=\"b.jar\">again</a>"
      "</pre></body></html>";
  // Relative links and absolute ones under kUrl are kept, and ":d.pom" loses its colon. Parent,
  // self, deeper, root-relative and foreign links are dropped, as is g.jar, whose URL differs from
  // kUrl in case. The repeated b.jar stays twice.
  EXPECT_EQ(WebPage::listElements(kUrl, page), (Names{"a/", "b.jar", "c/", "d.pom", "b.jar"}));
  EXPECT_EQ(WebPage::listDirectories(kUrl, page), (Names{"a", "c"}));
  EXPECT_EQ(WebPage::listFiles(kUrl, page), (Names{"b.jar", "d.pom", "b.jar"}));
}

TEST(WebPage, SelfQueryAndFragmentLinksNameNoEntry) {
  const std::string page = "<a href=\"" + kUrl +
                           "\">self</a>"
                           "<a href=\"?C=N;O=D\">Name</a><a href=\"?C=M;O=A\">Last modified</a>"
                           "<a href=\"#top\">top</a><a href=\"" +
                           kUrl +
                           "?C=S\">size</a>"
                           "<a name=\"no-href\">anchor</a><a href=\"\">empty</a>"
                           "<a href=\"h.jar\">h.jar</a>";
  // A link to kUrl itself, or to it plus a query, leaves no name once the page URL is taken off.
  EXPECT_EQ(WebPage::listElements(kUrl, page), Names{"h.jar"});
  EXPECT_EQ(WebPage::listFiles(kUrl, page), Names{"h.jar"});
}

TEST(WebPage, RawElementsAreEveryAnchorWithEntitiesDecoded) {
  const std::string page =
      "<p><a href=\"x&amp;y.jar\">1</a><A HREF='z/'>2<a>3</a></p>"
      "<table><tr><td><a href=\"in-table\">4</a></table><svg><a href=\"in-svg\"/></svg>";
  // An anchor without href yields an empty string, so the third entry belongs to the nested
  // anchor.
  EXPECT_EQ(WebPage::listWebPageRawElements(page), (Names{"x&y.jar", "z/", "", "in-table", "in-svg"}));
}

// Tags are found as the HTML tokenizer splits the text.
TEST(WebPage, RawElementsFollowTheTokenizer) {
  // Targets starting with c sit in comments, quoted attributes, raw text or tags other than
  // anchors, and must not be reported. Those starting with x must be, except x16, whose tag never
  // ends. In the entity row "&amp" decodes without its semicolon, while "&notit;" stays as written
  // because a letter follows "&not" inside an attribute.
  struct Case {
    std::string page;
    Names targets;
  } cases[] = {
      {"<!-- <a href=c1> --><a href=x1><!--><a href=x2><!---><a href=x3>", {"x1", "x2", "x3"}},
      {"<!-- --!><a href=x4><!--!><a href=c2>--><a href=x5>", {"x4", "x5"}},
      {"<!DOCTYPE html><?pi <a href=c3>?><a href=x6></3 <a href=c4>><a href=x7>", {"x6", "x7"}},
      {"<a title='>' href=\"x>8\"><a title=\"<a href=c5>\" href=x9>", {"x>8", "x9"}},
      {"<a href = x10 ><a/href=x11><a href=x12/><a href><abbr href=c6><a\thref=x13>",
       {"x10", "x11", "x12/", "", "x13"}},
      {"<script>document.write('<a href=c7>')</scripts><a href=c8></SCRIPT ><a href=x14>", {"x14"}},
      {"<style><a href=c9></style><title><a href=c10></title><textarea><a href=c11></textarea >", {}},
      {"<a href=\"&lt;&#x41;&#66;&amp&notit;\">", {"<AB&&notit;"}},
      {"</a href='<a href=c12>'><a href=x15><plaintext><a href=c13>", {"x15"}},
      {"<a href=\"x16\"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WebPage::listWebPageRawElements(c.page), c.targets) << c.page;
}

// A tree builder takes time quadratic in the nesting depth: 320 kB of nested
// <div> took it 7 to 11 s, so these 640 kB would take it half a minute.
TEST(WebPage, DeeplyNestedPagesAreReadInLinearTime) {
  std::string page;
  for (int i = 0; i < 128000; ++i) page += "<div>";
  page += "<a href=\"deep.jar\">deep</a>";
  Names files;
  // The page is built beforehand so that the reading alone is timed.
  EXPECT_LT(testing_support::timeOf([&] { files = WebPage::listFiles(kUrl, page); }),
            testing_support::kLinearTimeLimit);
  EXPECT_EQ(files, Names{"deep.jar"});
}

TEST(WebPage, FilesAndDirectoriesFromOneReading) {
  const WebPage::Listing listing =
      WebPage::listFilesAndDirectories(kUrl, "<a href=a/>a</a><a href=b.jar>b</a><a href=../>up</a><a href=c/>c</a>");
  EXPECT_EQ(listing.files, Names{"b.jar"});
  EXPECT_EQ(listing.directories, (Names{"a", "c"}));
}

TEST(WebPage, MalformedPagesStillGiveTheirLinks) {
  // The input ends inside the second anchor's tag, so b/ is not reported.
  EXPECT_EQ(WebPage::listElements(kUrl, "<a href=a.jar>a<div><a href='b/'"), Names{"a.jar"});
  // The explicit length is needed because the text begins with a zero byte, where a plain C string
  // would end.
  EXPECT_TRUE(WebPage::listElements(kUrl, std::string("\0\xff\xfe<a", 5)).empty());
  EXPECT_TRUE(WebPage::listElements(kUrl, "").empty());
}

}  // namespace
}  // namespace dirizada::util
