// Writes captured logs of the BBS as a member's terminal saved them: Shift JIS
// text with CR LF line ends, sessions of menus, prompts, screen-control
// sequences, forum index pages, forum messages, mails and pager lines.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "calendar.h"
#include "common/output_stream.h"
#include "rng.h"

namespace genlog {

enum class LogKind {
  messages,  // long runs of forum messages, little else
  mixed,     // menus, mail, index pages and messages in everyday proportions
};

struct Member {
  std::string id;  // "PXA01234"
  std::string_view handle;
};

struct Forum {
  std::string code;  // "PCOM01"
  std::string name;  // Shift JIS
};

// The members and forums of the network, the same for every log of one seed,
// so that a note captured in several logs reads the same in each.
struct World {
  explicit World(uint64_t seed);
  std::vector<Member> members;
  std::vector<Forum> forums;
};

// A base note as every log that captured it shows it; only the marker line,
// which tells how often it was read, differs between captures.
struct BaseNote {
  int forum = 0;  // index into World::forums
  int number = 0;
  Moment when;
  int author = 0;  // index into World::members
  std::string_view title;
  std::string body;  // whole lines, CR LF included
};

// Fills `note` with base note number `index` of a set shared by several logs:
// its content depends only on the world, the seed and the index.
void make_shared_note(const World& world, uint64_t seed, uint64_t index, BaseNote& note);

// The base notes of a set of logs in which a share of the notes is captured in
// more than one log (with another marker number each time).
class SharedNotes {
 public:
  SharedNotes(const World& world, uint64_t seed, uint32_t dup_per_million, int logs);

  void start_log(int log) { log_ = log; }
  // The next base note for the current log; returns its marker number.
  int next(Rng& rng, BaseNote& note);

  uint64_t captures() const { return captures_; }
  uint64_t distinct() const { return next_index_; }
  uint64_t shared() const { return shared_; }

 private:
  struct Waiting {
    uint64_t index;
    int log;  // the last log that captured it
    bool copied;
  };

  const World& world_;
  uint64_t seed_;
  uint32_t dup_per_million_;
  uint32_t copy_per_million_;
  int logs_;
  int log_ = 0;
  std::deque<Waiting> waiting_;  // shared notes still owed a capture in a later log
  uint64_t next_index_ = 0;
  uint64_t captures_ = 0;
  uint64_t shared_ = 0;
};

class LogGenerator {
 public:
  // `shared` gives the base notes when set; otherwise each is made afresh.
  LogGenerator(const World& world, uint64_t seed, LogKind kind, OutputStream& out,
               SharedNotes* shared = nullptr);

  // Writes whole sessions until at least `size` bytes stand in the log.
  void write_log(uint64_t size);

  uint64_t written() const { return written_; }
  uint64_t base_notes() const { return base_notes_; }

 private:
  void write_session();
  void write_login();
  void write_logout();
  void write_mail_section();
  void write_sender_mail();
  void write_labelled_mail();
  void write_forum_section(int forum);
  void write_index_page(int forum);
  void write_base_note(int forum);
  void write_reply(int forum);
  void write_note_header(const BaseNote& note, bool screen_control);
  void write_message_end(int forum, bool may_run_on);

  Moment note_moment();
  void put(std::string_view text);
  void line(std::string_view text);
  void format_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool full() const { return written_ >= size_; }

  const World& world_;
  Rng rng_;
  LogKind kind_;
  OutputStream& out_;
  SharedNotes* shared_;
  uint64_t size_ = 0;
  uint64_t written_ = 0;
  uint64_t base_notes_ = 0;
  Moment now_;
  std::vector<int> next_base_;  // per forum: the number the next new base note gets
  std::vector<int> reading_;    // the forums this member reads
  BaseNote note_;               // scratch for the note being written
  std::string body_;            // scratch for reply and mail bodies
  bool plain_header_next_ = false;
};

// Appends a body of whole CR LF lines to `body`: Japanese and ASCII text of
// varied lengths, now and then a line of more than 255 bytes, a line that
// begins with "#", a quote or an empty line, and pager lines in long bodies.
void make_body(Rng& rng, int min_lines, int max_lines, std::string& body);

}  // namespace genlog
