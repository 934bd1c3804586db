#include "dirizada/core/xml/expat_reader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "dirizada/core/xml/xml_parse_failure.h"

namespace dirizada::core::xml {
namespace {

struct ParserDeleter {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using ParserOwner = std::unique_ptr<XML_ParserStruct, ParserDeleter>;

// Each thread keeps the parser of its last document and resets it for the
// next: a POM is small, and making and freeing a parser cost about as much
// as parsing one. A parser that read a large text is not kept, since it
// keeps a buffer of that size.
constexpr std::size_t kLargestTextOfAKeptParser = std::size_t{1} << 20;
thread_local ParserOwner keptParser;

// The text is already decoded, so its own encoding declaration is overridden.
ParserOwner takeParser() {
  if (ParserOwner parser = std::move(keptParser); parser && XML_ParserReset(parser.get(), "UTF-8")) return parser;
  ParserOwner parser(XML_ParserCreate("UTF-8"));
  if (!parser) throw std::bad_alloc();
  return parser;
}

// What the callbacks share; expat hands it back as user data.
struct Session {
  Session(XML_Parser parser, ExpatReader& reader, ExpatOptions options)
      : parser(parser), reader(reader), options(options) {}

  XML_Parser parser;
  ExpatReader& reader;
  ExpatOptions options;
  int depth = 0;
  std::exception_ptr thrown;
  std::optional<XmlParseFailure> refusal;
  ExpatReader::Attributes attributes;

  void refuse(std::string message) {
    refusal.emplace(std::move(message), static_cast<long>(XML_GetCurrentLineNumber(parser)),
                    static_cast<long>(XML_GetCurrentColumnNumber(parser)) + 1);
    XML_StopParser(parser, XML_FALSE);
  }
};

// Runs one event, turning an escaping exception into a stopped parse.
template <class F>
void guarded(void* userData, F&& event) {
  auto& session = *static_cast<Session*>(userData);
  if (session.thrown || session.refusal) return;
  try {
    event(session);
  } catch (...) {
    session.thrown = std::current_exception();
    XML_StopParser(session.parser, XML_FALSE);
  }
}

void onStartElement(void* userData, const XML_Char* name, const XML_Char** attributes) {
  guarded(userData, [&](Session& session) {
    if (++session.depth > kMaxElementDepth) {
      session.refuse("Elements are nested deeper than " + std::to_string(kMaxElementDepth) + " levels.");
      return;
    }
    session.attributes.clear();
    if (session.options.attributes) {
      for (const XML_Char** at = attributes; *at; at += 2) session.attributes.emplace_back(at[0], at[1]);
    }
    session.reader.startElement(name, session.attributes);
  });
}

void onEndElement(void* userData, const XML_Char* name) {
  guarded(userData, [&](Session& session) {
    --session.depth;
    session.reader.endElement(name);
  });
}

void onCharacters(void* userData, const XML_Char* text, int length) {
  guarded(userData, [&](Session& session) {
    session.reader.characters(std::string_view(text, static_cast<std::size_t>(length)));
  });
}

void onComment(void* userData, const XML_Char* text) {
  guarded(userData, [&](Session& session) { session.reader.comment(text); });
}

void onProcessingInstruction(void* userData, const XML_Char* target, const XML_Char* data) {
  guarded(userData, [&](Session& session) { session.reader.processingInstruction(target, data); });
}

void onStartCdata(void* userData) {
  guarded(userData, [&](Session& session) { session.reader.startCdata(); });
}

void onEndCdata(void* userData) {
  guarded(userData, [&](Session& session) { session.reader.endCdata(); });
}

void onStartDoctype(void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  guarded(userData, [&](Session& session) {
    if (session.options.refuseDoctype) session.refuse("DOCTYPE declarations are not allowed.");
  });
}

}  // namespace

void parseWithExpat(std::string_view text, ExpatReader& reader, ExpatOptions options) {
  struct Keep {
    ParserOwner owner;
    bool small;
    ~Keep() {
      if (small) keptParser = std::move(owner);
    }
  } kept{takeParser(), text.size() <= kLargestTextOfAKeptParser};
  XML_Parser parser = kept.owner.get();
  Session session(parser, reader, options);
  XML_SetUserData(parser, &session);
  // No external entity handler is installed, so external entities and the
  // external DTD subset are never loaded; parameter entities stay unparsed.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetElementHandler(parser, onStartElement, onEndElement);
  XML_SetCharacterDataHandler(parser, onCharacters);
  if (options.markup) {
    XML_SetCommentHandler(parser, onComment);
    XML_SetProcessingInstructionHandler(parser, onProcessingInstruction);
    XML_SetCdataSectionHandler(parser, onStartCdata, onEndCdata);
  }
  XML_SetStartDoctypeDeclHandler(parser, onStartDoctype);

  XML_Status status = XML_STATUS_OK;
  std::string_view rest = text;
  do {
    const std::size_t chunk = std::min<std::size_t>(rest.size(), INT_MAX / 2);
    const bool last = chunk == rest.size();
    status = XML_Parse(parser, rest.data(), static_cast<int>(chunk), last ? XML_TRUE : XML_FALSE);
    rest.remove_prefix(chunk);
  } while (status == XML_STATUS_OK && !rest.empty());

  if (session.thrown) std::rethrow_exception(session.thrown);
  if (session.refusal) throw *session.refusal;
  if (status != XML_STATUS_OK) {
    throw XmlParseFailure(XML_ErrorString(XML_GetErrorCode(parser)),
                          static_cast<long>(XML_GetCurrentLineNumber(parser)),
                          static_cast<long>(XML_GetCurrentColumnNumber(parser)) + 1);
  }
}

}  // namespace dirizada::core::xml
