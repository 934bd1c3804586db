#include "dirizada/version/version.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "dirizada/containers/intern_map.h"
#include "platform/hash.h"
#include "platform/once.h"

namespace dirizada::version {

struct Version::State {
  explicit State(std::string text) : repr(std::move(text)) {}
  std::string repr;
  mutable platform::OnceFlag itemsOnce;
  mutable std::vector<Item> items;
  // The text's hash once computed (see platform::cachedTextHash).
  mutable std::atomic<std::size_t> hash{0};
};

namespace {

const Version::Item kFiller = Version::Number{0};

bool isNumericLike(const Version::Item& item) {
  return item.isNumeric() || item.is<Version::Min>() || item.is<Version::Max>();
}

// An item list read without its build metadata and with `pad` filler zeros
// inserted right after its leading numeric run, without copying the list.
class PaddedItems {
 public:
  explicit PaddedItems(std::span<const Version::Item> items) {
    std::size_t end = items.size();
    while (end > 0 && items[end - 1].is<Version::BuildMetadata>()) --end;
    items_ = items.first(end);
    // Tokenised lists only ever end with build metadata; other lists are
    // filtered into a copy.
    if (std::any_of(items_.begin(), items_.end(),
                    [](const auto& item) { return item.template is<Version::BuildMetadata>(); })) {
      std::copy_if(items_.begin(), items_.end(), std::back_inserter(filtered_),
                   [](const auto& item) { return !item.template is<Version::BuildMetadata>(); });
      items_ = filtered_;
    }
    run_ = static_cast<std::size_t>(std::find_if_not(items_.begin(), items_.end(), isNumericLike) - items_.begin());
  }

  PaddedItems(const PaddedItems&) = delete;
  PaddedItems& operator=(const PaddedItems&) = delete;

  std::size_t run() const { return run_; }
  void padTo(std::size_t run) { pad_ = run - run_; }
  std::size_t size() const { return items_.size() + pad_; }
  const Version::Item& operator[](std::size_t i) const {
    if (i < run_) return items_[i];
    if (i < run_ + pad_) return kFiller;
    return items_[i - pad_];
  }

  // The sign of the first non-empty item from `i` on against an absent item.
  int restAgainstEmpty(std::size_t i) const {
    for (; i < size(); ++i) {
      if (!(*this)[i].isEmpty()) return (*this)[i].compareToEmpty();
    }
    return 0;
  }

 private:
  std::span<const Version::Item> items_;
  std::vector<Version::Item> filtered_;
  std::size_t run_ = 0;
  std::size_t pad_ = 0;
};

}  // namespace

Version::Version(std::string repr) : state_(interned(std::move(repr))) {}

std::shared_ptr<const Version::State> Version::interned(std::string repr) {
  // A build states few version texts, each in many places: equal texts
  // share one state, so a version is tokenised and hashed once however
  // many projects name it, and reading it touches memory others keep warm.
  static auto* states = new containers::InternMap<State>();
  const std::size_t hash = std::hash<std::string>{}(repr);
  return states->findOrAdd(
      hash, [&](const State& live) { return live.repr == repr; },
      [&] {
        auto state = std::make_shared<State>(std::move(repr));
        state->hash.store(hash, std::memory_order_relaxed);
        return std::shared_ptr<const State>(std::move(state));
      });
}

const std::string& Version::repr() const { return state_->repr; }

const std::vector<Version::Item>& Version::items() const {
  platform::callOnce(state_->itemsOnce, [this] { state_->items = itemsOf(state_->repr); });
  return state_->items;
}

std::vector<Version::Item> Version::itemsOf(std::string_view text) {
  Tokenizer::Result tokens = Tokenizer::apply(text);
  std::vector<Item> items;
  items.reserve(1 + tokens.rest.size());
  items.push_back(std::move(tokens.first));
  for (auto& [separator, item] : tokens.rest) items.push_back(std::move(item));
  return items;
}

int Version::listCompare(std::span<const Item> first, std::span<const Item> second) {
  PaddedItems a(first), b(second);
  const std::size_t run = std::max(a.run(), b.run());
  a.padTo(run);
  b.padTo(run);
  for (std::size_t i = 0;; ++i) {
    const bool aDone = i >= a.size(), bDone = i >= b.size();
    if (aDone && bDone) return 0;
    if (aDone) return -b.restAgainstEmpty(i);
    if (bDone) return a.restAgainstEmpty(i);
    if (const int result = a[i].compare(b[i]); result != 0) return result;
  }
}

// Equal texts cut into equal items, so they order as equal without being
// tokenised; a resolution compares the same few texts again and again.
int Version::compare(const Version& other) const {
  if (*this == other) return 0;
  return listCompare(items(), other.items());
}

bool Version::isEmpty() const {
  const std::vector<Item>& all = items();
  return std::all_of(all.begin(), all.end(), [](const Item& item) { return item.isEmpty(); });
}

std::string Version::toString() const { return "Version(" + state_->repr + ")"; }

std::size_t Version::hash() const { return platform::cachedTextHash(state_->hash, state_->repr); }

bool Version::operator==(const Version& other) const {
  return state_ == other.state_ || state_->repr == other.state_->repr;
}

}  // namespace dirizada::version
