#include "flagwise/token_grouping.h"

#include <optional>
#include <unordered_map>
#include <utility>

#include "flagwise/util.h"
#include "platform/text.h"

namespace flagwise {
namespace {

bool isFlagReader(const ReaderPtr& reader) { return reader->kind() == ReaderKind::kFlag; }

const TokensReader::Simple* simpleReader(const ReaderPtr& reader) { return reader->simple(); }

using Entry = std::pair<ArgSig, ReaderPtr>;

// One grouping call. The keyed tables are built on first need, so a command
// line without short clusters never builds the short table.
class Grouper {
 public:
  Grouper(const std::vector<std::string>& tokens, const FlatArgSigs& argSigs, bool allowPositional, bool allowRepeats,
          bool allowLeftover, const NameMapper& nameMapper)
      : tokens_(tokens),
        argSigs_(argSigs),
        allowRepeats_(allowRepeats),
        allowLeftover_(allowLeftover),
        nameMapper_(nameMapper) {
    for (const Entry& entry : argSigs_) {
      if (simpleReader(entry.second) && (entry.first.positional || allowPositional)) positional_.push_back(&entry);
    }
  }

  Result<TokenGrouping> run() {
    std::size_t i = 0;
    while (i < tokens_.size()) {
      const std::string& token = tokens_[i];
      std::optional<std::size_t> next;
      if (token.size() >= 2 && token[0] == '-' && token[1] != '-') {
        next = shortCluster(i);
      } else if (!token.empty() && token[0] == '-' && token.find_first_not_of('-') != std::string::npos) {
        next = longOption(i);
      } else {
        next = positionalValue(i);
      }
      if (incomplete_) return Failure(Failure::MismatchedArguments{{}, {}, {}, incomplete_->first});
      if (!next) return complete(i);
      i = *next;
    }
    return complete(i);
  }

 private:
  void append(const ArgSig& sig, std::string value) { current_[sig].push_back(std::move(value)); }

  // Each step returns the index of the next token, or none when the token
  // at `i` cannot be placed; an incomplete option is noted in incomplete_.
  std::optional<std::size_t> positionalValue(std::size_t i) {
    for (const Entry* entry : positional_) {
      if (!current_.contains(entry->first)) {
        append(entry->first, tokens_[i]);
        return i + 1;
      }
    }
    return std::nullopt;
  }

  std::optional<std::size_t> longOption(std::size_t i) {
    const std::string& token = tokens_[i];
    const std::size_t eq = token.find('=');
    if (eq != std::string::npos) {
      // Only a value option takes a value after "="; a flag cannot.
      const Entry* entry = lookupLong(token.substr(0, eq));
      if (entry == nullptr || !simpleReader(entry->second)) return std::nullopt;
      append(entry->first, token.substr(eq + 1));
      return i + 1;
    }
    const Entry* entry = lookupLong(token);
    if (entry == nullptr) return std::nullopt;
    if (isFlagReader(entry->second)) {
      append(entry->first, "");
      return i + 1;
    }
    if (!simpleReader(entry->second)) return std::nullopt;
    if (i + 1 == tokens_.size()) {
      incomplete_ = entry;
      return std::nullopt;
    }
    append(entry->first, tokens_[i + 1]);
    return i + 2;
  }

  // The characters after the "-" are flags until one is a value option,
  // whose value is the rest of the token (one leading "=" dropped) or the
  // next token. An unknown character drops everything the cluster did.
  std::optional<std::size_t> shortCluster(std::size_t i) {
    const std::string& token = tokens_[i];
    std::vector<std::pair<const ArgSig*, std::string>> found;
    std::size_t next = i + 1;
    for (std::size_t pos = 1; pos < token.size();) {
      // Short names are single UTF-16 units, so a character outside the
      // BMP (or an ill-formed byte) is unknown.
      const std::optional<char32_t> c = platform::decodeCodePoint(token, pos);
      const Entry* entry = c && *c <= 0xFFFF ? lookupShort(static_cast<char16_t>(*c)) : nullptr;
      if (entry == nullptr) return std::nullopt;
      if (isFlagReader(entry->second)) {
        found.emplace_back(&entry->first, "");
        continue;
      }
      if (pos < token.size()) {
        found.emplace_back(&entry->first, token.substr(token[pos] == '=' ? pos + 1 : pos));
      } else if (next < tokens_.size()) {
        found.emplace_back(&entry->first, tokens_[next++]);
      } else {
        incomplete_ = entry;
        return std::nullopt;
      }
      break;
    }
    for (auto& [sig, value] : found) append(*sig, std::move(value));
    return next;
  }

