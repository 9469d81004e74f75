// The line read and block read of InputStream, in text and binary mode, on a
// file in memory (whole reads, seeks) or on a socket that hands the bytes over
// in packets of fuzzer-chosen sizes (short reads, a CR at the end of one read
// and its LF at the start of the next), measured against ReferenceReader.
//
// Input: a flag byte (bit 0 binary mode, bit 1 packets, bit 2 block reads
// between the lines, bit 3 a seek once the end is reached, bits 4 and 5 both
// set: the file repeated past a 64 KiB block; rare, as it is slow), a packet
// count and that many packet sizes, a seek byte; the rest is the file.
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "common/input_stream.h"
#include "fuzz_support.h"
#include "reference_lines.h"

namespace {

constexpr size_t kMaxPacketFile = 60000;  // well inside a socket's send buffer
// Past a block of the stream, so that a line or a CR LF pair straddles the
// end of a whole-block read too.
constexpr size_t kRepeatedSize = InputStream::kBlockSize + 2 * kLineMax;

struct Layout {
  bool binary;
  bool packets;
  bool block_reads;
  bool reread_from_offset;  // after the end, a second stream from an offset on
  std::string packet_sizes;
  uint8_t offset_byte;
  std::string_view file;
  std::string repeated;  // the file's storage when it is repeated
};

// Fills `layout` in place: `file` may point into its own `repeated`.
void take_layout(ByteReader& in, Layout& layout) {
  uint8_t flags = in.byte();
  layout.binary = flags & 1;
  layout.packets = flags & 2;
  layout.block_reads = flags & 4;
  layout.reread_from_offset = flags & 8;
  layout.packet_sizes = std::string(in.bytes(in.byte() & 31));
  layout.offset_byte = in.byte();
  layout.file = in.rest();
  if ((flags & 0x30) == 0x30 && !layout.file.empty()) {
    while (layout.repeated.size() < kRepeatedSize) layout.repeated += layout.file;
    layout.file = layout.repeated;
  }
}

int memory_file(std::string_view bytes) {
  int fd = memfd_create("fuzz_line_reader", 0);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

// The file as packets; the reading end sees the end of file after the last.
int packet_socket(std::string_view bytes, const std::string& sizes) {
  int ends[2];
  FUZZ_CHECK(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) == 0);
  size_t pos = 0;
  for (size_t i = 0; i <= sizes.size() && pos < bytes.size(); ++i) {
    size_t n = i < sizes.size() ? 1 + static_cast<unsigned char>(sizes[i]) : bytes.size() - pos;
    if (n > bytes.size() - pos) n = bytes.size() - pos;
    FUZZ_CHECK(send(ends[1], bytes.data() + pos, n, MSG_DONTWAIT) == static_cast<ssize_t>(n));
    pos += n;
  }
  close(ends[1]);
  return ends[0];
}

void check_line(const LineBuffer& line, const std::string& expected, bool binary) {
  FUZZ_CHECK(line.length == expected.size());
  FUZZ_CHECK(line.length >= 1 && line.length <= kLineMax);
  FUZZ_CHECK(line.text[line.length] == '\0');
  FUZZ_CHECK(std::memcmp(line.text, expected.data(), line.length) == 0);
  const char* lf = static_cast<const char*>(std::memchr(line.text, '\n', line.length));
  FUZZ_CHECK(!lf || lf == line.text + line.length - 1);
  // A CR may still stand before the LF in text mode: CR CR LF reads as CR LF.
  if (!binary) FUZZ_CHECK(!std::memchr(line.text, 0x1A, line.length));
}

// Reads to the end, comparing every line and block; returns the bytes read.
uint64_t read_through(InputStream& stream, ReferenceReader& reference, const Layout& layout,
                      uint64_t offset) {
  LineBuffer line;
  std::string expected;
  size_t round = 0;
  for (;;) {
    if (layout.block_reads && round % 2 == 1) {
      size_t count = layout.file.empty()
                         ? round
                         : static_cast<unsigned char>(layout.file[round % layout.file.size()]) * 3;
      std::string want = reference.read_block(count);
      std::string got(count, '\0');
      got.resize(stream.read_block(got.data(), count));
      FUZZ_CHECK(got == want);
      offset += got.size();
    } else {
      bool more = stream.read_line(line);
      FUZZ_CHECK(more == reference.read_line(expected));
      if (!more) break;
      check_line(line, expected, layout.binary);
      offset += line.length;
    }
    if (layout.binary) FUZZ_CHECK(stream.tell() == offset);
    ++round;
  }
  FUZZ_CHECK(stream.at_end() && !stream.failed());
  FUZZ_CHECK(!stream.read_line(line) && line.length == 0 && line.text[0] == '\0');
  return offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  Layout layout;
  take_layout(in, layout);
  bool packets = layout.packets && layout.file.size() <= kMaxPacketFile;
  int fd = packets ? packet_socket(layout.file, layout.packet_sizes) : memory_file(layout.file);
  InputStream stream(fd, layout.binary ? StreamMode::binary : StreamMode::text);
  ReferenceReader reference(layout.file, !layout.binary);
  read_through(stream, reference, layout, 0);

  if (layout.binary && !packets && layout.reread_from_offset) {
    // As a stretch of a parallel run reads the log: positioned reads from a
    // line start on, the descriptor left to the first stream.
    uint64_t offset = layout.offset_byte * (layout.file.size() + 1) / 256;
    InputStream from(fd, StreamMode::binary, offset);
    FUZZ_CHECK(from.tell() == offset);
    ReferenceReader from_offset(layout.file.substr(offset), false);
    read_through(from, from_offset, layout, offset);
  }
  FUZZ_CHECK(stream.close() == 0);
  return 0;
}
