// Text that reaches the tools in UTF-8: /K and /W typed at a UTF-8 terminal,
// lists an editor saved in UTF-8, and logs someone converted.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const std::string kFixtures = FIXTURES_DIR;
const std::string kTravelUtf8 = "\xE6\x97\x85\xE8\xA1\x8C", kTravelSjis = "\x97\xB7\x8D\x73";  // "旅行"
// A valid four-byte sequence without a Shift JIS form: it tests input that is good UTF-8 but
// cannot be converted.
const std::string kEmoji = "\xF0\x9F\x98\x80";
// "\r\n無効なオプション " and " を無視します。\r\n" in Shift JIS.
const std::string kInvalidHead = "\r\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 ";
// The literal is split before the B because a hex escape takes as many hex digits as follow, and
// "\x81B" would be read as one number.
const std::string kInvalidTail = " \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B\r\n";

std::string utf8_of(const std::string& shift_jis) {
  std::string utf8;
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
  // string does not allow.
  EXPECT_TRUE(utf8_from_shift_jis(shift_jis, utf8));
  return utf8;
}

std::string warning_for(const std::string& name) {
  return "Warning: " + name + " looks like UTF-8; the tools read Shift JIS logs (iconv -f UTF-8 -t CP932 converts one)\r\n";
}

std::string converted_warning_for(const std::string& name) {
  return "Warning: " + name + " is UTF-8; it is read converted to Shift JIS\r\n";
}

std::string replaced_warning_for(size_t count, const std::string& name) {
  return "Warning: " + std::to_string(count) + " characters of " + name + " have no Shift JIS form and became \x81\xac\r\n";
}

std::string without(std::string text, const std::string& part) {
  size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs both card tools with the same arguments under two locales. Under UTF-8 the typed text is
// converted to Shift JIS for the card, and text that has no such form is refused as an invalid
// option. Under "C" the bytes go to the card as they came.
TEST(Utf8Input, TypedKeywordsAndWidthFollowTheLocale) {
  TempDir dir;
  const std::string card = dir.file("out.card");
  const struct {
    const char* program;
    std::string log, invalid_text;  // the invalid-option message shows the text after the letter
  } tools[] = {
      {LOGCARD_PATH, kFixtures + "/logcard/session.log", kEmoji},
      {FORUMCARD_PATH, kFixtures + "/forumcard/index.log", kEmoji},
  };
  for (const auto& tool : tools) {
    std::vector<std::string> args{tool.log, card, "/K" + kTravelUtf8, "/K" + kEmoji, "/W" + kTravelUtf8};
    // The refused emoji stands between the two accepted keywords in the arguments. Finding their
    // #K lines directly one after the other therefore also shows that it left no line of its own.
    std::string keywords = "#K" + kTravelSjis + "\r\n";
#ifndef _WIN32
    // Shift JIS bytes passed by a script. A Windows command line is Unicode
    // text: such bytes cannot reach a program there.
    args.push_back("/K" + kTravelSjis);
    // These bytes are not well-formed UTF-8, since 0x97 cannot begin a sequence, and are expected
    // in the card unchanged even under the UTF-8 locale.
    keywords += "#K" + kTravelSjis + "\r\n";
#endif
    RunResult utf8 = testing_support::run(tool.program, args, "", {"LC_ALL=C.UTF-8"});
    std::string cards = read_file(card);
    EXPECT_EQ(utf8.status, 0) << tool.program;
    EXPECT_TRUE(holds(cards, keywords)) << tool.program;  // typed (and scripted)
    EXPECT_TRUE(holds(cards, "#W" + kTravelSjis + "\r\n")) << tool.program;
    EXPECT_FALSE(holds(cards, kEmoji)) << tool.program;
    // The message around it is Shift JIS, but the refused text appears in the bytes that were
    // typed.
    EXPECT_TRUE(holds(utf8.errors, kInvalidHead + tool.invalid_text + kInvalidTail)) << utf8.errors;

#ifndef _WIN32  // there the code page (UTF-8, by the tools' manifest) decides, never LC_ALL
    RunResult c = testing_support::run(tool.program, args, "", {"LC_ALL=C"});
    // The second run wrote to the same card, so it has to be read again.
    cards = read_file(card);
    EXPECT_TRUE(holds(cards, "#K" + kTravelUtf8 + "\r\n#K" + kEmoji + "\r\n#K" + kTravelSjis + "\r\n")) << tool.program;
    EXPECT_TRUE(holds(cards, "#W" + kTravelUtf8 + "\r\n")) << tool.program;
    EXPECT_FALSE(holds(c.errors, kInvalidHead)) << c.errors;
#endif
  }
}

// The fixture list is turned into UTF-8 and saved with and without a byte-order mark. Both must
// give the card and the messages recorded in the fixtures, so neither the mark nor the encoding
// may leave a trace in the output.
TEST(Utf8Input, AHandleListSavedInUtf8GivesTheSameCards) {
  TempDir dir;
  const std::string card = dir.file("out.card"), handles = dir.file("handles.txt");
  const std::string handle_bytes = read_file(kFixtures + "/logcard/handles.txt");
  const std::vector<std::string> args{kFixtures + "/logcard/lookup.log", card, "/H" + handles,
                                      "/B" + kFixtures + "/logcard/forums.txt"};
  for (const std::string& list : {"\xEF\xBB\xBF" + utf8_of(handle_bytes), utf8_of(handle_bytes)}) {
    write_file(handles, list);
    RunResult r = testing_support::run(LOGCARD_PATH, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(card), read_file(kFixtures + "/logcard/lookup.card"));
    EXPECT_EQ(r.errors, read_file(kFixtures + "/logcard/lookup.stderr"));
  }
}

TEST(Utf8Input, AUtf8ListThatShiftJisCannotWriteEndsTheRun) {
  TempDir dir;
  const std::string card = dir.file("out.card"), list = dir.file("forums.txt");
  const struct {
    std::string bytes;
    int line;
  } cases[] = {
      {"PCOM01 " + kTravelUtf8 + "\r\nPCOM02 x" + kEmoji + "\r\n", 2},
      {"\xEF\xBB\xBF" "PCOM01 x\r\n\r\nPCOM02 " + kTravelSjis + "\r\n", 3},  // marked, but Shift JIS
  };
  for (const auto& c : cases) {
    write_file(card, "#S\r\nan old card\r\n");
    write_file(list, c.bytes);
    RunResult r = testing_support::run(LOGCARD_PATH, {kFixtures + "/logcard/session.log", card, "/B" + list});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.errors, "Can't open Option file: " + list + " line " + std::to_string(c.line) + ": no Shift JIS form\r\n");
    EXPECT_EQ(read_file(card), "#S\r\nan old card\r\n");  // a failed run leaves it as it was
  }
}

