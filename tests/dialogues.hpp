// The table of dialogue cases that every build's tests of the program share
// (tests/dialogues.txt): an input, the output after the prompt, a status.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

struct Dialogue {
  std::string input;
  std::string output;  // after the prompt, with "\n" for the system's line end
  int status = 0;
};

inline std::ostream& operator<<(std::ostream& os, const Dialogue& row) {
  os << '"';
  for (const char ch : row.input) {
    if (ch == '\n') {
      os << "\\n";
    } else if (ch == '\r') {
      os << "\\r";
    } else {
      os << ch;
    }
  }
  return os << '"';
}

// \n, \r, \t, \v, \f and \\ as the bytes they stand for.
inline std::string unescape(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      bytes += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'v':
        bytes += '\v';
        break;
      case 'f':
        bytes += '\f';
        break;
      default:
        bytes += text[i];
        break;
    }
  }
  return bytes;
}

// The cases of the table at `path`, in order. A table that cannot be read
// ends the test program: no test may pass on an empty table.
inline std::vector<Dialogue> load_dialogues(const char* path) {
  std::ifstream file(path);
  std::vector<Dialogue> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      std::cerr << path << ": not a case: " << line << '\n';
      std::exit(2);
    }
    rows.push_back({unescape(line.substr(0, tab1)), unescape(line.substr(tab1 + 1, tab2 - tab1 - 1)),
                    std::atoi(line.c_str() + tab2 + 1)});
  }
  if (rows.empty()) {
    std::cerr << path << ": no cases\n";
    std::exit(2);
  }
  return rows;
}
