#pragma once
// Modules published into a Maven repository directory built by a test, and
// the JVM index module, whose jar holds the short index of one platform.

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_tool.h"
#include "support/temp_dir.h"

namespace testing_support {

/// Writes the POM of a module, `elements` following its coordinates; the
/// directory of the module's version, where its files go.
inline std::filesystem::path writePom(const std::filesystem::path& repository, const std::string& organization,
                                      const std::string& name, const std::string& version,
                                      const std::string& elements) {
  std::string folder = organization;
  for (char& c : folder) c = c == '.' ? '/' : c;
  std::filesystem::path directory = repository / folder / name / version;
  std::filesystem::create_directories(directory);
  std::ofstream(directory / (name + "-" + version + ".pom"), std::ios::binary | std::ios::trunc)
      << "<project><modelVersion>4.0.0</modelVersion><groupId>" << organization << "</groupId><artifactId>" << name
      << "</artifactId><version>" << version << "</version>" << elements << "</project>";
  return directory;
}

/// Writes the module's POM (packaging jar, with the given <dependency>
/// elements) and copies `jar` beside it as the module's jar.
inline void publishMavenModule(const std::filesystem::path& repository, const std::string& organization,
                               const std::string& name, const std::string& version, const std::filesystem::path& jar,
                               const std::string& dependencies = "") {
  const std::filesystem::path directory =
      writePom(repository, organization, name, version,
               "<packaging>jar</packaging><dependencies>" + dependencies + "</dependencies>");
  std::filesystem::copy_file(jar, directory / (name + "-" + version + ".jar"),
                             std::filesystem::copy_options::overwrite_existing);
}

/// Publishes "index-OS-CPU" of the JVM index organisation at `version`: a jar
/// whose one entry is the platform's short index `json`.
inline void publishJvmIndex(const std::filesystem::path& repository, const std::string& os,
                            const std::string& architecture, const std::string& version, const std::string& json) {
  TempDir work;
  work.write("jar/dirizada/jvm/indices/v1/" + os + "-" + architecture + ".json", json);
  runTool({"zip", "-qr", (work / "index.jar").string(), "dirizada"}, work / "jar");
  publishMavenModule(repository, "io.github.dirizada.jvm", "index-" + os + "-" + architecture, version,
                     work / "index.jar");
}

}  // namespace testing_support
