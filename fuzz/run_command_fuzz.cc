// Fuzzes one whole run: UTF-16 command lines in, through RunCommand with a
// platform table kept here, what would be started and the exit status out.
//
// The input's bytes are UTF-16LE units holding up to two command lines,
// separated by a NUL unit. Each runs against several platforms (ANSI code
// pages 1252 and 932; no system directory; a failing CreateProcessW; a system
// directory longer than the first buffer; one so long that short paths reach
// the command-line limit). Checks: SetDllDirectoryW("") and
// SetDefaultDllDirectories(system32) come first, ExitProcess exactly once,
// last; no message box; status 2 and nothing started exactly for a usage
// error; status 1 and nothing started without a system directory or over the
// limit; otherwise one hidden start of netsh.exe by its full path in the
// system directory, whose command line splits by CommandLineToArgvW's rules
// into exactly the intended tokens, with the lower-cased path as the program
// value unit for unit and a rule name made of its file-name part and the MD5
// (OpenSSL's) of its exact ANSI bytes or, where the code page lacks it, its
// UTF-8. Two command lines whose lower-cased paths differ never start netsh
// with the same text.
#include <iconv.h>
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
#include "driver/run_command.h"
#include "fuzz/argv_w.h"
#include "platform/platform.h"
#include "rules/launch_hidden.h"
#include "tests/support/code_pages.h"

namespace {

constexpr std::u16string_view kOwnPath = u"C:\\Tools\\Vantorel.exe";

struct Variant {
  FakeCodePage code_page;
  const char16_t* system_directory;  // null: GetSystemDirectoryW fails
  bool create_succeeds;
  bool sparingly = false;  // run for one line length in eight only
};

const std::u16string kLongDirectory = u"C:\\" + std::u16string(300, u'd') + u"\\system32";
// About 150 units short of the command-line limit.
const std::u16string kHugeDirectory = u"C:\\" + std::u16string(32600, u'h');

const Variant kVariants[] = {
    {FakeCodePage::k1252, u"C:\\WINDOWS\\system32", true},
    {FakeCodePage::k932, u"C:\\WINDOWS\\system32", true},
    {FakeCodePage::k1252, nullptr, true},
    {FakeCodePage::k932, u"C:\\WINDOWS\\system32", false},
    {FakeCodePage::k1252, kLongDirectory.c_str(), true},
    // Lines of 32,000 units cost more than all the rest under the
    // sanitizers: run for some inputs only, the fuzzer finds the others.
    {FakeCodePage::k932, kHugeDirectory.c_str(), true, true},
};

// What the run did through the platform table.
struct Record {
  std::vector<std::string> calls;
  std::u16string dll_directory = u"(unset)";
  std::uint32_t default_dll_directories = 0;
  int starts = 0;
  std::u16string application, command_line, directory;
  std::uint32_t creation_flags = 0, startup_flags = 0;
  std::uint16_t show = 99;
  int boxes = 0;
  int exits = 0;
  std::uint32_t status = 99;
};

Record record;
const Variant* variant = nullptr;
std::u16string command_line;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "run_command_fuzz: %s\n", what);
    std::abort();
  }
}

void Call(const char* name) {
  Require(record.exits == 0, "a platform call after ExitProcess");
  record.calls.emplace_back(name);
}

std::u16string Lower(std::u16string_view text) {
  std::u16string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), FakeLower);
  return lower;
}

const char16_t* GetCommandLineStandIn() {
  Call("GetCommandLineW");
  return command_line.c_str();
}

std::uint32_t GetModuleFileNameStandIn(char16_t* buffer, std::uint32_t size) {
  Call("GetModuleFileNameW");
  const std::size_t length = std::min<std::size_t>(kOwnPath.size(), size);
  std::copy_n(kOwnPath.begin(), length, buffer);
  if (length < size) buffer[length] = u'\0';
  return static_cast<std::uint32_t>(length);
}

std::uint32_t CharLowerBuffStandIn(char16_t* buffer, std::uint32_t length) {
  Call("CharLowerBuffW");
  Require(length > 0, "CharLowerBuffW called for an empty text");
  std::transform(buffer, buffer + length, buffer, FakeLower);
  return length;
}

