// Every text cardbase writes, in UTF-8; "%s" stands for a name, a word or a
// number as the person typed it or as the program counted it.
#pragma once

namespace cardbase {

// The lists here are kept by hand: a command or option added to the tables in options.cpp needs
// its line here as well, and the kinds are named again in kNotAKind and in the check parse_options
// makes.
inline constexpr char kHelp[] =
    "Usage: cardbase COMMAND ARCHIVE [ARGUMENTS...]\n"
    "Keeps the cards of card files in ARCHIVE, an SQLite file, and searches them.\n"
    "\n"
    "Commands:\n"
    "  add ARCHIVE CARDFILE...       store the cards of each card file (the archive is\n"
    "                                made when it does not exist)\n"
    "  find ARCHIVE [WORD...]        the cards holding every word, newest first\n"
    "  show ARCHIVE N...             cards N... with their fields and body\n"
    "  thread ARCHIVE N              the base note of card N and every reply to it\n"
    "  export ARCHIVE [WORD...]      the cards, as JSON Lines (--json) or as a card\n"
    "                                file (--cards FILE), in the order added\n"
    "\n"
    "Options of find and export:\n"
    "  --forum CODE                  cards of that forum only\n"
    "  --from ID                     cards of that sender only\n"
    "  --since DATE                  cards of that date (YYYY-MM-DD) or later\n"
    "  --until DATE                  cards of that date or earlier\n"
    "  --kind KIND                   message, mail, title or other\n"
    "  --limit N                     at most N cards\n"
    "  --json                        JSON Lines in UTF-8, one object a card\n"
    "  --cards FILE                  (export) the cards' bytes as stored; - is the\n"
    "                                standard output\n"
    "\n"
    "  --help                        this text\n"
    "  --version                     the versions of cardbase and of SQLite\n";
inline constexpr char kToolVersion[] = "1.0";
inline constexpr char kSqliteVersion[] = "SQLite %s\n";  // under the shared version line

// The command line, before anything is opened.
inline constexpr char kUsage[] =
    "Usage: cardbase COMMAND ARCHIVE [ARGUMENTS...]\n"
    "Use --help for a list of commands.\n";
inline constexpr char kUnknownCommand[] = "cardbase: Error: unknown command: %s\nUse --help for a list of commands.\n";
// Also said of a known option given to a command that does not take it, of --json with a value,
// and of an argument with a dash where the command should stand.
inline constexpr char kUnknownOption[] = "cardbase: Error: unknown option: %s\nUse --help for a list of options.\n";
inline constexpr char kMissingValue[] = "cardbase: Error: missing argument to %s\n";
inline constexpr char kMissingArchive[] = "cardbase: Error: missing archive name\n";
inline constexpr char kMissingCardFiles[] = "cardbase: Error: add needs a card file\n";
// The %s is the command, show or thread, as there is no typed number to name.
inline constexpr char kMissingNumber[] = "cardbase: Error: %s needs a card number\n";
inline constexpr char kTooManyNumbers[] = "cardbase: Error: thread takes one card number\n";
inline constexpr char kNotANumber[] = "cardbase: Error: not a card number: %s\n";
// 0 and negative numbers get this as well, since a limit starts at 1.
inline constexpr char kNotALimit[] = "cardbase: Error: not a number of cards: %s\n";
inline constexpr char kNotADate[] = "cardbase: Error: not a date (YYYY-MM-DD): %s\n";
inline constexpr char kNotAKind[] = "cardbase: Error: not a kind of card (message, mail, title, other): %s\n";
inline constexpr char kExportForm[] = "cardbase: Error: export needs --json or --cards FILE\n";

// The archive.
inline constexpr char kCannotOpenArchive[] = "Error: unable to open database \"%s\": %s\n";
inline constexpr char kNotAnArchive[] = "Error: %s is not a card archive\n";
// Filled in by place: the archive, the version found in it, then kSchemaVersion.
inline constexpr char kNewerArchive[] =
    "Error: %s is a card archive of version %s, newer than this cardbase reads (version %s and older)\n";
inline constexpr char kArchiveError[] = "Error: %s: %s\n";
inline constexpr char kWaiting[] = "Waiting for another cardbase to finish writing %s...\n";

// add.
inline constexpr char kCannotOpen[] = "Error: cannot open %s: %s\n";
inline constexpr char kCannotRead[] = "Error: cannot read %s: %s\n";
inline constexpr char kNotACardFile[] = "Error: %s is not a card file (it does not begin with #S)\n";
// No "Error:" here, as the add goes on with the cards after it; the exit status is a failure all
// the same.
inline constexpr char kCardWithoutEnd[] = "%s line %s: card without #E\n";
// The limit is spelled out in the text, not filled in, so a change of the limit has to be made
// here too.
inline constexpr char kCardTooLong[] = "%s line %s: card longer than 64 MiB\n";
// The status line of a file's add at a terminal, rewritten in place: the
// cards read so far and, for a regular file, the share of it read.
inline constexpr char kAddStatus[] = "\r%s: %s cards";
// Follows kAddStatus on the same line; the percent sign at the end belongs to the text.
inline constexpr char kAddShare[] = "  %s%";
// The count stays and the share goes: \x1b[K erases from the cursor to the end of the line, where
// kAddShare's text may still stand, and the newline keeps later output off this line.
inline constexpr char kAddStatusEnd[] = "\r%s: %s cards\x1b[K\n";
// The carriage return must come first: the erase works from the cursor rightwards, so without it
// the old text would stay.
inline constexpr char kStatusClear[] = "\r\x1b[K";  // before a message in mid-file
inline constexpr char kAddTotals[] = "cards added: %s, already there: %s, left out: %s\n";

// show, thread, export.
inline constexpr char kNoSuchCard[] = "Error: no card %s in %s\n";
inline constexpr char kNotAMessage[] = "Error: card %s is not a forum message\n";
// The first %s is a file name or the words "standard output".
inline constexpr char kCannotWrite[] = "Error: cannot write %s: %s\n";
inline constexpr char kOutputIsArchive[] = "Error: %s is the archive\n";
inline constexpr char kNotCardOutput[] = "Error: %s exists and is not a card file; it is left as it is\n";

}  // namespace cardbase
