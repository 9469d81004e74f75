// A whole logcard run over an arbitrary log, an arbitrary handle list and
// forum list, and options taken from the input's first bytes, through files in
// the scratch directory. Checked:
// - the exit status: 0, or 2 when a list option names the card file, or 4
//   when it names a file that is not there or a UTF-8 list that Shift JIS
//   cannot write;
// - the log and both lists as they were, and no file made but the card file,
//   which is gone again when nothing was converted (or the run failed at the
//   card check) and stays empty when a list could not be opened;
// - the standard error stream, byte for byte up to the progress marks (usage
//   texts and invalid-option messages in option order, then the banner and
//   the warning for a log that looks like UTF-8); the
//   marks are only ">" and "+", and the summary lines give their counts,
//   after the count of a UTF-8 log's characters without a Shift JIS form;
// - with flag bit 4, for a log whose UTF-8 copy converts back to it and that
//   no list option names: the copy gives the log's cards, status and
//   messages, with the warning that it is read converted;
// - the card file: CR LF line ends only (a LF always has its CR), beginning
//   "#S" and ending "#E" and an empty line. When the log holds no "#" at all
//   (the input chooses), no copied line can begin with "#", and the card file
//   must be exactly one card per progress mark, in their order: "#S", the
//   width line, the keyword lines of a forum message (">") or a mail ("+"),
//   the extra keywords last, one "#T" line (no value breaks a line of these), lines not beginning with "#", then
//   "#E" and an empty line.
//
// Input: a flags byte (low 3 bits: option count; bit 3: keep the "#" bytes of
// the log; bit 4: the log in UTF-8 too), per option a kind byte and, for /K and /W, a length byte and that
// many bytes of text; then the handle list and the forum list, each a 2-byte
// little-endian length and that many bytes; the rest is the log.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/output_stream.h"
#include "common/text_encoding.h"
#include "common/utf8_log.h"
#include "fuzz_support.h"
#include "logcard/converter.h"
#include "logcard/list_text.h"
#include "logcard/messages.h"

using namespace logcard;

