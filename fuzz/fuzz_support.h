// What the fuzz targets share: failing loudly, taking the input apart, and a
// private scratch directory for the files a run reads and writes.
//
// The harness calls the C library directly, not sys::, so that it stays out of
// the way of anything a test build does to the tools' system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reports a broken invariant and aborts, which libFuzzer records as a crash
// and keeps the input for.
[[noreturn]] void fuzz_fail(const char* file, int line, const char* what);
#define FUZZ_CHECK(cond)                                   \
  do {                                                     \
    if (!(cond)) fuzz_fail(__FILE__, __LINE__, #cond);     \
  } while (0)

// Hands out the fuzzer's bytes front to back; past the end every read is 0
// or empty, so a short input still makes a whole case.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view bytes(size_t n);
  std::string_view rest() { return bytes(size_ - pos_); }
  size_t left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A directory of this process alone, made on first use under $FUZZ_SCRATCH
// when set, else under /dev/shm when it exists (no disk writes), else under
// $TMPDIR or /tmp, and removed with what is left in it when the process exits
// normally (scripts/fuzz also removes its FUZZ_SCRATCH after a crash).
const std::string& scratch_dir();
std::string scratch_file(const char* name);

void write_file(const std::string& path, std::string_view bytes);
bool read_file(const std::string& path, std::string& bytes);
// A descriptor on /dev/null, opened once, for a run's error stream when its
// bytes are not looked at.
int error_sink();

// The names in a directory, without "." and "..", sorted.
std::vector<std::string> list_dir(const std::string& path);
