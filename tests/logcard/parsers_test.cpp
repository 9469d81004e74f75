/*
 * Runs the note and mail header parsers over tables of literal lines and compares what they store,
 * byte for byte. The parsers write into a caller's buffer or a MessageState, so several tests fill
 * the target with a stale value first, which shows that a missing word clears the field instead of
 * leaving the old text. Long inputs pin the length at which each field is cut, and Shift_JIS text
 * is given as escaped bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "logcard/mail_card.h"
#include "logcard/note_headers.h"

using namespace logcard;

namespace {

// Pairs may be given in any order, since the entries are sorted with compare_keys afterwards. The
// strcpy calls check no length, so keys and values must fit the arrays of LookupEntry.
LookupTable table_of(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  LookupTable t;
  for (const auto& [key, value] : pairs) {
    LookupEntry e;
    std::strcpy(e.key, key);
    std::strcpy(e.value, value);
    t.entries.push_back(e);
  }
  std::sort(t.entries.begin(), t.entries.end(),
            [](const LookupEntry& a, const LookupEntry& b) { return compare_keys(a, b) < 0; });
  // The count is kept apart from the vector and has to be set by hand to match it.
  t.count = static_cast<int>(t.entries.size());
  return t;
}

TEST(ParseNoteLine, BaseNotesAndReplies) {
  const struct {
    const char* line;
    int kind;
    int reply;
  } cases[] = {
      {"[ BASENOTE ] 0012\n", kBaseNote, 0},
      {"[ BASENOTE: ] 0012\n", kBaseNote, 0},  // the colon ends the word too
      {"[ RES 0002 ] 0000\n", kReplyNote, 2},
      {"[ RES -0001 ]\n", kReplyNote, -1},
      {"[ BASENOTES ] 0003\n", kReplyNote, 0},  // any other word is a reply
      {"[ RES\t0002 ] 0000\n", kReplyNote, 0},
      {"\n", kReplyNote, 0},
      {"", kReplyNote, 0},
  };
  for (const auto& c : cases) {
    // No case expects 99, so the check also proves that reply is written for lines without a
    // number, even the empty one.
    int16_t reply = 99;
    EXPECT_EQ(parse_note_line(c.line, reply), c.kind) << c.line;
    EXPECT_EQ(reply, c.reply) << c.line;
  }
}

// The limit counts from the start of the line, not of the title: "Title: " takes 7 of the 49
// bytes, which leaves 42 for the text. With two spaces after the colon 41 are left, that is 20
// two-byte characters and the first half of another.
TEST(TakeTitle, FirstFortyNineBytesAfterTheFirstWord) {
  const std::string x43(43, 'x'), x42(42, 'x');
  std::string aa;
  for (int i = 0; i < 25; ++i) aa += "\x82\xa0";  // あ
  const struct {
    std::string line, title;
  } cases[] = {
      {"Title: hello\n", "hello"},
      {"Title: hello world\n", "hello world"},
      {"Title:    spaced\n", "spaced"},
      {"Title:hello\n", ""},
      {"Title:    \n", ""},
      {"Title: \tx\n", "\tx"},  // a TAB is an ordinary byte
      {"Title: " + x42 + "\n", x42},
      {"Title: " + x43 + "\n", x42},  // 51 bytes: the 50th goes
      {"Title: " + x43 + "yyyy\n", x42},
      {"Title:  " + aa + "\n", aa.substr(0, 41)},  // cut inside a character
      {"Title: last", "las"},  // no line end: the last byte goes all the same
      {"", ""},
  };
  for (const auto& c : cases) {
    // The old text must go even when the line is empty.
    char title[kTitleSize] = "old";
    take_title(c.line.c_str(), false, title);
    EXPECT_EQ(std::string(title), c.title) << c.line;
  }
}

// Works on bytes, not characters: the 0x09 after the Shift_JIS lead byte 0x8e is dropped like any
// other TAB.
TEST(RemoveTabs, DropsOnlyTabs) {
  char out[32];
  for (const auto& [in, expected] : {std::pair<const char*, const char*>{"\ta\tb c\t", "ab c"},
                                     {"\t\t", ""},
                                     {"", ""},
                                     {"\x8e\x09x", "\x8ex"}}) {
    remove_tabs(out, in);
    EXPECT_STREQ(out, expected) << in;
  }
}

// The date is the sixth word as month/day/year, or the fifth with the year first when
// year_first_dates is set; the ID is the eighth. The year is added to 1900, so 93 gives 1993 and
// -3000 gives -1100. A handle on the line wins, then the list's entry for the ID, then the empty
// string. ID and handle are cut to 79 bytes.
TEST(ParseIdDateLine, DatesIdsAndHandles) {
  const LookupTable handles = table_of({{"PXC00777", "Sakura"}, {"PXA01234", "FromList"}});
  const std::string long_id(100, 'I');
  const struct {
    std::string line;
    bool year_first_dates;
    const LookupTable* handles;
    std::string date, id, handle;
  } cases[] = {
      {"Size 345 bytes Date: Sun 12/05/93 From: PXA01234 (Taro)\n", false, nullptr, "1993/12/05",
       "PXA01234", "Taro"},
      {"Size 1 bytes Date: 94/01/15 Sat From: PXE00005 (Jiro)\n", true, nullptr, "1994/01/15", "PXE00005",
       "Jiro"},
      {"Size 1 bytes Date: Sun 12/05/93 From: PXA01234 (Taro Yamada)\n", false, nullptr, "1993/12/05",
       "PXA01234", "Taro"},
      {"Size 1 bytes Date: Sun 12/05/93 From: PXA01234 (Taro)\n", false, &handles, "1993/12/05",
       "PXA01234", "Taro"},  // the line's handle wins over the list
      {"Size 1 bytes Date: Sun 12/05/93 From: PXC00777\n", false, &handles, "1993/12/05", "PXC00777",
       "Sakura"},
      {"Size 1 bytes Date: Sun 12/05/93 From: PXZ99999\n", false, &handles, "1993/12/05", "PXZ99999", ""},
      {"Size 1 bytes Date: Sun 12/05/93 From: PXC00777\n", false, nullptr, "1993/12/05", "PXC00777", ""},
      {"\n", false, nullptr, "1900/00/00", "", ""},
      {"a b c d e -1/-2/-3000 f ID\n", false, nullptr, "-1100/-1/-2", "ID", ""},
      {"a b c d e 1/2/3 f " + long_id + " " + long_id + "\n", false, nullptr, "1903/01/02",
       long_id.substr(0, 79), long_id.substr(0, 79)},
  };
  for (const auto& c : cases) {
    MessageState msg;
    std::strcpy(msg.handle, "old");
    parse_id_date_line(c.line.c_str(), msg, c.year_first_dates, c.handles);
    EXPECT_EQ(std::string(msg.date), c.date) << c.line;
    EXPECT_EQ(std::string(msg.sender_id), c.id) << c.line;
    EXPECT_EQ(std::string(msg.handle), c.handle) << c.line;
  }
}

// The handle may stand with or without brackets. Only the CRs right before the line end are cut;
// one inside the handle stays.
TEST(MailHeaders, SenderLayout) {
  const struct {
    const char *line, *id, *handle;
  } senders[] = {
      {"Sender : PXA01234 (Taro)\n", "PXA01234", "Taro"},
      // The line end comes with the last word, and is cut off.
      {"Sender : PXA01234 Taro\n", "PXA01234", "Taro"},
      {"Sender : PXA01234 Ta\rro\r\r\n", "PXA01234", "Ta\rro"},
      {"Sender : PXA01234\n", "PXA01234", ""},
      {"Sender\n", "", ""},
  };
  for (const auto& c : senders) {
    MessageState msg;
    parse_sender_line(c.line, msg);
    EXPECT_STREQ(msg.sender_id, c.id) << c.line;
    EXPECT_STREQ(msg.handle, c.handle) << c.line;
  }

  // The mail date is not taken apart: "19" is put in front of the word as it stands. A line
  // without a date therefore gives "19" alone, and of the 100 digits 77 fit, 79 bytes with the
  // prefix.
  const std::string long_date(100, '9');
  const struct {
    std::string line, date, after;
  } dates[] = {
      {"Date   : 93/12/05 22:10\n", "1993/12/05", "22:10"},
      {"Date   : 93/12/05\n", "1993/12/05", ""},
      {"Date\n", "19", ""},
      {"Date : " + long_date + "\n", "19" + long_date.substr(0, 77), ""},
  };
  for (const auto& c : dates) {
    MessageState msg;
    parse_mail_date_line(c.line.c_str(), msg);
    EXPECT_EQ(std::string(msg.date), c.date) << c.line;
    EXPECT_EQ(std::string(msg.after_date), c.after) << c.line;
  }
}

// The title is the first word after the colon, whether the colon touches the label or stands
// apart. Words end at spaces, not TABs, so "\tmee\tting" is one word, and the flag decides whether
// its TABs are dropped. At most 127 bytes are kept.
TEST(MailHeaders, SubjectLine) {
  const std::string long_title(200, 't');
  const struct {
    std::string line;
    bool tabs;
    std::string title;
  } cases[] = {
      {"Subject: meeting today\n", false, "meeting"},  // one word only
      {"Subject: \tmee\tting x\n", false, "\tmee\tting"},
      {"Subject: \tmee\tting x\n", true, "meeting"},
      {"\x8c\x8f\x96\xbc : \x95\xd4\x8e\x96\n", false, "\x95\xd4\x8e\x96"},  // 件名 : 返事
      {"Subject:\n", false, ""},
      {"Subject: " + long_title + "\n", false, long_title.substr(0, 127)},
  };
  for (const auto& c : cases) {
    MessageState msg;
    parse_mail_subject_line(c.line.c_str(), msg, c.tabs);
    EXPECT_EQ(std::string(msg.title), c.title) << c.line;
  }
}

TEST(MailHeaders, LabelledLayout) {
  // 発信人 : PXB00042 たろう 受付 93/12/07 09:15
  const char line[] = "\x94\xad\x90M\x90l : PXB00042 \x82\xbd\x82\xeb\x82\xa4 \x8e\xf3\x95t 93/12/07 09:15\n";
  const LookupTable handles = table_of({{"PXB00042", "Jiro"}});
  // One MessageState serves all three calls, so each must overwrite what the call before it left.
  MessageState msg;
  parse_labelled_mail_line(line, msg, nullptr);
  EXPECT_STREQ(msg.sender_id, "PXB00042");
  EXPECT_STREQ(msg.date, "1993/12/07");
  EXPECT_STREQ(msg.after_date, "09:15");
  EXPECT_STREQ(msg.handle, "");  // the handle on the line is never used
  parse_labelled_mail_line(line, msg, &handles);
  EXPECT_STREQ(msg.handle, "Jiro");

  // With neither ID nor date on the line, the ID, time and the handle "Jiro" from the previous
  // call must be cleared, and the date falls back to its bare prefix.
  parse_labelled_mail_line("X :\n", msg, &handles);
  EXPECT_STREQ(msg.sender_id, "");
  EXPECT_STREQ(msg.date, "19");
  EXPECT_STREQ(msg.after_date, "");
  EXPECT_STREQ(msg.handle, "");
}

}  // namespace
