/*
 * Copies a JSON text without its spacing while picking the summary's figures from the outermost
 * object. The parser calls one method per event; a value passes through `count`, which judges it
 * by `depth_` and by the `field_` the last outer key left, and is then written, with `fresh_`
 * deciding on the comma. `open` and `close` keep the depth. `result` comes last, once, as it moves
 * the text out.
 */
#include "site/src/record_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace olvane::site {

namespace {

// A figure as the summary counts it: a finite number of zero or more, else 0.
double figure(std::optional<double> number) {
  return number && std::isfinite(*number) && *number >= 0 ? *number : 0;
}

template <typename Integer>
std::string integerText(Integer value) {
  // Room enough: a 64-bit integer takes at most 20 characters, sign included.
  char digits[24];
  auto end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
  return {digits, end};
}

}  // namespace

// The sum waits until the end because `ever` and `total` may come in either order, or twice.
ReadRecord RecordReader::result() && {
  // As the game adds: a sum past the largest number stops there, where JSON could
  // not carry an infinity.
  summary_.earned = std::min(ever_ + summary_.thisLife, std::numeric_limits<double>::max());
  return {std::move(out_), summary_};
}

// Must run before `depth_` changes for the value. Figures are assigned, not added, so
// `{"rep":5,"rep":"x"}` ends with a `rep` of 0: the string brings no number and replaces the 5.
void RecordReader::count(std::optional<double> number, bool truthy) {
  if (depth_ == 1) {
    switch (field_) {
      case Field::kEver:
        ever_ = figure(number);
        break;
      case Field::kTotal:
        summary_.thisLife = figure(number);
        break;
      case Field::kRep:
        summary_.rep = figure(number);
        break;
      case Field::kLives:
        summary_.rebirths = figure(number);
        break;
      case Field::kWins:
        summary_.duelsWon = figure(number);
        break;
      case Field::kAt:
        summary_.playedAt = figure(number);
        break;
      case Field::kWon:
      case Field::kOther:
        break;
    }
  } else if (depth_ == 2 && countingTrophies_ && truthy) {
    // Direct elements of the `won` list only: `["a","",0,{}]` counts 2, for the "a" and the
    // object. What lies inside that object is at depth 3 and counts nothing.
    ++summary_.trophies;
  }
}

void RecordReader::write(std::string_view text) {
  separate();
  out_ += text;
}

bool RecordReader::null() {
  count(std::nullopt, false);
  write("null");
  return true;
}

bool RecordReader::boolean(bool value) {
  count(std::nullopt, value);
  write(value ? "true" : "false");
  return true;
}

bool RecordReader::number_integer(number_integer_t value) {
  // The summary's double may round an integer past 2^53; the text keeps every digit.
  count(static_cast<double>(value), value != 0);
  write(integerText(value));
  return true;
}

bool RecordReader::number_unsigned(number_unsigned_t value) {
  count(static_cast<double>(value), value != 0);
  write(integerText(value));
  return true;
}

bool RecordReader::number_float(number_float_t value, const string_t& text) {
  count(value, value != 0 && !std::isnan(value));
  // The number as it was written: valid JSON, and exactly the value sent.
  write(text);
  return true;
}

bool RecordReader::string(string_t& value) {
  count(std::nullopt, !value.empty());
  separate();
  quoted(value);
  return true;
}

// JSON text has no binary values; false would stop the parse.
bool RecordReader::binary(binary_t&) { return false; }

bool RecordReader::start_object(std::size_t) {
  open('{');
  return true;
}

bool RecordReader::end_object() {
  close('}');
  return true;
}

bool RecordReader::start_array(std::size_t) {
  open('[');
  return true;
}

bool RecordReader::end_array() {
  close(']');
  return true;
}

bool RecordReader::key(string_t& name) {
  // Deeper names are copied but not matched, so a `rep` inside a nested object leaves the summary
  // alone.
  if (depth_ == 1) {
    static constexpr std::pair<std::string_view, Field> kFields[] = {
        {"ever", Field::kEver},   {"total", Field::kTotal}, {"rep", Field::kRep},
        {"lives", Field::kLives}, {"wins", Field::kWins},   {"at", Field::kAt},
        {"won", Field::kWon}};
    field_ = Field::kOther;
    for (const auto& [fieldName, field] : kFields) {
      if (name == fieldName) field_ = field;
    }
    // Written again, the list counts from nothing; written as anything but a list,
    // it counts nothing.
    if (field_ == Field::kWon) summary_.trophies = 0;
  }
  separate();
  quoted(name);
  out_ += ':';
  // The value follows its colon without a comma.
  fresh_ = true;
  return true;
}

bool RecordReader::parse_error(std::size_t, const std::string&,
                               const nlohmann::detail::exception&) {
  // Ends the parse, and `readRecord` then returns none.
  return false;
}

// The bracket is counted and written as a value of the container around it, before the depth
// grows.
void RecordReader::open(char bracket) {
  if (depth_ == 0) isObject_ = bracket == '{';
  // As a member of the record, a list or an object is no figure, and counts
  // trophies only as the list of them.
  count(std::nullopt, true);
  if (depth_ == 1) countingTrophies_ = field_ == Field::kWon && bracket == '[';
  write(std::string_view(&bracket, 1));
  fresh_ = true;
  ++depth_;
}

void RecordReader::close(char bracket) {
  --depth_;
  if (depth_ == 1) countingTrophies_ = false;
  out_ += bracket;
  // Even after an empty container the next sibling needs its comma, as in `[[],1]`.
  fresh_ = false;
}

void RecordReader::separate() {
  if (!fresh_) out_ += ',';
  fresh_ = false;
}

void RecordReader::quoted(std::string_view text) {
  out_ += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 0xF];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

std::optional<ReadRecord> readRecord(std::string_view json) {
  RecordReader reader;
  // Text after the value fails the parse. A list or a bare number parses well, and is turned away
  // by `isObject`.
  if (!nlohmann::json::sax_parse(json, &reader) || !reader.isObject()) return std::nullopt;
  return std::move(reader).result();
}

}  // namespace olvane::site
