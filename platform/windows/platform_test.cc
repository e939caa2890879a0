// The Windows platform layer: which handles it writes at once, pipes in
// PIPE_NOWAIT mode, and the conversions between UTF-16 and UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/windows/wide_text.h"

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

// Every sequence of UTF-16 units, valid or not, comes back from UTF-8 as it
// was; valid UTF-16 gives the UTF-8 the system's own converter gives.
TEST(WideText, RoundTrips) {
  struct Case {
    std::wstring wide;
    std::string utf8;
  };
  const Case cases[] = {
      {std::wstring(), ""},
      {L"L 3 t.txt", "L 3 t.txt"},
      {L"\u00E9\u03A9\u65E5", "\xC3\xA9\xCE\xA9\xE6\x97\xA5"},
      {L"\U0001F3B2", "\xF0\x9F\x8E\xB2"},                          // a surrogate pair
      {L"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},  // the edges
      {{wchar_t{0xD800}, L'a'},
       "\xED\xA0\x80"
       "a"},                                                             // a lone high surrogate
      {{L'a', wchar_t{0xDFFF}}, "a\xED\xBF\xBF"},                        // a lone low one
      {{wchar_t{0xDC00}, wchar_t{0xD800}}, "\xED\xB0\x80\xED\xA0\x80"},  // low before high: no pair
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
  }
  // Text that no UTF-16 gives: each byte that starts nothing is U+FFFD.
  EXPECT_EQ(WideFromUtf8("a\x80\xC3(\xF5\xE0\x80\x80"), L"a\uFFFD\uFFFD(\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(WideText, NextUtf8CharacterStepsOverWholeCharacters) {
  const std::string text = "a\xCE\xA9\xF0\x9F\x8E\xB2\"";
  EXPECT_EQ(NextUtf8Character(text, 0), 1u);
  EXPECT_EQ(NextUtf8Character(text, 1), 3u);
  EXPECT_EQ(NextUtf8Character(text, 3), 7u);
  EXPECT_EQ(NextUtf8Character(text, 7), 8u);
  EXPECT_EQ(NextUtf8Character(text, 8), 8u);
  EXPECT_EQ(NextUtf8Character("\xE6\x97", 0), 2u);  // cut short at the end
}

// A pipe of 4096 bytes in PIPE_NOWAIT mode, as another process sharing it
// may have left it: a write takes nothing while it is full, a read fails
// with ERROR_NO_DATA while it is empty. Both wait for the other end.
class NonBlockingPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreatePipe(&read_, &write_, nullptr, 4096));
    DWORD mode = PIPE_NOWAIT;
    ASSERT_TRUE(SetNamedPipeHandleState(write_, &mode, nullptr, nullptr));
    ASSERT_TRUE(SetNamedPipeHandleState(read_, &mode, nullptr, nullptr));
  }
  void TearDown() override {
    if (read_ != nullptr) CloseHandle(read_);
    if (write_ != nullptr) CloseHandle(write_);
  }
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

// More than the pipe holds, in one call and then in the small writes of a
// run's end, all arrive in order while the reader takes them late and
// slowly.
TEST_F(NonBlockingPipe, WritesWaitForTheReader) {
  std::string sent(200000, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 23);
  std::string received;
  std::thread reader([&] {
    Sleep(50);  // let the writer find the pipe full
    char block[1000];
    std::size_t got = 0;
    while (received.size() < sent.size() + 300 && ReadSome(read_, block, sizeof block, &got) == 0 &&
           got > 0) {
      received.append(block, got);
    }
  });
  EXPECT_EQ(WriteAll(write_, sent.data(), sent.size()), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WriteAll(write_, "0123456789", 10), 0);
  const std::string tail(270, 'z');
  EXPECT_EQ(WriteAll(write_, tail.data(), tail.size()), 0);
  CloseHandle(write_);  // the reader sees the end, whatever came before
  write_ = nullptr;
  reader.join();
  EXPECT_EQ(received, sent + "012345678901234567890123456789" + tail);
}

// A read of an empty pipe waits for the writer, and the end of the input
// is still told.
TEST_F(NonBlockingPipe, ReadsWaitForTheWriter) {
  std::thread writer([&] {
    Sleep(50);  // let the reader find the pipe empty
    DWORD written = 0;
    WriteFile(write_, "42\r\n", 4, &written, nullptr);
    CloseHandle(write_);
    write_ = nullptr;
  });
  char block[16];
  std::size_t got = 0;
  EXPECT_EQ(ReadSome(read_, block, sizeof block, &got), 0);
  writer.join();
  EXPECT_EQ(std::string(block, got), "42\r\n");
  EXPECT_EQ(ReadSome(read_, block, sizeof block, &got), 0);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace ticketgen::platform
