// The characters that print nothing or look like a blank, read from the
// Unicode Character Database's own files (Debian's unicode-data package
// installs them in /usr/share/unicode): the source the program's table is
// held to, code point by code point. Nothing here comes from the program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ABCEVAL_UCD_DIR
#define ABCEVAL_UCD_DIR "/usr/share/unicode"
#endif

namespace ucd {

inline constexpr std::uint32_t code_points = 0x110000;

struct Database {
  bool found = false;           // all three files were read
  std::string missing;          // otherwise: the file that was not
  int major = 0, minor = 0;     // the database's version
  std::vector<bool> invisible;  // Default_Ignorable_Code_Point, Cf, Zl, Zp, Zs but U+0020
  std::vector<int> age;         // the version that assigned it, as major * 100 + minor; 0 for unassigned
};

namespace detail {

// "0041" or "0041..005A", the first field of a property file's line.
// (Read without exceptions, which some of the test builds leave out.)
inline bool range_of(const std::string& field, std::uint32_t& first, std::uint32_t& last) {
  const auto hex = [](const std::string& text, std::uint32_t& value) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(text.c_str(), &end, 16);
    value = static_cast<std::uint32_t>(n);
    return !text.empty() && *end == '\0' && n < code_points;
  };
  const std::size_t dots = field.find("..");
  if (!hex(field.substr(0, dots), first)) return false;
  if (dots == std::string::npos) {
    last = first;
  } else if (!hex(field.substr(dots + 2), last)) {
    return false;
  }
  return first <= last;
}

// Each data line of a property file, as its fields before the comment.
template <typename Each>
bool each_line(const std::string& path, Each each) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string> fields;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ';');) {
      const std::size_t a = f.find_first_not_of(" \t"), b = f.find_last_not_of(" \t\r");
      fields.push_back(a == std::string::npos ? "" : f.substr(a, b - a + 1));
    }
    if (fields.size() >= 2 && !fields[0].empty()) each(fields);
  }
  return true;
}

}  // namespace detail

inline Database read(const std::string& dir = ABCEVAL_UCD_DIR) {
  Database db;
  db.invisible.assign(code_points, false);
  db.age.assign(code_points, 0);
  const auto fail = [&db](const std::string& path) {
    db.missing = path;
    return db;
  };
  const std::string properties = dir + "/DerivedCoreProperties.txt";
  {
    std::ifstream head(properties);
    std::string first;
    if (!std::getline(head, first) ||
        std::sscanf(first.c_str(), "# DerivedCoreProperties-%d.%d", &db.major, &db.minor) != 2) {
      return fail(properties);
    }
  }
  const bool properties_read = detail::each_line(properties, [&db](const std::vector<std::string>& f) {
    std::uint32_t first = 0, last = 0;
    if (f[1] == "Default_Ignorable_Code_Point" && detail::range_of(f[0], first, last)) {
      for (std::uint32_t cp = first; cp <= last; ++cp) db.invisible[cp] = true;
    }
  });
  if (!properties_read) return fail(properties);

  // UnicodeData.txt gives a large range as its First and Last lines.
  const std::string data = dir + "/UnicodeData.txt";
  std::uint32_t range_first = 0;
  const bool data_read = detail::each_line(data, [&db, &range_first](const std::vector<std::string>& f) {
    std::uint32_t cp = 0, unused = 0;
    if (f.size() < 3 || !detail::range_of(f[0], cp, unused)) return;
    if (f[1].find(", First>") != std::string::npos) {
      range_first = cp;
      return;
    }
    const std::uint32_t first = f[1].find(", Last>") != std::string::npos ? range_first : cp;
    const std::string& category = f[2];
    const bool hidden = category == "Cf" || category == "Zl" || category == "Zp" || (category == "Zs" && cp != 0x20);
    for (std::uint32_t c = first; c <= cp; ++c) db.invisible[c] = db.invisible[c] || hidden;
  });
  if (!data_read) return fail(data);

  const std::string ages = dir + "/DerivedAge.txt";
  const bool ages_read = detail::each_line(ages, [&db](const std::vector<std::string>& f) {
    std::uint32_t first = 0, last = 0;
    int major = 0, minor = 0;
    if (!detail::range_of(f[0], first, last) || std::sscanf(f[1].c_str(), "%d.%d", &major, &minor) != 2) return;
    for (std::uint32_t cp = first; cp <= last; ++cp) db.age[cp] = major * 100 + minor;
  });
  if (!ages_read) return fail(ages);
  db.found = true;
  return db;
}

}  // namespace ucd