int WideCharToMultiByteStandIn(std::uint32_t code_page, std::uint32_t flags, const char16_t* text,
                               int length, char* bytes, int size, bool* used_default) {
  Call("WideCharToMultiByte");
  Require(code_page == kCodePageAnsi && (flags & kNoBestFitChars) != 0 && used_default != nullptr,
          "a conversion to ANSI allows best fit or ignores the default character");
  return FakeWideToAnsi(variant->code_page, flags, text, length, bytes, size, used_default);
}

int MultiByteToWideCharStandIn(std::uint32_t code_page, std::uint32_t, const char* bytes,
                               int length, char16_t* text, int size) {
  Call("MultiByteToWideChar");
  Require(code_page == kCodePageAnsi, "a conversion from another code page");
  return FakeAnsiToWide(variant->code_page, bytes, length, text, size);
}

std::uint32_t GetSystemDirectoryStandIn(char16_t* buffer, std::uint32_t size) {
  Call("GetSystemDirectoryW");
  if (variant->system_directory == nullptr) return 0;
  const std::u16string_view directory = variant->system_directory;
  if (directory.size() >= size) return static_cast<std::uint32_t>(directory.size() + 1);
  std::copy(directory.begin(), directory.end(), buffer);
  buffer[directory.size()] = u'\0';
  return static_cast<std::uint32_t>(directory.size());
}

void SetDllDirectoryStandIn(const char16_t* path) {
  Call("SetDllDirectoryW");
  record.dll_directory = path != nullptr ? path : u"(null)";
}

bool SetDefaultDllDirectoriesStandIn(std::uint32_t flags) {
  Call("SetDefaultDllDirectories");
  record.default_dll_directories = flags;
  return true;
}

bool CreateProcessStandIn(const char16_t* application, char16_t* line, std::uint32_t creation_flags,
                          std::uint32_t startup_flags, std::uint16_t show, const char16_t* directory) {
  Call("CreateProcessW");
  Require(application != nullptr && line != nullptr && directory != nullptr,
          "CreateProcessW without application, command line or directory");
  ++record.starts;
  record.application = application;
  record.command_line = line;
  record.directory = directory;
  record.creation_flags = creation_flags;
  record.startup_flags = startup_flags;
  record.show = show;
  return variant->create_succeeds;
}

bool GetUserObjectInformationStandIn(std::uint32_t* flags) {
  Call("GetUserObjectInformationW");
  *flags = kWindowStationVisible;
  return true;
}

void MessageBoxStandIn(const char*, const char*) {
  Call("MessageBoxA");
  ++record.boxes;
}

void ExitProcessStandIn(std::uint32_t status) {
  Call("ExitProcess");
  ++record.exits;
  record.status = status;
}

const Platform kPlatform{
    GetCommandLineStandIn,       GetModuleFileNameStandIn,  CharLowerBuffStandIn,
    WideCharToMultiByteStandIn,  MultiByteToWideCharStandIn, GetSystemDirectoryStandIn,
    SetDllDirectoryStandIn,      SetDefaultDllDirectoriesStandIn, CreateProcessStandIn,
    GetUserObjectInformationStandIn, MessageBoxStandIn,     ExitProcessStandIn};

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

// The UTF-8 of text by iconv, lone surrogates first replaced by U+FFFD.
std::string Utf8ByIconv(std::u16string text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool high = text[i] >= 0xD800 && text[i] <= 0xDBFF;
    const bool low = text[i] >= 0xDC00 && text[i] <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (high || low) {
      text[i] = 0xFFFD;
    }
  }
  static const iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
  Require(converter != reinterpret_cast<iconv_t>(-1), "iconv cannot convert UTF-16LE");
  std::string in;
  for (const char16_t unit : text) {
    in.push_back(static_cast<char>(unit & 0xFF));
    in.push_back(static_cast<char>(unit >> 8));
  }
  std::string out(4 * text.size() + 4, '\0');
  char* in_p = in.data();
  char* out_p = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  Require(iconv(converter, &in_p, &in_left, &out_p, &out_left) != static_cast<std::size_t>(-1),
          "iconv failed");
  out.resize(out.size() - out_left);
  return out;
}

