#include "rules/launch_hidden.h"

namespace {

constexpr std::intptr_t kLastShellError = 32;  // ShellExecuteA's results up to 32 are errors

}  // namespace

std::string NetshPath(const Platform& platform) {
  std::string directory(kMaxPath, '\0');
  // A too-small buffer is answered with the size needed; the path can only
  // change between calls, so a few tries settle it.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const std::uint32_t length = platform.GetSystemDirectoryA(
        directory.data(), static_cast<std::uint32_t>(directory.size()));
    if (length == 0) return std::string();
    if (length < directory.size()) {
      directory.resize(length);
      if (directory.back() != '\\') directory.push_back('\\');
      return directory.append("netsh.exe");
    }
    directory.resize(length > directory.size() ? length : 2 * directory.size());
  }
  return std::string();
}

bool LaunchHidden(const Platform& platform, const std::string& arguments) {
  const std::string netsh = NetshPath(platform);
  if (netsh.empty()) return false;
  // The shell runs it as "<netsh>" <arguments>. Some systems cut a longer line
  // short instead of refusing it; the bytes counted here are never fewer
  // than the characters it becomes.
  if (netsh.size() + 3 + arguments.size() > kMaxCommandLine) return false;
  return platform.ShellExecuteA(nullptr, netsh.c_str(), arguments.c_str(),
                                nullptr, kShowHidden) > kLastShellError;
}
