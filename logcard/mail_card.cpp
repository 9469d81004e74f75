#include "logcard/mail_card.h"

#include <cstring>

#include "cardfile/card_writer.h"
#include "common/next_token.h"
#include "logcard/body.h"
#include "logcard/header_fields.h"
#include "logcard/messages.h"
#include "logcard/value_end.h"

namespace logcard {

namespace {

// A mail's date line gives the year in two digits ("93/01/02") where a
// note's card has four ("1993/01/02"): the card gets the century in front,
// that of every date the host's mail reader wrote, so that the date keywords
// of mails and notes read alike.
constexpr char kMailCentury[2] = {'1', '9'};

// The century and the token, cut to the field.
void set_date(MessageState& msg, const char* token) {
  std::memcpy(msg.date, kMailCentury, sizeof kMailCentury);
  copy_field(msg.date + sizeof kMailCentury, sizeof msg.date - sizeof kMailCentury, or_empty(token));
  end_value_at_line_end(msg.date);
}

void set_after_date(MessageState& msg, const char* token) {
  copy_field(msg.after_date, kFieldSize, or_empty(token));
  end_value_at_line_end(msg.after_date);
}

void set_sender_id(MessageState& msg, const char* token) {
  copy_field(msg.sender_id, kFieldSize, or_empty(token));
  end_value_at_line_end(msg.sender_id);
}

void set_handle(MessageState& msg, const char* value) {
  copy_field(msg.handle, kFieldSize, or_empty(value));
  end_value_at_line_end(msg.handle);
}

void write_mail_card(LogcardRun& run, int copied_headers) {
  const MessageState& msg = run.msg;
  const CardOptions& card = run.options.card;
  OutputStream& out = run.out;
  {
    CardText text(out);
    open_card(text, card);
    text.add(kMailJumpKey);
    put_keyword_lines(text, KeywordLine{msg.title, kTitleKey}, KeywordLine{msg.sender_id, kIdKey},
                      KeywordLine{msg.handle, kHandleKey}, KeywordLine{msg.date, "\n"},
                      KeywordLine{msg.after_date, "\n"});
    print_extra_keywords(text, card);
    text.add("#TFROM ").add_value(msg.sender_id).add(" :").add_value(msg.title).add("\n");
  }
  write_line(run, msg.current);
  for (int i = 3 - copied_headers; i < 3; ++i) write_line(run, msg.header[i]);
}

}  // namespace

void parse_sender_line(const char* line, MessageState& msg) {
  const DelimiterSet& delims = kIdDateDelimiters;
  LineCopy copy(line, false);
  TokenCursor cursor(copy.text);
  next_token(cursor, delims);
  next_token(cursor, delims);
  set_sender_id(msg, next_token(cursor, delims));
  set_handle(msg, next_token(cursor, delims));
}

void parse_mail_date_line(const char* line, MessageState& msg) {
  LineCopy copy(line, true);
  TokenCursor cursor(copy.text);
  next_token(cursor, kSpaceColonParens);
  set_date(msg, next_token(cursor, kSpaceColon));
  // The space alone, so that the colon of a time stays in the token.
  set_after_date(msg, next_token(cursor, kSpace));
}

void parse_mail_subject_line(const char* line, MessageState& msg, bool tab_removal) {
  LineCopy copy(line, true);
  TokenCursor cursor(copy.text);
  next_token(cursor, kSpaceColonParens);
  const char* title = or_empty(next_token(cursor, kSpaceColonParens));
  char without_tabs[kLineMax + 2];
  if (tab_removal) {
    remove_tabs(without_tabs, title);
    title = without_tabs;
  }
  copy_field(msg.title, kTitleSize, title);
  end_value_at_line_end(msg.title);
}

void parse_labelled_mail_line(const char* line, MessageState& msg, const LookupTable* handles) {
  const DelimiterSet& delims = kIdDateDelimiters;
  LineCopy copy(line, true);
  TokenCursor cursor(copy.text);
  next_token(cursor, delims);
  next_token(cursor, delims);
  set_sender_id(msg, next_token(cursor, delims));
  next_token(cursor, kSpace);
  next_token(cursor, kSpace);
  set_date(msg, next_token(cursor, kSpace));
  set_after_date(msg, next_token(cursor, kSpace));
  // A handle written on this line is never used.
  set_handle(msg, handles ? lookup_handle(*handles, msg.sender_id) : nullptr);
}

void write_sender_mail_card(LogcardRun& run, SkipPolicy skip) {
  MessageState& msg = run.msg;
  parse_sender_line(msg.current.text, msg);
  if (!read_header_line(run, msg.header[0])) return;
  parse_mail_date_line(msg.header[0].text, msg);
  if (!read_header_line(run, msg.header[1])) return;
  if (!read_header_line(run, msg.header[2])) return;
  parse_mail_subject_line(msg.header[2].text, msg, run.options.tab_removal);
  write_mail_card(run, 3);
  copy_body(run, true, skip);
  finish_card(run);
}

void write_labelled_mail_card(LogcardRun& run, SkipPolicy skip) {
  MessageState& msg = run.msg;
  parse_labelled_mail_line(msg.current.text, msg, run.handles());
  if (!read_header_line(run, msg.header[2])) return;
  parse_mail_subject_line(msg.header[2].text, msg, run.options.tab_removal);
  write_mail_card(run, 1);
  // This layout's bodies keep their pager lines.
  copy_body(run, false, skip);
  finish_card(run);
}

}  // namespace logcard
