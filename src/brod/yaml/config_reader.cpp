#include "brod/yaml/config_reader.h"

#include <libfyaml.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brod/yaml/core_schema.h"
#include "platform/text.h"

namespace brod::yaml {
namespace {

// Aliases may point at large subtrees many times over; expansion stops here.
constexpr std::size_t kNodeBudget = 100000;

struct BudgetExceeded {};
// A document refused after the YAML library read it, with the position of
// the fault, worded like the library's own errors.
struct Refused {
  std::string text;
};
struct SecondDocument {};

struct ParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};
struct DiagDeleter {
  void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};
struct EventDeleter {
  fy_parser* parser;
  void operator()(fy_event* event) const { fy_parser_event_free(parser, event); }
};

std::string positionOf(const fy_mark* mark) {
  if (mark == nullptr) return "";
  return "line " + std::to_string(mark->line + 1) + ":" + std::to_string(mark->column + 1) + ": error: ";
}

std::string_view textOf(fy_token* token) {
  std::size_t length = 0;
  const char* text = token == nullptr ? nullptr : fy_token_get_text(token, &length);
  return text == nullptr ? std::string_view() : std::string_view(text, length);
}

YamlNode scalar(fy_token* tag, fy_token* value) {
  std::string_view text = textOf(value);
  if (tag != nullptr) return resolveTaggedScalar(textOf(tag), text);
  if (fy_token_scalar_style(value) == FYSS_PLAIN) return resolvePlainScalar(text);
  YamlNode string;
  string.kind = YamlNode::Kind::String;
  string.text = std::string(text);
  return string;
}

// A text equal for two keys exactly when the resolved values are equal.
void appendKeyForm(const YamlNode& node, std::string& form) {
  form += static_cast<char>('0' + static_cast<int>(node.kind));
  form += std::to_string(node.text.size() + node.items.size() + node.entries.size()) + ":" + node.text;
  for (const YamlNode& item : node.items) appendKeyForm(item, form);
  for (const YamlEntry& entry : node.entries) {
    appendKeyForm(entry.key, form);
    appendKeyForm(entry.value, form);
  }
}

// Builds the tree from the YAML library's events, in document order. The
// library's own document keeps its anchors in a list that every alias
// lookup and every freed node walks, so many anchors took time quadratic in
// their number; here an alias takes, by name, the subtree built for the
// latest anchor of that name before it.
class TreeBuilder {
 public:
  /// Takes one event; true once the document is complete.
  bool take(fy_event& event) {
    switch (event.type) {
      case FYET_DOCUMENT_START:
        if (documents_++ > 0) throw SecondDocument{};
        return false;
      case FYET_SCALAR:
        add(scalar(event.scalar.tag, event.scalar.value), anchorName(event.scalar.anchor), countNode(),
            fy_event_start_mark(&event));
        return false;
      case FYET_ALIAS:
        expandAlias(event);
        return false;
      case FYET_SEQUENCE_START:
        open(YamlNode::Kind::Sequence, event.sequence_start.anchor, event);
        return false;
      case FYET_MAPPING_START:
        open(YamlNode::Kind::Mapping, event.mapping_start.anchor, event);
        return false;
      case FYET_SEQUENCE_END:
      case FYET_MAPPING_END: {
        Open done = std::move(open_.back());
        open_.pop_back();
        add(std::move(done.node), done.anchor, nodes_ - done.nodesBefore, done.start ? &*done.start : nullptr);
        return false;
      }
      case FYET_DOCUMENT_END:
        return true;
      default:
        return false;
    }
  }

  YamlNode root() { return std::move(root_); }

 private:
  struct Anchored {
    YamlNode node;
    std::size_t nodeCount;
  };
  struct Open {
    YamlNode node;
    std::optional<std::string> anchor;
    std::size_t nodesBefore;
    std::optional<fy_mark> start;
    std::optional<YamlNode> pendingKey;
    std::unordered_set<std::string> keys;
  };

  std::size_t countNode() {
    if (++nodes_ > kNodeBudget) throw BudgetExceeded{};
    return 1;
  }

  static std::optional<std::string> anchorName(fy_token* anchor) {
    if (anchor == nullptr) return std::nullopt;
    return std::string(textOf(anchor));
  }

  void open(YamlNode::Kind kind, fy_token* anchor, fy_event& event) {
    Open frame;
    frame.nodesBefore = nodes_;
    countNode();
    frame.node.kind = kind;
    frame.anchor = anchorName(anchor);
    // Until its node is complete, an anchor's name refers to that node itself.
    if (frame.anchor) anchors_.insert_or_assign(*frame.anchor, std::nullopt);
    if (const fy_mark* mark = fy_event_start_mark(&event)) frame.start = *mark;
    open_.push_back(std::move(frame));
  }

