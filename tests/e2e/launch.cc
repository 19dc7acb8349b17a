// Starts one program with an exact command line and current directory, waits
// until it and every process it started have ended, and prints the result.
//
//   launch.exe <request file>
//
// The request file holds three lines of hexadecimal bytes, each the UTF-16LE
// of a text: the program path (an empty line passes no program, so
// CreateProcessW takes it from the command line), the current directory and
// the command line. The child runs in a job object, which its descendants
// join, and the job's completion port tells when the last of them has ended. Printed on success, one per line:
//   acp <ANSI code page>
//   status <the child's exit status>
//   processes <how many processes ran in the job, the child included>
// On failure a line "error <step> <GetLastError()>" and exit status 1.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// How long the job may take to empty: a guard against a hung child only.
constexpr DWORD kJobTimeoutMs = 120000;

int Fail(const char* step) {
  std::printf("error %s %lu\n", step, GetLastError());
  return 1;
}

bool ReadWholeFile(const char* path, std::string& bytes) {
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0) {
    bytes.append(buffer, got);
  }
  CloseHandle(file);
  return ok;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits the request into its lines and decodes each; false on bad text.
bool DecodeRequest(const std::string& text, std::vector<std::string>& fields) {
  std::string field;
  int high = -1;
  for (const char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      if (high >= 0) return false;
      fields.push_back(field);
      field.clear();
      continue;
    }
    const int digit = HexDigit(c);
    if (digit < 0) return false;
    if (high < 0) {
      high = digit;
    } else {
      field.push_back(static_cast<char>(high * 16 + digit));
      high = -1;
    }
  }
  return high < 0 && field.empty() && fields.size() == 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::printf("error usage 0\n");
    return 1;
  }
  std::string text;
  if (!ReadWholeFile(argv[1], text)) return Fail("read");
  std::vector<std::string> fields;
  if (!DecodeRequest(text, fields)) {
    std::printf("error request 0\n");
    return 1;
  }
  std::wstring texts[3];
  for (int i = 0; i < 3; ++i) {
    if (fields[i].size() % 2 != 0) {
      std::printf("error request 0\n");
      return 1;
    }
    texts[i].resize(fields[i].size() / 2);
    for (size_t unit = 0; unit < texts[i].size(); ++unit) {
      texts[i][unit] = static_cast<wchar_t>(static_cast<unsigned char>(fields[i][2 * unit]) |
                                            static_cast<unsigned char>(fields[i][2 * unit + 1]) << 8);
    }
  }
  const std::wstring& program = texts[0];
  const std::wstring& directory = texts[1];
  std::vector<wchar_t> command_line(texts[2].begin(), texts[2].end());
  command_line.push_back(L'\0');

  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return Fail("job");
  const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (port == nullptr) return Fail("port");
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
  association.CompletionKey = job;
  association.CompletionPort = port;
  if (!SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                               sizeof association)) {
    return Fail("associate");
  }
  // Whatever is left when this launcher ends is ended with it.
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    return Fail("limits");
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // Suspended until it is in the job, so nothing it starts can escape.
  if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), command_line.data(), nullptr,
                      nullptr, FALSE, CREATE_SUSPENDED, nullptr, directory.c_str(), &startup,
                      &child)) {
    return Fail("create");
  }
  if (!AssignProcessToJobObject(job, child.hProcess)) {
    TerminateProcess(child.hProcess, 1);
    return Fail("assign");
  }
  ResumeThread(child.hThread);
  CloseHandle(child.hThread);

  if (WaitForSingleObject(child.hProcess, kJobTimeoutMs) != WAIT_OBJECT_0) return Fail("wait");
  DWORD status = 0;
  if (!GetExitCodeProcess(child.hProcess, &status)) return Fail("status");
  CloseHandle(child.hProcess);

  int processes = 0;
  for (;;) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    if (!GetQueuedCompletionStatus(port, &message, &key, &detail, kJobTimeoutMs)) {
      return Fail("job-wait");
    }
    if (key != reinterpret_cast<ULONG_PTR>(job)) continue;
    if (message == JOB_OBJECT_MSG_NEW_PROCESS) ++processes;
    if (message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) break;
  }
  std::printf("acp %u\nstatus %lu\nprocesses %d\n", GetACP(), status, processes);
  return 0;
}