// The ANSI bytes of path, one unit at a time, when the code page holds every
// unit and the bytes read back as path; empty otherwise.
bool ExactBytes(const std::u16string& path, std::string& bytes) {
  for (const char16_t unit : path) {
    char buffer[4];
    bool used_default = false;
    const int size = FakeWideToAnsi(variant->code_page, kNoBestFitChars, &unit, 1, buffer, 4,
                                    &used_default);
    if (size <= 0 || used_default) return false;
    bytes.append(buffer, static_cast<std::size_t>(size));
  }
  std::u16string back(path.size() + 1, u'\0');
  const int units = FakeAnsiToWide(variant->code_page, bytes.data(), static_cast<int>(bytes.size()),
                                   back.data(), static_cast<int>(back.size()));
  return units == static_cast<int>(path.size()) && back.compare(0, path.size(), path) == 0;
}

std::u16string Widen(std::string_view bytes) {
  std::u16string text(bytes.size() + 1, u'\0');
  const int units = FakeAnsiToWide(variant->code_page, bytes.data(), static_cast<int>(bytes.size()),
                                   text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(units));
  return text;
}

// The rule name of a lower-cased path, made here from first principles.
std::u16string ExpectedRuleName(const std::u16string& path) {
  std::string bytes;
  if (ExactBytes(path, bytes)) {
    // The file-name part is cut at single bytes, also at a trail byte.
    const std::size_t last = bytes.find_last_of("\\/:");
    const std::string file = last == std::string::npos ? bytes : bytes.substr(last + 1);
    return u"Vantorel-" + Widen(file) + u"-" + Widen(Md5Hex(bytes));
  }
  const std::size_t last = path.find_last_of(u"\\/:");
  const std::u16string file = last == std::u16string::npos ? path : path.substr(last + 1);
  const std::string digits = Md5Hex(Utf8ByIconv(path));
  const std::u16string hex(digits.begin(), digits.end());
  return u"Vantorel-" + file + u"-" + hex;
}

bool IsBlank(char16_t unit) { return unit >= 1 && unit <= 32; }

// Equality by memcmp: char16_t strings otherwise compare unit by unit in
// instrumented code, which costs most of a run at 32,000 units.
bool Same(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool Same(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](const std::u16string& x, const std::u16string& y) {
                                              return Same(x, y);
                                            });
}

