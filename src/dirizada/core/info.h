#pragma once
// The descriptive metadata of a project that resolution never reads: a
// description, home page, developers, publication date, source control and
// licences. Texts stay exactly as the metadata wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dirizada/util/date_time.h"

namespace dirizada::core {

struct Info {
  struct Developer {
    std::string id;
    std::string name;
    std::string url;

    /// "Developer(dev1, First Developer, dev1-page)".
    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const Developer&) const = default;
  };

  struct License {
    std::string name;
    std::optional<std::string> url;
    std::optional<std::string> distribution;
    std::optional<std::string> comments;

    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const License&) const = default;
  };

  struct Scm {
    std::optional<std::string> url;
    std::optional<std::string> connection;
    std::optional<std::string> developerConnection;

    std::string toString() const;
    std::int32_t hash() const;
    bool operator==(const Scm&) const = default;
  };

  /// A licence as (name, optional URL).
  using LicensePair = std::pair<std::string, std::optional<std::string>>;

  std::string description;
  std::string homePage;
  std::vector<Developer> developers;
  std::optional<util::DateTime> publication;
  std::optional<Scm> scm;
  std::vector<License> licenseInfo;

  static const Info& empty();
  /// Licences from (name, URL) pairs, each with no distribution and no comments.
  static Info apply(std::string description, std::string homePage, const std::vector<LicensePair>& licenses,
                    std::vector<Developer> developers, std::optional<util::DateTime> publication,
                    std::optional<Scm> scm);

  /// "Info(description, homePage, List(...), None, None, List(...))".
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const Info&) const = default;
};

}  // namespace dirizada::core