  void add(YamlNode node, const std::optional<std::string>& anchor, std::size_t nodeCount, const fy_mark* start) {
    if (anchor) anchors_.insert_or_assign(*anchor, Anchored{node, nodeCount});
    if (open_.empty()) {
      root_ = std::move(node);
      return;
    }
    Open& parent = open_.back();
    if (parent.node.kind == YamlNode::Kind::Sequence) {
      parent.node.items.push_back(std::move(node));
    } else if (!parent.pendingKey) {
      std::string form;
      appendKeyForm(node, form);
      if (!parent.keys.insert(std::move(form)).second) throw Refused{positionOf(start) + "duplicate key"};
      parent.pendingKey = std::move(node);
    } else {
      parent.node.entries.push_back(YamlEntry{std::move(*parent.pendingKey), std::move(node)});
      parent.pendingKey.reset();
    }
  }

  void expandAlias(fy_event& event) {
    const std::string name(textOf(event.alias.anchor));
    auto found = anchors_.find(name);
    if (found == anchors_.end() || !found->second) {
      throw Refused{positionOf(fy_event_start_mark(&event)) +
                    (found == anchors_.end() ? "undefined alias *" : "an alias inside its own anchor *") + name};
    }
    nodes_ += found->second->nodeCount;
    if (nodes_ > kNodeBudget) throw BudgetExceeded{};
    add(found->second->node, std::nullopt, 0, fy_event_start_mark(&event));
  }

  std::vector<Open> open_;
  std::unordered_map<std::string, std::optional<Anchored>> anchors_;
  YamlNode root_;
  std::size_t nodes_ = 0;
  int documents_ = 0;
};

YamlReadResult failed(YamlReadResult::Error kind, std::string text) {
  YamlReadResult result;
  result.error = kind;
  result.errorText = std::move(text);
  return result;
}

// libfyaml writes each error as "<source>:line:column: error: message", the
// offending line and a caret; the source is an in-memory buffer address,
// which is dropped so the description starts at the position.
std::string describeDiagnostics(const std::string& output) {
  std::string text = output;
  if (!text.empty() && text.front() == '<') {
    std::size_t close = text.find(">:");
    if (close != std::string::npos) text.erase(0, close + 2);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.empty() ? "the YAML text could not be read" : "line " + text;
}

// The YAML library may never return on some ill-formed UTF-8 (a "%" followed
// by the byte 0xFF), so such a text is refused before it is handed over.
std::optional<std::string> utf8Fault(std::string_view text) {
  fy_mark mark{};
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!platform::decodeCodePoint(text, pos)) {
      return positionOf(&mark) + "ill-formed UTF-8 at byte " + std::to_string(start);
    }
    if (text[start] == '\n') {
      ++mark.line;
      mark.column = 0;
    } else {
      ++mark.column;
    }
  }
  return std::nullopt;
}

}  // namespace

YamlReadResult readYamlText(std::string_view text) {
  if (std::optional<std::string> fault = utf8Fault(text)) return failed(YamlReadResult::Error::Grammar, *fault);
  std::string diagnostics;
  fy_diag_cfg diagConfig;
  fy_diag_cfg_default(&diagConfig);
  diagConfig.fp = nullptr;
  diagConfig.colorize = false;
  diagConfig.user = &diagnostics;
  diagConfig.output_fn = [](fy_diag*, void* user, const char* buffer, std::size_t length) {
    static_cast<std::string*>(user)->append(buffer, length);
  };
  std::unique_ptr<fy_diag, DiagDeleter> diag(fy_diag_create(&diagConfig));
  if (!diag) return failed(YamlReadResult::Error::Other, "cannot create the YAML diagnostics");

  fy_parse_cfg config{};
  config.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_DEFAULT_VERSION_1_2 | FYPCF_JSON_NONE);
  config.diag = diag.get();
  std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
  if (!parser) return failed(YamlReadResult::Error::Other, "cannot create the YAML parser");
  auto grammarFailure = [&] { return failed(YamlReadResult::Error::Grammar, describeDiagnostics(diagnostics)); };
  // libfyaml reads the buffer in place; it must outlive the parser.
  std::string source(text);
  if (fy_parser_set_string(parser.get(), source.data(), source.size()) != 0) return grammarFailure();

  TreeBuilder builder;
  bool complete = false;
  try {
    while (std::unique_ptr<fy_event, EventDeleter> event{fy_parser_parse(parser.get()), EventDeleter{parser.get()}}) {
      complete = builder.take(*event) || complete;
    }
  } catch (const BudgetExceeded&) {
    return failed(YamlReadResult::Error::Other,
                  "the YAML document expands to more than " + std::to_string(kNodeBudget) + " nodes");
  } catch (const SecondDocument&) {
    return failed(YamlReadResult::Error::Other, "expected a single document in the stream");
  } catch (const Refused& refused) {
    return failed(YamlReadResult::Error::Grammar, refused.text);
  }
  if (fy_parser_get_stream_error(parser.get()) || fy_diag_got_error(diag.get())) return grammarFailure();
  YamlReadResult result;
  if (complete) result.root = builder.root();  // an empty stream is an empty document
  return result;
}

}  // namespace brod::yaml
