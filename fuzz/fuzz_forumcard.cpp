// A whole forumcard run: options chosen by the input's first bytes, the rest
// written as the log into the scratch directory. The run must end with status
// 0, leave the log as it was and make nothing but the card file, and the card
// file must hold, in CR LF lines, one whole card group for each index line that
// the byte-wise reference reader finds, with the title and forum code of that
// line and the options' width line, keywords and hyper-search lines.
//
// With flag bit 3 the log is written as its UTF-8 copy, when that converts
// back to the very bytes, and must give the same cards.
//
// Input: an option count (low 3 bits) and flags, then per option a kind byte and, for
// /K and /W, a length byte and that many bytes of text; the rest is the log.
#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "common/output_stream.h"
#include "common/text_encoding.h"
#include "common/utf8_log.h"
#include "forumcard/run.h"
#include "fuzz_support.h"
#include "reference_lines.h"

using namespace forumcard;

namespace {

// The log as the run reads it, up to its first Ctrl-Z: its first 64 KiB decide.
bool looks_like_utf8(std::string_view log) {
  std::string_view text = log.substr(0, log.find('\x1A'));
  Utf8Check head = check_utf8(text.substr(0, 65536), text.size() > 65536);
  return head.valid && head.has_three_byte;
}

struct Expected {
  std::vector<std::string> args;
  std::string width_line;  // "#W..." or empty
  std::vector<std::string> keywords;  // the "#K..." lines of the extra keywords
  bool hyper_search = false;
};

// An option text as a shell could pass it: no NUL, and no LF, which would
// split a card line and make the card structure unreadable.
std::string option_text(ByteReader& in) {
  std::string text(in.bytes(in.byte()));
  for (char& c : text) {
    if (c == '\0' || c == '\n') c = '_';
  }
  return text;
}

void take_option(ByteReader& in, Expected& e) {
  uint8_t kind = in.byte();
  switch (kind % 8) {
    case 0:
      e.args.push_back("/I");
      e.hyper_search = true;
      break;
    case 1: {
      std::string text = option_text(in);
      e.args.push_back("/K" + text);
      // Ten slots of 80 bytes for "K" + text + NUL; an eleventh is dropped.
      if (text.size() + 2 <= 80 && e.keywords.size() < 10) e.keywords.push_back("#K" + text);
      break;
    }
    case 2: {
      std::string text = option_text(in);
      e.args.push_back("/W" + text);
      // "#W" + text + LF + NUL in an 80-byte slot; the last that fits counts.
      if (text.size() + 4 <= 80) e.width_line = "#W" + text;
      break;
    }
    case 3:
      e.args.push_back("/K");
      if (e.keywords.size() < 10) e.keywords.push_back("#K");
      break;
    case 4:
      e.args.push_back("/");
      break;
    case 5:
      e.args.push_back("/?");
      break;
    case 6:  // an unknown letter, "/i" and "/k" among them
      e.args.push_back(std::string("/") + "ikwXZ1/ "[kind / 8 % 8]);
      break;
    default:  // not an option at all: ignored
      e.args.push_back("extra");
  }
}

// The title and forum code of an index line, cut the plain way.
bool index_cut(const std::string& line, std::string& title, std::string& code) {
  std::string text = line.substr(0, std::strlen(line.c_str()));
  if (text.rfind("[ INDEX ]", 0) != 0 && text.rfind("\x1b[;H\x1b[2J[ INDE", 0) != 0) return false;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  size_t after = text.find(']');
  if (after != std::string::npos) after = text.find_first_not_of(']', after);
  title = after == std::string::npos ? "" : text.substr(after);
  code.clear();
  if (title.size() < 2) return true;
  size_t open = title.rfind('(');
  size_t start = open == std::string::npos || open == 0 ? 1 : open + 1;
  size_t token = title.find_first_not_of(')', start);
  size_t stop = token == std::string::npos ? title.size() : title.find(')', token);
  if (stop == std::string::npos) stop = title.size();
  code = title.substr(start, stop - start);
  return true;
}

// Splits at CR LF; every LF must have its CR and the file must end with one.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    FUZZ_CHECK(lf != std::string::npos);             // the last line has its end too
    FUZZ_CHECK(lf > pos && bytes[lf - 1] == '\r');  // and every LF its CR
    lines.push_back(bytes.substr(pos, lf - 1 - pos));
    pos = lf + 1;
  }
  return lines;
}

