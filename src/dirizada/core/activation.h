#pragma once
// When a POM profile applies: conditions on properties, on the operating
// system and on the JDK version. Deciding is a pure function of the
// condition and of a description of the running environment handed in by the
// caller; nothing here reads the process environment itself.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "dirizada/version/version.h"
#include "dirizada/version/version_interval.h"
#include "platform/once.h"

namespace platform {
class Properties;
}

namespace dirizada::core {

class Activation {
 public:
  /// An operating system, either as a profile's condition (texts as written)
  /// or as the description of the running system. Conditions compare only the
  /// lower-cased ("normalized") forms, which each instance computes once.
  class Os {
   public:
    Os(std::optional<std::string> arch, std::set<std::string> families, std::optional<std::string> name,
       std::optional<std::string> version);

    static const Os& empty();
    /// "windows", "os/2", "netware", "mac", "os/400", "openvms".
    static const std::set<std::string>& standardFamilies();
    /// The standard families and "dos", "tandem", "unix", "win9x", "z/os".
    static const std::set<std::string>& knownFamilies();
    /// The running system as "os.name", "os.arch", "os.version" and "path.separator" describe it.
    static Os fromProperties(const std::map<std::string, std::string>& properties);
    static Os fromProperties(const platform::Properties& properties);
    /// The families of a system with this name and path separator, by substring tests on the name.
    static std::set<std::string> families(std::string_view name, std::string_view pathSeparator);

    const std::optional<std::string>& arch() const { return arch_; }
    const std::set<std::string>& families() const { return families_; }
    const std::optional<std::string>& name() const { return name_; }
    const std::optional<std::string>& version() const { return version_; }

    /// Lower-cased, with "x86-64" spelled "x86_64".
    const std::optional<std::string>& archNormalized() const { return normalized().arch; }
    const std::set<std::string>& familiesNormalized() const { return normalized().families; }
    const std::optional<std::string>& nameNormalized() const { return normalized().name; }
    const std::optional<std::string>& versionNormalized() const { return normalized().version; }

    bool isEmpty() const;
    /// True without an arch condition, or when `currentArch` equals it.
    bool archMatch(const std::optional<std::string>& currentArch) const;
    /// Whether this condition holds for the system `current` describes.
    bool isActive(const Os& current) const;

    /// "Os(Some(amd64), Set(unix), Some(linux), None)".
    std::string toString() const;
    std::int32_t hash() const;
    /// By the fields as written, not their normalized forms.
    bool operator==(const Os& other) const;

   private:
    struct Normalized {
      std::optional<std::string> arch;
      std::set<std::string> families;
      std::optional<std::string> name;
      std::optional<std::string> version;
    };
    struct Cache {
      platform::OnceFlag once;
      Normalized value;
    };
    const Normalized& normalized() const;

    std::optional<std::string> arch_;
    std::set<std::string> families_;
    std::optional<std::string> name_;
    std::optional<std::string> version_;
    std::shared_ptr<Cache> cache_;
  };

  /// A property that must be set (no value), set to a value, or, written
  /// with a leading "!", unset or set to something else.
  using PropertyCondition = std::pair<std::string, std::optional<std::string>>;
  /// A JDK version range, or a list of accepted version prefixes.
  using Jdk = std::variant<version::VersionInterval, std::vector<version::Version>>;

  Activation(std::vector<PropertyCondition> properties, Os os, std::optional<Jdk> jdk);

  /// No conditions at all: such an activation never activates its profile.
  static const Activation& empty();

  const std::vector<PropertyCondition>& properties() const { return properties_; }
  const Os& os() const { return os_; }
  const std::optional<Jdk>& jdk() const { return jdk_; }

  bool isEmpty() const;
  /// Whether every condition holds; false for an empty activation.
  bool isActive(const std::map<std::string, std::string>& currentProperties, const Os& currentOs,
                const std::optional<version::Version>& currentJdkVersion) const;

  /// "Activation(List((debug,None)), Os(None, Set(), None, None), None)"; a
  /// JDK range shows as Left(...), a version list as Right(List(...)).
  std::string toString() const;
  std::int32_t hash() const;
  bool operator==(const Activation&) const = default;

 private:
  std::vector<PropertyCondition> properties_;
  Os os_;
  std::optional<Jdk> jdk_;
};

}  // namespace dirizada::core
