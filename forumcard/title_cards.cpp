#include "forumcard/title_cards.h"

#include "cardfile/card_writer.h"
#include "forumcard/forum_run.h"
#include "forumcard/messages.h"

namespace forumcard {

using namespace forumcard_text;

namespace {
// From the "#F" line to the empty line after the extra keywords: the same in
// both kinds of card.
void write_keywords(ForumRun& run, char letter) {
  OutputStream& out = run.out;
  const CardOptions& card = run.options.card;
  out.write(kFieldLine);
  out.format(kForumCodeKeyword, run.index.forum_code);
  out.format(kBaseNoteKeyword, letter);
  out.write(kReplyKeyword);
  print_extra_keywords(out, card);
  out.write(kEmptyLine);
}
}  // namespace

void write_untitled_card(ForumRun& run, char letter) {
  open_card(run.out, run.options.card);
  run.out.write(kUntitledLine);
  write_keywords(run, letter);
  close_card(run.out, CardEnd::bare);
}

void write_title_card(ForumRun& run, char letter) {
  OutputStream& out = run.out;
  open_card(out, run.options.card);
  out.format(kTitleLine, run.index.title);
  write_keywords(run, letter);
  out.format(kTitleBodyLine, run.index.title);
  out.write(kEmptyLine);
  if (run.options.hyper_search) {
    out.write(kEmptyLine);
    out.format(kHyperSearchLine, run.index.forum_code, run.index.forum_code);
    out.write(kEmptyLine);
  }
  close_card(out, CardEnd::bare);
}

void write_card_group(ForumRun& run) {
  write_untitled_card(run, 'A');
  write_title_card(run, 'B');
  write_untitled_card(run, 'C');
}

}  // namespace forumcard
