// Child processes through CreateProcessW. The command line is quoted so that
// the child's argument parser (CommandLineToArgvW's rules, which the C
// runtimes and the JVM follow) gives back each word unchanged, and only the
// three standard handles are inherited: the handle list names them, so no
// other inheritable handle of this process (another thread's pipe, say)
// leaks into the child.

#include <windows.h>
// After windows.h, which they need.
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "platform/env.h"
#include "platform/failure.h"
#include "platform/process.h"
#include "platform/system_facts.h"
#include "platform/wide_windows.h"

namespace platform {
namespace {

using windows::OwnedHandle;
using windows::toWide;

// One word as the child's parser reads it back: backslashes are literal
// except before a quote, where each pair stands for one.
std::wstring quoted(const std::wstring& word) {
  // An empty word must be quoted or it would vanish from the line. A word without blanks or quotes
  // can stay bare, since its backslashes are literal.
  if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are only counted until the character after them is known. Before a quote they
    // are doubled and one more escapes the quote, so one backslash and a quote become three
    // backslashes and a quote; before anything else the count is written unchanged.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  text += L'"';
  return text;
}

std::wstring commandLine(const std::vector<std::string>& command) {
  std::wstring line;
  for (const std::string& word : command) {
    // quoted never returns an empty text, so the line is empty only before the first word.
    if (!line.empty()) line += L' ';
    line += quoted(toWide(word));
  }
  return line;
}

// A bare name is looked for in PATH only, with ".exe" added when it has no
// extension; never in the working directory first, as CreateProcess would.
std::optional<std::wstring> programPath(const std::string& program) {
  // A separator or a drive colon makes it a path, which is used as it stands, without a search or
  // an added extension.
  if (program.find_first_of("/\\:") != std::string::npos) return toWide(program);
  const std::optional<std::string> path = getEnv("PATH");
  if (!path) return std::nullopt;
  const std::wstring directories = toWide(*path);
  const std::wstring name = toWide(program);
  std::wstring found(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = SearchPathW(directories.c_str(), name.c_str(), L".exe", static_cast<DWORD>(found.size()),
                                     found.data(), nullptr);
    if (length == 0) return std::nullopt;
    // On success SearchPathW returns the length without the ending zero, but when the buffer is
    // too small it returns the size needed with it. If 260 characters are too few for a path of
    // 299, it returns 300, the buffer grows to 300, and the next turn returns 299, which fits.
    if (length < found.size()) {
      found.resize(length);
      return found;
    }
    found.resize(length);
  }
}

// "NAME=value" entries, each ended by a zero, the block by another.
std::wstring environmentBlock(const std::map<std::string, std::string>& variables) {
  std::wstring block;
  for (const auto& [name, value] : variables) {
    block += toWide(name + "=" + value);
    block += L'\0';
  }
  // An empty environment still needs two zeros. With A=1 and B=2 the block is A=1, zero, B=2,
  // zero, zero.
  if (block.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// TRUE makes a handle created with these attributes inheritable, which a handle must be before it
// may stand in the handle list that start builds.
SECURITY_ATTRIBUTES inheritable() { return {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE}; }

[[noreturn]] void cannotRun(const ProcessSpec& spec, const std::string& reason) {
  throw ioFailure("Cannot run program \"" + spec.command[0] + "\": " + reason);
}

// The child's end of each standard stream, inheritable; closed once the child has its copies.
struct ChildStreams {
  // Filled in the order 0, 1, 2, because an Output redirect for standard error copies streams[1].
  OwnedHandle streams[3];
  OwnedHandle stdinWriter;  // the parent's end of a stdin pipe

  // Returns a handle the caller owns. A nullptr means the child goes without this stream, which is
  // no error; INVALID_HANDLE_VALUE means opening failed, and start then reports the last system
  // error.
  HANDLE open(const ProcessSpec& spec, int stream, const Redirect& redirect) {
    SECURITY_ATTRIBUTES security = inheritable();
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    switch (redirect.kind) {
      case Redirect::Kind::Inherit: {
        HANDLE own = GetStdHandle(stream == 0 ? STD_INPUT_HANDLE : stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
        // A copy is passed rather than our own handle: the copy is inheritable whether or not ours
        // is, and closing it after the start leaves our stream open.
        HANDLE copy = INVALID_HANDLE_VALUE;
        if (own == nullptr || own == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
          return nullptr;  // we have none to give
        }
        return copy;
      }
      case Redirect::Kind::Null:
        return CreateFileW(L"NUL", stream == 0 ? GENERIC_READ : GENERIC_WRITE, share, &security, OPEN_EXISTING, 0,
                           nullptr);
      case Redirect::Kind::File:
        return stream == 0 ? CreateFileW(std::filesystem::path(redirect.path).c_str(), GENERIC_READ, share, &security,
                                         OPEN_EXISTING, 0, nullptr)
                           : CreateFileW(std::filesystem::path(redirect.path).c_str(), GENERIC_WRITE, share, &security,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      case Redirect::Kind::Pipe: {
        HANDLE reader = nullptr, writer = nullptr;
        if (!CreatePipe(&reader, &writer, &security, 0)) return INVALID_HANDLE_VALUE;
        // CreatePipe made both ends inheritable. A child holding the writing end of its own
        // standard input would never read end of file, so that end is taken out of inheritance.
        SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
        stdinWriter.reset(writer);
        return reader;
      }
      case Redirect::Kind::Output: {
        // Duplicating gives each stream a handle of its own to close, while both refer to the same
        // open file and share its position, so neither overwrites the other's output.
        HANDLE copy = INVALID_HANDLE_VALUE;
        if (!streams[1].valid() || !DuplicateHandle(GetCurrentProcess(), streams[1].get(), GetCurrentProcess(), &copy,
                                                    0, TRUE, DUPLICATE_SAME_ACCESS)) {
          return nullptr;
        }
        return copy;
      }
    }
    cannotRun(spec, "unknown redirect");
  }
};

}  // namespace

Process::Process(std::int64_t pid, bool child, int stdinPipe) : pid_(pid), child_(child), stdinPipe_(stdinPipe) {}

Process::~Process() {
  // _close also closes the system handle under the descriptor; a child reading its standard input
  // then meets end of file.
  if (stdinPipe_ >= 0) _close(stdinPipe_);
  if (handle_ != 0) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// Opens the child's streams, names them in an attribute list as the only handles to inherit, then
// creates the process. The streams and the list are released by destructors, so a throw at any
// step leaves none of them open.
std::shared_ptr<Process> Process::start(const ProcessSpec& spec) {
  if (spec.command.empty()) throw ioFailure("Cannot start a process without a command");
  const std::optional<std::wstring> program = programPath(spec.command[0]);
  // Worded like a failure of CreateProcessW itself, whose code for a missing file is 2.
  if (!program) cannotRun(spec, "CreateProcess error=2, " + windows::errorText(ERROR_FILE_NOT_FOUND));

  ChildStreams streams;
  const Redirect* redirects[3] = {&spec.stdIn, &spec.stdOut, &spec.stdErr};
  std::vector<HANDLE> inherited;
  for (int stream = 0; stream < 3; ++stream) {
    HANDLE handle = streams.open(spec, stream, *redirects[stream]);
    if (handle == INVALID_HANDLE_VALUE) cannotRun(spec, windows::lastErrorText());
    streams.streams[stream].reset(handle == nullptr ? INVALID_HANDLE_VALUE : handle);
    // A stream the child goes without has no handle to list.
    if (handle != nullptr && std::find(inherited.begin(), inherited.end(), handle) == inherited.end()) {
      inherited.push_back(handle);
    }
  }

  SIZE_T size = 0;
  // This first call only asks for the size: it fails by design and stores the bytes needed for one
  // attribute in size.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> attributeBuffer(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) cannotRun(spec, windows::lastErrorText());
  // Declared after attributeBuffer and therefore destroyed before it, while the memory of the list
  // still exists.
  struct Delete {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~Delete() { DeleteProcThreadAttributeList(list); }
  } deleteAttributes{attributes};
  // The list keeps a pointer to the contents of inherited, not a copy, so that vector must stay
  // unchanged until the process is created. With no handles the attribute is left out, and
  // CreateProcessW is told to inherit nothing.
  if (!inherited.empty() &&
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    cannotRun(spec, windows::lastErrorText());
  }

  STARTUPINFOEXW startup{};
  // The size of the extended structure, not of the StartupInfo inside it, as
  // EXTENDED_STARTUPINFO_PRESENT requires.
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = streams.streams[0].valid() ? streams.streams[0].get() : nullptr;
  startup.StartupInfo.hStdOutput = streams.streams[1].valid() ? streams.streams[1].get() : nullptr;
  startup.StartupInfo.hStdError = streams.streams[2].valid() ? streams.streams[2].get() : nullptr;
  startup.lpAttributeList = attributes;

  // Kept in a local string because CreateProcessW may write into the command line it is given.
  std::wstring line = commandLine(spec.command);
  std::wstring environment;
  // An environment that is given but empty still yields a block, so the child gets no variables;
  // only an absent one passes a null pointer and inherits ours.
  if (spec.environment) environment = environmentBlock(*spec.environment);
  const std::wstring directory = toWide(spec.workingDirectory);
  // A child that outlives us gets a process group and an (invisible)
  // console of its own, so that Ctrl-C and closing our window reach it not.
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT |
                      (spec.newSession ? CREATE_NEW_PROCESS_GROUP | CREATE_NO_WINDOW : 0);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program->c_str(), line.data(), nullptr, nullptr, !inherited.empty(), flags,
                      spec.environment ? environment.data() : nullptr, directory.empty() ? nullptr : directory.c_str(),
                      &startup.StartupInfo, &info)) {
    // Read at once, since building the message may change the last error.
    const DWORD error = GetLastError();
    cannotRun(spec, "CreateProcess error=" + std::to_string(error) + ", " + windows::errorText(error));
  }
  // Only the process handle is kept, in handle_; an unclosed thread handle would leak with each
  // start.
  CloseHandle(info.hThread);
  int stdinPipe = -1;
  if (streams.stdinWriter.valid()) {
    stdinPipe = _open_osfhandle(reinterpret_cast<intptr_t>(streams.stdinWriter.get()), 0);
    // The descriptor now owns the pipe handle, so streams gives it up; otherwise it would be
    // closed here and again by the destructor of Process.
    if (stdinPipe >= 0) streams.stdinWriter.release();
  }
  auto process = std::shared_ptr<Process>(new Process(info.dwProcessId, true, stdinPipe));
  process->handle_ = reinterpret_cast<std::intptr_t>(info.hProcess);
  return process;
}

std::shared_ptr<Process> Process::find(std::int64_t pid) {
  if (pid <= 0 || pid > MAXDWORD) return nullptr;
  HANDLE handle =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  // A process that refuses the wider rights may still allow waiting, which is what isAlive needs
  // to tell whether it runs.
  if (handle == nullptr) handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  // A process handle is signalled once the process ends, so a zero wait that times out means it
  // still runs. An ended process can still be opened while someone holds a handle to it, hence the
  // check.
  if (handle == nullptr || WaitForSingleObject(handle, 0) != WAIT_TIMEOUT) {
    if (handle != nullptr) CloseHandle(handle);
    return nullptr;
  }
  auto process = std::shared_ptr<Process>(new Process(pid, false, -1));
  process->handle_ = reinterpret_cast<std::intptr_t>(handle);
  return process;
}

bool Process::isAlive() {
  if (exitStatus_) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  // The wait decides, not the exit code, because a process may really exit with 259, the value
  // that also stands for still running.
  if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT) return true;
  DWORD code = 0;
  // A handle opened for waiting alone may not read the exit code, which gives -1.
  exitStatus_ = GetExitCodeProcess(handle, &code) ? static_cast<int>(code) : -1;
  return false;
}

int Process::waitFor() {
  if (exitStatus_) return *exitStatus_;
  if (!child_) throw ioFailure("Cannot wait for process " + std::to_string(pid_) + ": not a child");
  HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  DWORD code = 0;
  // The handle keeps the exit code available after the end, so waiting late still gets it.
  if (WaitForSingleObject(handle, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(handle, &code)) {
    throw ioFailure("WaitForSingleObject: " + windows::lastErrorText());
  }
  exitStatus_ = static_cast<int>(code);
  return *exitStatus_;
}

void Process::destroyForcibly() {
  // The 1 becomes the exit code that waitFor reports for a child ended this way.
  if (!exitStatus_) TerminateProcess(reinterpret_cast<HANDLE>(handle_), 1);
}

bool isProcessAlive(std::int64_t pid) {
  if (pid <= 0 || pid > MAXDWORD) return false;
  OwnedHandle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
  // A process we may not open exists all the same.
  if (!process.valid()) return GetLastError() == ERROR_ACCESS_DENIED;
  // An id can still be opened after its process has ended, as long as a handle to it remains, so
  // opening it proves nothing yet.
  return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

std::string system::executablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw ioFailure("Cannot read the executable's path: " + windows::lastErrorText());
    // A path that does not fit is cut and the full buffer size returned, so a length equal to the
    // size means trying again with twice the room: 260, then 520.
    if (length < buffer.size()) {
      buffer.resize(length);
      return windows::fromWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> programArguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // Word 0 is the program's name. When the line cannot be split, words is null and the result is
  // empty.
  for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(windows::fromWide(words[i]));
  LocalFree(words);
  return arguments;
}

std::string currentUserId() {
  // Looked up on the first call and kept for later ones.
  static const std::string user = windows::processUserSid(GetCurrentProcess());
  return user;
}

}  // namespace platform
