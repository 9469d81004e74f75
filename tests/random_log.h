// Random logs for the differential tests of the fast path over plain lines:
// lines made of the bytes and beginnings that matter to the line read and
// the recognizers, with every kind of line end, at lengths around a piece's.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace testing_support {

inline std::string random_log(uint32_t seed, size_t size) {
  static const std::string starts[] = {
      "", "a", "abc ", "\x93\xfa\x96{", "#", "#K", "<", "<ABC>", "<r>eply <d>elete <q>uit <i>ndex <CR>next <?>help",
      "\x1b[m", "\x1b[;H\x1b[2J[ INDEX ] T (C)", "\x1b[m\x1b[;H\x1b[2JNote 7 (XY)", "[ INDEX ] Forum (AB)",
      "OPEN>", "-- SCAN COMPLETED --", "-more(50%)-", "-more(5%)-", "new -n", "Number :", "Note 12 (AB)",
      "Note ", "[R D Q I <CR> ?]", "\x8e\xf3\x90M\x82\xb5\x82\xdc\x82\xb7\x82\xa9", "Sender : ID1 (h)",
      "\x94\xad\x90M\x90l : ID2 x y 93/01/02 10:00", "[ BASENOTE ] 0001", "[ RES 0002 ] 0001",
      "Title: t", "Subject: s", "Size 1 b Date: Sun 12/05/93 From: ID3 (han)", "N", "n", "O", "-", "[",
      std::string(1, '\0'), "\r", "\x1b", "\x8e",
  };
  static const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n", ""};
  static const char filler[] = {'x', 'y', ' ', '\r', '\n', '\0', '#', '<', '>', '\x82', '\xa0'};
  std::mt19937 rng(seed);
  std::string log;
  while (log.size() < size) {
    std::string line = starts[rng() % std::size(starts)];
    // Lengths near 255 bytes of text are where one line becomes two pieces.
    size_t length = rng() % 4 == 0 ? 250 + rng() % 10 : rng() % 5 == 0 ? rng() % 600 : rng() % 60;
    while (line.size() < length) {
      line += rng() % 8 == 0 ? filler[rng() % std::size(filler)] : static_cast<char>('a' + rng() % 26);
    }
    log += line;
    log += ends[rng() % std::size(ends)];
    if (rng() % 5000 == 0) log += '\x1a';  // the end of the file, now and then
  }
  return log;
}

}  // namespace testing_support
