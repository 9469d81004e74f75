/*
 * Starts a program with CreateProcessW and hands back its exit status with what it wrote, turning
 * UTF-8 strings into UTF-16 wherever they reach the system. Both run() and run_with_errors_on() go
 * through run_child: the first gives it files to read back after the child has ended, the second a
 * pipe that a callback drains between start and wait. Temporary directories, the environment, hard
 * links and file attributes are handled here as well.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "test_support.h"
#include "test_support_system.h"

namespace testing_support {

std::wstring wide(const std::string& utf8);

namespace {

std::wstring wide_of(const std::string& utf8) {
  if (utf8.empty()) return {};
  // The first call only measures, the second fills. With the size passed explicitly, no terminator
  // is counted: the two bytes of "é" give n = 1.
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

std::wstring wide(const std::string& utf8) { return wide_of(utf8); }

namespace {

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// One argument as the C runtime's start-up splits a command line: quoted
// when it holds blanks or quotes (or is empty), a quote escaped by a
// backslash, and the backslashes before a quote doubled.
void append_argument(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  // Backslashes are literal unless a quote follows them, so an argument without blanks or quotes
  // goes in unchanged.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  // Backslashes are held back until the next character shows whether they must be doubled.
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // For `a\"b` the one backslash becomes 1 * 2 + 1 = 3, and the quote after them is then
    // literal.
    if (c == L'"') line.append(backslashes * 2 + 1, L'\\');
    else line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  // `C:\my dir\` ends in two backslashes before the closing quote; a single one would escape that
  // quote.
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A handle the child inherits: the null device or a file to capture into.
HANDLE inheritable(const std::wstring& name, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE h = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a standard stream for the child");
  return h;
}

// Starts `program` with the three standard handles given, waits for it and
// returns its exit status.
int run_child(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
              const std::vector<std::string>& env, HANDLE in, HANDLE out, HANDLE err,
              const std::function<void()>& while_running) {
  std::wstring line;
  append_argument(line, wide(program));
  for (const std::string& arg : args) append_argument(line, wide(arg));
  std::wstring block;
  for (const std::string& e : environment_with(env)) {
    block += wide(e);
    block += L'\0';
  }
  // A second null ends the block: A=1, null, B=2, null, null.
  block += L'\0';
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child = {};
  std::wstring dir = wide(directory);
  std::wstring app = wide(program);
  // Under load, wine now and then fails to start a process at the first try.
  for (int attempt = 1;; ++attempt) {
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The TRUE
    // lets the child inherit the standard handles.
    if (CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                       dir.empty() ? nullptr : dir.c_str(), &startup, &child)) {
      break;
    }
    DWORD error = GetLastError();
    if (attempt == 5) throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));
    std::fprintf(stderr, "starting %s failed with error %lu; trying again\n", program.c_str(), error);
    // Waits 100, 200, 300 and 400 ms; the fifth failure throws.
    Sleep(100 * attempt);
  }
  CloseHandle(child.hThread);
  if (while_running) while_running();
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  // A crash status such as 0xC0000005 comes out negative, here -1073741819.
  return static_cast<int>(status);
}

}  // namespace

TempDir::TempDir() {
  wchar_t base[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, base);
  // On success n leaves out the terminator; a path too long for the buffer returns the size needed
  // instead.
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary directory");
  std::string dir = narrow(std::wstring(base, n));
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    // Process 4321 at tick 987654 first tries "bbslogtest.4321.87654.0"; a name already taken only
    // raises the last number, and another error ends the search.
    std::string name = dir + "bbslogtest." + std::to_string(GetCurrentProcessId()) + "." +
                       std::to_string(GetTickCount64() % 100000) + "." + std::to_string(attempt);
    if (CreateDirectoryW(wide(name).c_str(), nullptr)) {
      path_ = name;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Goes through a wide path, as a narrow string would be read in the system's code page, not as
  // UTF-8.
  std::filesystem::remove_all(std::filesystem::path(wide(path_)), ec);
}

bool file_exists(const std::string& path) { return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::string> system_environment() {
  std::vector<std::string> all;
  wchar_t* block = GetEnvironmentStringsW();
  if (!block) return all;
  // Each step skips one entry and its null; an empty entry marks the end of the block.
  for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
    if (*e != L'=') all.push_back(narrow(e));  // "=C:=C:\dir" entries are the shell's own
  }
  FreeEnvironmentStringsW(block);
  return all;
}

RunResult run_with_errors_on(ErrorChannel channel, const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  if (channel == ErrorChannel::terminal) throw std::runtime_error("no pseudo-terminals on Windows");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE reader, writer;
  if (!CreatePipe(&reader, &writer, &inherit, 0)) throw std::runtime_error("no pipe for the standard error stream");
  // Both ends were created inheritable, but the child needs only the writer.
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE null_out = inheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING);
  RunResult r;
  r.status = run_child(program, args, "", env, null_in, null_out, writer, [&] {
    // Must precede the reading: while this copy is open, ReadFile would keep waiting after the
    // child's exit instead of failing and ending the loop.
    CloseHandle(writer);
    char block[4096];
    DWORD n;
    while (ReadFile(reader, block, sizeof block, &n, nullptr) && n > 0) r.errors.append(block, n);
  });
  CloseHandle(reader);
  CloseHandle(null_in);
  CloseHandle(null_out);
  return r;
}

RunResult run_with_output_on(ErrorChannel, const std::string&, const std::vector<std::string>&,
                             const std::vector<std::string>&) {
  throw std::runtime_error("the standard output on a pipe or terminal is tested on POSIX systems only");
}

RunResult run(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
              const std::vector<std::string>& env) {
  TempDir capture;
  std::string err_path = capture.file("stderr"), out_path = capture.file("stdout");
  HANDLE in = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = inheritable(wide(out_path), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = inheritable(wide(err_path), GENERIC_WRITE, CREATE_ALWAYS);
  RunResult r;
  try {
    r.status = run_child(program, args, directory, env, in, out, err, {});
  } catch (...) {
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    throw;
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  r.errors = read_file(err_path);
  r.output = read_file(out_path);
  return r;
}

}  // namespace testing_support

int link(const char* existing, const char* name) {
  // CreateHardLinkW takes the new name first, the reverse of link(). A failure of whatever kind is
  // reported as EACCES.
  if (CreateHardLinkW(testing_support::wide(name).c_str(), testing_support::wide(existing).c_str(), nullptr)) return 0;
  errno = EACCES;
  return -1;
}

// On failure the result is INVALID_FILE_ATTRIBUTES, which has all bits set, so compare with that
// before testing a single bit.
unsigned file_attributes(const char* path) { return GetFileAttributesW(testing_support::wide(path).c_str()); }

// Replaces the settable attributes as a set; to change one, start from the value file_attributes
// returns.
bool set_file_attributes(const char* path, unsigned attributes) {
  return SetFileAttributesW(testing_support::wide(path).c_str(), attributes);
}
