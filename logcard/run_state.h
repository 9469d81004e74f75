// The state of one logcard run: the options, the lookup tables, the message
// state that the card writers fill line by line, and the streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardfile/card_options.h"
#include "common/input_stream.h"
#include "common/line.h"
#include "common/output_stream.h"
#include "logcard/lookup.h"

namespace logcard {

// Title and subject hold at most 127 bytes and their terminator.
inline constexpr size_t kTitleSize = 128;

struct LogcardOptions {
  bool handle_list = false;       // /H
  bool forum_list = false;        // /B
  bool tab_removal = false;       // /D
  bool hyper_search = false;      // /I
  bool subjectless = false;       // /N
  bool year_first_dates = false;  // /M: the BBS writes dates as year, month, day
  std::string handle_list_name;
  std::string forum_list_name;
  CardOptions card;  // /W and /K
};

struct MessageState {
  LineBuffer current;    // the log line being looked at
  LineBuffer header[4];  // header lines 1 to 4, as read
  int16_t base_note = 0;
  int16_t reply = 0;
  char forum_code[kFieldSize] = {};
  char title[kTitleSize] = {};
  char subject[kTitleSize] = {};
  bool no_subject = false;
  int16_t year = 0, month = 0, day = 0;
  char date[kFieldSize] = {};
  char sender_id[kFieldSize] = {};
  char handle[kFieldSize] = {};
  char after_date[kFieldSize] = {};  // the token after a mail's date
  bool pending_header = false;       // the current line opens the next message
  int message_count = 0;
  int mail_count = 0;
};

// Why the line loop stopped before the end of the log.
enum class Stop { none, read_failed, write_failed };

struct LookupTables {
  LookupTable handles;  // /H
  LookupTable forums;   // /B
};

struct LogcardRun;

// Told of each place where the line loop is about to look at a line for a
// header (read_line's next piece, or the piece that ended the last body);
// the loop ends there, as at the log's end, when it returns true.
class HeaderPlaceHook {
 public:
  virtual bool stop_here(const LogcardRun& run) = 0;

 protected:
  ~HeaderPlaceHook() = default;
};

struct LogcardRun {
  LogcardRun(InputStream& input, OutputStream& output, OutputStream& errors)
      : in(input), out(output), err(errors) {}

  InputStream& in;    // the log file
  OutputStream& out;  // the card file
  OutputStream& err;  // the standard error stream
  LogcardOptions options;
  LookupTables own_tables;                   // loaded by this run
  const LookupTables* tables = &own_tables;  // or those of the run this one helps
  MessageState msg;
  Stop stop = Stop::none;
  // The last line copied into the card had no line end (the log's last line,
  // or a piece of a long line), so the card's "#E" would be glued to it.
  bool card_line_open = false;
  HeaderPlaceHook* header_places = nullptr;  // none: the loop runs to the log's end

  const LookupTable* handles() const { return options.handle_list ? &tables->handles : nullptr; }
  const LookupTable* forums() const { return options.forum_list ? &tables->forums : nullptr; }
};

}  // namespace logcard
