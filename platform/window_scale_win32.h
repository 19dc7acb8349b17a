// How the companion's window follows the scale of the monitor it is on: it
// declares per-monitor DPI awareness in its manifest, so Windows leaves the
// scaling to it. Windows 10's own functions are used where they exist; older
// Windows gives the system's scale.
#ifndef VANTOREL_PLATFORM_WINDOW_SCALE_WIN32_H_
#define VANTOREL_PLATFORM_WINDOW_SCALE_WIN32_H_

#include <windows.h>

// The scale the layout is drawn in: 96 dots per inch is 100 %.
constexpr UINT kBaseDpi = 96;

// The dots per inch of the monitor window is on (GetDpiForWindow), or the
// system's where Windows lacks it.
UINT DpiOfWindow(HWND window);

// units of 1/96 inch at dpi, in pixels.
int Scaled(int units, UINT dpi);

// A new font: the one message boxes use, at dpi (SystemParametersInfoForDpi,
// or the system's font scaled). The caller deletes it.
HFONT MessageFontFor(UINT dpi);

// The outer size window (with its styles) needs for a client area of client
// pixels at dpi (AdjustWindowRectExForDpi where it exists).
SIZE OuterSizeFor(HWND window, SIZE client, UINT dpi);

#endif  // VANTOREL_PLATFORM_WINDOW_SCALE_WIN32_H_
