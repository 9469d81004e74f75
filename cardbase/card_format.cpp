/*
 * Turns a CardRow into text in three shapes: a tab-separated line, a labelled listing and a JSON
 * object. The first two pass the free-text fields through on_one_line, which keeps columns and
 * lines whole, while the JSON form leaves control characters to the library's escaping. Nothing is
 * fetched here, so keywords and body appear only if the query that filled the row asked for them.
 */
#include "cardbase/card_format.h"

#include <nlohmann/json.hpp>

namespace cardbase {

namespace {

// A field on a line of its own: tabs, line ends and other controls as
// blanks, so that a value cannot break the line or shift the columns.
std::string on_one_line(const std::optional<std::string>& field) {
  // A missing field and an empty one look the same here; only the JSON form tells them apart.
  if (!field || field->empty()) return "-";
  std::string text = *field;
  for (char& c : text) {
    // Without the cast, the bytes of UTF-8 characters would be negative where char is signed, and
    // would be blanked as controls.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

// Takes the first of subject and title that is not empty, else the card title, even if that is
// missing. The result refers into the card and must not outlive it.
const std::optional<std::string>& shown_title(const CardRow& card) {
  if (card.subject && !card.subject->empty()) return card.subject;
  if (card.title && !card.title->empty()) return card.title;
  return card.card_title;
}

// Forum PCOM01 with base 012 and reply 003 gives "PCOM01 012-003"; a missing forum gives "-" in
// its place.
std::string place_of(const CardRow& card) {
  std::string place = on_one_line(card.forum);
  if (card.base) place += " " + on_one_line(card.base);
  if (card.reply) place += "-" + on_one_line(card.reply);
  return place;
}

std::string sender_of(const CardRow& card) {
  std::string sender = on_one_line(card.sender);
  if (card.handle && !card.handle->empty()) sender += " (" + on_one_line(card.handle) + ")";
  return sender;
}

// A missing field becomes null, an empty one stays an empty string.
nlohmann::json or_null(const std::optional<std::string>& field) {
  return field ? nlohmann::json(*field) : nlohmann::json(nullptr);
}

nlohmann::json or_null(const std::optional<std::int64_t>& field) {
  return field ? nlohmann::json(*field) : nlohmann::json(nullptr);
}

}  // namespace

std::string card_line(const CardRow& card) {
  // Prefers the ISO date, then the date as the card has it, then "-".
  std::string date = card.date_iso ? *card.date_iso : on_one_line(card.date);
  return std::to_string(card.id) + "\t" + date + "\t" + place_of(card) + "\t" + sender_of(card) + "\t" +
         on_one_line(shown_title(card)) + "\n";
}

std::string card_details(const CardRow& card) {
  std::string text = "Card:       " + std::to_string(card.id) + " (" + card.kind + "), " + on_one_line(card.file) +
                     " line " + std::to_string(card.line) + "\n";
  // Leaves out the line of a missing field, but shows an empty one as "-".
  auto field = [&](const char* label, const std::optional<std::string>& value) {
    if (value) text += std::string(label) + on_one_line(value) + "\n";
  };
  field("Forum:      ", card.forum);
  field("Forum name: ", card.forum_name);
  field("Base note:  ", card.base);
  field("Reply:      ", card.reply);
  field("Title:      ", card.title);
  field("Subject:    ", card.subject);
  field("Sender:     ", card.sender);
  field("Handle:     ", card.handle);
  if (card.date) {
    text += "Date:       " + on_one_line(card.date);
    if (card.date_iso) text += " (" + *card.date_iso + ")";
    if (card.after_date) text += " " + on_one_line(card.after_date);
    text += "\n";
  }
  for (const CardKeywordRow& k : card.keywords) {
    // Keywords without a tag are left to the second loop. A tag outside the list below is printed
    // with its value in front, as value＠tag.
    if (!k.tag) continue;
    bool known = *k.tag == "JUMP" || *k.tag == "BAS" || *k.tag == "RES" || *k.tag == "TITLE" ||
                 *k.tag == "SUBJECT" || *k.tag == "ID" || *k.tag == "HANDLE" || *k.tag == "会議室";
    if (!known) text += "Field:      " + on_one_line(k.value) + "＠" + on_one_line(k.tag) + "\n";
  }
  // The plain keywords past the date (and a mail's time).
  size_t plain = 0, skip = card.kind == "mail" ? 2 : card.kind == "message" ? 1 : 0;
  for (const CardKeywordRow& k : card.keywords) {
    // The tag test comes first, so only untagged keywords are counted. In a mail with the untagged
    // keywords A, B and C, skip is 2 and only C is printed.
    if (k.tag || plain++ < skip) continue;
    text += "Keyword:    " + on_one_line(k.value) + "\n";
  }
  field("Width:      ", card.width);
  field("Card title: ", card.card_title);
  text += "\n" + card.body;
  // Ends the text with a line feed even if the body lacks one.
  if (!card.body.empty() && card.body.back() != '\n') text += "\n";
  return text;
}

std::string card_json(const CardRow& card) {
  nlohmann::json keywords = nlohmann::json::array();
  for (const CardKeywordRow& k : card.keywords) keywords.push_back({{"tag", or_null(k.tag)}, {"value", k.value}});
  // ordered_json keeps the fields in the order written here, where plain json would sort them by
  // name. The raw bytes of the card are not among them.
  nlohmann::ordered_json object = {
      {"number", card.id},
      {"kind", card.kind},
      {"file", card.file},
      {"line", card.line},
      {"forum", or_null(card.forum)},
      {"forum_name", or_null(card.forum_name)},
      {"base", or_null(card.base)},
      {"reply", or_null(card.reply)},
      {"base_number", or_null(card.base_number)},
      {"reply_number", or_null(card.reply_number)},
      {"title", or_null(card.title)},
      {"subject", or_null(card.subject)},
      {"sender", or_null(card.sender)},
      {"handle", or_null(card.handle)},
      {"date", or_null(card.date)},
      {"date_iso", or_null(card.date_iso)},
      {"after_date", or_null(card.after_date)},
      {"width", or_null(card.width)},
      {"card_title", or_null(card.card_title)},
      {"keywords", keywords},
      {"body", card.body},
  };
  // The text is UTF-8 as stored; a byte that is not would be shown as U+FFFD.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace cardbase
