#include "brod/yaml/config_reader.h"

#include <yaml.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brod/yaml/core_schema.h"
#include "brod/yaml/line_break_stand_ins.h"
#include "brod/yaml/separation_tabs.h"
#include "platform/text.h"

namespace brod::yaml {
namespace {

// Aliases may point at large subtrees many times over; expansion stops here.
constexpr std::size_t kNodeBudget = 100000;

struct BudgetExceeded {};
// A document refused, with the position of the fault: "line L:C: error: ".
struct Refused {
  std::string text;
};
struct SecondDocument {};
// A block scalar spans a line whose separation tabs were replaced.
struct TabsInBlockScalar {};

// A position as errors give it, 1-based.
std::string positionOf(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line + 1) + ":" + std::to_string(column + 1) + ": error: ";
}

std::string positionOf(const yaml_mark_t& mark) { return positionOf(mark.line, mark.column); }

std::string_view textOf(const yaml_char_t* text) {
  return text == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(text));
}

// The events of one text, each freed when the next is asked for.
class EventStream {
 public:
  explicit EventStream(const std::string& text) : ready_(yaml_parser_initialize(&parser_) != 0) {
    if (ready_) {
      yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
  }
  ~EventStream() {
    if (holding_) yaml_event_delete(&event_);
    if (ready_) yaml_parser_delete(&parser_);
  }
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  bool ready() const { return ready_; }
  /// The next event, none at the stream's end or at an error (see `parser`).
  const yaml_event_t* next() {
    if (holding_) yaml_event_delete(&event_);
    holding_ = yaml_parser_parse(&parser_, &event_) != 0;
    if (!holding_ || event_.type == YAML_STREAM_END_EVENT) return nullptr;
    return &event_;
  }
  const yaml_parser_t& parser() const { return parser_; }

 private:
  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool ready_;
  bool holding_ = false;
};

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

// Builds the tree from the parser's events, in document order. An alias
// takes, by name, the subtree built for the latest anchor of that name
// before it, so many anchors and aliases cost time linear in their number.
class TreeBuilder {
 public:
  /// `replacedTabs` names the lines changed in the text the events come
  /// from; null when it is the text as it stands.
  TreeBuilder(const LineBreakStandIns& standIns, const SeparationTabs* replacedTabs)
      : standIns_(standIns), replacedTabs_(replacedTabs) {}

  /// Takes one event; true once the document is complete.
  bool take(const yaml_event_t& event) {
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        if (documents_++ > 0) throw SecondDocument{};
        return false;
      case YAML_SCALAR_EVENT:
        add(scalar(event), anchorName(event.data.scalar.anchor), countNode(), event.start_mark);
        return false;
      case YAML_ALIAS_EVENT:
        expandAlias(event);
        return false;
      case YAML_SEQUENCE_START_EVENT:
        open(YamlNode::Kind::Sequence, event.data.sequence_start.anchor, event);
        return false;
      case YAML_MAPPING_START_EVENT:
        open(YamlNode::Kind::Mapping, event.data.mapping_start.anchor, event);
        return false;
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT: {
        Open done = std::move(open_.back());
        open_.pop_back();
        add(std::move(done.node), done.anchor, nodes_ - done.nodesBefore, done.start);
        return false;
      }
      case YAML_DOCUMENT_END_EVENT:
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
    yaml_mark_t start;
    std::optional<YamlNode> pendingKey;
    std::unordered_set<std::string> keys;
  };

  YamlNode scalar(const yaml_event_t& event) const {
    const yaml_scalar_style_t style = event.data.scalar.style;
    if ((style == YAML_LITERAL_SCALAR_STYLE || style == YAML_FOLDED_SCALAR_STYLE) && replacedTabs_ != nullptr &&
        replacedTabs_->within(event.start_mark.line, event.end_mark.line)) {
      throw TabsInBlockScalar{};
    }
    const std::string text = standIns_.restore(
        std::string_view(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length));
    if (event.data.scalar.tag != nullptr) return resolveTaggedScalar(textOf(event.data.scalar.tag), text);
    if (event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE) return resolvePlainScalar(text);
    YamlNode string;
    string.kind = YamlNode::Kind::String;
    string.text = text;
    return string;
  }

  std::size_t countNode() {
    if (++nodes_ > kNodeBudget) throw BudgetExceeded{};
    return 1;
  }

  static std::optional<std::string> anchorName(const yaml_char_t* anchor) {
    if (anchor == nullptr) return std::nullopt;
    return std::string(textOf(anchor));
  }

  void open(YamlNode::Kind kind, const yaml_char_t* anchor, const yaml_event_t& event) {
    Open frame;
    frame.nodesBefore = nodes_;
    countNode();
    frame.node.kind = kind;
    frame.anchor = anchorName(anchor);
    // Until its node is complete, an anchor's name refers to that node itself.
    if (frame.anchor) anchors_.insert_or_assign(*frame.anchor, std::nullopt);
    frame.start = event.start_mark;
    open_.push_back(std::move(frame));
  }

