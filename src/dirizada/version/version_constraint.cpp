#include "dirizada/version/version_constraint.h"

#include <atomic>

#include "dirizada/containers/intern_map.h"
#include "dirizada/version/version_parse.h"
#include "platform/hash.h"
#include "platform/once.h"

namespace dirizada::version {

struct VersionConstraint::Parts {
  VersionInterval interval;
  std::optional<Version> preferred;
  std::optional<Latest> latest;
  bool operator==(const Parts&) const = default;
};

struct VersionConstraint::State {
  std::string text;
  // The text's hash once computed, 0 before: interned dependencies and the
  // cache keys of a resolution hash their constraints again and again. It
  // sits next to the text and the reference counts, so that hashing a key
  // reads no line that copying or comparing it does not read already.
  mutable std::atomic<std::size_t> hash{0};
  std::optional<Parts> eagerParts;  // present exactly for the eager kind

  // Filled in once, on first use, by whichever handle asks first.
  mutable platform::OnceFlag parseOnce;  // lazy kind: fills `parsed` from `text`
  mutable std::optional<VersionConstraint> parsed;
  mutable std::atomic<bool> isParsed{false};

  mutable platform::OnceFlag keyOnce;
  mutable std::optional<Version> compareKey;
};

namespace {

template <typename T, typename Show>
std::string optionalText(const std::optional<T>& value, Show show) {
  return value ? "Some(" + std::string(show(*value)) + ")" : "None";
}

std::string partsText(const VersionInterval& interval, const std::optional<Version>& preferred,
                      const std::optional<Latest>& latest) {
  return interval.toString() + ", " + optionalText(preferred, [](const Version& v) { return v.toString(); }) + ", " +
         optionalText(latest, [](const Latest& l) { return l.toString(); });
}

}  // namespace

VersionConstraint::VersionConstraint(std::shared_ptr<const State> state) : state_(std::move(state)) {}

VersionConstraint VersionConstraint::apply(std::string text) {
  auto state = std::make_shared<State>();
  state->text = std::move(text);
  return VersionConstraint(std::move(state));
}

VersionConstraint VersionConstraint::eager(std::string text, VersionInterval interval, std::optional<Version> preferred,
                                           std::optional<Latest> latest) {
  auto state = std::make_shared<State>();
  state->text = std::move(text);
  state->eagerParts = Parts{std::move(interval), std::move(preferred), latest};
  return VersionConstraint(std::move(state));
}

const VersionInterval& VersionConstraint::emptyInterval() {
  static const VersionInterval instance{std::nullopt, Version(""), false, false};
  return instance;
}

const VersionConstraint& VersionConstraint::empty() {
  static const VersionConstraint instance = eager("", emptyInterval(), std::nullopt, std::nullopt);
  return instance;
}

VersionConstraint VersionConstraint::fromVersion(const Version& version) {
  if (version.repr().empty()) return empty();
  return interned(version.repr(), Parts{VersionInterval::unbounded(), version, std::nullopt});
}

VersionConstraint VersionConstraint::fromPreferred(std::string text, Version version) {
  if (text.empty()) return empty();
  return eager(std::move(text), VersionInterval::unbounded(), std::move(version), std::nullopt);
}

VersionConstraint VersionConstraint::fromInterval(std::string text, VersionInterval interval) {
  return eager(std::move(text), std::move(interval), std::nullopt, std::nullopt);
}

VersionConstraint VersionConstraint::fromLatest(std::string text, Latest latest) {
  return eager(std::move(text), VersionInterval::unbounded(), std::nullopt, latest);
}

VersionConstraint VersionConstraint::from(VersionInterval interval, std::optional<Version> preferred,
                                          std::optional<Latest> latest) {
  std::string text = generateString(interval, preferred, latest);
  return interned(std::move(text), Parts{std::move(interval), std::move(preferred), latest});
}

VersionConstraint VersionConstraint::interned(std::string text, Parts parts) {
  // Every project makes its parent's key from the parent's version, and
  // every module's dependencies merge into a constraint of their own, yet
  // a build states few versions: equal constraints share one instance,
  // which also keeps them hashed once. Never destroyed, like the parses.
  static auto* made = new containers::InternMap<State>();
  const std::size_t hash = std::hash<std::string>{}(text);
  return VersionConstraint(made->findOrAdd(
      hash, [&](const State& live) { return live.text == text && live.eagerParts == parts; },
      [&] {
        auto state = std::make_shared<State>();
        state->text = std::move(text);
        state->eagerParts = std::move(parts);
        state->hash.store(hash, std::memory_order_relaxed);
        return std::shared_ptr<const State>(std::move(state));
      }));
}

std::string VersionConstraint::generateString(const VersionInterval& interval, const std::optional<Version>& preferred,
                                              const std::optional<Latest>& latest) {
  if (!preferred && !latest) return interval == emptyInterval() ? "" : interval.repr();
  std::string suffix = preferred ? preferred->repr() : "";
  if (preferred && latest) suffix += ';';
  if (latest) suffix += latest->asString();
  if (interval == VersionInterval::unbounded()) return suffix;
  return interval.repr() + "&" + suffix;
}

bool VersionConstraint::isLazy() const { return !state_->eagerParts; }

const std::string& VersionConstraint::asString() const { return state_->text; }

const VersionConstraint::Parts& VersionConstraint::parts() const {
  if (state_->eagerParts) return *state_->eagerParts;
  platform::callOnce(state_->parseOnce, [this] {
    state_->parsed = sharedParse();
    state_->isParsed.store(true, std::memory_order_release);
  });
  return *state_->parsed->state_->eagerParts;
}

VersionConstraint VersionConstraint::sharedParse() const {
  // A resolution makes the same few texts ("1.0") afresh for every project
  // that states them, and parsing each costs far more than finding the
  // parse of its text. The parses are interned by text, so a parse lives as
  // long as a constraint holds it. Never destroyed: constraints held by
  // other statics may parse after it.
  static auto* parses = new containers::InternMap<State>();
  const std::string& text = state_->text;
  return VersionConstraint(parses->findOrAdd(
      hash(), [&](const State& parse) { return parse.text == text; },
      [&] { return VersionParse::eagerVersionConstraint(text).state_; }));
}

const VersionInterval& VersionConstraint::interval() const { return parts().interval; }

const std::optional<Version>& VersionConstraint::preferred() const { return parts().preferred; }

const std::optional<Latest>& VersionConstraint::latest() const { return parts().latest; }

VersionConstraint VersionConstraint::parsed() const {
  if (state_->eagerParts) return *this;
  parts();
  return *state_->parsed;
}

bool VersionConstraint::isValid() const {
  const VersionInterval& range = interval();
  if (!range.isValid()) return false;
  if (!preferred()) return true;
  const Version& version = *preferred();
  if (range.contains(version) || !range.to) return true;
  // A preferred version below the range leaves the constraint usable; one
  // above it does not.
  const int c = version.compare(*range.to);
  return c < 0 || (c == 0 && range.toIncluded);
}

std::string VersionConstraint::generateString() const { return generateString(interval(), preferred(), latest()); }

const Version& VersionConstraint::compareKey() const {
  platform::callOnce(state_->keyOnce, [this] {
    if (preferred()) {
      state_->compareKey = *preferred();
    } else if (interval().from) {
      state_->compareKey = *interval().from;
    } else {
      state_->compareKey = Version("");
    }
  });
  return *state_->compareKey;
}

int VersionConstraint::compare(const VersionConstraint& other) const {
  return compareKey().compare(other.compareKey());
}

std::string VersionConstraint::toString() const {
  if (const auto& eagerParts = state_->eagerParts) {
    return "VersionConstraint.Eager(" + state_->text + ", " +
           partsText(eagerParts->interval, eagerParts->preferred, eagerParts->latest) + ")";
  }
  if (!state_->isParsed.load(std::memory_order_acquire))
    return "VersionConstraint.Lazy(" + state_->text + ", [unparsed])";
  const Parts& parsedParts = *state_->parsed->state_->eagerParts;
  return "VersionConstraint.Lazy(" + state_->text + ", " +
         partsText(parsedParts.interval, parsedParts.preferred, parsedParts.latest) + ")";
}

std::size_t VersionConstraint::hash() const { return platform::cachedTextHash(state_->hash, state_->text); }

bool VersionConstraint::operator==(const VersionConstraint& other) const {
  return state_ == other.state_ || state_->text == other.state_->text;
}

}  // namespace dirizada::version