namespace {

struct Paths {
  std::string log = scratch_file("in.log");
  std::string card = scratch_file("out.crd");
  std::string handles = scratch_file("handles.lst");
  std::string forums = scratch_file("forums.lst");
  std::string missing = scratch_file("missing.lst");
};

struct Expected {
  std::vector<std::string> args;
  std::string before_banner;  // what the options say, LF line ends
  std::string width_line;     // "#W..." or empty
  std::vector<std::string> keywords;  // the "#K..." lines of the extra keywords
  bool forum_list = false;
  std::string handle_name, forum_name;  // the last /H and /B names
  bool handle_list = false;
};

std::string invalid_option(const std::string& value) {
  char text[512];
  std::snprintf(text, sizeof text, kInvalidOption, value.c_str());
  return text;
}

std::string usage_text() {
  std::string text = "\n";
  for (const char* line : {kBanner, kUsage1, kUsage2, kUsage3, kUsage4, kUsage5, kUsage6, kUsage7, kUsage8,
                           kUsage9, kUsage10}) {
    text += line;
  }
  return text;
}

// An option text as a shell could pass it, without NUL; and without LF, which
// would split a card line and make the card structure unreadable.
std::string option_text(ByteReader& in) {
  std::string text(in.bytes(in.byte()));
  for (char& c : text) {
    if (c == '\0' || c == '\n') c = '_';
  }
  return text;
}

// The file a /H or /B option names, mostly its own list.
std::string list_name(uint8_t choice, const Paths& p, const std::string& own, const std::string& other) {
  switch (choice) {
    case 10: return other;
    case 11: return p.log;
    case 12: return p.card;
    case 13: return p.missing;
    case 14: return "";
    default: return own;
  }
}

void take_option(ByteReader& in, const Paths& p, Expected& e) {
  uint8_t kind = in.byte();
  uint8_t high = kind >> 4;
  switch (kind % 16) {
    case 0:
      e.forum_list = true;
      e.forum_name = list_name(high, p, p.forums, p.handles);
      e.args.push_back("/B" + e.forum_name);
      break;
    case 1:
      e.handle_list = true;
      e.handle_name = list_name(high, p, p.handles, p.forums);
      e.args.push_back("/H" + e.handle_name);
      break;
    case 2: case 3: case 4: case 5: {
      std::string letter(1, "DIMN"[kind % 16 - 2]);
      e.args.push_back("/" + letter + (high & 1 ? "x" : ""));
      break;
    }
    case 6: case 7: {
      std::string text = kind % 16 == 7 ? "" : option_text(in);
      e.args.push_back("/K" + text);
      // Ten slots of 80 bytes for "K" + text + NUL; an eleventh is dropped
      // without a word, a text too long for its slot refused.
      if (e.keywords.size() >= 10) break;
      if (text.size() + 2 > 80) {
        e.before_banner += invalid_option(text);
      } else {
        e.keywords.push_back("#K" + text);
      }
      break;
    }
    case 8: {
      std::string text = option_text(in);
      e.args.push_back("/W" + text);
      // "#W" + text + LF + NUL in an 80-byte slot; the last that fits counts.
      if (text.size() + 4 > 80) {
        e.before_banner += invalid_option(text);
      } else {
        e.width_line = "#W" + text;
      }
      break;
    }
    case 9:
      e.args.push_back(high & 1 ? "/?x" : "/?");
      e.before_banner += usage_text();
      break;
    case 10: {  // an unknown letter, lower-case ones among them
      std::string rest = std::string("bdhikmnwXZ1/ \r\x81" "a").substr(high, 1) + (high & 1 ? "" : "text");
      e.args.push_back("/" + rest);
      e.before_banner += invalid_option(rest.substr(1));
      break;
    }
    case 11:
      e.args.push_back("/");
      e.before_banner += invalid_option("");
      break;
    default:  // not an option at all: ignored
      e.args.push_back(high & 1 ? "extra" : "");
  }
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Splits at LF; every LF must have its CR, which is not part of the line.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t lf = bytes.find('\n', pos);
    FUZZ_CHECK(lf != std::string::npos);
    FUZZ_CHECK(lf > pos && bytes[lf - 1] == '\r');
    lines.push_back(bytes.substr(pos, lf - 1 - pos));
    pos = lf + 1;
  }
  return lines;
}

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One card per mark, in order, in a card file whose copied lines never begin
// with "#".
void check_cards(const std::vector<std::string>& lines, const std::string& marks, const Expected& e) {
  size_t pos = 0;
  auto next = [&]() -> const std::string& {
    FUZZ_CHECK(pos < lines.size());
    return lines[pos++];
  };
  for (char mark : marks) {
    FUZZ_CHECK(next() == "#S");
    if (!e.width_line.empty()) FUZZ_CHECK(next() == e.width_line);
    // A message's keywords: BAS, RES, JUMP, the forum name under /B, TITLE,
    // SUBJECT, ID, HANDLE, the date; a mail's: MAIL JUMP, TITLE, ID, HANDLE,
    // the date and the token after it. A token that ran to the line end
    // ends there too: every line up to the "#T" one is a keyword line.
    size_t fixed = mark == '>' ? 8 + (e.forum_list ? 1 : 0) : 6;
    std::vector<std::string> keys;
    std::string title;
    while (title.empty()) {
      const std::string& line = next();
      if (line.rfind("#K", 0) == 0) {
        keys.push_back(line);
      } else if (line.rfind("#T", 0) == 0) {
        title = line;
      } else {
        FUZZ_CHECK(!"a card head line broken in two");
      }
    }
    FUZZ_CHECK(keys.size() == fixed + e.keywords.size());
    if (mark == '>') {
      FUZZ_CHECK(ends_with(keys[0], "\x81\x97" "BAS"));
    } else {
      FUZZ_CHECK(keys[0] == "#KMAIL\x81\x97JUMP");
      FUZZ_CHECK(title.rfind("#TFROM ", 0) == 0);
    }
    for (size_t i = 0; i < e.keywords.size(); ++i) FUZZ_CHECK(keys[fixed + i] == e.keywords[i]);
    for (;;) {
      const std::string& line = next();
      if (line == "#E") break;
      FUZZ_CHECK(line.empty() || line[0] != '#');
    }
    FUZZ_CHECK(next().empty());
  }
  FUZZ_CHECK(pos == lines.size());
}

// The standard error stream goes to a memory file, read back after the run.
int error_file() {
  static const int fd = memfd_create("logcard-stderr", 0);
  FUZZ_CHECK(fd >= 0);
  return fd;
}

