/*
 * Takes lines and blocks through the same get, so both share one position, one line-end
 * translation and one end, and a Ctrl-Z in text mode stops both for good.
 */
#include "reference_lines.h"

int ReferenceReader::get() {
  if (ended_ || pos_ >= data_.size()) return -1;
  unsigned char c = static_cast<unsigned char>(data_[pos_++]);
  if (!text_) return c;
  if (c == 0x1A) {  // Ctrl-Z: the end of a text file, whatever follows
    ended_ = true;
    return -1;
  }
  // Only a CR right before an LF is dropped: CR CR LF gives CR LF, and a CR as the last byte
  // stays.
  if (c == '\r' && pos_ < data_.size() && data_[pos_] == '\n') {
    ++pos_;
    return '\n';
  }
  return c;
}

bool ReferenceReader::read_line(std::string& line) {
  line.clear();
  // A CR LF pair counts as one byte here.
  while (line.size() < 255) {
    int c = get();
    if (c < 0) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

std::string ReferenceReader::read_block(size_t count) {
  std::string bytes;
  int c;
  while (bytes.size() < count && (c = get()) >= 0) bytes.push_back(static_cast<char>(c));
  return bytes;
}

std::vector<std::string> reference_text_lines(std::string_view data) {
  std::vector<std::string> lines;
  ReferenceReader reader(data, true);
  std::string line;
  while (reader.read_line(line)) lines.push_back(line);
  return lines;
}
