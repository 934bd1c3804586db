// The user's known folders and stored environment variables, as the
// per-user directories on Windows ask for them.

#include "platform/known_folders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/env.h"
#include "platform/failure.h"

namespace platform {
namespace {

constexpr std::string_view kRoamingAppData = "3EB685DB-65F9-4CF6-A03A-E3EF65729F3D";
constexpr std::string_view kLocalAppData = "F1B32785-6FBA-4FCF-9D55-7B8E7F157091";

TEST(KnownFolders, AreTheFoldersTheEnvironmentNames) {
  // Asserted, not expected, because the values are dereferenced below.
  ASSERT_TRUE(getEnv("APPDATA"));
  ASSERT_TRUE(getEnv("LOCALAPPDATA"));
  EXPECT_EQ(knownFolderPath(kRoamingAppData), *getEnv("APPDATA"));
  EXPECT_EQ(knownFolderPath(kLocalAppData), *getEnv("LOCALAPPDATA"));
  // The identifier is accepted with braces as well as without.
  EXPECT_EQ(knownFolderPath("{" + std::string(kLocalAppData) + "}"), *getEnv("LOCALAPPDATA"));
}

TEST(KnownFolders, AMalformedOrUnknownIdentifierFails) {
  EXPECT_THROW(knownFolderPath("not-a-guid"), IoFailure);
  // This one is well formed but names no folder, so it gets past parsing, and the lookup has to
  // fail.
  EXPECT_THROW(knownFolderPath("00000000-0000-0000-0000-000000000001"), IoFailure);
}

// Writes real values to the current user's registry. TearDown deletes both by name, also after a
// failed check, and ignores the result, so a value that was never set does no harm.
class UserEnvironment : public ::testing::Test {
 protected:
  void set(const wchar_t* name, DWORD type, const std::wstring& value) {
    // The registry wants the size in bytes with the terminating null included: a value of 3
    // characters gives (3 + 1) * 2 = 8.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Environment", name, type, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"BROD_TEST_PLAIN");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Environment", L"BROD_TEST_EXPANDABLE");
  }
};

TEST_F(UserEnvironment, ReadsStoredValuesAsTheyAreStored) {
  set(L"BROD_TEST_PLAIN", REG_SZ, L"C:\\bin;\x00e9t\x00e9");
  set(L"BROD_TEST_EXPANDABLE", REG_EXPAND_SZ, L"%USERPROFILE%\\bin");
  // The registry holds UTF-16; the result is UTF-8, where U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(userEnvironmentVariable("BROD_TEST_PLAIN"), "C:\\bin;\xc3\xa9t\xc3\xa9");
  // The reference to USERPROFILE comes back unexpanded, although the type is REG_EXPAND_SZ.
  EXPECT_EQ(userEnvironmentVariable("BROD_TEST_EXPANDABLE"), "%USERPROFILE%\\bin");
  EXPECT_EQ(userEnvironmentVariable("BROD_TEST_MISSING"), std::nullopt);
}

}  // namespace
}  // namespace platform
