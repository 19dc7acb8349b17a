// One whole run of RunCommand with a stand-in platform, or one MD5 of the same
// path: what callgrind counts the instructions of (see bench.sh), by toggling
// collection on MeasuredRun / MeasuredMd5. Each is called once beforehand so
// that lazy symbol binding and the allocator's set-up are not counted.
//   run_once run   RunCommand for "block <40-byte path>"
//   run_once md5   Md5OfBytes of that path, the floor of a run
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "digest/md5.h"
#include "platform/platform.h"
#include "driver/run_command.h"

namespace {

constexpr char16_t kCommandLine[] =
    u"\"C:\\Tools\\Vantorel.exe\" block \"C:\\Program Files\\Example\\bin\\example.exe\"";
constexpr std::string_view kPath = "c:\\program files\\example\\bin\\example.exe";
constexpr char16_t kOwnPath[] = u"C:\\Tools\\Vantorel.exe";
constexpr char16_t kSystemDirectory[] = u"C:\\Windows\\system32";

int started = 0;
std::uint32_t exit_status = 99;

const char16_t* CommandLine() { return kCommandLine; }

std::uint32_t CopyOut(const char16_t* text, std::size_t length, char16_t* buffer,
                      std::uint32_t size) {
  if (length >= size) return static_cast<std::uint32_t>(length + 1);
  std::copy_n(text, length + 1, buffer);
  return static_cast<std::uint32_t>(length);
}

std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t size) {
  return CopyOut(kOwnPath, std::size(kOwnPath) - 1, buffer, size);
}

std::uint32_t LowerAscii(char16_t* buffer, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) {
    if (buffer[i] >= u'A' && buffer[i] <= u'Z') buffer[i] = static_cast<char16_t>(buffer[i] + 32);
  }
  return length;
}

// An ASCII-only ANSI code page: what a run of an ASCII path costs.
int ToAnsi(std::uint32_t, std::uint32_t, const char16_t* text, int length, char* bytes, int size,
           bool* used_default) {
  if (used_default != nullptr) *used_default = false;
  if (size == 0) return length;
  for (int i = 0; i < length; ++i) {
    if (text[i] >= 0x80 && used_default != nullptr) *used_default = true;
    bytes[i] = static_cast<char>(text[i] < 0x80 ? text[i] : u'?');
  }
  return length;
}

int FromAnsi(std::uint32_t, std::uint32_t, const char* bytes, int length, char16_t* text,
             int size) {
  if (size == 0) return length;
  for (int i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(bytes[i]);
  return length;
}

std::uint32_t SystemDirectory(char16_t* buffer, std::uint32_t size) {
  return CopyOut(kSystemDirectory, std::size(kSystemDirectory) - 1, buffer, size);
}

void DllDirectory(const char16_t*) {}

bool DefaultDllDirectories(std::uint32_t) { return true; }

bool Create(const char16_t*, char16_t*, std::uint32_t, std::uint32_t, std::uint16_t,
            const char16_t*) {
  ++started;
  return true;
}

bool WindowStation(std::uint32_t* flags) {
  *flags = kWindowStationVisible;
  return true;
}

void Box(const char*, const char*) {}

void Exit(std::uint32_t status) { exit_status = status; }

const Platform kPlatform{CommandLine,  ModuleFileName, LowerAscii,   ToAnsi,
                         FromAnsi,     SystemDirectory, DllDirectory, DefaultDllDirectories,
                         Create,       WindowStation,  Box,          Exit};

}  // namespace

__attribute__((noinline)) void MeasuredRun() { RunCommand(kPlatform); }

__attribute__((noinline)) Md5Digest MeasuredMd5(std::string_view text) { return Md5OfBytes(text); }

int main(int argc, char** argv) {
  static_assert(kPath.size() == 40, "a typical 40-byte path");
  if (argc == 2 && std::strcmp(argv[1], "run") == 0) {
    RunCommand(kPlatform);
    MeasuredRun();
    if (started != 2 || exit_status != kExitStarted) {
      std::fprintf(stderr, "run_once: the run did not start netsh\n");
      return 1;
    }
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "md5") == 0) {
    Md5OfBytes(kPath);
    std::puts(DigestHex(MeasuredMd5(kPath)).c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: run_once run|md5\n");
  return 2;
}
