// A stored card as a person or a program reads it, in UTF-8.
#pragma once

#include <string>

#include "cardbase/card_query.h"

namespace cardbase {

// One line, ended by LF: the card's number, date, forum with base note and
// reply, sender and handle, and title, separated by tabs.
std::string card_line(const CardRow& card);

// Its fields, one a line, then an empty line and its body.
std::string card_details(const CardRow& card);

// One JSON object with every field (keywords included), then LF.
std::string card_json(const CardRow& card);

}  // namespace cardbase
