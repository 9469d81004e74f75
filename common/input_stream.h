// A read-only file stream with large block reads and the line read of the tools.
//
// In text mode the stream does what a DOS text-mode stream did: each CR LF
// becomes LF, a CR that no LF follows stays, and the first Ctrl-Z (0x1A) ends
// the file. In binary mode bytes pass unchanged. In both modes a position
// (tell, piece_offset) is an offset in the file as it is, a CR LF counting two.
//
// The buffer holds the file's bytes as they are (cut at a Ctrl-Z in text
// mode); the line read translates while it copies a piece out, so that the
// fast path can hand out runs of lines untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/line.h"
#include "common/line_starts.h"

class ReadProgress;

enum class StreamMode { text, binary };

// Turns a file's bytes into those a stream reads, as each block comes (a log
// in UTF-8 into the Shift JIS it came from). A conversion never makes bytes
// longer, so that it works in place in the stream's buffer.
class ByteConversion {
 public:
  // The most bytes of a character cut by a block's end that are held back.
  static constexpr size_t kMostHeldBack = 3;

  // Converts the `n` bytes at `data` in place; returns how many bytes stand
  // there now. The head of a character that the end of `data` cuts off is
  // held back, unless `at_end` says no more bytes follow.
  virtual size_t convert(char* data, size_t n, bool at_end) = 0;
  // Writes what was held back at `dest` (room for kMostHeldBack bytes) and
  // returns how many bytes it wrote.
  virtual size_t put_back(char* dest) = 0;

 protected:
  ~ByteConversion() = default;
};

class InputStream {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;

  // Takes ownership of an open descriptor.
  InputStream(int fd, StreamMode mode);
  // Reads the descriptor from `offset` on with positioned reads, leaving its
  // own position alone, so that several streams can read one file at once.
  // The descriptor stays the caller's; `offset` counts as a line start. The
  // stream ends at `limit` as if the file ended there.
  InputStream(int fd, StreamMode mode, uint64_t offset, uint64_t limit = UINT64_MAX);
  // Reads `bytes` as if they were a file's (for text converted in memory);
  // they must outlast the stream, which cannot seek.
  InputStream(std::string_view bytes, StreamMode mode);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Reads the next line (at most kLineMax bytes, see line.h) into `line`.
  // Returns false when no byte could be read: then at_end() or failed() tells
  // why. A read that fails part way through a line hands over the bytes read
  // so far; the next call reports the failure.
  bool read_line(LineBuffer& line) {
    // Inline for the common piece: a whole line of the buffer, which the
    // card writers read a few of per message.
    const char* start = buffer_.get() + begin_;
    size_t avail = end_ - begin_;
    if (const char* found = first_lf(start, avail < kLineMax + 1 ? avail : kLineMax + 1)) {
      size_t before = static_cast<size_t>(found - start);
      size_t take = mode_ == StreamMode::text && before > 0 && start[before - 1] == '\r' ? before : before + 1;
      if (take <= kLineMax) {
        // Most lines are short: one fixed-size copy of a block (the bytes
        // past the line's end do not count) instead of one of its length.
        if (take <= kShortLine && avail >= kShortLine) {
          std::memcpy(line.text, start, kShortLine);
        } else {
          std::memcpy(line.text, start, take);
        }
        line.text[take - 1] = '\n';  // its own LF, or the one for a CR LF
        line.text[take] = '\0';
        line.length = take;
        begin_ += before + 1;
        return true;
      }
    }
    return read_line_slowly(line);
  }

  // The fast path over plain lines. Takes, from the read position on, the
  // run of whole lines already buffered that each are one piece of read_line
  // and cannot begin as `leads` says; returns their bytes as in the
  // file and moves past them. In text mode such a line ends in CR LF and is
  // at most kLineMax bytes once the CR LF becomes LF: its piece has the LF
  // for the file's CR LF, so a text-mode OutputStream writing the pieces
  // writes these very bytes. In binary mode it is at most kLineMax bytes
  // with its LF. The run may be empty: then read_line the next piece. The
  // view is valid until the next read.
  std::string_view take_plain_lines(const LineStarts& leads);

