/*
 * Builds the text of simulated BBS sessions from seeded random draws and sends it to an
 * OutputStream. write_log adds sessions until the byte target is met; a session runs from login
 * through mail and forum sections to logout, and a forum section mixes base notes with replies.
 * World supplies the members and forums, make_body the text, and SharedNotes, when given, the base
 * notes that recur across logs. The result depends on the order of the draws, so adding, dropping
 * or moving one changes what follows. Output passes through put, which keeps the count that full()
 * tests.
 */
#include "log_generator.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "vocabulary.h"

namespace genlog {
namespace {

// Forum code prefixes, one per entry of kForumNames; each has kForumsPerPrefix
// forums, "PCOM01" to "PCOM05".
constexpr const char* kForumPrefixes[] = {
    "PCOM", "PGAME", "PMUSIC", "PBOOK", "PTRVL", "PPROG",  "PCOOK", "PMOVIE",
    "PSPORT", "PCAR", "PANIME", "PHOBBY", "PNEWS", "PTALK", "PHELP", "PSOFT",
    "PHARD", "PNET", "PART",  "PSCI",  "PHIST", "PLANG", "PPHOTO", "PPET"};
// World reads both tables with one index, so a prefix without a name would lead past the end of
// kForumNames.
static_assert(std::size(kForumPrefixes) == std::size(kForumNames));
constexpr int kForumsPerPrefix = 5;
constexpr int kMembers = 400;

// The length line's byte count is read as a 16-bit number: bodies stay below it.
constexpr size_t kMaxBody = 60000;
// The pager stops a long body after this many lines.
constexpr int kPageLines = 22;
// The host numbers notes with four digits.
constexpr int kMaxNoteNumber = 9999;

constexpr std::string_view kClearScreen = "\x1b[;H\x1b[2J";
constexpr std::string_view kResetAndClear = "\x1b[m\x1b[;H\x1b[2J";

constexpr std::string_view kMailPrompts[] = {
    "<r>eply <d>elete <q>uit <i>ndex <CR>next <?>help",
    "<s>ave <r>eply <d>elete <q>uit <i>ndex <CR>next <?>help",
    "<s>ave <d>elete <r>eply <q>uit <i>ndex <CR>next <?>help",
};

// Adds whole words until at least target bytes are there, so the text may run over by part of a
// word. Cutting at the exact byte could split a two-byte Shift JIS character.
void append_words(Rng& rng, size_t target, bool japanese, std::string& s) {
  size_t start = s.size();
  while (s.size() - start < target) {
    if (japanese) {
      s += rng.pick(kJapaneseWords);
    } else {
      if (s.size() > start) s += ' ';
      s += rng.pick(kAsciiWords);
    }
  }
}

// One draw picks the kind of line, and the bounds are running totals. Of a thousand lines about 60
// are empty, 5 long, 3 begin with "#", 1 with "Note:", 31 are quotes, 150 ASCII and 750 Japanese.
// Moving one bound also changes the share of the kind after it.
void append_body_line(Rng& rng, std::string& body) {
  uint32_t roll = rng.below(1000);
  if (roll < 60) {
    // an empty line between paragraphs
  } else if (roll < 65) {
    append_words(rng, rng.between(256, 700), rng.chance(700), body);  // arrives in pieces
  } else if (roll < 68) {
    body += '#';
    append_words(rng, rng.between(4, 60), false, body);
  } else if (roll < 69) {
    body += "Note: ";
    append_words(rng, rng.between(4, 60), false, body);
  } else if (roll < 100) {
    body += "> ";
    append_words(rng, rng.between(12, 60), true, body);
  } else if (roll < 250) {
    append_words(rng, rng.between(8, 74), false, body);
  } else {
    append_words(rng, rng.between(12, 60), true, body);
  }
  body += "\r\n";
}

void append_pager_line(int percent, std::string& s) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "-more(%d%%)-\r\n", percent);
  s.append(text, static_cast<size_t>(n));
}

// Gives the upper limit for make_body, not the length itself: one note in ten gets a limit of 30
// to 120 lines, yet may still come out with 3.
int base_note_lines(Rng& rng) { return rng.chance(100) ? rng.between(30, 120) : rng.between(3, 25); }

int two_digits(int year) { return year % 100; }

}  // namespace

