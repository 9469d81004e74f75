#include "logcard/message_card.h"

#include <cstring>

#include "cardfile/card_writer.h"
#include "logcard/body.h"
#include "logcard/header_fields.h"
#include "logcard/mail_card.h"
#include "logcard/messages.h"
#include "logcard/note_headers.h"
#include "logcard/recognizers.h"
#include "logcard/value_end.h"

namespace logcard {

namespace {

// Reads the header lines after a note header and takes the message apart.
// Returns the note kind, or 0 when a read failed.
int read_note_headers(LogcardRun& run) {
  MessageState& msg = run.msg;
  LineBuffer* header = msg.header;

  if (!read_header_line(run, header[0])) return 0;
  int note_kind = parse_note_line(header[0].text, msg.reply);

  if (!read_header_line(run, header[1])) return 0;
  take_title(header[1].text, run.options.tab_removal, msg.title);

  // Without its own line, the subject is the title as taken.
  if (note_kind == kReplyNote && !run.options.subjectless) {
    if (!read_header_line(run, header[2])) return 0;
    if (std::strncmp(header[2].text, "Subject", 7) == 0) {
      take_title(header[2].text, run.options.tab_removal, msg.subject);
      msg.no_subject = false;
    } else {
      msg.no_subject = true;
      std::memcpy(msg.subject, msg.title, kTitleSize);
    }
  } else {
    std::memcpy(msg.subject, msg.title, kTitleSize);
  }

  // Without a subject line the third line already is the ID/date line.
  if (msg.no_subject) {
    header[3] = header[2];
  } else if (!read_header_line(run, header[3])) {
    return 0;
  }
  parse_id_date_line(header[3].text, msg, run.options.year_first_dates, run.handles());
  return note_kind;
}

// An unlisted forum still gets its line, with an empty name.
void add_forum_name_line(CardText& text, const char* listed_name) {
  char name[kFieldSize];
  copy_field(name, kFieldSize, or_empty(listed_name));
  end_value_at_line_end(name);
  put_keyword_lines(text, KeywordLine{name, kForumNameKey});
}

// A header line copied into the card as write_line copies it, into the
// card's head; `open` tells whether the card's last line lacks its LF.
void add_header_line(CardText& text, const LineBuffer& line, bool& open) {
  if (line.length == 0) return;
  text.add_piece(line.text, line.length);
  open = line.text[line.length - 1] != '\n';
}

// The card's head and the header lines go out as one text.
void write_note_card(LogcardRun& run, bool base_note, SkipPolicy skip) {
  const MessageState& msg = run.msg;
  const LogcardOptions& o = run.options;
  OutputStream& out = run.out;
  bool open = run.card_line_open;
  {
    CardText text(out);
    open_card(text, o.card);
    const CardNumber base(msg.base_note), reply(msg.reply);
    put_keyword_lines(text, KeywordLine{base, kBasKey}, KeywordLine{reply, kResKey},
                      KeywordLine{msg.forum_code, kJumpKey});
    if (o.forum_list) add_forum_name_line(text, lookup_forum(run.tables->forums, msg.forum_code));
    put_keyword_lines(text, KeywordLine{msg.title, kTitleKey}, KeywordLine{msg.subject, kSubjectKey},
                      KeywordLine{msg.sender_id, kIdKey}, KeywordLine{msg.handle, kHandleKey},
                      KeywordLine{msg.date, "\n"});
    print_extra_keywords(text, o.card);
    // "#T<code> [<base>]:<subject, 40 bytes at least>[<reply>]"
    constexpr size_t kSubjectWidth = 40;
    static_assert(kSubjectWidth <= CardText::kMostPadding);
    constexpr size_t kConstants = sizeof "#T" + sizeof " [" + sizeof "]:" + sizeof "[" + sizeof "]\n";
    char* p = text.reserve(ValueRoom<decltype(msg.forum_code)>::kBytes + ValueRoom<decltype(msg.subject)>::kBytes +
                           2 * ValueRoom<CardNumber>::kBytes + CardText::kMostPadding + kConstants);
    p = put_constant(p, "#T"), p = put_value(p, msg.forum_code), p = put_constant(p, " [");
    p = put_value(p, base), p = put_constant(p, "]:");
    p = put_padded_value(p, msg.subject, kSubjectWidth);
    p = put_constant(p, "["), p = put_value(p, reply), p = put_constant(p, "]\n");
    text.commit(p);

    add_header_line(text, msg.header[0], open);
    if (base_note && o.hyper_search) {
      text.flush();
      out.format(kHyperTitle, msg.title);
      open = false;
    } else {
      add_header_line(text, msg.header[1], open);
    }
    if (!base_note && !o.subjectless && !msg.no_subject) add_header_line(text, msg.header[2], open);
    if (!msg.no_subject) add_header_line(text, msg.header[3], open);
  }
  run.card_line_open = open;
  copy_body(run, true, skip);
  finish_card(run);
}

}  // namespace

void write_message_card(LogcardRun& run, SkipPolicy skip) {
  MessageState& msg = run.msg;
  HeaderKind kind = classify_header(msg.current.text, msg.base_note, msg.forum_code);
  if (kind == HeaderKind::none) return;
  if (kind != HeaderKind::note) {
    run.err.put('+');
    ++msg.mail_count;
    if (kind == HeaderKind::sender_mail) {
      write_sender_mail_card(run, skip);
    } else {
      write_labelled_mail_card(run, skip);
    }
    return;
  }
  run.err.put('>');
  ++msg.message_count;
  // A failed read of a header line stops the run before the card is begun.
  int note_kind = read_note_headers(run);
  if (note_kind != 0) write_note_card(run, note_kind == kBaseNote, skip);
  msg.no_subject = false;
}

}  // namespace logcard
