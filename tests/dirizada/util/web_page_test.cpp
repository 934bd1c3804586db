#include "dirizada/util/web_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dirizada::util {
namespace {

using Names = std::vector<std::string>;

const std::string kUrl = "https://repo.example/maven2/org/lib/";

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
  EXPECT_EQ(WebPage::listElements(kUrl, page), Names{"h.jar"});
  EXPECT_EQ(WebPage::listFiles(kUrl, page), Names{"h.jar"});
}

TEST(WebPage, RawElementsAreEveryAnchorWithEntitiesDecoded) {
  const std::string page =
      "<p><a href=\"x&amp;y.jar\">1</a><A HREF='z/'>2<a>3</a></p>"
      "<table><tr><td><a href=\"in-table\">4</a></table><svg><a href=\"in-svg\"/></svg>";
  EXPECT_EQ(WebPage::listWebPageRawElements(page), (Names{"x&y.jar", "z/", "", "in-table", "in-svg"}));
}

TEST(WebPage, MalformedPagesStillGiveTheirLinks) {
  EXPECT_EQ(WebPage::listElements(kUrl, "<a href=a.jar>a<div><a href='b/'"), Names{"a.jar"});
  EXPECT_TRUE(WebPage::listElements(kUrl, std::string("\0\xff\xfe<a", 5)).empty());
  EXPECT_TRUE(WebPage::listElements(kUrl, "").empty());
}

}  // namespace
}  // namespace dirizada::util
