/*
 * Checks the list parser with tables of inputs, each row labelled in the failure output. Lists go
 * through an in-memory stream, so line ends and a missing final LF are tested exactly as written.
 */
#include "updater/update_list.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "vantil/stream/memory_file.hpp"

namespace {

TEST(UpdateList, VersionLine) {
  // Scanning stops at the first character that does not fit, so "12 34" gives 0x12 and "zz" gives
  // 0. A lone "-" is the complement of 0, hence 0xFFFFFFFF.
  struct row {
    const char* line;
    std::uint32_t want;
  } rows[] = {
      {"050E0000", 0x050E0000},
      {"0x050E0001", 0x050E0001},
      {"050e0001", 0x050E0001},
      {"+0X10", 0x10},
      {"123456789", 0xFFFFFFFF},
      {"FFFFFFFF", 0xFFFFFFFF},
      {"0x", 0},
      {"", 0},
      {"+", 0},
      {"zz", 0},
      {"12 34", 0x12},
      {"-", 0xFFFFFFFF},
      {"-1", 0xFFFFFFFE},
      {"-123456789", 0},
  };
  for (const auto& r : rows) EXPECT_EQ(MUpdate::parse_version(r.line), r.want) << r.line;
}

MUpdate::update_list read(const std::string& text) {
  vantil::stream::memory_file f;
  f.write(text.data(), text.size());
  // Writing leaves the position at the end, where the reader would find an empty list.
  f.seek(0, vantil::stream::seek_t::beg);
  return MUpdate::read_update_list(f);
}

TEST(UpdateList, Lines) {
  struct row {
    const char* name;
    std::string text;
    std::uint32_t version;
    std::string url;
  } rows[] = {
      {"three lines", "050E0001\nnotes\nhttp://h/dir\n", 0x050E0001, "http://h/dir"},
      {"CR LF and blanks", " 050e0001 \r\nnotes\r\n\thttp://h/dir \r\nmore\n", 0x050E0001,
       "http://h/dir"},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "050E0001\n\nhttp://h/\n",
       0x050E0001, "http://h/"},
      {"last line without LF is not read", "050E0001\n\nhttp://h/dir", 0x050E0001, ""},
      {"empty list", "", 0, ""},
      {"version only", "050E0002\n", 0x050E0002, ""},
  };
  for (const auto& r : rows) {
    const auto list = read(r.text);
    EXPECT_EQ(list.version, r.version) << r.name;
    EXPECT_EQ(list.package_base_url, r.url) << r.name;
  }
}

TEST(UpdateList, SafeNames) {
  for (const char* good : {"stable", "beta-2", "x", "a.b_c", "-x"})
    EXPECT_TRUE(MUpdate::is_safe_name(good)) << good;
  // The "%2f" entry matters because a server may decode it to a slash.
  for (const char* bad : {"", "a/b", "a\\b", "a?b", "../x", "a b", "b\xC3\xA9ta", "a%2f"})
    EXPECT_FALSE(MUpdate::is_safe_name(bad)) << bad;
}

}  // namespace
