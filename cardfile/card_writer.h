// The three steps that open, extend and close every card of a card file.
#pragma once

#include "cardfile/card_options.h"
#include "cardfile/card_text.h"
#include "common/output_stream.h"

// logcard separates its cards by an empty line; forumcard's follow each other.
enum class CardEnd { blank_line, bare };

// "#S" and, under /W, the width line.
void open_card(CardText& text, const CardOptions& options);
// One "#K..." line per stored extra keyword, in the order given.
void print_extra_keywords(CardText& text, const CardOptions& options);
// "#E", and the empty line where the tool wants one.
void close_card(OutputStream& out, CardEnd end);
void close_card(CardText& text, CardEnd end);