// The size is tested before a line is added, so a body can pass kMaxBody by one line and a pager
// line; the gap up to 65535 takes that up. Bytes that were in body before the call do not count.
void make_body(Rng& rng, int min_lines, int max_lines, std::string& body) {
  int lines = rng.between(min_lines, max_lines);
  size_t start = body.size();
  for (int i = 1; i <= lines && body.size() - start < kMaxBody; ++i) {
    append_body_line(rng, body);
    if (i % kPageLines == 0 && i < lines) append_pager_line(i * 100 / lines, body);
  }
}

World::World(uint64_t seed) {
  Rng rng(mix_seed(seed, 0x574f524c44));
  for (int i = 0; i < kMembers; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "P%c%c%05u", 'A' + rng.below(26), 'A' + rng.below(26),
                  rng.below(100000));
    members.push_back({id, rng.pick(kHandles)});
  }
  for (size_t p = 0; p < std::size(kForumPrefixes); ++p) {
    for (int n = 1; n <= kForumsPerPrefix; ++n) {
      char code[16];
      std::snprintf(code, sizeof code, "%s%02d", kForumPrefixes[p], n);
      std::string name(kForumNames[p]);
      name += kForumSuffix;
      // The first forum of a prefix keeps the plain name; the others end in their number, 2 to 5.
      if (n > 1) name += std::to_string(n);
      forums.push_back({code, name});
    }
  }
}

// Draws from a generator of its own and takes nothing from the log's stream. A note can therefore
// be rebuilt from its index at any time, and SharedNotes need not keep its text.
void make_shared_note(const World& world, uint64_t seed, uint64_t index, BaseNote& note) {
  Rng rng(mix_seed(mix_seed(seed, 0x4e4f5445), index));
  uint64_t forums = world.forums.size();
  // The index runs through the forums first and then through the numbers: with 120 forums, index
  // 245 is forum 5, number 3.
  note.forum = static_cast<int>(index % forums);
  // Numbers past the host's four digits still fit the 16-bit field.
  note.number = static_cast<int>(index / forums % 32767) + 1;
  note.when = {kFirstDay + rng.below(6 * 365), rng.between(0, 1439)};
  note.author = static_cast<int>(rng.below(static_cast<uint32_t>(world.members.size())));
  note.title = rng.pick(kTitles);
  // make_body appends and the caller reuses note, so the old text must go first.
  note.body.clear();
  make_body(rng, 3, base_note_lines(rng), note.body);
}

SharedNotes::SharedNotes(const World& world, uint64_t seed, uint32_t dup_per_million, int logs)
    : world_(world), seed_(seed), dup_per_million_(dup_per_million), logs_(logs) {
  // A shared note is captured again with a chance of 1/4 after each copy, so it
  // owes 4/3 extra captures on average; copies take that share of the slots.
  uint64_t extra = uint64_t{dup_per_million} * 4 / 3;
  // A share of 0.5 gives 666666 extra captures for a million distinct notes, so copies take 666666
  // of 1666666 slots, about 40%. The product needs 64 bits.
  copy_per_million_ = static_cast<uint32_t>(extra * 1000000 / (1000000 + extra));
}

// Hands out the oldest waiting note again or makes a new one. The first log gets new notes
// throughout, as nothing waits from an earlier log.
int SharedNotes::next(Rng& rng, BaseNote& note) {
  ++captures_;
  int marker = rng.between(0, 40);
  bool more_logs = log_ + 1 < logs_;
  // Notes are queued with the number of the current log, and the logs rise, so the front is the
  // oldest. If the front was captured in this log, so were the others, and none may be copied yet.
  // This also keeps a note from appearing twice in one log.
  if (!waiting_.empty() && waiting_.front().log < log_ && rng.below(1000000) < copy_per_million_) {
    Waiting copy = waiting_.front();
    waiting_.pop_front();
    if (!copy.copied) ++shared_;
    // The copy waits again under this log's number, marked as copied so that shared_ counts the
    // note once. In the last log nothing is queued, since no later log could take it.
    if (more_logs && rng.chance(250)) waiting_.push_back({copy.index, log_, true});
    make_shared_note(world_, seed_, copy.index, note);
    return marker;
  }
  uint64_t index = next_index_++;
  if (more_logs && rng.below(1000000) < dup_per_million_) waiting_.push_back({index, log_, false});
  make_shared_note(world_, seed_, index, note);
  return marker;
}

