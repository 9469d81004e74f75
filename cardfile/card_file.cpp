#include "cardfile/card_file.h"

#include <fcntl.h>

#include <cerrno>

#include "cardfile/card_file_head.h"
#include "common/files.h"
#include "common/sysio.h"

namespace {

CardFileResult failed(CardFileEnd end, int error) { return {end, error}; }

// The new file's name: the card file's own, hidden and numbered, so that a
// person who finds one left by a killed run knows whose it is; a name too
// long for that gets a short one.
bool create_new_file(ScratchFile& file, const std::string& dir, const std::string& base, unsigned mode) {
  if (create_numbered(file, dir + "." + base + ".", ".new", mode)) return true;
  return errno == ENAMETOOLONG && create_numbered(file, dir + ".crd", ".new", mode);
}

}  // namespace

CardFileResult CardFile::open(const char* path) {
  path_ = path;
  // A name that cannot be looked up cannot be opened either; opening it all
  // the same could make a file this run would not know to remove.
  if (!final_link_target(path_, target_)) return failed(CardFileEnd::cannot_open, errno);
  if (!target_.exists) {
    // Made exclusively, so that this run knows the name is its own to remove.
    SignalBlock block;
    card_fd_ = sys::open(target_.path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    // A link that names no file may stand for one all the same (a pipe's
    // /proc/self/fd entry): opened by its own name, as it always was.
    bool through_link = target_.path != path_;
    if (card_fd_ < 0 && errno != EEXIST && !through_link) return failed(CardFileEnd::cannot_open, errno);
    made_name_ = card_fd_ >= 0;
    if (made_name_) card_removal_.arm(target_.path.c_str());
  }
  if (card_fd_ < 0) card_fd_ = open_for_writing(path);
  if (card_fd_ < 0) return failed(CardFileEnd::cannot_open, errno);

  sys::Stat st;
  if (sys::fstat(card_fd_, &st) != 0) return failed(CardFileEnd::cannot_open, errno);
  if (!st.regular()) {
    way_ = Way::direct;
    return {};
  }
  if (!made_name_ && !(target_.exists && sys::same_file(st, target_.st))) {
    // Made or swapped since it was looked up: looked up again.
    if (!final_link_target(path_, target_)) return failed(CardFileEnd::cannot_open, errno);
    if (!target_.exists || !sys::same_file(st, target_.st)) return failed(CardFileEnd::cannot_open, EAGAIN);
  }
  target_.st = st;
  replaces_data_ = !made_name_ && st.size > 0;
  way_ = Way::replace;
  return {};
}

CardFileResult CardFile::refuse_inputs(int log_fd, const std::vector<const char*>& input_names) {
  if (log_fd >= 0) {
    if (int e = check_not_same_file(card_fd_, log_fd)) return failed(CardFileEnd::cannot_open, e);
  }
  for (const char* name : input_names) {
    if (int e = check_not_same_file(card_fd_, name)) return failed(CardFileEnd::cannot_open, e);
  }
  CardHeadCheck head = check_card_file_head(card_fd_, path_.c_str());
  if (head.verdict == CardHead::unreadable) return failed(CardFileEnd::cannot_open, head.error);
  if (head.verdict == CardHead::foreign) return {CardFileEnd::not_a_card_file, 0};
  return {};
}

CardFileResult CardFile::begin() {
  if (way_ == Way::direct) return {};
  std::string dir = directory_part(target_.path);
  // A new card file is made as any created file is: 0666 less the umask.
  if (!create_new_file(fresh_, dir, target_.path.substr(dir.size()), made_name_ ? 0666 : 0600)) {
    if (errno == EACCES || errno == EPERM) return write_in_place();
    return failed(CardFileEnd::cannot_open, errno);
  }
  if (!made_name_ && !take_over_ownership(fresh_.fd(), target_.st)) return failed(CardFileEnd::cannot_open, errno);
  // Nothing was written through it; closed first, as Windows removes no
  // name while it is open.
  sys::close(card_fd_);
  card_fd_ = -1;
  if (made_name_) {
    // The name stays free until the cards take it.
    SignalBlock block;
    if (sys::unlink(target_.path.c_str()) != 0) return failed(CardFileEnd::cannot_open, errno);
    made_name_ = false;
    card_removal_.disarm();
  }
  return {};
}

CardFileResult CardFile::write_in_place() {
  if (empty_file(card_fd_) != 0) return failed(CardFileEnd::cannot_open, errno);
  way_ = Way::in_place;
  made_name_ = false;  // the card file now, kept as written on every end
  // An interrupted run leaves no card cut short.
  card_removal_.arm(path_.c_str());
  return {};
}

int CardFile::fd() const { return way_ == Way::replace ? fresh_.fd() : card_fd_; }

CardFileResult CardFile::finish() {
  switch (way_) {
    case Way::unopened:
      break;
    case Way::direct: {
      int r = sys::close(card_fd_);
      card_fd_ = -1;
      if (r != 0) return failed(CardFileEnd::cannot_write, errno);
      break;
    }
    case Way::in_place:
      return finish_in_place();
    case Way::replace:
      return put_in_place();
  }
  return {};
}

CardFileResult CardFile::finish_in_place() {
  sys::Stat st;
  if (sys::fstat(card_fd_, &st) != 0) return failed(CardFileEnd::cannot_write, errno);
  int r = sys::close(card_fd_);
  int error = errno;
  card_fd_ = -1;
  card_removal_.disarm();
  if (r != 0) return failed(CardFileEnd::cannot_write, error);
  // A run that wrote no card leaves no card file, but a device named as the
  // card file is never removed.
  if (st.size == 0 && is_regular_file(path_.c_str())) remove_file(path_.c_str());
  return {};
}

CardFileResult CardFile::put_in_place() {
  sys::Stat st;
  if (sys::fstat(fresh_.fd(), &st) != 0) return failed(CardFileEnd::cannot_write, errno);
  if (st.size == 0) return {};  // no card: the new file goes with the object
  // Flushed first, so that a crash after the rename cannot leave the name
  // empty where it held cards.
  if (replaces_data_ && sys::fsync(fresh_.fd()) != 0) return failed(CardFileEnd::cannot_write, errno);
  if (int e = fresh_.close()) return failed(CardFileEnd::cannot_write, e);
  if (!fresh_.rename_to(target_.path.c_str())) return failed(CardFileEnd::cannot_write, errno);
  sync_directory(directory_part(target_.path));
  return {};
}

CardFile::~CardFile() {
  if (card_fd_ >= 0) sys::close(card_fd_);
  if (made_name_) {
    SignalBlock block;
    sys::unlink(target_.path.c_str());
    card_removal_.disarm();
  }
}