// Runs RunCommand on line under every variant and checks each run; returns
// the command line netsh got under the first variant (empty: none).
std::u16string CheckRuns(const std::u16string& line) {
  command_line = line;
  const ArgumentList arguments = SplitCommandLine(command_line.c_str(), kOwnPath);
  const std::u16string verb = Lower(ArgumentAt(arguments, 1));
  const std::u16string path = Lower(ArgumentAt(arguments, 2));
  const bool usage = ArgumentCount(arguments) != 2 || (verb != u"block" && verb != u"unblock") ||
                     std::all_of(path.begin(), path.end(), IsBlank) || path.back() == u'\\' ||
                     path.back() == u'/';

  std::u16string first;
  for (const Variant& v : kVariants) {
    if (v.sparingly && line.size() % 8 != 0) continue;
    variant = &v;
    // What a start must look like: the tokens netsh reads and the line's
    // exact length (the quoted netsh path, a blank, the words with a blank
    // after each but the last, and the quotes around the two values).
    std::vector<std::u16string> tokens;
    std::size_t length = 0;
    if (!usage && v.system_directory != nullptr) {
      const std::u16string rule = ExpectedRuleName(path);
      const std::u16string_view directory = v.system_directory;
      const std::size_t netsh_size = directory.size() + (directory.back() == u'\\' ? 0 : 1) + 9;
      length = netsh_size + 3 + 4 + (sizeof u"advfirewall firewall delete rule name= program=" / 2 - 1) +
               rule.size() + path.size();
      if (verb == u"block") length += sizeof u" dir=out action=block" / 2 - 1 + 3 - 6;
      tokens = {NetshPath(directory), u"advfirewall", u"firewall"};
      if (verb == u"block") {
        tokens.insert(tokens.end(), {u"add", u"rule", u"name=" + rule, u"dir=out", u"action=block"});
      } else {
        tokens.insert(tokens.end(), {u"delete", u"rule", u"name=" + rule});
      }
      tokens.push_back(u"program=" + path);
      std::size_t joined = tokens[0].size() + 3 + 4 - 1;
      for (std::size_t i = 1; i < tokens.size(); ++i) joined += tokens[i].size() + 1;
      Require(joined == length, "the fuzz target's own lengths disagree");
    }
    record = Record{};
    RunCommand(kPlatform);
    Require(record.calls.size() >= 3 && record.calls[0] == "SetDllDirectoryW" &&
                record.calls[1] == "SetDefaultDllDirectories",
            "the DLL search is not narrowed first");
    Require(record.dll_directory.empty() && record.default_dll_directories == kSearchSystem32,
            "the DLL search is not narrowed to system32");
    Require(record.exits == 1 && record.calls.back() == "ExitProcess",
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
    if (length > kMaxCommandLine) {
      Require(record.status == kExitNotStarted && record.starts == 0,
              "a command line over the limit was not refused with 1");
      continue;
    }
    Require(record.starts == 1, "a valid command did not start netsh exactly once");
    Require(record.status == (v.create_succeeds ? kExitStarted : kExitNotStarted),
            "the status does not follow the start");
    Require(Same(record.application, tokens[0]), "netsh.exe is not started by its full system path");
    Require(Same(record.directory, v.system_directory), "netsh does not start in the system directory");
    Require(record.creation_flags == kCreateNoWindow && record.startup_flags == kUseShowWindow &&
                record.show == kShowHidden,
            "netsh is not started hidden without a console");
    Require(record.command_line.size() == length, "netsh's command line has a wrong length");
    Require(Same(SplitArgvW(record.command_line), tokens),
            "netsh's command line does not split into the intended tokens");
    if (&v == &kVariants[0]) first = record.command_line;
  }
  return first;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // CommandLineToArgvW's rules, on cases whose reading Microsoft documents.
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> arguments;
  };
  const Case kCases[] = {
      {u"p \"a b c\" d e", {u"p", u"a b c", u"d", u"e"}},
      {u"p \"ab\\\"c\" \"\\\\\" d", {u"p", u"ab\"c", u"\\", u"d"}},
      {u"p a\\\\\\b d\"e f\"g h", {u"p", u"a\\\\\\b", u"de fg", u"h"}},
      {u"p a\\\\\\\"b c d", {u"p", u"a\\\"b", u"c", u"d"}},
      {u"p a\\\\\\\\\"b c\" d e", {u"p", u"a\\\\b c", u"d", u"e"}},
      {u"p a\"b\"\" c d", {u"p", u"ab\" c d"}},
      {u"\"C:\\a b\\p.exe\" \t\"\" x", {u"C:\\a b\\p.exe", u"", u"x"}},
      {u"\"C:\\dir\\\"x y", {u"C:\\dir\\", u"x", u"y"}},
  };
  for (const Case& c : kCases) {
    Require(SplitArgvW(c.text) == c.arguments, "the CommandLineToArgvW splitter is wrong");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  const std::size_t split = units.find(u'\0');
  const std::u16string one = units.substr(0, split);
  const std::u16string two =
      split == std::u16string::npos ? std::u16string() : units.substr(split + 1);
  const std::u16string first = CheckRuns(one);
  const std::u16string second = CheckRuns(two.substr(0, two.find(u'\0')));
  if (!first.empty() && !second.empty()) {
    const std::u16string path_one = Lower(ArgumentAt(SplitCommandLine(one.c_str(), kOwnPath), 2));
    const std::u16string path_two =
        Lower(ArgumentAt(SplitCommandLine(two.c_str(), kOwnPath), 2));
    const std::u16string verb_one = Lower(ArgumentAt(SplitCommandLine(one.c_str(), kOwnPath), 1));
    const std::u16string verb_two = Lower(ArgumentAt(SplitCommandLine(two.c_str(), kOwnPath), 1));
    if (path_one != path_two || verb_one != verb_two) {
      Require(!Same(first, second), "two different commands started netsh with the same text");
    }
  }
  return 0;
}