// world, out and shared are held by reference or pointer and must outlive the generator.
LogGenerator::LogGenerator(const World& world, uint64_t seed, LogKind kind, OutputStream& out,
                           SharedNotes* shared)
    : world_(world), rng_(seed), kind_(kind), out_(out), shared_(shared) {
  now_ = {kFirstDay + rng_.below(4 * 365), 20 * 60};
  for (size_t i = 0; i < world_.forums.size(); ++i) next_base_.push_back(rng_.between(1, 2000));
  int count = rng_.between(4, 12);
  for (int i = 0; i < count; ++i) {
    // A forum may be drawn more than once, and is then visited more often.
    reading_.push_back(static_cast<int>(rng_.below(static_cast<uint32_t>(world_.forums.size()))));
  }
}

// The target is tested between sessions, and a session once begun still gets its logout, so the
// log can end past size.
void LogGenerator::write_log(uint64_t size) {
  size_ = size;
  while (!full()) write_session();
}

void LogGenerator::put(std::string_view text) {
  out_.write(text);
  written_ += text.size();
}

void LogGenerator::line(std::string_view text) {
  put(text);
  put("\r\n");
}

// Meant for short lines: text beyond 509 bytes is cut. Bodies can have longer lines and go through
// put instead. If formatting fails, nothing is written, not even the line end.
void LogGenerator::format_line(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(text, sizeof text - 2, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text would have had. From 510 on, the buffer holds 509
  // bytes and the terminator, so the returned length must not be used.
  size_t length = static_cast<size_t>(n) < sizeof text - 2 ? static_cast<size_t>(n) : sizeof text - 3;
  line(std::string_view(text, length));
}

Moment LogGenerator::note_moment() {
  return {now_.days - rng_.below(10), rng_.between(0, 1439)};
}

// Moves the clock on by 0 to 2 days and sets a time from 18:00 to 23:30. The messages kind opens
// with mail in 10% of the sessions, against 60% for mixed.
void LogGenerator::write_session() {
  now_.days += rng_.between(0, 2);
  now_.minute = rng_.between(18 * 60, 23 * 60 + 30);
  bool heavy = kind_ == LogKind::messages;
  write_login();
  if (rng_.chance(heavy ? 100 : 600)) write_mail_section();
  int sections = rng_.between(1, heavy ? 4 : 3);
  for (int i = 0; i < sections && !full(); ++i) {
    write_forum_section(reading_[rng_.below(static_cast<uint32_t>(reading_.size()))]);
  }
  if (!heavy && rng_.chance(200)) write_mail_section();
  write_logout();
}

void LogGenerator::write_login() {
  // Member 0 is the one logging in, which is why mail senders and reply authors are drawn from 1
  // upwards.
  const Member& me = world_.members[0];
  CivilDate last = civil_from_days(now_.days - rng_.between(1, 5));
  line("CONNECT 9600");
  line("");
  line(kWelcome);
  line("");
  format_line("ID: %s", me.id.c_str());
  line("Password: ");
  // A string_view need not end in a zero byte, so it is printed with "%.*s" and its length, which
  // printf expects as an int.
  format_line("%.*s%02d/%02d/%02d %02d:%02d", static_cast<int>(kLastAccess.size()),
              kLastAccess.data(), two_digits(last.year), last.month, last.day, rng_.between(18, 23),
              rng_.between(0, 59));
  if (kind_ == LogKind::mixed) {
    line("");
    for (std::string_view text : kMainMenu) line(text);
    line("");
  }
  line("OPEN>");
}

void LogGenerator::write_logout() {
  line("OPEN>BYE");
  line(kGoodbye);
  line("");
  line("NO CARRIER");
}

void LogGenerator::write_mail_section() {
  line("OPEN>MAIL");
  line(kUnreadMail);
  line(kReceivePrompt);
  int mails = rng_.between(1, 4);
  for (int i = 0; i < mails; ++i) {
    if (rng_.chance(500)) {
      write_sender_mail();
    } else {
      write_labelled_mail();
    }
    line("");
    line(rng_.pick(kMailPrompts));
  }
}

void LogGenerator::write_sender_mail() {
  const Member& from = world_.members[rng_.between(1, kMembers - 1)];
  CivilDate date = now_.date();
  std::string_view subject = rng_.pick(kTitles);
  format_line("Sender : %s (%.*s)", from.id.c_str(), static_cast<int>(from.handle.size()),
              from.handle.data());
  format_line("Date   : %02d/%02d/%02d %02d:%02d", two_digits(date.year), date.month, date.day,
              now_.hour(), now_.minutes());
  format_line("To     : %s", world_.members[0].id.c_str());
  format_line("Subject: %.*s", static_cast<int>(subject.size()), subject.data());
  body_.clear();
  make_body(rng_, 2, 30, body_);
  put(body_);
}

// The other mail layout: sender, handle and time share one line, and there is no line for the
// receiver.
void LogGenerator::write_labelled_mail() {
  const Member& from = world_.members[rng_.between(1, kMembers - 1)];
  CivilDate date = now_.date();
  std::string_view subject = rng_.pick(kTitles);
  format_line("%.*s%s %.*s%.*s%02d/%02d/%02d %02d:%02d", static_cast<int>(kSender5.size()),
              kSender5.data(), from.id.c_str(), static_cast<int>(from.handle.size()),
              from.handle.data(), static_cast<int>(kAccepted.size()), kAccepted.data(),
              two_digits(date.year), date.month, date.day, now_.hour(), now_.minutes());
  format_line("%.*s%.*s", static_cast<int>(kSubject5.size()), kSubject5.data(),
              static_cast<int>(subject.size()), subject.data());
  body_.clear();
  make_body(rng_, 2, 30, body_);
  put(body_);
}

void LogGenerator::write_forum_section(int forum) {
  bool heavy = kind_ == LogKind::messages;
  format_line("OPEN>FORUM %s", world_.forums[forum].code.c_str());
  if (rng_.chance(heavy ? 150 : 700)) write_index_page(forum);
  if (rng_.chance(300)) line("new -n");
  int messages = heavy ? rng_.between(20, 120) : rng_.between(3, 30);
  // full() is tested between messages, so a section of up to 120 messages stops soon after the
  // target is reached.
  for (int i = 0; i < messages && !full(); ++i) {
    if (rng_.chance(350)) {
      write_base_note(forum);
    } else {
      write_reply(forum);
    }
  }
  if (rng_.chance(500)) line("-- SCAN COMPLETED --");
}

void LogGenerator::write_index_page(int forum) {
  const Forum& f = world_.forums[forum];
  // "%s" needs a closing zero byte; data() has one here because kClearScreen spans a whole string
  // literal.
  format_line("%s[ INDEX ] %s (%s)", rng_.chance(500) ? kClearScreen.data() : "", f.name.c_str(),
              f.code.c_str());
  line(" No.   Date      ID        Title");
  int lines = rng_.between(10, 45);
  // Rows count down from top - 1 and stop at 1. With next_base_ at 12, top is 11 and rows 0010 to
  // 0001 appear, whatever lines holds.
  int top = next_base_[forum] - 1;
  for (int i = 1; i <= lines && top - i > 0; ++i) {
    const Member& m = world_.members[rng_.below(kMembers)];
    // Three rows share a date, except at the start: rows 1 and 2 bear the session's day, rows 3 to
    // 5 the day before.
    CivilDate date = civil_from_days(now_.days - i / 3);
    std::string_view title = rng_.pick(kTitles);
    format_line(" %04d  %02d/%02d/%02d  %s  %.*s", top - i, two_digits(date.year), date.month,
                date.day, m.id.c_str(), static_cast<int>(title.size()), title.data());
    if (i % 18 == 0 && i < lines) {
      std::string pager;
      append_pager_line(i * 100 / lines, pager);
      put(pager);
    }
  }
  line(rng_.chance(500) ? "Number :" : "Number : 0");
}

// Clears plain_header_next_ at the end, so a caller must read the flag beforehand, as both do when
// they work out screen_control.
void LogGenerator::write_note_header(const BaseNote& note, bool screen_control) {
  std::string_view prefix;
  if (screen_control) prefix = rng_.chance(500) ? kResetAndClear : kClearScreen;
  CivilDate date = note.when.date();
  format_line("%.*sNote %04d  %02d/%02d/%02d %02d:%02d  (%s)", static_cast<int>(prefix.size()),
              prefix.data(), note.number, two_digits(date.year), date.month, date.day,
              note.when.hour(), note.when.minutes(), world_.forums[note.forum].code.c_str());
  plain_header_next_ = false;
}

// The body is made before anything is printed, because the Size line above it states its length.
// With shared notes the forum and number come from the note, and next_base_ does not advance.
void LogGenerator::write_base_note(int forum) {
  int marker;
  if (shared_) {
    marker = shared_->next(rng_, note_);
  } else {
    note_.forum = forum;
    note_.number = next_base_[forum];
    // 9998 is followed by 9999 and 9999 by 1, so 0 is not used.
    next_base_[forum] = note_.number % kMaxNoteNumber + 1;
    note_.when = note_moment();
    note_.author = rng_.between(1, kMembers - 1);
    note_.title = rng_.pick(kTitles);
    note_.body.clear();
    make_body(rng_, 3, base_note_lines(rng_), note_.body);
    marker = rng_.between(0, 40);
  }
  ++base_notes_;
  // A note shown after a screen clear does not start at the line's first byte;
  // the shared notes must all be found, so they never are.
  write_note_header(note_, !shared_ && !plain_header_next_ && rng_.chance(160));
  const Member& author = world_.members[note_.author];
  CivilDate date = note_.when.date();
  format_line("[ BASENOTE ] %04d", marker);
  format_line("Title: %.*s", static_cast<int>(note_.title.size()), note_.title.data());
  // The size covers the body as written, pager lines and line ends included. The date is
  // month/day/year here, while the note header puts the year first.
  format_line("Size %zu bytes Date: %s %02d/%02d/%02d From: %s (%.*s)", note_.body.size(),
              kWeekdays[note_.when.weekday()], date.month, date.day, two_digits(date.year),
              author.id.c_str(), static_cast<int>(author.handle.size()), author.handle.data());
  put(note_.body);
  write_message_end(forum, false);
}

void LogGenerator::write_reply(int forum) {
  BaseNote reply;
  reply.forum = forum;
  // Picks one of the last 40 numbers: with next_base_ at 100, 60 to 99. With 10 the result can
  // fall to -30, which the next line raises to 1.
  reply.number = next_base_[forum] > 1 ? next_base_[forum] - 1 - static_cast<int>(rng_.below(40)) : 1;
  if (reply.number < 1) reply.number = 1;
  reply.when = note_moment();
  // After a reply that ran on, the header must start at the first byte of its line, so no screen
  // clear may precede it.
  write_note_header(reply, !plain_header_next_ && rng_.chance(160));
  const Member& author = world_.members[rng_.between(1, kMembers - 1)];
  std::string_view title = rng_.pick(kTitles);
  CivilDate date = reply.when.date();
  body_.clear();
  // One reply in twenty may reach 60 lines. The others stay at 15 or fewer and so get no pager
  // line.
  make_body(rng_, 1, rng_.chance(50) ? 60 : 15, body_);
  format_line("[ RES %04d ] 0000", rng_.between(1, 60));
  format_line("Title: %.*s", static_cast<int>(title.size()), title.data());
  if (rng_.chance(700)) {
    std::string_view subject = rng_.chance(700) ? title : rng_.pick(kTitles);
    format_line("Subject: %.*s%.*s", static_cast<int>(kReplyMark.size()), kReplyMark.data(),
                static_cast<int>(subject.size()), subject.data());
  }
  format_line("Size %zu bytes Date: %s %02d/%02d/%02d From: %s (%.*s)", body_.size(),
              kWeekdays[reply.when.weekday()], date.month, date.day, two_digits(date.year),
              author.id.c_str(), static_cast<int>(author.handle.size()), author.handle.data());
  put(body_);
  write_message_end(forum, true);
}

// Closes a message with an empty line and a prompt. One reply in ten goes without the prompt; base
// notes pass false and get one.
void LogGenerator::write_message_end(int forum, bool may_run_on) {
  line("");
  if (may_run_on && rng_.chance(100)) {
    // Continuous reading: the next note's header follows at once and ends this one.
    plain_header_next_ = true;
    return;
  }
  // The bounds are running totals: the six endings have shares of 45, 10, 25, 8, 6 and 6 percent.
  uint32_t roll = rng_.below(100);
  if (roll < 45) {
    line("[R D Q I <CR> ?]");
  } else if (roll < 55) {
    line("[r d q i <CR> ?]");
  } else if (roll < 80) {
    line(kMailPrompts[0]);
  } else if (roll < 88) {
    format_line("<%s>", world_.forums[forum].code.c_str());
  } else if (roll < 94) {
    line("\x1b[m");
  } else {
    line("OPEN>");
  }
}

}  // namespace genlog
