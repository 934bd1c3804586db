#include "dirizada/util/colored_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/case_name.h"
#include "support/environment_variables.h"

namespace dirizada::util {
namespace {

struct ColorCase {
  std::string name;
  std::optional<std::string> insideEmacs;
  std::optional<std::string> progress;
  std::optional<std::string> noTerm;
  bool expected;
};

void setOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    testing_support::setVariable(name, *value);
  } else {
    testing_support::unsetVariable(name);
  }
}

class ColoredOutputTest : public testing::TestWithParam<ColorCase> {
 protected:
  void TearDown() override {
    for (const char* name : {"INSIDE_EMACS", "DIRIZADA_PROGRESS", "DIRIZADA_NO_TERM"})
      testing_support::unsetVariable(name);
  }
};

TEST_P(ColoredOutputTest, FollowsTheEnvironment) {
  const ColorCase& c = GetParam();
  setOrUnset("INSIDE_EMACS", c.insideEmacs);
  setOrUnset("DIRIZADA_PROGRESS", c.progress);
  setOrUnset("DIRIZADA_NO_TERM", c.noTerm);
  EXPECT_EQ(coloredOutput(), c.expected);
}

const std::nullopt_t kUnset = std::nullopt;

INSTANTIATE_TEST_SUITE_P(Variables, ColoredOutputTest,
                         testing::Values(ColorCase{"nothing_set", kUnset, kUnset, kUnset, true},
                                         ColorCase{"emacs_wins_over_progress", "", "true", kUnset, false},
                                         ColorCase{"progress_upper_true", kUnset, "TRUE", "1", true},
                                         ColorCase{"progress_enable", kUnset, "Enable", "", true},
                                         ColorCase{"progress_one", kUnset, "1", "x", true},
                                         ColorCase{"progress_zero", kUnset, "0", kUnset, false},
                                         ColorCase{"progress_disable", kUnset, "DISABLE", kUnset, false},
                                         ColorCase{"progress_false", kUnset, "false", kUnset, false},
                                         ColorCase{"progress_yes_no_term_unset", kUnset, "yes", kUnset, true},
                                         ColorCase{"progress_yes_no_term_set", kUnset, "yes", "1", false},
                                         ColorCase{"progress_blank_true", kUnset, " true", "1", false},
                                         ColorCase{"progress_empty", kUnset, "", kUnset, true},
                                         ColorCase{"no_term_empty", kUnset, kUnset, "", false}),
                         testing_support::CaseName{});

}  // namespace
}  // namespace dirizada::util
