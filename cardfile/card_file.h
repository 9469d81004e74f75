// The card file of a logcard or forumcard run, from its opening to its
// place. The cards go into a new file beside the card file, which takes the
// card file's name only when the run ends well with at least one card: a run
// that fails, is interrupted or writes no card leaves the card file as it
// found it. Where no new file may be made beside it (a directory the user
// may not write, holding a card file the user may), the card file is
// written in place; a device or FIFO is always written directly.
#pragma once

#include <string>
#include <vector>

#include "common/cleanup_signals.h"
#include "common/file_beside.h"
#include "common/scratch_file.h"

enum class CardFileEnd {
  ready,            // the step went well
  cannot_open,      // the card file cannot be opened, checked or made ready: `error`
  not_a_card_file,  // an existing regular file that holds something other than cards
  cannot_write,     // the cards cannot be written out or put in place: `error`
};

struct CardFileResult {
  CardFileEnd end = CardFileEnd::ready;
  int error = 0;

  bool ok() const { return end == CardFileEnd::ready; }
};

// The steps in the order a run takes them; a step is taken only when the one
// before it went well. What a run leaves unfinished is cleared when the
// object goes: the new file is removed, and so is a card file this run
// created, while one written in place keeps what it got. From open() on, an
// interrupt removes what the object would.
class CardFile {
 public:
  CardFile() = default;
  ~CardFile();
  CardFile(const CardFile&) = delete;
  CardFile& operator=(const CardFile&) = delete;

  // Opens `path` for writing, creating it when missing but emptying nothing,
  // so that what it is can be checked first. A card file that cannot be
  // opened so is refused even where a rename could replace it.
  CardFileResult open(const char* path);

  // Refuses a card file that is one of the run's inputs (the log open as
  // `log_fd`, -1 for a run without one, or a file named in `input_names`),
  // as EINVAL, and an existing regular file that holds no cards; a check
  // that cannot be made refuses it with its errno.
  CardFileResult refuse_inputs(int log_fd, const std::vector<const char*>& input_names);

  // Makes ready the file the cards go into, open as fd().
  CardFileResult begin();

  // Where the cards go once begin() went well; the object keeps it, so a
  // stream on it must not close it.
  int fd() const;

  // Ends a run that went well, once everything for fd() is written out: the
  // cards are put in place when there is at least one, and the card file is
  // left as it was when there is none.
  CardFileResult finish();

 private:
  enum class Way { unopened, direct, in_place, replace };

  CardFileResult write_in_place();
  CardFileResult finish_in_place();
  CardFileResult put_in_place();

  Way way_ = Way::unopened;
  std::string path_;  // as given
  LinkTarget target_;  // the file a replacement takes the place of
  int card_fd_ = -1;
  bool made_name_ = false;     // an empty file of this run's stands at target_.path
  bool replaces_data_ = false;  // the card file existed and held something
  RemovalOnSignal card_removal_{RemovalSlot::card_file};
  ScratchFile fresh_{RemovalSlot::replacement};
};
