/*
 * Reads the arguments into a ParsedOptions, or stops at the first fault it meets with the argument
 * to blame. A request for help or version is looked for first and wins over any fault; then comes
 * the command, then options and operands are told apart, and last the operands get their meaning
 * from the command. What goes into the filter as text is turned into UTF-8, while file names keep
 * the bytes typed. Nothing is opened here.
 */
#include "cardbase/options.h"

#include <charconv>
#include <string_view>

#include "cardfile/card_reader.h"
#include "common/help_version.h"

namespace cardbase {

namespace {

struct CommandName {
  std::string_view name;
  Command command;
};
// help and version are not in this table because find_help_version finds them before it is
// searched.
constexpr CommandName kCommands[] = {
    {"add", Command::add},       {"find", Command::find},     {"show", Command::show},
    {"thread", Command::thread}, {"export", Command::export_cards},
};

// The options that take a value, and the commands they belong to.
enum class Option { forum, from, since, until, kind, limit, json, cards, none };
// The name has no dashes; takes_value decides whether the argument after the option is used up as
// its value.
struct OptionName {
  std::string_view name;
  Option option;
  bool takes_value;
};
constexpr OptionName kOptions[] = {
    {"forum", Option::forum, true}, {"from", Option::from, true},   {"since", Option::since, true},
    {"until", Option::until, true}, {"kind", Option::kind, true},   {"limit", Option::limit, true},
    {"json", Option::json, false},  {"cards", Option::cards, true},
};

bool takes(Command command, Option option) {
  switch (command) {
    case Command::find: return option != Option::cards;
    case Command::export_cards: return true;
    default: return false;
  }
}

// from_chars takes no blanks or plus sign and fails on an empty or overflowing text. It stops at
// the first character that does not fit, so "12x" is refused by the check that the whole text was
// read; "0" and "-3" are read but refused as less than 1.
std::optional<std::int64_t> positive_number(std::string_view text) {
  std::int64_t n = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || p != text.data() + text.size() || n < 1) return std::nullopt;
  return n;
}

// YYYY-MM-DD, or YYYY/MM/DD as the cards write it.
std::optional<std::string> date_of(std::string text) {
  // Both forms become one: "2024-01-31" is passed on as "2024/01/31", and iso_date judges whether
  // it is a date.
  for (char& c : text) {
    if (c == '-') c = '/';
  }
  return iso_date(text);
}

// "--name", "-name", "--name=value": the name and, after "=", the value.
bool split_option(std::string_view arg, std::string_view& name, std::optional<std::string_view>& value) {
  // An empty argument and "-" are operands. The cut is at the first "=", so "--cards=a=b" gives
  // the name cards and the value a=b; "--limit=" gives an empty value, which is not the same as
  // none.
  if (arg.size() < 2 || arg[0] != '-') return false;
  name = arg.substr(arg[1] == '-' ? 2 : 1);
  if (size_t eq = name.find('='); eq != std::string_view::npos) {
    value = name.substr(eq + 1);
    name = name.substr(0, eq);
  }
  return true;
}

}  // namespace

ParsedOptions parse_options(std::span<const char* const> args, TextForm form) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  auto fail = [&](OptionsEnd end, std::string_view culprit = {}) {
    parsed.end = end;
    parsed.culprit = culprit;
    return parsed;
  };
  // Wherever they stand, as the other tools take them.
  if (HelpVersion asked = find_help_version(args); asked != HelpVersion::none) {
    o.command = asked == HelpVersion::help ? Command::help : Command::version;
    return parsed;
  }
  if (args.empty()) return fail(OptionsEnd::usage);

  std::string_view command_name(args[0]);
  bool known = false;
  for (const CommandName& c : kCommands) {
    if (c.name == command_name) o.command = c.command, known = true;
  }
  if (!known) return fail(command_name.starts_with("-") ? OptionsEnd::unknown_option : OptionsEnd::unknown_command,
                          command_name);

  std::vector<std::string_view> operands;
  bool options_ended = false;
  for (size_t i = 1; i < args.size(); ++i) {
    std::string_view arg(args[i]);
    std::string_view name;
    std::optional<std::string_view> value;
    if (options_ended || arg == "-" || !split_option(arg, name, value)) {
      operands.push_back(arg);
      continue;
    }
    // Must come before the table is searched: split_option gives "--" an empty name, which would
    // be an unknown option.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    Option option = Option::none;
    bool takes_value = false;
    for (const OptionName& n : kOptions) {
      if (n.name == name) option = n.option, takes_value = n.takes_value;
    }
    if (option == Option::none || !takes(o.command, option) || (!takes_value && value)) {
      return fail(OptionsEnd::unknown_option, arg);
    }
    if (takes_value && !value) {
      if (i + 1 == args.size()) return fail(OptionsEnd::missing_value, arg);
      // The next argument is taken whatever it begins with, so "--cards -" works, and "--since
      // --json" is refused as a bad date.
      value = std::string_view(args[++i]);
    }
    // The faults below name *value, not text, so that the message shows what was typed.
    std::string text = takes_value ? utf8_of_typed(*value, form) : std::string();
    switch (option) {
      case Option::forum: o.filter.forum = text; break;
      case Option::from: o.filter.sender = text; break;
      case Option::since:
      case Option::until: {
        auto date = date_of(text);
        // An option given twice overwrites its earlier value, so the last date counts.
        if (!date) return fail(OptionsEnd::not_a_date, *value);
        (option == Option::since ? o.filter.since : o.filter.until) = date;
        break;
      }
      case Option::kind:
        if (text != "message" && text != "mail" && text != "title" && text != "other") {
          return fail(OptionsEnd::not_a_kind, *value);
        }
        o.filter.kind = text;
        break;
      case Option::limit: {
        auto n = positive_number(*value);
        if (!n) return fail(OptionsEnd::not_a_limit, *value);
        o.filter.limit = n;
        break;
      }
      case Option::json: o.json = true; break;
      case Option::cards: o.cards_file = std::string(*value); break;
      case Option::none: break;
    }
  }

  // An empty name would be a temporary database to SQLite, gone at the end.
  if (operands.empty() || operands[0].empty()) return fail(OptionsEnd::missing_archive);
  o.archive = operands[0];
  // With the archive gone, what is left are the command's own operands.
  operands.erase(operands.begin());
  switch (o.command) {
    case Command::add:
      if (operands.empty()) return fail(OptionsEnd::missing_card_files);
      o.files.assign(operands.begin(), operands.end());
      break;
    case Command::show:
    case Command::thread:
      if (operands.empty()) return fail(OptionsEnd::missing_number, command_name);
      if (o.command == Command::thread && operands.size() > 1) return fail(OptionsEnd::too_many_numbers);
      for (std::string_view n : operands) {
        auto number = positive_number(n);
        if (!number) return fail(OptionsEnd::not_a_number, n);
        o.numbers.push_back(*number);
      }
      break;
    case Command::find:
    case Command::export_cards:
      for (std::string_view w : operands) o.filter.words.push_back(utf8_of_typed(w, form));
      // Having no words is no fault, and both forms may be asked for together.
      if (o.command == Command::export_cards && !o.json && !o.cards_file) return fail(OptionsEnd::export_form);
      break;
    default:
      break;
  }
  return parsed;
}

}  // namespace cardbase
