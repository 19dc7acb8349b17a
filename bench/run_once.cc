// One whole run of RunCommand with a stand-in platform, or one MD5 of the same
// path: what callgrind counts the instructions of (see bench.sh), by toggling
// collection on MeasuredRun / MeasuredMd5. Each is called once beforehand so
// that lazy symbol binding and the allocator's set-up are not counted.
//   run_once run   RunCommand for "block <40-byte path>"
//   run_once md5   Md5OfBytes of that path, the floor of a run
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "digest/md5.h"
#include "driver/platform.h"
#include "driver/run_command.h"

namespace {

constexpr char kCommandLine[] =
    "\"C:\\Tools\\Vantorel.exe\" block \"C:\\Program Files\\Example\\bin\\example.exe\"";
constexpr std::string_view kPath = "c:\\program files\\example\\bin\\example.exe";
constexpr char kOwnPath[] = "C:\\Tools\\Vantorel.exe";
constexpr char kSystemDirectory[] = "C:\\Windows\\system32";

std::intptr_t started = 0;
std::uint32_t exit_status = 99;

const char* CommandLine() { return kCommandLine; }

std::uint32_t CopyOut(const char* text, std::size_t length, char* buffer, std::uint32_t size) {
  if (length >= size) return static_cast<std::uint32_t>(length + 1);
  std::memcpy(buffer, text, length + 1);
  return static_cast<std::uint32_t>(length);
}

std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) {
  return CopyOut(kOwnPath, sizeof kOwnPath - 1, buffer, size);
}

void LowerAscii(char* buffer, std::uint32_t length) {
  for (std::uint32_t i = 0; i < length; ++i) {
    if (buffer[i] >= 'A' && buffer[i] <= 'Z') buffer[i] = static_cast<char>(buffer[i] + 32);
  }
}

std::uint32_t SystemDirectory(char* buffer, std::uint32_t size) {
  return CopyOut(kSystemDirectory, sizeof kSystemDirectory - 1, buffer, size);
}

void DllDirectory(const char*) {}

std::intptr_t Shell(const char*, const char*, const char*, const char*, int) {
  ++started;
  return 42;
}

void Box(const char*, const char*) {}

void Exit(std::uint32_t status) { exit_status = status; }

const Platform kPlatform{CommandLine,  ModuleFileName, LowerAscii, SystemDirectory,
                         DllDirectory, Shell,          Box,        Exit};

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