class CardReader {
 public:
  explicit CardReader(const std::vector<std::string>& lines) : lines_(lines) {}
  void expect(const std::string& line) {
    FUZZ_CHECK(pos_ < lines_.size());
    FUZZ_CHECK(lines_[pos_] == line);
    ++pos_;
  }
  bool done() const { return pos_ == lines_.size(); }

 private:
  const std::vector<std::string>& lines_;
  size_t pos_ = 0;
};

void expect_card(CardReader& cards, const Expected& e, const std::string& title,
                 const std::string& code, char letter) {
  const std::string jump = "\x81\x97JUMP";  // "＠JUMP"
  cards.expect("#S");
  if (!e.width_line.empty()) cards.expect(e.width_line);
  cards.expect(letter == 'B' ? "#T" + title : "#T");
  cards.expect("#F");
  cards.expect("#K" + code + jump);
  cards.expect(std::string("#K0000") + letter + "\x81\x97" "BAS");
  cards.expect("#K00000\x81\x97RES");
  for (const std::string& keyword : e.keywords) cards.expect(keyword);
  cards.expect("");
  if (letter == 'B') {
    cards.expect("    " + title);
    cards.expect("");
    if (e.hyper_search) {
      cards.expect("");
      // "        ▼code＠JUMP,0000▲   ▼code＠JUMP▲"
      cards.expect("        \x81\xa5" + code + jump + ",0000\x81\xa3   \x81\xa5" + code + jump +
                   "\x81\xa3");
      cards.expect("");
    }
  }
  cards.expect("#E");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Option texts are stored as they stand under the "C" locale.
  static const bool c_locale = std::setlocale(LC_CTYPE, "C") != nullptr;
  FUZZ_CHECK(c_locale);
  ByteReader in(data, size);
  Expected e;
  const std::string log_path = scratch_file("in.log");
  const std::string card_path = scratch_file("out.crd");
  e.args = {log_path, card_path};
  uint8_t flags = in.byte();
  for (int n = flags & 7; n > 0; --n) take_option(in, e);
  std::string_view log = in.rest();
  // Flag bit 3: the log's UTF-8 copy, when it is read as UTF-8 and converts
  // back to the very bytes, must give the log's cards.
  std::string copy;
  bool utf8 = (flags & 8) && !looks_like_utf8(log) && utf8_from_shift_jis(log, copy) && looks_like_utf8(copy);
  if (utf8) {
    ShiftJisText back = shift_jis_from_utf8(copy);
    utf8 = back.status == ShiftJisStatus::converted && back.bytes == log;
  }
  const std::string written = utf8 ? copy : std::string(log);
  write_file(log_path, written);

  std::vector<const char*> argv;
  for (const std::string& arg : e.args) argv.push_back(arg.c_str());
  int status;
  {
    OutputStream err(error_sink(), StreamMode::text, OutputStream::kBlockSize, false);
    status = run_forumcard(argv, err);
  }
  FUZZ_CHECK(status == 0);
  // A log without index lines leaves no card file; one that is there holds cards.
  std::vector<std::string> names = list_dir(scratch_dir());
  bool card_made = names == std::vector<std::string>{"in.log", "out.crd"};
  FUZZ_CHECK(card_made || names == std::vector<std::string>{"in.log"});
  std::string bytes;
  FUZZ_CHECK(read_file(log_path, bytes) && bytes == written);
  bytes.clear();
  FUZZ_CHECK(!card_made || (read_file(card_path, bytes) && !bytes.empty()));

  std::vector<std::string> lines = crlf_lines(bytes);
  CardReader cards(lines);
  std::string title, code;
  // A log that looks like UTF-8 by itself is read converted.
  std::string read = std::string(log);
  if (!utf8 && looks_like_utf8(log)) {
    Utf8LogConversion conversion;
    read.resize(conversion.convert(read.data(), read.size(), true));
  }
  for (const std::string& line : reference_text_lines(read)) {
    if (!index_cut(line, title, code)) continue;
    expect_card(cards, e, "", code, 'A');
    expect_card(cards, e, title, code, 'B');
    expect_card(cards, e, "", code, 'C');
  }
  FUZZ_CHECK(cards.done());
  unlink(log_path.c_str());
  unlink(card_path.c_str());
  return 0;
}
