#include "forumcard/title_cards.h"

#include <string_view>

#include "cardfile/card_text.h"
#include "cardfile/card_writer.h"
#include "forumcard/forum_run.h"
#include "forumcard/messages.h"

namespace forumcard {

using namespace forumcard_text;

namespace {

// From the "#F" line to the empty line after the extra keywords: the same in
// both kinds of card.
void add_keywords(CardText& text, const ForumRun& run, char letter) {
  text.add(kFieldLine);
  text.add(kForumCodeKeyStart).add_field(run.index.forum_code).add(kForumCodeKeyEnd);
  text.add(kBaseNoteKeyStart).add(std::string_view(&letter, 1)).add(kBaseNoteKeyEnd);
  text.add(kReplyKeyword);
  print_extra_keywords(text, run.options.card);
  text.add(kEmptyLine);
}

// Keywords only; `letter` goes into the base-note keyword.
void add_untitled_card(CardText& text, const ForumRun& run, char letter) {
  open_card(text, run.options.card);
  text.add(kUntitledLine);
  add_keywords(text, run, letter);
  close_card(text, CardEnd::bare);
}

// Shows the forum title, and under /I the hyper-search line.
void add_title_card(CardText& text, const ForumRun& run, char letter) {
  const char* title = run.index.title;
  const char* code = run.index.forum_code;
  open_card(text, run.options.card);
  text.add(kTitleLineStart).add_field(title).add(kLineEnd);
  add_keywords(text, run, letter);
  text.add(kTitleBodyStart).add_field(title).add(kLineEnd);
  text.add(kEmptyLine);
  if (run.options.hyper_search) {
    text.add(kEmptyLine);
    text.add(kHyperSearchStart).add_field(code).add(kHyperSearchMiddle).add_field(code).add(kHyperSearchEnd);
    text.add(kEmptyLine);
  }
  close_card(text, CardEnd::bare);
}

}  // namespace

// The three cards are built in place and handed to the stream at once,
// because a formatted write per line would cost much of a run over a large
// log.
void write_card_group(ForumRun& run) {
  CardText text(run.out);
  add_untitled_card(text, run, 'A');
  add_title_card(text, run, 'B');
  add_untitled_card(text, run, 'C');
}

}  // namespace forumcard
