// The messages the two card tools share, word for word: the perror-form
// texts of the error routine (the system's text for the error follows) and
// the notes on the command line.
#pragma once

inline constexpr char kCantOpenInput[] = "Can't open input file";
inline constexpr char kCantOpenOutput[] = "Can't open output file";
inline constexpr char kErrorProcessing[] = "Error processing file";
inline constexpr char kCantWriteOutput[] = "Can't write output file";
// With kCantOpenOutput and the card file's name: an existing file that holds
// no cards, left untouched.
inline constexpr char kNotACardFile[] = "%s: %s is not a card file\n";
// "\n無効なオプション %s を無視します。\n"; %s: the argument's text after its
// option letter.
inline constexpr char kInvalidOption[] = "\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 %s \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B\n";
