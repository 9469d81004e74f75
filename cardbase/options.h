// cardbase's command line: COMMAND ARCHIVE, then the command's operands and
// options in any order; "--" ends the options. An option is written with one
// dash or two, its value after it or after "=".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cardbase/card_query.h"
#include "cardbase/text_output.h"

namespace cardbase {

enum class Command { help, version, add, find, show, thread, export_cards };

struct Options {
  Command command = Command::help;
  std::string archive;                // as typed
  std::vector<std::string> files;     // add: the card files, as typed
  std::vector<std::int64_t> numbers;  // show, thread
  CardFilter filter;                  // find, export: words in UTF-8
  bool json = false;
  std::optional<std::string> cards_file;  // export --cards, as typed
};

enum class OptionsEnd {
  ready,
  usage,             // no command at all
  unknown_command,
  unknown_option,    // also an option the command does not take
  missing_value,
  missing_archive,
  missing_card_files,
  missing_number,
  too_many_numbers,
  not_a_number,
  not_a_limit,
  not_a_date,
  not_a_kind,
  export_form,       // export without --json or --cards
};

struct ParsedOptions {
  OptionsEnd end = OptionsEnd::ready;
  std::string culprit;  // the argument at fault, as typed
  Options options;
};

ParsedOptions parse_options(std::span<const char* const> args, TextForm form);

}  // namespace cardbase
