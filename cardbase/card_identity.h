// What makes two cards "the same message" across adds (cardbase(1),
// DUPLICATES): the fields a log's reader cannot change by its options.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cardfile/card_reader.h"

namespace cardbase {

// A key that two cards share exactly when they are the same: for a forum
// message its forum, base note, reply, sender and date; for a mail its
// sender, date, time and title; for a title card its forum and letter; for
// any other card its bytes from #S to #E.
std::string card_identity(const ParsedCard& card, std::string_view card_bytes);

// A base-note or reply number as a number, for ordering; none when it is not
// all digits or too long for one.
std::optional<long long> card_number(const std::optional<std::string>& text);

const char* kind_name(CardKind kind);

}  // namespace cardbase
