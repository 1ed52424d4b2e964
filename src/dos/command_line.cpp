// The arguments for main, from the command tail in the program's segment.
#include "command_line.hpp"

namespace {

char text[128];
const char* argv[66];

}  // namespace

// Called by the start-up before main: fills in *argc and returns argv.
extern "C" const char** abceval_dos_arguments(int* argc) {
  // The tail sits in the segment's first 256 bytes, below the image.
  const auto* const tail = reinterpret_cast<const volatile char*>(0x80);
  unsigned size = static_cast<unsigned char>(tail[0]);
  if (size > 127) size = 127;
  char copy[127];
  for (unsigned i = 0; i != size; ++i) copy[i] = tail[1 + i];
  // A carriage return ends the tail even where the length says more.
  unsigned end = 0;
  while (end != size && copy[end] != '\r') ++end;
  *argc = abceval::dos::split_command_tail(copy, end, text, argv, "abceval");
  return argv;
}