// Every fixture log converted to UTF-8, with a byte-order mark and without,
// gives the cards, messages and status of the Shift JIS log, with the warning
// after the banner.
TEST(Utf8Input, AUtf8CopyOfEachFixtureLogGivesTheSameCards) {
  TempDir dir;
  const std::string card = dir.file("out.card"), copy = dir.file("copy.log");
  const std::string logcard = kFixtures + "/logcard/";
  const struct {
    const char* program;
    std::string log;
    std::vector<std::string> options;
  } cases[] = {
      {LOGCARD_PATH, logcard + "session.log", {}},
      {LOGCARD_PATH, logcard + "session.log", {"/W60", "/KA", "/I", "/D", "/?x", "/X12"}},
      {LOGCARD_PATH, logcard + "subjectless.log", {"/N", "/M"}},
      {LOGCARD_PATH, logcard + "lookup.log", {"/H" + logcard + "handles.txt", "/B" + logcard + "forums.txt"}},
      {LOGCARD_PATH, logcard + "truncated.log", {}},
      {LOGCARD_PATH, logcard + "mail-only.log", {}},
      {LOGCARD_PATH, logcard + "nothing.log", {}},
      {LOGCARD_PATH, kFixtures + "/notepick/A.LOG", {}},
      {FORUMCARD_PATH, kFixtures + "/forumcard/index.log", {}},
      {FORUMCARD_PATH, kFixtures + "/forumcard/index.log", {"/W40", "/KPC", "/I"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{c.log, card};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::remove(card.c_str());
    RunResult shift_jis = testing_support::run(c.program, args);
    const std::string cards = file_exists(card) ? read_file(card) : "(none)";
    const std::string log = read_file(c.log), utf8 = utf8_of(log);
    args[0] = copy;
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
      SCOPED_TRACE(c.log + (bytes == utf8 ? "" : " with a byte-order mark"));
      write_file(copy, bytes);
      std::remove(card.c_str());
      RunResult r = testing_support::run(c.program, args);
      EXPECT_EQ(file_exists(card) ? read_file(card) : "(none)", cards);
      EXPECT_EQ(r.status, shift_jis.status);
      if (bytes == log) {
        EXPECT_EQ(r.errors, shift_jis.errors);  // ASCII: nothing to convert, nothing to say
        continue;
      }
      EXPECT_TRUE(holds(r.errors, converted_warning_for(copy))) << r.errors;
      EXPECT_EQ(without(r.errors, converted_warning_for(copy)), shift_jis.errors);
    }
  }
}

// Long enough for helper threads, whose stretches are cut at the file's
// offsets: the UTF-8 copy, read by the loop alone, gives the same cards.
TEST(Utf8Input, ALongUtf8LogGivesTheCardsOfItsShiftJisLog) {
  TempDir dir;
  const std::string session = read_file(kFixtures + "/logcard/session.log");
  std::string log;
  while (log.size() < 3 * 1024 * 1024) log += session;
  const std::string sjis = dir.file("sjis.log"), utf8 = dir.file("utf8.log");
  write_file(sjis, log);
  write_file(utf8, utf8_of(log));
  for (const char* program : {LOGCARD_PATH, FORUMCARD_PATH}) {
    RunResult a = testing_support::run(program, {sjis, dir.file("sjis.card")});
    RunResult b = testing_support::run(program, {utf8, dir.file("utf8.card")});
    EXPECT_EQ(a.status, 0) << program;
    EXPECT_EQ(b.status, 0) << program;
    EXPECT_EQ(read_file(dir.file("utf8.card")), read_file(dir.file("sjis.card"))) << program;
  }
}

// What Shift JIS cannot write becomes "〓" and is counted before the
// summaries; bytes that are no UTF-8 (past the head that decides) pass as
// they are.
TEST(Utf8Input, CharactersWithoutAShiftJisFormAreReplacedAndCounted) {
  TempDir dir;
  const std::string card = dir.file("out.card"), log = dir.file("emoji.log");
  const std::string geta = "\x81\xac";  // "〓"
  const std::string odd_utf8 = "Hello " + kEmoji + " " + kTravelUtf8 + " \xC4\x80 \xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE6\x97" + kEmoji + "\r\n";
  const std::string odd_sjis = "Hello " + geta + " " + kTravelSjis + " " + geta + " \xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80 \xE6\x97" + geta + "\r\n";
  // The odd line opens the first message's body, 64 KiB of plain lines on.
  auto after_line = [](std::string text, const std::string& line_start, const std::string& added) {
    size_t at = text.find("\r\n", text.find(line_start)) + 2;
    return text.insert(at, added);
  };
  std::string padding;
  while (padding.size() < 70000) padding += "a plain line\r\n";
  std::string utf8 = after_line(utf8_of(read_file(kFixtures + "/logcard/session.log")), "Size 345 bytes", odd_utf8);
  write_file(log, after_line(utf8, "ID: ", padding));
  RunResult r = testing_support::run(LOGCARD_PATH, {log, card});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(card), after_line(read_file(kFixtures + "/logcard/session.card"), "Size 345 bytes", odd_sjis));
  std::string messages = read_file(kFixtures + "/logcard/session.stderr");
  size_t marks = messages.find("\r\n") + 2, summaries = messages.find("\r\n", marks);
  EXPECT_EQ(r.errors, messages.substr(0, marks) + converted_warning_for(log) + messages.substr(marks, summaries - marks) +
                          "\r\n" + replaced_warning_for(3, log) + messages.substr(summaries));

  write_file(log, "[ INDEX ] " + kTravelUtf8 + kEmoji + " (TRAVEL)\r\n");
  r = testing_support::run(FORUMCARD_PATH, {log, card});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "forumcard Version 0.3 Title cards from the forum index pages of a log\r\n" +
                          converted_warning_for(log) + replaced_warning_for(1, log));
  EXPECT_TRUE(holds(read_file(card), "#T " + kTravelSjis + geta + " (TRAVEL)\r\n")) << read_file(card);

  // Shift JIS, and a log that only begins like UTF-8: read as it is, no word.
  for (const std::string& bytes : {"[ INDEX ] " + kTravelSjis + " (TRAVEL)\r\n",
                                   "[ INDEX ] " + kTravelUtf8 + " (TRAVEL)\r\n" + kTravelUtf8.substr(0, 1)}) {
    write_file(log, bytes);
    r = testing_support::run(FORUMCARD_PATH, {log, card});
    EXPECT_EQ(r.errors.find("Warning"), std::string::npos) << r.errors;
  }
}

