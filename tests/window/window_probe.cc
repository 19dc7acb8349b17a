// The companion's window with a firewall of the test's making: the real
// window (window/list_window over the real platform tables), whose rules
// come from a file instead of the firewall, so that the tests can show it
// any rules, as fast or as slowly as they like.
//
//   window_probe.exe <rules file> <companion's path>
//
// The rules file has one line a rule, in the walk's order, values in
// hexadecimal UTF-16LE bytes:
//   blocks|off|limited <name hex> <program hex>   an outbound block rule
//   sleep <ms>                                    the walk waits that long
//   fail <HRESULT hex>                            the walk stops with it
// It is read again at each reading (F5, after a restore). Restore starts
// the companion's path as the worker. Exit status 0, or 1 when the window
// could not be made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/item_platform_win32.h"
#include "platform/platform_win32.h"
#include "platform/shell_platform_win32.h"
#include "platform/window_platform_win32.h"
#include "window/list_window.h"

namespace {

std::u16string FromHex(const std::string& hex) {
  std::u16string text;
  for (size_t i = 0; i + 3 < hex.size(); i += 4) {
    const unsigned long low = std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16);
    const unsigned long high = std::strtoul(hex.substr(i + 2, 2).c_str(), nullptr, 16);
    text.push_back(static_cast<char16_t>(low | (high << 8)));
  }
  return text;
}

std::string rules_file;

std::int32_t WalkFile(const std::function<void(const ListedRule&)>& visit) {
  FILE* file = std::fopen(rules_file.c_str(), "rb");
  if (file == nullptr) return static_cast<std::int32_t>(0x80070002);
  char line[1 << 16];
  std::int32_t result = 0;
  while (result == 0 && std::fgets(line, sizeof line, file) != nullptr) {
    char kind[16] = {};
    char first[1 << 15] = {};
    char second[1 << 15] = {};
    const int fields = std::sscanf(line, "%15s %32767s %32767s", kind, first, second);
    const std::string what = kind;
    if (what == "sleep" && fields >= 2) {
      ::Sleep(std::strtoul(first, nullptr, 10));
    } else if (what == "fail" && fields >= 2) {
      result = static_cast<std::int32_t>(std::strtoul(first, nullptr, 16));
    } else if (fields == 3) {
      const RuleEffect effect = what == "off"       ? RuleEffect::kSwitchedOff
                                : what == "limited" ? RuleEffect::kLimited
                                                    : RuleEffect::kBlocks;
      visit(ListedRule{FromHex(first), FromHex(second), effect});
    }
  }
  std::fclose(file);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  rules_file = argv[1];
  const std::string companion = argv[2];
  const std::u16string own_path(companion.begin(), companion.end());
  const bool shown = RunListWindow(Win32Platform(), ShellWin32Platform(), ItemWin32Platform(),
                                   WindowWin32Platform(), WalkFile, own_path);
  return shown ? 0 : 1;
}
