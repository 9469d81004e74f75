/*
 * Checks the byte limits of the typed options and the exact bytes of whole cards. The card test
 * sends its text through a CardText into a text-mode OutputStream and reads the file back, so line
 * ends show as CR LF. Scopes set the order: the builder must end before the stream is written
 * directly, and the stream before the file is read.
 */
#include "cardfile/card_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

TEST(CardOptions, KeywordsAndWidthKeepTheirLimits) {
  CardOptions o;
  EXPECT_EQ(add_keyword(o, ("K" + std::string(79, 'k')).c_str()), OptionResult::too_long);
  EXPECT_EQ(o.keyword_count, 0);
  EXPECT_EQ(add_keyword(o, ("K" + std::string(78, 'k')).c_str()), OptionResult::stored);
  // Counts from 1 because the 78-byte keyword already holds the first slot: 1 + 9 = 10.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(add_keyword(o, "Kx"), OptionResult::stored);
  // The count test comes first: even a text too long is then ignored silently.
  EXPECT_EQ(add_keyword(o, ("K" + std::string(200, 'k')).c_str()), OptionResult::ignored);
  EXPECT_EQ(o.keyword_count, 10);

  EXPECT_EQ(set_width(o, ("W" + std::string(77, '9')).c_str()), OptionResult::too_long);
  EXPECT_FALSE(o.width_flag);
  EXPECT_EQ(set_width(o, ("W" + std::string(76, '9')).c_str()), OptionResult::stored);
  // A later width replaces the earlier one whole; nothing of the 76 digits remains.
  EXPECT_EQ(set_width(o, "W60"), OptionResult::stored);
  EXPECT_STREQ(o.width_line, "#W60\n");
}

TEST(CardWriter, BothCardEnds) {
  testing_support::TempDir dir;
  std::string path = dir.file("card");
  CardOptions o;
  set_width(o, "W60");
  add_keyword(o, "KA");
  add_keyword(o, "KB");
  {
    OutputStream out(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    {
      CardText text(out);
      open_card(text, o);
      print_extra_keywords(text, o);
      close_card(text, CardEnd::blank_line);
      // Default options give neither a width nor a keyword line, just "#S" and the end.
      open_card(text, CardOptions{});
      print_extra_keywords(text, CardOptions{});
    }
    close_card(out, CardEnd::bare);  // the stream's own form, after the text went out
  }
  EXPECT_EQ(testing_support::read_file(path), "#S\r\n#W60\r\n#KA\r\n#KB\r\n#E\r\n\r\n#S\r\n#E\r\n");
}

}  // namespace
