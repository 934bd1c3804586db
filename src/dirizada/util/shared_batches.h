#pragma once
// SharedBatches: the batches of handles that keep alive what a map of
// addresses names, the latest first. Each update of such a map puts its
// own batch in front of the batches of the map it came from, which every
// map made from that one shares: the map's nodes hold addresses alone, so
// copying and freeing them touches none of the handles' counts.

#include <memory>
#include <utility>

namespace dirizada::util {

template <class Batch>
class SharedBatches {
 public:
  /// These batches with `batch` in front.
  SharedBatches with(std::shared_ptr<const Batch> batch) const {
    SharedBatches result;
    result.latest_ = std::make_shared<const Link>(Link{latest_, std::move(batch)});
    return result;
  }

 private:
  struct Link {
    std::shared_ptr<const Link> before;
    std::shared_ptr<const Batch> batch;
  };

  std::shared_ptr<const Link> latest_;
};

}  // namespace dirizada::util
