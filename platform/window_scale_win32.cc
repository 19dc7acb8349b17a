/*
 * Turns 96-per-inch layout units, fonts and client sizes into pixels for a given DPI. The per-DPI
 * calls are looked up in user32 once, on first use, and each has an older system-wide call behind
 * it for when the lookup or the call fails.
 */
#include "platform/window_scale_win32.h"

#include "platform/export_win32.h"

namespace {

// Windows 10 (1607) and later only: looked up, so that the program still
// starts on Windows Vista.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

template <typename Function>
Function User32Function(const char* name) {
  return ExportOf<Function>(::GetModuleHandleW(L"user32.dll"), name);
}

// Never returns 0, so MessageFontFor can divide by it.
UINT SystemDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

}  // namespace

UINT DpiOfWindow(HWND window) {
  static const auto get_dpi = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  const UINT dpi = get_dpi != nullptr ? get_dpi(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

// MulDiv rounds to the nearest pixel: 11 units at 144 DPI are 16.5, so 17.
int Scaled(int units, UINT dpi) { return ::MulDiv(units, static_cast<int>(dpi), kBaseDpi); }

// The caller deletes the font, as ApplyFont does once its controls have the new one.
HFONT MessageFontFor(UINT dpi) {
  static const auto metrics_for_dpi =
      User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (metrics_for_dpi != nullptr &&
      metrics_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE) {
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // These metrics fit the system's DPI, hence the rescaling below: a height of -12 at 96 becomes
  // -18 at 144, the sign kept.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }
  // The system's font is made for the system's scale.
  metrics.lfMessageFont.lfHeight =
      ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  return ::CreateFontIndirectW(&metrics.lfMessageFont);
}

SIZE OuterSizeFor(HWND window, SIZE client, UINT dpi) {
  static const auto adjust_for_dpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  const auto style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE));
  // Adjusting pushes left and top below zero, so the outer size is a difference: -8 to 768 is 776
  // wide.
  RECT rect{0, 0, client.cx, client.cy};
  if (adjust_for_dpi == nullptr || adjust_for_dpi(&rect, style, FALSE, ex_style, dpi) == FALSE) {
    ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
