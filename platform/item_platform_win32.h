// The item table (platform/item_platform.h) over the Windows API.
#ifndef VANTOREL_PLATFORM_ITEM_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_ITEM_PLATFORM_WIN32_H_

#include "platform/item_platform.h"

const ItemPlatform& ItemWin32Platform();

#endif  // VANTOREL_PLATFORM_ITEM_PLATFORM_WIN32_H_