// Logs with even numbers are UTF-8 and those with odd numbers keep the fixture's Shift JIS, so
// warned and unwarned logs alternate within one run. Each warning must stand directly before the
// progress line of its own log, also when helper threads do the scanning.
TEST(Utf8Input, NotepickNamesEachUtf8LogBeforeItsProgressLine) {
  // Two logs take the run's own loop, nine the helpers' scan.
  for (int count : {2, 9}) {
    TempDir dir;
    const std::string a = read_file(kFixtures + "/notepick/A.LOG");
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      args.push_back(dir.file("log" + std::to_string(i) + ".log"));
      write_file(args.back(), i % 2 == 0 ? utf8_of(a) : a);
    }
    // The last argument is the file the notes go to; the loop over the logs below stops short of
    // it.
    args.push_back(dir.file("notes.txt"));
    RunResult r = testing_support::run(NOTEPICK_PATH, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    for (int i = 0; i < count; ++i) {
      const std::string& log = args[static_cast<size_t>(i)];
      if (i % 2 == 0) {
        // The leading CR LF ties the match to the start of a line, and the log's name right after
        // the warning shows that no other log's message came between them.
        EXPECT_TRUE(holds(r.errors, "\r\n" + warning_for(log) + log + " ")) << r.errors;
      } else {
        EXPECT_FALSE(holds(r.errors, warning_for(log))) << r.errors;
        // The name and a space alone could also match inside a warning, "Warning: name looks
        // like", so the line end before the name is part of the search.
        EXPECT_TRUE(holds(r.errors, "\r\n" + log + " ")) << r.errors;
      }
    }
  }
}

}  // namespace
