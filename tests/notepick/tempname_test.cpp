/*
 * Pins down how the temporary file gets its directory, its name and its existence on disk. The
 * directory comes back as a prefix ending in a slash, a number from 2 up completes the name, and
 * creation moves on while names are taken. The ScratchFile handed in then holds the path and
 * removes the file when it is destroyed.
 */
#include "notepick/tempname.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_support.h"

using namespace notepick;
using testing_support::file_exists;
using testing_support::TempDir;

namespace {

TEST(TempDirectory, TakesTheFirstExistingDirectory) {
  TempDir a, b;
  std::string file = a.file("plain");
  // Exists but is no directory, so a candidate that passes a mere existence check would be wrong.
  testing_support::write_file(file, "x");
  std::string missing = a.file("missing");
  std::string with_slash = a.path() + "/";
  struct Case {
    std::initializer_list<const char*> candidates;
    std::string expected;
  };
  // The candidates are bare pointers into the strings above, which must outlive this table.
  const Case cases[] = {
      {{a.path().c_str(), b.path().c_str(), "/"}, a.path() + "/"},
      {{nullptr, b.path().c_str(), "/"}, b.path() + "/"},
      {{"", b.path().c_str(), "/"}, b.path() + "/"},
      {{missing.c_str(), b.path().c_str(), "/"}, b.path() + "/"},
      {{file.c_str(), nullptr, "/"}, "/"},                          // no "/" added after one
      {{with_slash.c_str(), nullptr, "/"}, with_slash},
      {{missing.c_str(), nullptr, missing.c_str()}, "./"},          // nothing exists: the current one
  };
  for (const auto& c : cases) EXPECT_EQ(temp_directory(c.candidates), c.expected);
}

TEST(TempName, CountsFromTwoWithinEightCharacters) {
  EXPECT_EQ(temp_name("/tmp/", 2), "/tmp/TEMP2");
  EXPECT_EQ(temp_name("./", 9999), "./TEMP9999");
  // "TEMP10000" would be nine characters, so the result is empty.
  EXPECT_EQ(temp_name("./", 10000), "");
}

TEST(CreateTempFile, SkipsEveryNameThatExistsWhateverItIs) {
  TempDir dir;
  std::string base = dir.path() + "/";
  testing_support::write_file(base + "TEMP2", "someone else's");
  if (testing_support::kWindows) {
    testing_support::write_file(base + "TEMP3", "");  // no links to be had there
  } else {
    // An open that followed this link would create "victim", whose absence is checked below.
    ASSERT_EQ(::symlink((base + "victim").c_str(), (base + "TEMP3").c_str()), 0);  // dangling link
  }
  ASSERT_EQ(::mkdir((base + "TEMP4").c_str(), 0700), 0);
  {
    ScratchFile file(RemovalSlot::temporary);
    std::string failed;
    ASSERT_EQ(create_temp_file(file, base, failed), TempResult::created);
    EXPECT_EQ(file.path(), base + "TEMP5");
    struct stat st;
    ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
    if (!testing_support::kWindows) {
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
  }
  EXPECT_FALSE(file_exists(base + "TEMP5"));  // removed with the object
  EXPECT_FALSE(file_exists(base + "victim"));
  EXPECT_EQ(testing_support::read_file(base + "TEMP2"), "someone else's");

  ScratchFile file(RemovalSlot::temporary);
  std::string failed;
  // A missing directory is not a taken name: the failure is reported with the first name, TEMP2.
  EXPECT_EQ(create_temp_file(file, dir.file("missing/"), failed), TempResult::cannot_create);
  EXPECT_EQ(failed, dir.file("missing/TEMP2"));
}

}  // namespace
