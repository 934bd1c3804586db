// Downloads through the loopback server with the refresh logger drawing on a
// real pseudo-terminal, and the plain lines wherever ANSI output is off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "dirizada/cache/loggers/refresh_display.h"
#include "platform/process.h"
#include "progress_files.h"
#include "support/pseudo_terminal.h"
#include "support/temp_dir.h"

namespace dirizada::cache::loggers {
namespace {

using namespace std::chrono_literals;
using testing_support::PseudoTerminal;

const std::string kEsc = "\x1b";

std::string statusLine(const std::string& status) { return kEsc + "[2K  " + status + "\r\n"; }

// The frames one file's download can give (the terminal turns "\n" into
// "\r\n"). With the clock fixed, no rate shows; how far the body had come
// when a tick caught it depends on timing, the finished frame always comes.
struct FileFrames {
  std::regex running;
  std::string finished;
};

std::string regexQuoted(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

FileFrames framesOf(const std::string& url, std::size_t size, int width) {
  const std::string urlLine = kEsc + "[2K" + RefreshDisplay::truncated(url, width) + "\r\n";
  const std::string up = kEsc + "[2A" + kEsc + "[10000D";
  return FileFrames{std::regex(regexQuoted(urlLine + kEsc + "[2K  ") + R"( *[0-9]+\.[0-9]% \[[# ]{10}\] [0-9]+B)" +
                               regexQuoted("\r\n" + up)),
                    urlLine + statusLine("100.0% [##########] " + std::to_string(size) + "B") + kEsc + "[10000D"};
}

// Splits the output into frames, each ending with the return to the left edge.
std::vector<std::string> framesIn(const std::string& output) {
  const std::string end = kEsc + "[10000D";
  std::vector<std::string> frames;
  std::size_t start = 0;
  for (std::size_t at; (at = output.find(end, start)) != std::string::npos; start = at + end.size()) {
    frames.push_back(output.substr(start, at + end.size() - start));
  }
  if (start < output.size()) frames.push_back(output.substr(start));
  return frames;
}

// What a terminal shows after the output: lines of text, and the cursor.
struct Screen {
  std::vector<std::string> lines{""};
  std::size_t row = 0, column = 0;

  void feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t j = i + 2;
        int count = 0;
        while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j])))
          count = count * 10 + (bytes[j++] - '0');
        const char letter = bytes[j];
        if (letter == 'A') row -= std::min<std::size_t>(row, static_cast<std::size_t>(count));
        if (letter == 'B') row += static_cast<std::size_t>(count);
        if (letter == 'D') column -= std::min<std::size_t>(column, static_cast<std::size_t>(count));
        if (letter == 'K') line().clear();
        i = j;
        continue;
      }
      if (c == '\r') {
        column = 0;
      } else if (c == '\n') {
        ++row;
      } else {
        std::string& text = line();
        if (text.size() < column) text.resize(column, ' ');
        text.replace(column, std::min<std::size_t>(1, text.size() - column), 1, c);
        ++column;
      }
    }
    line();
  }
  std::string& line() {
    if (lines.size() <= row) lines.resize(row + 1);
    return lines[row];
  }
};

std::map<std::string, std::string> baseEnvironment(const std::string& home) {
  return {{"HOME", home}, {"PATH", "/usr/bin:/bin"}, {"TERM", "xterm"}};
}

// The URLs of the helper's files, read off its output.
std::vector<std::string> fileUrls(const std::string& output) {
  std::vector<std::string> urls;
  for (const std::string& path : testing_support::progressFilePaths()) {
    const std::size_t at = output.find(path);
    if (at == std::string::npos) return {};
    const std::size_t begin = output.rfind("http://", at);
    urls.push_back(output.substr(begin, at + path.size() - begin));
  }
  return urls;
}

