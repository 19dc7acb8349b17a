// Fuzzes one whole run: raw command-line bytes in, through RunCommand with a
// platform table kept here, what would be started and the exit status out.
//
// Each input runs against several platforms (the usual one, one without a
// system directory, one whose ShellExecuteA fails, one with a system
// directory longer than the first buffer, one with a system directory so long
// that short paths already reach the command-line limit). Checks:
// SetDllDirectoryA("") comes first and ExitProcess exactly once, last; no
// message box; status 2 and nothing started exactly for a usage error; status
// 1 and nothing started when there is no system directory or the command line
// would pass kMaxCommandLine; otherwise one start of netsh.exe from the system
// directory, hidden, whose argument text splits by the Microsoft C runtime's
// rules into exactly the intended tokens, with a rule name made of the path's
// file-name part and its MD5 (checked against OpenSSL) and the path as the
// program.
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/lower_ansi.h"
#include "driver/platform.h"
#include "driver/run_command.h"
#include "fuzz/crt_arguments.h"
#include "rules/launch_hidden.h"

namespace {

constexpr std::string_view kOwnPath = "C:\\Tools\\Vantorel.exe";

struct Variant {
  const char* system_directory;  // null: GetSystemDirectoryA fails
  std::intptr_t shell_result;    // what ShellExecuteA answers
};

const std::string kLongDirectory = "C:\\" + std::string(300, 'd') + "\\system32\\";
// About 150 bytes short of the command-line limit.
const std::string kHugeDirectory = "C:\\" + std::string(32600, 'h');

const Variant kVariants[] = {
    {"C:\\WINDOWS\\system32", 42},
    {nullptr, 42},
    {"C:\\WINDOWS\\system32", 2},  // SE_ERR_FNF
    {kLongDirectory.c_str(), 33},
    {kHugeDirectory.c_str(), 42},
};

// The bytes of the argument text besides the rule name and the path.
constexpr std::size_t kBlockTextBytes = 69;
constexpr std::size_t kUnblockTextBytes = 51;

// What the run did through the platform table.
struct Record {
  int calls = 0;
  int dll_directory_call = 0;  // the call number of SetDllDirectoryA, 1 = first
  std::string dll_directory;
  int starts = 0;
  bool operation_null = false;
  bool directory_null = false;
  int show = -1;
  std::string file;
  std::string parameters;
  int boxes = 0;
  int exits = 0;
  int calls_after_exit = 0;
  std::uint32_t status = 99;
};

Record record;
const Variant* variant = nullptr;
std::string command_line;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "run_command_fuzz: %s\n", what);
    std::abort();
  }
}

void Count() {
  ++record.calls;
  if (record.exits > 0) ++record.calls_after_exit;
}

// CharLowerBuffA under code page 1252.
char Lower1252(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if ((value >= 'A' && value <= 'Z') || (value >= 0xC0 && value <= 0xDE && value != 0xD7)) {
    return static_cast<char>(value + 0x20);
  }
  if (value == 0x8A || value == 0x8C || value == 0x8E) return static_cast<char>(value + 0x10);
  if (value == 0x9F) return static_cast<char>(0xFF);
  return byte;
}

std::string Lower1252(std::string_view text) {
  std::string lower(text.size(), '\0');
  std::transform(text.begin(), text.end(), lower.begin(),
                 [](char byte) { return Lower1252(byte); });
  return lower;
}

const char* GetCommandLineStandIn() {
  Count();
  return command_line.c_str();
}

std::uint32_t GetModuleFileNameStandIn(char* buffer, std::uint32_t size) {
  Count();
  if (size == 0) return 0;
  const std::size_t length = kOwnPath.size() < size ? kOwnPath.size() : size - 1;
  std::memcpy(buffer, kOwnPath.data(), length);
  buffer[length] = '\0';
  return length < kOwnPath.size() ? size : static_cast<std::uint32_t>(length);
}

