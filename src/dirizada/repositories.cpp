/*
 * Joins a host, a fixed path and one short argument into a repository address, by plain text.
 * Maven repositories go through mavenAt, which hands the finished root to the Maven factory. Ivy
 * ones build a prefix that ends in "/" and go through ivyUnder, which sets it before the default
 * Ivy pattern. The functions share no state and need no order of calls.
 */
#include "dirizada/repositories.h"

#include <string>

namespace dirizada {
namespace {

// The hosts have no trailing "/" because each path joined to them starts with one.
constexpr std::string_view kApacheHost = "https://repository.apache.org";
constexpr std::string_view kBintrayHost = "https://dl.bintray.com";
constexpr std::string_view kCentralHost = "https://central.sonatype.com";
constexpr std::string_view kSbtHost = "https://repo.scala-sbt.org";
constexpr std::string_view kSonatypeHost = "https://oss.sonatype.org";
constexpr std::string_view kSonatypeS01Host = "https://s01.oss.sonatype.org";
constexpr std::string_view kTypesafeHost = "https://repo.typesafe.com";

// No separator goes between path and argument: after "/content/repositories/" the name "releases"
// is a segment of its own, after "/scalasbt/maven-" it completes the segment "maven-releases".
std::shared_ptr<const maven::MavenRepository> mavenAt(std::string_view host, std::string_view path,
                                                      std::string_view argument) {
  return maven::MavenRepository::apply(std::string(host) + std::string(path) + std::string(argument));
}

}  // namespace

std::shared_ptr<const maven::MavenRepository> Repositories::central() {
  return maven::MavenRepository::apply("https://repo1.maven.org/maven2");
}

std::shared_ptr<const ivy::IvyRepository> Repositories::ivyUnder(std::string prefix) {
  return ivy::IvyRepository::apply({.pattern = ivy::Pattern::defaultPattern().addPrefix(std::move(prefix))});
}

std::shared_ptr<const maven::MavenRepository> Repositories::apache(std::string_view name) {
  return mavenAt(kApacheHost, "/content/repositories/", name);
}

std::shared_ptr<const maven::MavenRepository> Repositories::bintray(std::string_view identifier) {
  return mavenAt(kBintrayHost, "/", identifier);
}

std::shared_ptr<const ivy::IvyRepository> Repositories::bintrayIvy(std::string_view identifier) {
  // The "/" added below would otherwise double: "owner/repo/" and "owner/repo" both give a prefix
  // ending in "/owner/repo/".
  if (identifier.ends_with('/')) identifier.remove_suffix(1);
  return ivyUnder(std::string(kBintrayHost) + "/" + std::string(identifier) + "/");
}

std::shared_ptr<const maven::MavenRepository> Repositories::centralRepository(std::string_view name) {
  return mavenAt(kCentralHost, "/repository/", name);
}

std::shared_ptr<const maven::MavenRepository> Repositories::sbtMaven(std::string_view identifier) {
  return mavenAt(kSbtHost, "/scalasbt/maven-", identifier);
}

std::shared_ptr<const ivy::IvyRepository> Repositories::sbtPlugin(std::string_view identifier) {
  return ivyUnder(std::string(kSbtHost) + "/scalasbt/sbt-plugin-" + std::string(identifier) + "/");
}

std::shared_ptr<const maven::MavenRepository> Repositories::sonatype(std::string_view name) {
  return mavenAt(kSonatypeHost, "/content/repositories/", name);
}

std::shared_ptr<const maven::MavenRepository> Repositories::sonatypeS01(std::string_view name) {
  return mavenAt(kSonatypeS01Host, "/content/repositories/", name);
}

std::shared_ptr<const maven::MavenRepository> Repositories::typesafe(std::string_view identifier) {
  return mavenAt(kTypesafeHost, "/typesafe/", identifier);
}

std::shared_ptr<const ivy::IvyRepository> Repositories::typesafeIvy(std::string_view identifier) {
  // The identifier completes the last segment: "releases" gives "/typesafe/ivy-releases/". No
  // slash is dropped here, unlike in bintrayIvy.
  return ivyUnder(std::string(kTypesafeHost) + "/typesafe/ivy-" + std::string(identifier) + "/");
}

}  // namespace dirizada