TEST(ProgressOnATerminal, BarsRedrawInPlaceFollowAResizeAndLeaveTheTerminalClean) {
  testing_support::TempDir dir;
  PseudoTerminal terminal({PROGRESS_DOWNLOAD_HELPER, dir.file("cache"), "stepped"}, baseEnvironment(dir.file("home")),
                          dir.path().string());
  const auto paths = testing_support::progressFilePaths();
  // The first file's finished frame, at the terminal's 80 columns.
  ASSERT_TRUE(terminal.waitForOutput(
      "100.0% [##########] " + std::to_string(paths[0].size()) + "B\r\n" + kEsc + "[10000D", 10s))
      << terminal.output();
  // The helper's server port is its own: the address is read off the output.
  const std::size_t hostStart = terminal.output().find("http://");
  const std::string host = terminal.output().substr(hostStart, terminal.output().find("/maven2") - hostStart);
  const auto urlOf = [&](const std::string& path) { return host + path; };
  std::vector<FileFrames> expected{framesOf(urlOf(paths[0]), paths[0].size(), 80),
                                   framesOf(urlOf(paths[1]), paths[1].size(), 40),
                                   framesOf(urlOf(paths[2]), paths[2].size(), 40)};
  // Narrower: the URLs no longer fit and are cut.
  terminal.resize(40, 24);
  terminal.type("\n");
  for (std::size_t file = 1; file < paths.size(); ++file) {
    ASSERT_TRUE(terminal.waitForOutput(expected[file].finished, 10s)) << terminal.output();
    terminal.type("\n");
  }
  ASSERT_EQ(terminal.waitForExit(10s), 0) << terminal.output();
  terminal.waitForOutput("never", 200ms);  // whatever is left to read

  // Every byte belongs to a golden frame, file after file, each file ending
  // with its finished frame.
  const auto frames = framesIn(terminal.output());
  std::size_t file = 0;
  for (const std::string& frame : frames) {
    ASSERT_LT(file, expected.size()) << "extra frame: " << frame;
    const auto& golden = expected[file];
    if (frame == golden.finished) {
      ++file;
      continue;
    }
    EXPECT_TRUE(std::regex_match(frame, golden.running))
        << "frame of file " << file << " is no golden frame: " << frame;
  }
  EXPECT_EQ(file, expected.size());

  // Clean: the finished blocks stay, nothing else, the cursor below them.
  Screen screen;
  screen.feed(terminal.output());
  std::vector<std::string> shown(screen.lines.begin(), screen.lines.begin() + static_cast<long>(screen.row));
  EXPECT_EQ(shown, (std::vector<std::string>{RefreshDisplay::truncated(urlOf(paths[0]), 80),
                                             "  100.0% [##########] " + std::to_string(paths[0].size()) + "B",
                                             RefreshDisplay::truncated(urlOf(paths[1]), 40),
                                             "  100.0% [##########] " + std::to_string(paths[1].size()) + "B",
                                             RefreshDisplay::truncated(urlOf(paths[2]), 40),
                                             "  100.0% [##########] " + std::to_string(paths[2].size()) + "B"}));
  EXPECT_EQ(screen.column, 0u);
  for (std::size_t row = screen.row; row < screen.lines.size(); ++row) EXPECT_EQ(screen.lines[row], "");
  EXPECT_NE(RefreshDisplay::truncated(urlOf(paths[1]), 40), urlOf(paths[1]));
}

// The plain lines, file by file, with the terminal's line ends.
std::string plainLines(const std::vector<std::string>& urls, const std::string& lineEnd) {
  std::string lines;
  for (const std::string& url : urls) lines += "Downloading " + url + lineEnd + "Downloaded " + url + lineEnd;
  return lines;
}

TEST(ProgressWithoutAnsi, EachSwitchOfTheDecisionGivesThePlainLines) {
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"INSIDE_EMACS", "29.1,comint"},
                                                                                    {"CI", "true"},
                                                                                    {"DIRIZADA_PROGRESS", "0"},
                                                                                    {"DIRIZADA_PROGRESS", "Disable"},
                                                                                    {"DIRIZADA_NO_TERM", "1"}}) {
    testing_support::TempDir dir;
    auto environment = baseEnvironment(dir.file("home"));
    environment[name] = value;
    PseudoTerminal terminal({PROGRESS_DOWNLOAD_HELPER, dir.file("cache"), "auto"}, environment, dir.path().string());
    ASSERT_EQ(terminal.waitForExit(20s), 0) << name;
    terminal.waitForOutput("never", 200ms);
    const auto urls = fileUrls(terminal.output());
    ASSERT_EQ(urls.size(), 3u) << name << ": " << terminal.output();
    EXPECT_EQ(terminal.output(), plainLines(urls, "\r\n")) << name << "=" << value;
  }
}

TEST(ProgressWithoutAnsi, OutputThatIsNoTerminalGetsThePlainLines) {
  testing_support::TempDir dir;
  platform::ProcessSpec spec;
  spec.command = {PROGRESS_DOWNLOAD_HELPER, dir.file("cache"), "auto"};
  spec.stdIn = platform::Redirect::null();
  spec.stdErr = platform::Redirect::output();
  const auto result = platform::runAndCapture(spec);
  ASSERT_EQ(result.exitStatus, 0) << result.output;
  const auto urls = fileUrls(result.output);
  ASSERT_EQ(urls.size(), 3u) << result.output;
  EXPECT_EQ(result.output, plainLines(urls, "\n"));
}

}  // namespace
}  // namespace dirizada::cache::loggers