  void add(YamlNode node, const std::optional<std::string>& anchor, std::size_t nodeCount, const yaml_mark_t& start) {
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

  void expandAlias(const yaml_event_t& event) {
    const std::string name(textOf(event.data.alias.anchor));
    // The fault is the name, one column after the "*".
    yaml_mark_t at = event.start_mark;
    ++at.column;
    auto found = anchors_.find(name);
    if (found == anchors_.end() || !found->second) {
      throw Refused{positionOf(at) +
                    (found == anchors_.end() ? "undefined alias *" : "an alias inside its own anchor *") + name};
    }
    nodes_ += found->second->nodeCount;
    if (nodes_ > kNodeBudget) throw BudgetExceeded{};
    add(found->second->node, std::nullopt, 0, event.start_mark);
  }

  const LineBreakStandIns& standIns_;
  const SeparationTabs* replacedTabs_;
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

// Lines end at "\n", "\r\n" or a lone "\r", as the parser counts them.
std::size_t lineEnd(std::string_view text, std::size_t from) {
  const std::size_t end = text.find_first_of("\r\n", from);
  return end == std::string_view::npos ? text.size() : end;
}

std::size_t nextLine(std::string_view text, std::size_t end) {
  if (end == text.size()) return end;
  return end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
}

// The line and column (in characters) of a byte offset of the text.
std::pair<std::size_t, std::size_t> markAt(std::string_view text, std::size_t offset) {
  std::size_t line = 0;
  std::size_t start = 0;
  for (std::size_t end = lineEnd(text, 0); end < offset && end < text.size(); end = lineEnd(text, start)) {
    start = nextLine(text, end);
    ++line;
  }
  std::size_t column = 0;
  for (std::size_t pos = start; pos < offset && pos < text.size(); ++column) {
    if (!platform::decodeCodePoint(text, pos)) ++pos;
  }
  return {line, column};
}

// "line L:C: error: problem", then the line it is on and a caret under the
// column, as a compiler quotes the place of an error.
std::string diagnostic(std::string_view text, std::size_t line, std::size_t column, const std::string& problem) {
  std::size_t start = 0;
  for (std::size_t n = 0; n < line && start < text.size(); ++n) start = nextLine(text, lineEnd(text, start));
  const std::string_view quoted = text.substr(start, lineEnd(text, start) - start);
  return positionOf(line, column) + problem + "\n" + std::string(quoted) + "\n" + std::string(column, ' ') + "^";
}

// The parser's own description of why it stopped, placed in the text.
std::string describeParserError(std::string_view text, std::string_view hidden, const yaml_parser_t& parser) {
  std::string problem(parser.problem == nullptr ? "the YAML text could not be read" : parser.problem);
  if (parser.error == YAML_READER_ERROR) {
    const auto [line, column] = markAt(hidden, parser.problem_offset);
    return diagnostic(text, line, column, problem);
  }
  if (parser.context != nullptr) {
    problem += std::string(", ") + parser.context + " at line " + std::to_string(parser.context_mark.line + 1) + ":" +
               std::to_string(parser.context_mark.column + 1);
  }
  return diagnostic(text, parser.problem_mark.line, parser.problem_mark.column, problem);
}

// The parser checks the characters it reads, not the UTF-8 bytes that make
// them up, so ill-formed UTF-8 is refused before it is handed over.
std::optional<std::string> utf8Fault(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    if (!platform::decodeCodePoint(text, pos)) {
      const auto [line, column] = markAt(text, start);
      return positionOf(line, column) + "ill-formed UTF-8 at byte " + std::to_string(start);
    }
  }
  return std::nullopt;
}

// Builds the tree from the events of `parsed`: the hidden text, or that
// text with its separation tabs replaced (`replacedTabs`). Errors quote the
// original `text`, whose positions are the same.
YamlReadResult readEvents(std::string_view text, const std::string& parsed, const LineBreakStandIns& standIns,
                          const SeparationTabs* replacedTabs) {
  EventStream events(parsed);
  if (!events.ready()) return failed(YamlReadResult::Error::Other, "cannot create the YAML parser");

  TreeBuilder builder(standIns, replacedTabs);
  bool complete = false;
  try {
    while (const yaml_event_t* event = events.next()) complete = builder.take(*event) || complete;
  } catch (const BudgetExceeded&) {
    return failed(YamlReadResult::Error::Other,
                  "the YAML document expands to more than " + std::to_string(kNodeBudget) + " nodes");
  } catch (const SecondDocument&) {
    return failed(YamlReadResult::Error::Other, "expected a single document in the stream");
  } catch (const Refused& refused) {
    return failed(YamlReadResult::Error::Grammar, refused.text);
  } catch (const TabsInBlockScalar&) {
    return failed(YamlReadResult::Error::Other, "a block scalar spans a line whose tabs were replaced");
  }
  if (events.parser().error == YAML_MEMORY_ERROR) {
    return failed(YamlReadResult::Error::Other, "the YAML parser ran out of memory");
  }
  if (events.parser().error != YAML_NO_ERROR) {
    return failed(YamlReadResult::Error::Grammar, describeParserError(text, parsed, events.parser()));
  }
  YamlReadResult result;
  if (complete) result.root = builder.root();  // an empty stream is an empty document
  return result;
}

}  // namespace

YamlReadResult readYamlText(std::string_view text) {
  if (std::optional<std::string> fault = utf8Fault(text)) return failed(YamlReadResult::Error::Grammar, *fault);
  const LineBreakStandIns standIns(text);
  if (!standIns.available()) {
    return failed(YamlReadResult::Error::Other, "the YAML text holds too many private-use characters");
  }
  // The parser reads the text in place; it must outlive the stream.
  const std::string hidden = standIns.hide(text);
  // With separation tabs replaced the text reads as YAML 1.2 reads it, unless
  // it fails or a block scalar holds such a line: then the text as it stands
  // decides, so that the replacement only ever turns a refusal into the
  // YAML 1.2 reading.
  const SeparationTabs tabs(hidden);
  if (tabs.found()) {
    YamlReadResult result = readEvents(text, tabs.text(), standIns, &tabs);
    if (result.error == YamlReadResult::Error::None) return result;
  }
  return readEvents(text, hidden, standIns, nullptr);
}

}  // namespace brod::yaml
