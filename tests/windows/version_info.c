/* Prints the version resource of a Windows program as Explorer reads it,
   one NAME=VALUE line each: the numeric file and product versions, then the
   strings of the resource's first translation. Exits 1 when the program has
   no version resource or a string is missing, 2 on a wrong command line.
   Built with MinGW-w64 (-lversion) and run under Wine by CI. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

static const char* const kStrings[] = {"FileVersion",     "ProductVersion", "ProductName",
                                       "FileDescription", "LegalCopyright", "OriginalFilename"};

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: version_info PROGRAM\n", stderr);
    return 2;
  }
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(argv[1], &handle);
  void* info = size ? malloc(size) : NULL;
  if (!info || !GetFileVersionInfoA(argv[1], 0, size, info)) {
    fprintf(stderr, "%s: no version resource (error %lu)\n", argv[1], GetLastError());
    return 1;
  }

  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) || length < sizeof *fixed) {
    fprintf(stderr, "%s: no fixed version information\n", argv[1]);
    return 1;
  }
  printf("FILEVERSION=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
         LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
         LOWORD(fixed->dwFileVersionLS));
  printf("PRODUCTVERSION=%u.%u.%u.%u\n", HIWORD(fixed->dwProductVersionMS),
         LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
         LOWORD(fixed->dwProductVersionLS));

  WORD* translation = NULL;
  if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&translation, &length) ||
      length < 2 * sizeof(WORD)) {
    fprintf(stderr, "%s: no translation\n", argv[1]);
    return 1;
  }
  printf("Translation=%04x%04x\n", translation[0], translation[1]);
  int status = 0;
  for (size_t i = 0; i < sizeof kStrings / sizeof kStrings[0]; ++i) {
    char path[128];
    char* value = NULL;
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1],
             kStrings[i]);
    if (VerQueryValueA(info, path, (void**)&value, &length) && length > 0) {
      printf("%s=%s\n", kStrings[i], value);
    } else {
      fprintf(stderr, "%s: no %s\n", argv[1], kStrings[i]);
      status = 1;
    }
  }
  free(info);
  return status;
}
