/*
 * Builds the key by which an add recognises a card it has met before. The key starts with the
 * kind, so cards of different kinds never match, and goes on with the fields that count for that
 * kind, or with the whole card when the kind is other.
 */
#include "cardbase/card_identity.h"

#include <charconv>

namespace cardbase {

namespace {

// Each field with its length in front, a missing one as "-": no two lists
// of fields give one key, whatever bytes they hold.
void add_field(std::string& key, const std::optional<std::string>& field) {
  if (!field) {
    key += '-';
    return;
  }
  // "ab" becomes "2:ab" and an empty field "0:", which differs from the "-" of a missing one.
  key += std::to_string(field->size());
  key += ':';
  key += *field;
}

// Numbers compare as numbers, so that "0012" and "012" are one note.
std::optional<std::string> number_field(const std::optional<std::string>& text) {
  if (auto n = card_number(text)) return std::to_string(*n);
  return text;
}

}  // namespace

std::optional<long long> card_number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  long long value = 0;
  const char* end = text->data() + text->size();
  auto [p, ec] = std::from_chars(text->data(), end, value);
  // from_chars stops at the first character that is no digit, so "12a" leaves p short of end. It
  // accepts a minus sign, hence the separate test.
  if (ec != std::errc() || p != end || (*text)[0] == '-') return std::nullopt;
  return value;
}

const char* kind_name(CardKind kind) {
  switch (kind) {
    case CardKind::message: return "message";
    case CardKind::mail: return "mail";
    case CardKind::title: return "title";
    case CardKind::other: return "other";
  }
  return "other";
}

std::string card_identity(const ParsedCard& card, std::string_view card_bytes) {
  std::string key = kind_name(card.kind);
  key += '|';
  switch (card.kind) {
    case CardKind::message:
      add_field(key, card.forum);
      add_field(key, number_field(card.base));
      add_field(key, number_field(card.reply));
      add_field(key, card.sender);
      add_field(key, card.date);
      break;
    case CardKind::mail:
      add_field(key, card.sender);
      add_field(key, card.date);
      add_field(key, card.after_date);
      add_field(key, card.title);
      break;
    case CardKind::title:
      add_field(key, card.forum);
      // Compared as text, since a title card has a letter here.
      add_field(key, card.base);
      break;
    case CardKind::other:
      key.append(card_bytes);
      break;
  }
  return key;
}

}  // namespace cardbase