  const Entry* lookupLong(const std::string& key) {
    if (!longMap_) {
      longMap_.emplace();
      const NameMapper mapsNothing = Util::nullNameMapper;
      for (const Entry& entry : argSigs_) {
        const bool eligible = isFlagReader(entry.second) || (simpleReader(entry.second) && !entry.first.positional);
        if (!eligible) continue;
        if (auto mapped = entry.first.mappedName(nameMapper_)) (*longMap_)["--" + *mapped] = &entry;
        if (auto own = entry.first.longName(mapsNothing)) (*longMap_)["--" + *own] = &entry;
      }
    }
    const auto found = longMap_->find(key);
    return found == longMap_->end() ? nullptr : found->second;
  }

  // Each short table is built from its own pairs, the later pair winning,
  // so when a flag and a value option share a letter the flag answers.
  const Entry* lookupShort(char16_t c) {
    if (!shortTables_) {
      shortTables_.emplace();
      for (const Entry& entry : argSigs_) {
        if (entry.first.positional || !entry.first.shortName) continue;
        shortTables_->any[*entry.first.shortName] = &entry;
        if (isFlagReader(entry.second)) shortTables_->flags[*entry.first.shortName] = &entry;
      }
    }
    for (const auto* table : {&shortTables_->flags, &shortTables_->any}) {
      if (const auto found = table->find(c); found != table->end()) return found->second;
    }
    return nullptr;
  }

  Result<TokenGrouping> complete(std::size_t firstRemaining) {
    std::vector<std::string> remaining(tokens_.begin() + static_cast<std::ptrdiff_t>(firstRemaining), tokens_.end());
    Failure::MismatchedArguments failure;
    for (const Entry& entry : argSigs_) {
      const auto found = current_.find(entry.first);
      const TokensReader::Simple* simple = simpleReader(entry.second);
      if (found == current_.end()) {
        if (simple && !simple->allowEmpty() && !entry.first.defaultFn) failure.missing.push_back(entry.first);
        continue;
      }
      const bool repeatable = allowRepeats_ || (simple && simple->alwaysRepeatable());
      const bool counts = isFlagReader(entry.second) || simple;
      if (found->second.size() < 2 || repeatable || !counts) continue;
      bool reported = false;
      for (const auto& duplicate : failure.duplicate) reported = reported || duplicate.first == entry.first;
      if (!reported) failure.duplicate.emplace_back(entry.first, found->second);
    }
    if (!allowLeftover_) failure.unknown = remaining;
    if (!failure.missing.empty() || !failure.unknown.empty() || !failure.duplicate.empty()) {
      return Failure(std::move(failure));
    }
    return Result<TokenGrouping>::Success{TokenGrouping{std::move(remaining), std::move(current_)}};
  }

  const std::vector<std::string>& tokens_;
  const FlatArgSigs& argSigs_;
  const bool allowRepeats_;
  const bool allowLeftover_;
  const NameMapper& nameMapper_;
  std::vector<const Entry*> positional_;
  std::optional<std::unordered_map<std::string, const Entry*>> longMap_;
  struct ShortTables {
    std::unordered_map<char16_t, const Entry*> flags;  // the flags among them
    std::unordered_map<char16_t, const Entry*> any;    // whatever the reader
  };
  std::optional<ShortTables> shortTables_;
  const Entry* incomplete_ = nullptr;
  GroupedTokens current_;
};

}  // namespace

Result<TokenGrouping> TokenGrouping::groupArgs(const std::vector<std::string>& flatArgs0, const FlatArgSigs& argSigs,
                                               bool allowPositional, bool allowRepeats, bool allowLeftover,
                                               const NameMapper& nameMapper) {
  return Grouper(flatArgs0, argSigs, allowPositional, allowRepeats, allowLeftover, nameMapper).run();
}

}  // namespace flagwise
