/*
 * Checks that FileWriter creates, truncates or appends as its mode says, and that it refuses links
 * and folders with an IoFailure naming the path.
 */
#include "platform/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/failure.h"
#include "platform/fs.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileWriter, TruncatesOrAppendsAndCreatesWhatIsMissing) {
  testing_support::TempDir dir;
  const struct {
    const char* name;
    std::optional<std::string> before;
    FileWriter::Mode mode;
    std::string after;
  } cases[] = {
      {"new, truncating", std::nullopt, FileWriter::Mode::Truncate, "new"},
      {"new, appending", std::nullopt, FileWriter::Mode::Append, "new"},
      {"old, truncating", "old bytes", FileWriter::Mode::Truncate, "new"},
      {"old, appending", "old bytes", FileWriter::Mode::Append, "old bytesnew"},
  };
  for (const auto& c : cases) {
    // The case name is also the file name, so no case sees another's content.
    const fs::path file = dir / c.name;
    // Without earlier content the file is left absent, and the writer has to create it.
    if (c.before) writeFile(file, *c.before);
    FileWriter writer(file, c.mode);
    writer.write("new");
    writer.close();
    // Closing a second time must do no harm.
    writer.close();
    EXPECT_EQ(readFile(file), c.after) << c.name;
  }
}

TEST(FileWriter, RefusesALinkOrWhatIsNoFileAndNamesThePath) {
  testing_support::TempDir dir;
  writeFile(dir / "target", "kept");
  fs::create_directory(dir / "folder");
  // The error_code overload records a failure instead of throwing, so a system that denies links
  // skips only that case.
  std::error_code noLinks;
  fs::create_symlink(dir / "target", dir / "link", noLinks);
  const struct {
    const char* name;
    std::string refusal;
  } cases[] = {
      {"link", "Refusing to follow a symbolic link: " + (dir / "link").string()},
      {"folder", (dir / "folder").string()},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) == "link" && noLinks) continue;  // no right to make links here
    for (FileWriter::Mode mode : {FileWriter::Mode::Truncate, FileWriter::Mode::Append}) {
      try {
        FileWriter writer(dir / c.name, mode);
        // Unlike FAIL, this does not return from the test, so the other mode and the remaining
        // cases still run.
        ADD_FAILURE() << "opened " << c.name;
      } catch (const IoFailure& failure) {
        // For the folder only its path is required, so the rest of the wording is free to differ.
        EXPECT_NE(failure.message().value_or("").find(c.refusal), std::string::npos) << failure.toString();
      }
    }
  }
  // A truncating open that followed the link would have emptied the target even before a write.
  EXPECT_EQ(readFile(dir / "target"), "kept");
}

}  // namespace
}  // namespace platform