  // The next bytes, at most `count` (up to kBlockSize + 1), read ahead
  // without being taken: fewer only at the end or after a failed read, which
  // the next read reports.
  std::string_view peek(size_t count);

  // Reads up to `count` bytes; returns how many. Fewer means end or failure.
  size_t read_block(char* dest, size_t count);

  bool at_end() const { return begin_ == end_ && eof_; }
  bool failed() const { return begin_ == end_ && error_ != 0; }
  int error() const { return error_; }

  // File offset of the next byte to be read (a CR LF counts two).
  uint64_t tell() const { return buffer_offset_ + begin_; }
  // Whether the next byte begins a line: the stream's first byte, or one
  // that follows an LF.
  bool at_line_start() const { return (begin_ > 0 ? buffer_[begin_ - 1] : byte_before_) == '\n'; }
  // Where `piece`, the piece that read_line returned last, began in the file,
  // and whether a line began there; asked before the next read, while its
  // bytes are still in the buffer.
  uint64_t piece_offset(const LineBuffer& piece) const { return tell() - piece_bytes(piece); }
  bool piece_began_line(const LineBuffer& piece) const {
    size_t at = begin_ - piece_bytes(piece);
    return (at > 0 ? buffer_[at - 1] : byte_before_) == '\n';
  }

  int fd() const { return fd_; }

  // Closes the descriptor; returns 0 or the errno of a failed close.
  int close();

  // From the next byte on, the bytes are read through `conversion`, which
  // must outlast the stream: those already buffered now, the rest as they
  // are read. Positions then count converted bytes. Not for a stream with a
  // limit.
  void read_through(ByteConversion& conversion);

  // The bytes read from the file so far (as the file holds them) are told to
  // `progress` now and after each block read; it must outlast the stream.
  void tell_reads_to(ReadProgress& progress);

 private:
  static constexpr size_t kShortLine = 64;
  static_assert(kShortLine <= sizeof LineBuffer::text);

  // The first LF of the `window` bytes at `start`, or null: a short line's
  // LF is found in one 64-byte block mask, without a call.
  static const char* first_lf(const char* start, size_t window) {
    if (window >= kShortLine) {
      if (uint64_t lfs = block_mask(start, '\n')) return start + __builtin_ctzll(lfs);
      return static_cast<const char*>(std::memchr(start + kShortLine, '\n', window - kShortLine));
    }
    return static_cast<const char*>(std::memchr(start, '\n', window));
  }

  // The bytes the piece took from the buffer: one more than its text for a
  // CR LF, the only pair the line read makes one byte of. A CR right before
  // an LF always goes with it into the LF's piece.
  size_t piece_bytes(const LineBuffer& piece) const {
    size_t n = piece.length;
    bool crlf = mode_ == StreamMode::text && n > 0 && piece.text[n - 1] == '\n' && begin_ >= 2 &&
                buffer_[begin_ - 2] == '\r';
    return n + (crlf ? 1 : 0);
  }

  bool fill();
  bool read_line_slowly(LineBuffer& line);
  size_t next_piece(const char* start, size_t avail, size_t& raw_length) const;

  int fd_;
  StreamMode mode_;
  std::string_view memory_;  // what is left of a stream over bytes in memory
  bool in_memory_ = false;
  bool positioned_ = false;  // pread from buffer_offset_, descriptor not owned
  uint64_t limit_ = UINT64_MAX;
  size_t capacity_;  // of buffer_
  std::unique_ptr<char[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  uint64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  bool eof_ = false;
  int error_ = 0;
  char byte_before_ = '\n';  // the byte before buffer_[0]
  ByteConversion* conversion_ = nullptr;
  ReadProgress* progress_ = nullptr;
  uint64_t bytes_read_ = 0;  // from the file, before any conversion
};
