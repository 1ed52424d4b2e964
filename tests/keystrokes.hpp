// The keystroke table (tests/keystrokes.txt) as the POSIX terminal's tests
// read it: each case's keys as a pseudo-terminal's bytes, and the screen as
// rows of words.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

struct Keystroke {
  enum class Kind { bytes, wait } kind;
  std::string text;  // for bytes
};

struct KeystrokeCase {
  std::string name;
  std::vector<Keystroke> keys;
  std::vector<std::string> screen;  // rows of words; a first row "..." stands for any rows
  int status = 0;
  bool interrupted = false;
};

inline std::ostream& operator<<(std::ostream& os, const KeystrokeCase& row) { return os << row.name; }

// The words of a row, one blank between them.
inline std::string words(const std::string& row) {
  std::istringstream in(row);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The bytes a terminal sends for each key name; empty for a name it does not know.
inline std::string terminal_bytes(const std::string& name) {
  if (name == "ENTER") return "\r";
  if (name == "TAB") return "\t";
  if (name == "BACKSPACE") return "\x7f";
  if (name == "ESC") return "\x1b";
  if (name == "UP") return "\x1b[A";
  if (name == "F1") return "\x1bOP";
  if (name == "CTRL-C") return "\x03";
  if (name == "END") return "\x04";
  return "";
}

inline std::vector<std::string> split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + by.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The cases of the table at `path` for the POSIX terminal, in order. A table
// that cannot be read, or a key it does not know, ends the test program.
inline std::vector<KeystrokeCase> load_keystrokes(const char* path, const std::string& prompt) {
  std::ifstream file(path);
  std::vector<KeystrokeCase> rows;
  std::string line;
  const auto fail = [&](const std::string& why) {
    std::cerr << path << ": " << why << ": " << line << '\n';
    std::exit(2);
  };
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> columns = split(line, "\t");
    if (columns.size() < 4) fail("not a case");
    KeystrokeCase row;
    row.name = columns[0];
    // "text", "text"*n, a key's name, or |.
    for (std::size_t i = 0; i < columns[1].size();) {
      const std::string& k = columns[1];
      if (k[i] == ' ') {
        ++i;
      } else if (k[i] == '"') {
        const std::size_t end = k.find('"', i + 1);
        if (end == std::string::npos) fail("a text without its end");
        std::string text = k.substr(i + 1, end - i - 1);
        i = end + 1;
        if (i < k.size() && k[i] == '*') {
          std::size_t digits = 0;
          const int times = std::stoi(k.substr(i + 1), &digits);
          i += 1 + digits;
          std::string repeated;
          for (int n = 0; n != times; ++n) repeated += text;
          text = repeated;
        }
        row.keys.push_back({Keystroke::Kind::bytes, text});
      } else {
        const std::size_t end = std::min(k.find(' ', i), k.size());
        const std::string name = k.substr(i, end - i);
        i = end;
        if (name == "|") {
          row.keys.push_back({Keystroke::Kind::wait, ""});
        } else {
          const std::string bytes = terminal_bytes(name);
          if (bytes.empty()) fail("a key without a name here: " + name);
          row.keys.push_back({Keystroke::Kind::bytes, bytes});
        }
      }
    }
    for (std::string screen_row : split(columns[2], "\\n")) {
      if (const std::size_t at = screen_row.find("{P}"); at != std::string::npos) screen_row.replace(at, 3, prompt);
      row.screen.push_back(words(screen_row));
    }
    row.interrupted = columns[3] == "interrupted";
    if (!row.interrupted) row.status = std::atoi(columns[3].c_str());
    // The POSIX terminal is what every other console is held to: it has no
    // column of its own.
    rows.push_back(row);
  }
  if (rows.empty()) {
    std::cerr << path << ": no cases\n";
    std::exit(2);
  }
  return rows;
}

// What a terminal shows of `raw`, the bytes written to it, as rows of words:
// carriage return, line feed, backspace and tab move the cursor, every other
// byte from the blank up is written where it stands.
inline std::vector<std::string> screen_rows(const std::string& raw) {
  std::vector<std::string> rows(1);
  std::size_t row = 0, column = 0;
  for (const char ch : raw) {
    if (ch == '\r') {
      column = 0;
    } else if (ch == '\n') {
      if (++row == rows.size()) rows.emplace_back();
    } else if (ch == '\b') {
      if (column != 0) --column;
    } else if (ch == '\t') {
      column = (column / 8 + 1) * 8;
    } else if (static_cast<unsigned char>(ch) >= ' ') {
      std::string& r = rows[row];
      if (r.size() <= column) r.resize(column + 1, ' ');
      r[column++] = ch;
    }
  }
  for (std::string& r : rows) r = words(r);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// True when `shown` is the screen the case gives: row for row, or, after a
// first row "...", its last rows.
inline bool same_screen(const std::vector<std::string>& want, const std::vector<std::string>& shown) {
  if (!want.empty() && want[0] == "...") {
    const std::size_t n = want.size() - 1;
    if (shown.size() < n) return false;
    for (std::size_t i = 0; i != n; ++i) {
      if (shown[shown.size() - n + i] != want[1 + i]) return false;
    }
    return true;
  }
  return shown == want;
}