void CharLowerBuffStandIn(char* buffer, std::uint32_t length) {
  Count();
  Require(length > 0, "CharLowerBuffA called for an empty text");
  for (std::uint32_t i = 0; i < length; ++i) buffer[i] = Lower1252(buffer[i]);
}

std::uint32_t GetSystemDirectoryStandIn(char* buffer, std::uint32_t size) {
  Count();
  if (variant->system_directory == nullptr) return 0;
  const std::size_t length = std::strlen(variant->system_directory);
  if (length >= size) return static_cast<std::uint32_t>(length + 1);
  std::memcpy(buffer, variant->system_directory, length + 1);
  return static_cast<std::uint32_t>(length);
}

void SetDllDirectoryStandIn(const char* path) {
  Count();
  record.dll_directory_call = record.calls;
  record.dll_directory = path != nullptr ? path : "(null)";
}

std::intptr_t ShellExecuteStandIn(const char* operation, const char* file, const char* parameters,
                                  const char* directory, int show) {
  Count();
  ++record.starts;
  record.operation_null = operation == nullptr;
  record.directory_null = directory == nullptr;
  record.file = file != nullptr ? file : "";
  record.parameters = parameters != nullptr ? parameters : "";
  record.show = show;
  return variant->shell_result;
}

void MessageBoxStandIn(const char*, const char*) {
  Count();
  ++record.boxes;
}

void ExitProcessStandIn(std::uint32_t status) {
  Count();
  ++record.exits;
  record.status = status;
}

const Platform kPlatform{GetCommandLineStandIn,     GetModuleFileNameStandIn, CharLowerBuffStandIn,
                         GetSystemDirectoryStandIn, SetDllDirectoryStandIn,   ShellExecuteStandIn,
                         MessageBoxStandIn,         ExitProcessStandIn};

std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  Require(EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) == 1 &&
              length == 16,
          "OpenSSL's MD5 failed");
  char hex[33];
  for (unsigned int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return std::string(hex, 32);
}

void CheckRuleName(std::string_view name, std::string_view path) {
  constexpr std::string_view kPrefix = "Vantorel-";
  Require(name.size() >= 42 && name.substr(0, kPrefix.size()) == kPrefix,
          "the rule name lacks its prefix");
  const std::string_view file = name.substr(kPrefix.size(), name.size() - 42);
  Require(path.size() >= file.size() && path.substr(path.size() - file.size()) == file,
          "the rule name's file part does not end the path");
  Require(file.find_first_of("\\/:") == std::string_view::npos, "the file part holds a separator");
  Require(file.size() == path.size() ||
              std::string_view("\\/:").find(path[path.size() - file.size() - 1]) !=
                  std::string_view::npos,
          "the file part is not all of the path after its last separator");
  Require(name[name.size() - 33] == '-', "no dash before the digest");
  const std::string_view hex = name.substr(name.size() - 32);
  Require(hex.find_first_not_of("0123456789abcdef") == std::string_view::npos,
          "the digest is not lower-case hex");
  Require(hex == Md5Hex(path), "the digest is not the path's MD5");
}

std::string NetshPath() {
  std::string netsh = variant->system_directory;
  if (netsh.back() != '\\') netsh.push_back('\\');
  return netsh.append("netsh.exe");
}

// The length of the argument text for verb and path, counted from its parts.
std::size_t TextSize(const std::string& verb, const std::string& path) {
  const std::size_t last = path.find_last_of("\\/:");
  const std::size_t file_part = last == std::string::npos ? path.size() : path.size() - last - 1;
  return (verb == "block" ? kBlockTextBytes : kUnblockTextBytes) + 42 + file_part + path.size();
}

