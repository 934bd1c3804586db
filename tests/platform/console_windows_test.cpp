// The console size on Windows, from a child attached to a pseudo console of
// a size the test chooses (the only console a test can make without a window).

#define NTDDI_VERSION 0x0A000006
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <vector>

#include "platform/wide_windows.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;
using windows::OwnedHandle;

// The child's console size as it reports it, after running in a pseudo
// console of `columns` by `rows`.
std::string sizeSeenInConsole(short columns, short rows, const std::string& report) {
  HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
  if (!CreatePipe(&inputRead, &inputWrite, nullptr, 0) || !CreatePipe(&outputRead, &outputWrite, nullptr, 0)) {
    return "no pipes";
  }
  OwnedHandle keepInput(inputWrite), output(outputRead);
  HPCON console = nullptr;
  HRESULT created = CreatePseudoConsole(COORD{columns, rows}, inputRead, outputWrite, 0, &console);
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  if (FAILED(created)) return "no pseudo console";
  // The console writes its screen to the pipe; it must be drained or the child stalls.
  std::thread drain([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(output.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
  });

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> buffer(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  std::wstring line = L"\"" + windows::toWide(BROD_TEST_CHILD) + L"\" console \"" + windows::toWide(report) + L"\"";
  PROCESS_INFORMATION child{};
  std::string outcome = "not started";
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                     &startup.StartupInfo, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    outcome = testing_support::readWhole(report);
  }
  DeleteProcThreadAttributeList(attributes);
  ClosePseudoConsole(console);
  drain.join();
  return outcome;
}

TEST(WindowsConsole, TheSizeIsThatOfTheVisibleWindow) {
  TempDir dir;
  EXPECT_EQ(sizeSeenInConsole(100, 30, dir.file("first")), "100 x 30");
  EXPECT_EQ(sizeSeenInConsole(132, 43, dir.file("second")), "132 x 43");
}

}  // namespace
}  // namespace platform
