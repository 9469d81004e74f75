// Every message of cardbase on the standard error stream, from here only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardbase/card_store.h"
#include "cardbase/options.h"
#include "cardbase/schema.h"
#include "cardbase/text_output.h"
#include "common/status_line.h"

namespace cardbase {

// The exit statuses, as SQLite's own shell has them.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;

class Report {
 public:
  explicit Report(TextOutput& err);

  // The command line's fault, if any; returns the status.
  int options(const ParsedOptions& parsed);
  void help(TextOutput& out);
  void version(TextOutput& out);

  void cannot_open_archive(const std::string& archive, const std::string& why);
  void archive_state(const std::string& archive, const ArchiveState& state);
  void archive_error(const std::string& archive, const std::string& why);
  // At a terminal: another program holds the archive's write lock.
  void waiting(const std::string& archive);

  void cannot_open(const std::string& name, int error);
  void cannot_read(const std::string& name, int error);
  void not_a_card_file(const std::string& name);
  void add_totals(const AddCounts& totals);

  void no_such_card(std::int64_t number, const std::string& archive);
  void not_a_message(std::int64_t number);
  void cannot_write(const std::string& name, int error);
  void output_is_archive(const std::string& name);
  void not_card_output(const std::string& name);

  bool at_terminal() const { return terminal_; }
  TextOutput& stream() { return err_; }

 private:
  TextOutput& err_;
  bool terminal_;
};

// An add's progress: at a terminal a status line rewritten in place, at
// most a few times a second, the clock looked at only as blocks are read;
// anywhere the cards left out, by line.
class AddStatus final : public AddProgress, public ReadProgress {
 public:
  AddStatus(Report& report, const std::string& name, int fd);
  ~AddStatus() override { finish(); }
  void card(CardFate fate) override;
  void broken_card(std::size_t line, bool too_long) override;
  void read_to(uint64_t offset) override;
  void finish();

 private:
  void draw(uint64_t offset);
  Report& report_;
  const std::string& name_;
  uint64_t size_ = 0;  // 0: not a regular file
  std::size_t cards_ = 0;
  bool drawn_ = false;  // the status line stands on the current line
  StatusPace pace_;
};

}  // namespace cardbase
