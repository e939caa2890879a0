// The Windows platform layer: which handles it writes at once.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace ticketgen::platform {
namespace {

// NUL, whose bytes nobody can see, is written in blocks like a file; a
// character device that is not NUL (a serial port, where the system has
// one) is written at once. A console cannot be made here, under Wine.
TEST(IsImmediateDevice, NotTheNullDevice) {
  std::string temp(MAX_PATH + 1, '\0');
  temp.resize(GetTempPathA(MAX_PATH, temp.data()));
  const std::string file = temp + "immediate-device-test.txt";
  HANDLE pipe_read = nullptr;
  HANDLE pipe_write = nullptr;
  ASSERT_TRUE(CreatePipe(&pipe_read, &pipe_write, nullptr, 0));
  const auto open = [](const std::string& name, DWORD creation) {
    return CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  struct Case {
    const char* what;
    HANDLE handle;
    bool immediate;
  };
  const Case cases[] = {
      {"NUL", open("NUL", OPEN_EXISTING), false},
      {"\\\\.\\NUL", open("\\\\.\\NUL", OPEN_EXISTING), false},
      {"a file", open(file, CREATE_ALWAYS), false},
      {"a pipe", pipe_write, false},
      {"COM1", open("COM1", OPEN_EXISTING), true},
  };
  for (const Case& c : cases) {
    if (c.handle == INVALID_HANDLE_VALUE && std::string(c.what) == "COM1") continue;  // none here
    ASSERT_NE(c.handle, INVALID_HANDLE_VALUE) << c.what;
    bool immediate = !c.immediate;
    EXPECT_EQ(IsImmediateDevice(c.handle, &immediate), 0) << c.what;
    EXPECT_EQ(immediate, c.immediate) << c.what;
    CloseHandle(c.handle);
  }
  CloseHandle(pipe_read);
  DeleteFileA(file.c_str());
}

}  // namespace
}  // namespace ticketgen::platform
