// Prints the version resource of the named program as Windows reads it for
// the file's properties: the fixed version numbers and the version strings.
#include <windows.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
  if (size == 0) {
    std::printf("no version resource\n");
    return 1;
  }
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(argv[1], 0, size, info.data())) return 1;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
    std::printf("file version %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
  }
  for (const char* name : {"ProductName", "ProductVersion", "FileVersion", "LegalCopyright"}) {
    char path[64];
    std::snprintf(path, sizeof path, "\\StringFileInfo\\040904B0\\%s", name);
    char* value = nullptr;
    if (VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&value), &length) && value != nullptr) {
      std::printf("%s: %s\n", name, value);
    }
  }
  return 0;
}
