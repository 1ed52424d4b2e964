// The arguments for main, from the command tail in the program's segment.
#include "dos/command_line.hpp"

namespace {

char text[128];
const char* argv[66];

}  // namespace

// Called by the start-up before main: fills in *argc and returns argv.
extern "C" const char** abceval_dos_arguments(int* argc) {
  // The tail sits in the segment's first 256 bytes, below the image: its
  // length at 80h, the text from 81h. A carriage return ends it too.
  const auto* const length = reinterpret_cast<const volatile unsigned char*>(0x80);
  const char* const tail = reinterpret_cast<const char*>(0x81);
  const unsigned size = *length < 127 ? *length : 127;
  unsigned end = 0;
  while (end != size && tail[end] != '\r') ++end;
  *argc = abceval::dos::split_command_tail(tail, end, text, argv, "abceval");
  return argv;
}
