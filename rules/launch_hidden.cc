#include "rules/launch_hidden.h"

std::u16string SystemDirectory(const Platform& platform) {
  std::u16string directory(kMaxPath, u'\0');
  // A too-small buffer is answered with the size needed; the path can only
  // change between calls, so a few tries settle it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::uint32_t length = platform.GetSystemDirectoryW(
        directory.data(), static_cast<std::uint32_t>(directory.size()));
    if (length == 0) return std::u16string();
    if (length < directory.size()) {
      directory.resize(length);
      return directory;
    }
    directory.resize(length > directory.size() ? length : 2 * directory.size());
  }
  return std::u16string();
}

std::u16string NetshPath(std::u16string_view system_directory) {
  std::u16string netsh(system_directory);
  if (!netsh.empty() && netsh.back() != u'\\') netsh.push_back(u'\\');
  return netsh.append(u"netsh.exe");
}

std::u16string NetshCommandLine(std::u16string_view netsh, std::u16string_view arguments) {
  std::u16string command_line;
  command_line.reserve(netsh.size() + 3 + arguments.size());
  return command_line.append(1, u'"').append(netsh).append(u"\" ").append(arguments);
}

bool LaunchHidden(const Platform& platform, std::u16string_view arguments) {
  const std::u16string directory = SystemDirectory(platform);
  if (directory.empty()) return false;
  const std::u16string netsh = NetshPath(directory);
  std::u16string command_line = NetshCommandLine(netsh, arguments);
  // Some systems cut a longer line short instead of refusing it.
  if (command_line.size() > kMaxCommandLine) return false;
  return platform.CreateProcessW(netsh.c_str(), command_line.data(), kCreateNoWindow,
                                 kUseShowWindow, kShowHidden, directory.c_str());
}
