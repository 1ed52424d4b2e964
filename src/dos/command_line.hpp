// DOS hands a program its command line as one tail of at most 127
// characters (the length in the byte at 80h of its segment, the text from
// 81h), not as separate arguments; this splits it as C programs expect.
#pragma once

namespace abceval::dos {

// The tail's words, separated by blanks (spaces and tabs), copied into
// `text` (room for size + 1 characters each with its end, 128 for any
// tail) and listed in `argv` after `name`, which is argv[0]; argv[argc] is
// null, and `argv` has room for 66 entries, enough for any tail. Returns
// argc.
inline int split_command_tail(const char* tail, unsigned size, char* text, const char** argv, const char* name) {
  int argc = 0;
  argv[argc++] = name;
  unsigned used = 0;
  for (unsigned i = 0; i != size;) {
    if (tail[i] == ' ' || tail[i] == '\t') {
      ++i;
      continue;
    }
    argv[argc++] = text + used;
    while (i != size && tail[i] != ' ' && tail[i] != '\t') text[used++] = tail[i++];
    text[used++] = '\0';
  }
  argv[argc] = nullptr;
  return argc;
}

}  // namespace abceval::dos