std::string read_errors() {
  int fd = error_file();
  std::string bytes;
  char block[65536];
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
  FUZZ_CHECK(n == 0);
  FUZZ_CHECK(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
  return bytes;
}

std::string summary(const char* format, int count) {
  char text[256];
  std::snprintf(text, sizeof text, format, count);
  return text;
}

std::string utf8_log_warning(const std::string& name) {
  char text[512];
  std::snprintf(text, sizeof text, kUtf8LogConverted, name.c_str());
  return text;
}

// The log as the run reads it, up to its first Ctrl-Z: its first 64 KiB decide.
bool looks_like_utf8(const std::string& log) {
  std::string_view text = std::string_view(log).substr(0, log.find('\x1A'));
  Utf8Check head = check_utf8(text.substr(0, 65536), text.size() > 65536);
  return head.valid && head.has_three_byte;
}

// The UTF-8 copy of a Shift JIS log, when it is one that is read as UTF-8
// and converts back to the very bytes: the run must then give what the
// Shift JIS log gives.
bool utf8_copy(const std::string& log, std::string& copy) {
  if (looks_like_utf8(log) || !utf8_from_shift_jis(log, copy) || !looks_like_utf8(copy)) return false;
  ShiftJisText back = shift_jis_from_utf8(copy);
  return back.status == ShiftJisStatus::converted && back.bytes == log;
}

struct Result {
  int status;
  std::string errors, card;
  bool has_card;
};

Result run(const std::vector<const char*>& args, const std::string& card) {
  Result r;
  {
    OutputStream err(error_file(), StreamMode::text, OutputStream::kBlockSize, false);
    r.status = run_logcard(args, err);
  }
  r.errors = read_errors();
  r.has_card = read_file(card, r.card);
  unlink(card.c_str());
  return r;
}

std::string perror_text(const char* message, int errnum) {
  return std::string(message) + ": " + std::strerror(errnum) + "\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Option texts are stored as they stand under the "C" locale.
  static const bool c_locale = std::setlocale(LC_CTYPE, "C") != nullptr;
  FUZZ_CHECK(c_locale);
  ByteReader in(data, size);
  const Paths p;
  Expected e;
  e.args = {p.log, p.card};
  uint8_t flags = in.byte();
  for (int n = flags & 7; n > 0; --n) take_option(in, p, e);
  const bool keep_hashes = flags & 8;
  std::string handles(in.bytes(in.byte() | static_cast<size_t>(in.byte()) << 8));
  std::string forums(in.bytes(in.byte() | static_cast<size_t>(in.byte()) << 8));
  std::string log(in.rest());
  if (!keep_hashes) {
    for (char& c : log) {
      if (c == '#') c = '%';
    }
  }
  write_file(p.handles, handles);
  write_file(p.forums, forums);
  std::vector<const char*> args;
  for (const std::string& arg : e.args) args.push_back(arg.c_str());

  // Flag bit 4: the log in UTF-8 too, when the lists do not read the log.
  std::string copy;
  bool lists_read_log = (e.handle_list && e.handle_name == p.log) || (e.forum_list && e.forum_name == p.log);
  if ((flags & 16) && !lists_read_log && utf8_copy(log, copy)) {
    write_file(p.log, log);
    Result shift_jis = run(args, p.card);
    write_file(p.log, copy);
    Result utf8 = run(args, p.card);
    FUZZ_CHECK(utf8.status == shift_jis.status && utf8.has_card == shift_jis.has_card && utf8.card == shift_jis.card);
    std::string warning = crlf(utf8_log_warning(p.log));
    size_t at = utf8.errors.find(warning);
    if (shift_jis.status == 0) FUZZ_CHECK(at != std::string::npos);
    if (at != std::string::npos) utf8.errors.erase(at, warning.size());
    FUZZ_CHECK(utf8.errors == shift_jis.errors);
    log = copy;  // and the checks below on the UTF-8 log
  }

  write_file(p.log, log);
  int status;
  {
    OutputStream err(error_file(), StreamMode::text, OutputStream::kBlockSize, false);
    status = run_logcard(args, err);
  }
  std::string errors = read_errors();

  std::string bytes;
  FUZZ_CHECK(read_file(p.log, bytes) && bytes == log);
  FUZZ_CHECK(read_file(p.handles, bytes) && bytes == handles);
  FUZZ_CHECK(read_file(p.forums, bytes) && bytes == forums);
  std::vector<std::string> inputs = {"forums.lst", "handles.lst", "in.log"};
  std::vector<std::string> with_card = {"forums.lst", "handles.lst", "in.log", "out.crd"};

  // The card check comes before the lists are loaded, the handle list first.
  bool names_card = (e.handle_list && e.handle_name == p.card) || (e.forum_list && e.forum_name == p.card);
  auto unopenable = [&](bool asked, const std::string& name) {
    return asked && (name == p.missing || name.empty());
  };
  std::string said = crlf(e.before_banner);
  if (names_card) {
    FUZZ_CHECK(status == 2);
    FUZZ_CHECK(errors == said + crlf(perror_text(kCantOpenOutput, EINVAL)));
    FUZZ_CHECK(list_dir(scratch_dir()) == inputs);
    return 0;
  }
  // The handle list is loaded first; a list that cannot be opened or a UTF-8
  // one that Shift JIS cannot write ends the run, and no card file is left.
  // A list option may name the other list or the log itself.
  auto contents = [&](const std::string& name) -> const std::string& {
    return name == p.handles ? handles : name == p.forums ? forums : log;
  };
  std::string list_failure;
  for (auto [asked, name] : {std::pair{e.handle_list, e.handle_name}, std::pair{e.forum_list, e.forum_name}}) {
    if (!asked || !list_failure.empty()) continue;
    if (unopenable(asked, name)) {
      list_failure = perror_text(kCantOpenOption, ENOENT);
    } else if (ListText list = list_text_of(contents(name)); list.no_shift_jis_form) {
      list_failure = "Can't open Option file: " + name + " line " + std::to_string(list.line) + ": no Shift JIS form\n";
    }
  }
  if (!list_failure.empty()) {
    FUZZ_CHECK(status == 4);
    FUZZ_CHECK(errors == said + crlf(list_failure));
    FUZZ_CHECK(list_dir(scratch_dir()) == inputs);
    return 0;
  }
  FUZZ_CHECK(status == 0);
  said += crlf(kBanner);
  const bool utf8_log = looks_like_utf8(log);
  if (utf8_log) said += crlf(utf8_log_warning(p.log));
  FUZZ_CHECK(errors.compare(0, said.size(), said) == 0);
  size_t marks_end = errors.find_first_not_of("><+", said.size());
  if (marks_end == std::string::npos) marks_end = errors.size();
  std::string marks = errors.substr(said.size(), marks_end - said.size());
  int messages = 0, mails = 0;
  for (char mark : marks) ++(mark == '>' ? messages : mails);
  std::string counts;
  if (messages) counts += summary(kMessageSummary, messages);
  if (mails) counts += summary(kMailSummary, mails);
  // A UTF-8 log's characters without a Shift JIS form, counted on a line
  // of their own before the summaries.
  std::string after_marks = errors.substr(marks_end);
  const std::string lead = marks.empty() ? "Warning: " : "\r\nWarning: ";
  if (after_marks.compare(0, lead.size(), lead) == 0) {
    FUZZ_CHECK(utf8_log);
    size_t replaced = std::strtoull(after_marks.c_str() + lead.size(), nullptr, 10);
    char line[512];
    std::snprintf(line, sizeof line, kUtf8LogReplaced, replaced, p.log.c_str());
    std::string expected = (marks.empty() ? "" : "\r\n") + crlf(line);
    FUZZ_CHECK(replaced > 0 && after_marks.compare(0, expected.size(), expected) == 0);
    after_marks.erase(0, expected.size());
  }
  FUZZ_CHECK(after_marks == crlf(counts));

  if (marks.empty()) {
    FUZZ_CHECK(list_dir(scratch_dir()) == inputs);
    return 0;
  }
  FUZZ_CHECK(list_dir(scratch_dir()) == with_card);
  FUZZ_CHECK(read_file(p.card, bytes));
  FUZZ_CHECK(bytes.rfind("#S\r\n", 0) == 0);
  FUZZ_CHECK(ends_with(bytes, "\r\n#E\r\n\r\n"));
  std::vector<std::string> lines = crlf_lines(bytes);
  if (keep_hashes) {
    // Copied header lines may look like card lines, but never hide one.
    FUZZ_CHECK(std::count(lines.begin(), lines.end(), "#S") >= static_cast<long>(marks.size()));
    FUZZ_CHECK(std::count(lines.begin(), lines.end(), "#E") >= static_cast<long>(marks.size()));
  } else {
    check_cards(lines, marks, e);
  }
  unlink(p.card.c_str());
  return 0;
}