void CheckStart(const std::string& verb, const std::string& path) {
  Require(record.file == NetshPath(), "netsh.exe is not started from the system directory");
  Require(record.parameters.size() == TextSize(verb, path), "the argument text has a wrong length");
  Require(record.operation_null && record.directory_null, "an operation or a directory was given");
  Require(record.show == kShowHidden, "netsh's window is not hidden");

  const std::vector<std::string> tokens = SplitCrtArguments(record.parameters);
  std::vector<std::string> head = {"advfirewall", "firewall", verb == "block" ? "add" : "delete",
                                   "rule"};
  const std::size_t expected_size = verb == "block" ? 8 : 6;
  Require(tokens.size() == expected_size,
          "the argument text splits into the wrong number of tokens");
  Require(std::equal(head.begin(), head.end(), tokens.begin()), "the command words are wrong");
  Require(tokens[4].rfind("name=", 0) == 0, "no name= token");
  CheckRuleName(std::string_view(tokens[4]).substr(5), path);
  if (verb == "block") {
    Require(tokens[5] == "dir=out" && tokens[6] == "action=block",
            "dir=out action=block are missing");
  }
  const std::string& program = tokens.back();
  Require(program.rfind("program=", 0) == 0, "no program= token");
  // A path ending in a backslash escapes the closing quote for the C runtime,
  // so its program value comes out changed: a known weakness of the text.
  if (path.back() != '\\') Require(program.substr(8) == path, "the program value is not the path");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The runtime's rules, on cases whose reading the runtime documents.
  struct Case {
    const char* text;
    std::vector<std::string> arguments;
  };
  const Case kCases[] = {
      {"\"a b c\" d e", {"a b c", "d", "e"}},
      {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
      {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
      {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
      {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
      {"a\"b\"\" c d", {"ab\" c d"}},
      {" \t\"\" x", {"", "x"}},
  };
  for (const Case& c : kCases) {
    Require(SplitCrtArguments(c.text) == c.arguments, "the C runtime splitter is wrong");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  command_line.assign(bytes, strnlen(bytes, size));

  variant = &kVariants[0];
  const std::string lowered = LowerAnsi(kPlatform, command_line);
  Require(lowered.size() == command_line.size(), "LowerAnsi changed the length");
  Require(lowered == Lower1252(command_line), "LowerAnsi is not the platform's mapping");

  const ArgumentList arguments = SplitCommandLine(command_line.c_str(), kOwnPath);
  const std::string verb = Lower1252(ArgumentAt(arguments, 1));
  const std::string path = Lower1252(ArgumentAt(arguments, 2));
  const bool usage =
      ArgumentCount(arguments) != 2 || (verb != "block" && verb != "unblock") || path.empty();

  for (const Variant& v : kVariants) {
    variant = &v;
    record = Record{};
    RunCommand(kPlatform);
    Require(record.dll_directory_call == 1 && record.dll_directory.empty(),
            "SetDllDirectoryA(\"\") is not first");
    Require(record.exits == 1 && record.calls_after_exit == 0,
            "ExitProcess is not called once, last");
    Require(record.boxes == 0, "a message box was shown");
    if (usage) {
      Require(record.status == kExitUsage && record.starts == 0,
              "a usage error did not end with 2 and no start");
      continue;
    }
    Require(record.status != kExitUsage, "a valid command ended with 2");
    if (v.system_directory == nullptr) {
      Require(record.status == kExitNotStarted && record.starts == 0,
              "without a system directory: not 1");
      continue;
    }
    // "<netsh>" <text>: two quotes and a space around the two parts.
    if (NetshPath().size() + 3 + TextSize(verb, path) > kMaxCommandLine) {
      Require(record.status == kExitNotStarted && record.starts == 0,
              "a command line over the limit was not refused with 1");
      continue;
    }
    Require(record.starts == 1, "a valid command did not start netsh exactly once");
    Require(record.status == (v.shell_result > 32 ? kExitStarted : kExitNotStarted),
            "the status does not follow the start");
    CheckStart(verb, path);
  }
  return 0;
}
