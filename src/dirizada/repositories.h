#pragma once
// Repositories on well-known public hosts, built from one short argument: a
// repository name on the host, an owner/repository identifier or a channel
// suffix. The argument goes into the URL as it is.

#include <memory>
#include <string_view>

#include "dirizada/ivy/ivy_repository.h"
#include "dirizada/maven/maven_repository.h"

namespace dirizada {

struct Repositories {
  /// Maven Central.
  static std::shared_ptr<const maven::MavenRepository> central();
  static std::shared_ptr<const maven::MavenRepository> apache(std::string_view name);
  static std::shared_ptr<const maven::MavenRepository> bintray(std::string_view identifier);
  /// One trailing "/" of the identifier is dropped.
  static std::shared_ptr<const ivy::IvyRepository> bintrayIvy(std::string_view identifier);
  static std::shared_ptr<const maven::MavenRepository> centralRepository(std::string_view name);
  static std::shared_ptr<const maven::MavenRepository> sbtMaven(std::string_view identifier);
  static std::shared_ptr<const ivy::IvyRepository> sbtPlugin(std::string_view identifier);
  static std::shared_ptr<const maven::MavenRepository> sonatype(std::string_view name);
  static std::shared_ptr<const maven::MavenRepository> sonatypeS01(std::string_view name);
  static std::shared_ptr<const maven::MavenRepository> typesafe(std::string_view identifier);
  static std::shared_ptr<const ivy::IvyRepository> typesafeIvy(std::string_view identifier);

  /// The default Ivy layout behind a URL prefix, with the flags every
  /// public Ivy repository has.
  static std::shared_ptr<const ivy::IvyRepository> ivyUnder(std::string prefix);
};

}  // namespace dirizada
