/*
 * Reads file paths out of a COM data object in two ways: first from its CF_HDROP list, then, if
 * that yields no path, from the shell items built from it. Two small scope holders release what
 * COM hands out on every way out, including exceptions. Failures are not reported; they just leave
 * paths out.
 */
#include "platform/shell_dropped_paths_win32.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Releases a COM object when it goes out of scope.
template <typename T>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (object_ != nullptr) object_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // Overwrites the pointer without releasing an earlier one, so use it once, on an empty holder.
  T** Out() { return &object_; }
  T* operator->() const { return object_; }

 private:
  T* object_ = nullptr;
};

class Medium {
 public:
  Medium() = default;
  ~Medium() {
    if (filled_) ReleaseStgMedium(&medium_);
  }
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;
  bool Fill(IDataObject* data, FORMATETC* format) {
    // Remembers success, because the destructor may release only a medium that GetData filled.
    filled_ = SUCCEEDED(data->GetData(format, &medium_));
    return filled_;
  }
  const STGMEDIUM& Get() const { return medium_; }

 private:
  STGMEDIUM medium_{};
  bool filled_ = false;
};

std::vector<std::u16string> DropListPaths(IDataObject* data) {
  std::vector<std::u16string> paths;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  Medium medium;
  if (!medium.Fill(data, &format) || medium.Get().tymed != TYMED_HGLOBAL) return paths;
  // The handle still belongs to medium, which therefore has to outlive the loop.
  auto* const drop = static_cast<HDROP>(medium.Get().hGlobal);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The length excludes the NUL: for a path of 6 units the buffer gets 7, 6 are copied, and the
    // resize drops the spare one.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::u16string path(length + 1, u'\0');
    const UINT copied = DragQueryFileW(drop, i, reinterpret_cast<wchar_t*>(path.data()), length + 1);
    path.resize(copied);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

std::vector<std::u16string> ShellItemPaths(IDataObject* data) {
  std::vector<std::u16string> paths;
  Held<IShellItemArray> items;
  if (FAILED(SHCreateShellItemArrayFromDataObject(data, IID_IShellItemArray,
                                                  reinterpret_cast<void**>(items.Out())))) {
    return paths;
  }
  DWORD count = 0;
  if (FAILED(items->GetCount(&count))) return paths;
  for (DWORD i = 0; i < count; ++i) {
    Held<IShellItem> item;
    if (FAILED(items->GetItemAt(i, item.Out()))) continue;
    wchar_t* name = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name))) continue;
    try {
      // Growing the list can throw, and the name, allocated by the shell, must be freed then too.
      paths.emplace_back(reinterpret_cast<const char16_t*>(name));
    } catch (...) {
      CoTaskMemFree(name);
      throw;
    }
    CoTaskMemFree(name);
  }
  return paths;
}

}  // namespace

std::vector<std::u16string> DroppedPaths(IDataObject* data) {
  std::vector<std::u16string> paths = DropListPaths(data);
  if (paths.empty()) paths = ShellItemPaths(data);
  return paths;
}
