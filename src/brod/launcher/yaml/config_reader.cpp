/*
 * Turns one YAML text into a tree of YamlNode values with libfyaml. readYamlText collects the
 * library's messages in a string, loads the first document, has TreeBuilder copy it into nodes,
 * and then tries to load a second document, since the text may hold just one. Bad grammar and
 * exceeded limits come back as an error kind with a text in the result, not as exceptions.
 */
#include "brod/launcher/yaml/config_reader.h"

#include <libfyaml.h>

#include <memory>
#include <string>

#include "brod/launcher/yaml/core_schema.h"

namespace brod::launcher::yaml {
namespace {

// Aliases may point at large subtrees many times over; expansion stops here.
constexpr std::size_t kNodeBudget = 100000;

// Ends the whole build from any depth of the recursion: past the node budget, on an alias without
// a target, or when aliases nest too deeply. readYamlText catches it and answers Error::Other.
struct BudgetExceeded {};

struct ParserDeleter {
  void operator()(fy_parser* parser) const { fy_parser_destroy(parser); }
};
struct DiagDeleter {
  void operator()(fy_diag* diag) const { fy_diag_destroy(diag); }
};

// Copies a libfyaml tree recursively. The counters are never reset, so each document needs its own
// builder.
class TreeBuilder {
 public:
  YamlNode build(fy_node* node) {
    // Counted on each visit, not once per node in the text: every use of an alias to a sequence of
    // 10 scalars costs 12, for the alias, the sequence and its items.
    if (++nodes_ > kNodeBudget) throw BudgetExceeded{};
    if (node == nullptr) return YamlNode{};
    if (fy_node_is_alias(node)) {
      fy_node* target = fy_node_resolve_alias(node);
      // The depth counts aliases being resolved inside one another, so the 65th nested one throws.
      // This also ends an alias that leads back into its own anchor, which would otherwise recurse
      // on.
      if (target == nullptr || ++aliasDepth_ > kMaxAliasDepth) throw BudgetExceeded{};
      YamlNode resolved = build(target);
      --aliasDepth_;
      return resolved;
    }
    switch (fy_node_get_type(node)) {
      case FYNT_SEQUENCE: {
        YamlNode sequence;
        sequence.kind = YamlNode::Kind::Sequence;
        void* cursor = nullptr;
        // The cursor must start as null; the iteration then keeps its place in it and returns null
        // after the last item.
        while (fy_node* item = fy_node_sequence_iterate(node, &cursor)) {
          sequence.items.push_back(build(item));
        }
        return sequence;
      }
      case FYNT_MAPPING: {
        YamlNode mapping;
        mapping.kind = YamlNode::Kind::Mapping;
        void* cursor = nullptr;
        while (fy_node_pair* pair = fy_node_mapping_iterate(node, &cursor)) {
          YamlNode key = build(fy_node_pair_key(pair));
          YamlNode value = build(fy_node_pair_value(pair));
          mapping.entries.push_back(YamlEntry{std::move(key), std::move(value)});
        }
        return mapping;
      }
      default:
        return scalar(node);
    }
  }

 private:
  static constexpr int kMaxAliasDepth = 64;

  // An explicit tag decides first, then the style. An untagged plain 12 goes through the plain
  // scalar rules, while a quoted "12" or a block scalar stays a string whatever it looks like.
  static YamlNode scalar(fy_node* node) {
    std::size_t length = 0;
    const char* data = fy_node_get_scalar(node, &length);
    std::string_view text(data == nullptr ? "" : data, data == nullptr ? 0 : length);
    std::size_t tagLength = 0;
    const char* tag = fy_node_get_tag(node, &tagLength);
    if (tag != nullptr) return resolveTaggedScalar(std::string_view(tag, tagLength), text);
    if (fy_node_get_style(node) == FYNS_PLAIN) return resolvePlainScalar(text);
    YamlNode string;
    string.kind = YamlNode::Kind::String;
    string.text = std::string(text);
    return string;
  }

  std::size_t nodes_ = 0;
  int aliasDepth_ = 0;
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

}  // namespace

YamlReadResult readYamlText(std::string_view text) {
  std::string diagnostics;
  fy_diag_cfg diagConfig;
  fy_diag_cfg_default(&diagConfig);
  // Without a stream the messages go to output_fn, which appends them to the string behind `user`.
  // That string is declared before the diagnostics object so that it outlives it.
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
  // Declared after `diag`, so the parser, which uses it, is destroyed first.
  std::unique_ptr<fy_parser, ParserDeleter> parser(fy_parser_create(&config));
  if (!parser) return failed(YamlReadResult::Error::Other, "cannot create the YAML parser");
  auto grammarFailure = [&] { return failed(YamlReadResult::Error::Grammar, describeDiagnostics(diagnostics)); };
  // libfyaml reads the buffer in place; it must outlive the parser.
  std::string source(text);
  if (fy_parser_set_string(parser.get(), source.data(), source.size()) != 0) return grammarFailure();

  fy_document* document = fy_parse_load_document(parser.get());
  // A null document means either an error or the end of the stream; only the diagnostics tell them
  // apart.
  if (document == nullptr) {
    if (fy_diag_got_error(diag.get())) return grammarFailure();
    return YamlReadResult{};  // an empty stream is an empty document
  }
  YamlReadResult result;
  try {
    result.root = TreeBuilder().build(fy_document_root(document));
  } catch (const BudgetExceeded&) {
    fy_parse_document_destroy(parser.get(), document);
    return failed(YamlReadResult::Error::Other,
                  "the YAML document expands to more than " + std::to_string(kNodeBudget) + " nodes");
  }
  fy_parse_document_destroy(parser.get(), document);

  // Loading once more finds a second document and also brings out grammar errors that lie behind
  // the first one, which the check below reports.
  fy_document* second = fy_parse_load_document(parser.get());
  if (second != nullptr) {
    fy_parse_document_destroy(parser.get(), second);
    return failed(YamlReadResult::Error::Other, "expected a single document in the stream");
  }
  if (fy_diag_got_error(diag.get())) return grammarFailure();
  return result;
}

}  // namespace brod::launcher::yaml
