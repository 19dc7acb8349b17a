#include "platform/watchdog_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bytes of units as Windows writes them to a pipe: little-endian.
std::string Bytes(const std::u16string& units) {
  std::string bytes;
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(WatchdogBox, WhatTheWatchdogWroteIsReadBack) {
  const struct {
    const char* name;
    std::u16string caption;
    std::u16string text;
  } cases[] = {
      {"plain", u"Vantorel", u"Vantorel stopped."},
      {"lines and non-ASCII", u"Vantorel", u"Vantorel a cessé.\n\nÉTÉ.exe: 日本"},
      {"outside the BMP", u"V", u"\U0001F600 x"},
      {"a null in the text", u"Vantorel", std::u16string(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    const std::optional<WatchdogBox> box = ReadWatchdogBox(Bytes(WatchdogBoxInput(c.caption, c.text)));
    ASSERT_TRUE(box.has_value()) << c.name;
    EXPECT_EQ(box->caption, c.caption) << c.name;
    EXPECT_EQ(box->text, c.text) << c.name;
  }
}

TEST(WatchdogBox, NoBoxForInputNoWatchdogWrote) {
  const std::string whole = Bytes(WatchdogBoxInput(u"Vantorel", u"stopped"));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"cut short within a unit", whole.substr(0, whole.size() - 1)},
      {"no null", Bytes(u"Vantorel stopped")},
      {"an empty caption", Bytes(WatchdogBoxInput(u"", u"stopped"))},
      {"an empty text", Bytes(WatchdogBoxInput(u"Vantorel", u""))},
      {"one unit too long",
       Bytes(WatchdogBoxInput(u"V", std::u16string(kMostWatchdogBoxBytes / 2 - 1, u'x')))},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadWatchdogBox(c.bytes).has_value()) << c.name;
  // The longest input there may be is still read.
  EXPECT_TRUE(
      ReadWatchdogBox(Bytes(WatchdogBoxInput(u"V", std::u16string(kMostWatchdogBoxBytes / 2 - 2, u'x'))))
          .has_value());
}

}  // namespace
