/*
 * Pins down how a signature gets its names from a field name and a descriptor, which parts decide
 * equality, and how MainData uses signatures. The builders from signatures.h feed ArgSig::create,
 * and the results are compared directly or handed to MainData. Equality and hash have to agree,
 * because token grouping looks values up by signature. MainData keeps two views of its list, one
 * for parsing and one for help text.
 */
#include "flagwise/arg_sig.h"

#include <gtest/gtest.h>

#include "flagwise/main_data.h"
#include "flagwise/util.h"
#include "signatures.h"

namespace flagwise {
namespace {

using flag_testing::flagSig;
using flag_testing::valueSig;

const NameMapper kKebab = Util::kebabCaseNameMapper;

TEST(ArgSig, NamesFollowTheFieldAndItsDescriptor) {
  struct Case {
    std::string_view field;
    arg descriptor;
    std::optional<char16_t> shortName;
    std::optional<std::string> defaultName, argName, mappedName, longName, unMappedName;
  };
  // A one-letter field becomes the short name and leaves the long names empty, unless
  // noDefaultName is set. An explicit name is used as it stands, without the mapper, while
  // noDaemon is mapped to no-daemon. A short name of 0 stands for none.
  const Case cases[] = {
      {"x", {}, u'x', {}, {}, {}, {}, {}},
      {"x", {.noDefaultName = true}, {}, {}, {}, {}, {}, {}},
      {"x", {.name = "ex"}, u'x', {}, "ex", {}, "ex", "ex"},
      {"x", {.shortName = u'y'}, u'y', {}, {}, {}, {}, {}},
      {"showVersion", {.name = "version", .shortName = u'v'}, u'v', "showVersion", "version", {}, "version", "version"},
      {"noDaemon", {}, {}, "noDaemon", {}, "no-daemon", "no-daemon", "noDaemon"},
      {"noDaemon", {.noDefaultName = true}, {}, {}, {}, {}, {}, {}},
      {"ab", {.shortName = 0}, {}, "ab", {}, "ab", "ab", "ab"},
  };
  for (const Case& c : cases) {
    const ArgSig sig = flagSig(c.field, c.descriptor);
    SCOPED_TRACE(std::string(c.field));
    EXPECT_EQ(sig.shortName, c.shortName);
    EXPECT_EQ(sig.defaultName, c.defaultName);
    EXPECT_EQ(sig.argName, c.argName);
    EXPECT_EQ(sig.mappedName(kKebab), c.mappedName);
    EXPECT_EQ(sig.longName(kKebab), c.longName);
    EXPECT_EQ(sig.unMappedName(), c.unMappedName);
  }
}

// The default name takes no part: first and second differ there and still match through the
// explicit name n.
TEST(ArgSig, EqualityUsesTheSevenPartsOnly) {
  // Same explicit name, different field names: one key.
  EXPECT_EQ(flagSig("first", {.name = "n"}), flagSig("second", {.name = "n"}));
  EXPECT_EQ(ArgSig::Hash()(flagSig("first", {.name = "n"})), ArgSig::Hash()(flagSig("second", {.name = "n"})));
  EXPECT_NE(flagSig("a1", {.doc = "one"}), flagSig("a1", {.doc = "two"}));
  EXPECT_NE(flagSig("a1"), flagSig("a1", {.hidden = true}));
  EXPECT_NE(flagSig("a1"), flagSig("a1", {.positional = true}));
  // Readers and defaults compare by identity.
  EXPECT_NE(valueSig("a1", flag_testing::optionalInt()), valueSig("a1", flag_testing::optionalInt()));
  // defaultOf builds a new object on each call, so two defaults that both return 1 still differ.
  EXPECT_NE(valueSig("a1", StringRead::instance(), {}, flag_testing::defaultOf(1)),
            valueSig("a1", StringRead::instance(), {}, flag_testing::defaultOf(1)));
  EXPECT_EQ(valueSig("a1", StringRead::instance()), valueSig("a1", StringRead::instance()));
}

TEST(MainData, HiddenSignaturesAreParsedButNotRendered) {
  const MainData main(std::nullopt, "apply", {flagSig("shown"), flagSig("secret", {.hidden = true})}, std::nullopt);
  ASSERT_EQ(main.flattenedArgSigs().size(), 2u);
  EXPECT_EQ(main.flattenedArgSigs()[1].first.defaultName, "secret");
  ASSERT_EQ(main.renderedArgSigs().size(), 1u);
  EXPECT_EQ(main.renderedArgSigs()[0].defaultName, "shown");
}

TEST(MainData, NameIsTheMainNameElseTheMappedDefaultName) {
  const MainData apply(std::nullopt, "apply", {}, std::nullopt);
  const MainData runAll(std::nullopt, "runAll", {}, std::nullopt);
  const MainData named("Demo", "runAll", {}, std::nullopt);
  EXPECT_EQ(apply.name(kKebab), "apply");
  EXPECT_EQ(runAll.name(kKebab), "run-all");
  EXPECT_EQ(runAll.name(Util::nullNameMapper), "runAll");
  EXPECT_EQ(named.name(kKebab), "Demo");
  // An explicit main name leaves no mapped name, just as for a signature.
  EXPECT_EQ(named.mappedName(kKebab), std::nullopt);
}

}  // namespace
}  // namespace flagwise
