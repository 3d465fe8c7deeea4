// A game's record read in one pass as the JSON parser streams it: written back
// compact, and summed up from its own fields, without building a tree of it. An
// upload's record is by far the largest body the site reads, and building then
// writing out a tree of it cost more than storing it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "site/src/store.h"

namespace olvane::site {

// A record as the site keeps it.
struct ReadRecord {
  std::string compact;
  SaveSummary summary;
};

// Parser events of one JSON object, from its opening brace to its closing one.
// Each figure of the summary comes from its field (`ever`, `total`, `rep`, `lives`,
// `wins`, `at`; `won` for the trophies), the last one when a field is written
// twice, as the game's own reader takes it; a field that is missing or not a
// finite number of zero or more counts 0.
class RecordReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Whether the events were those of an object.
  bool isObject() const { return isObject_; }
  ReadRecord result() &&;

  bool null() override;
  bool boolean(bool value) override;
  bool number_integer(number_integer_t value) override;
  bool number_unsigned(number_unsigned_t value) override;
  bool number_float(number_float_t value, const string_t& text) override;
  bool string(string_t& value) override;
  bool binary(binary_t& value) override;
  bool start_object(std::size_t elements) override;
  bool key(string_t& name) override;
  bool end_object() override;
  bool start_array(std::size_t elements) override;
  bool end_array() override;
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) override;

 private:
  enum class Field { kOther, kEver, kTotal, kRep, kLives, kWins, kAt, kWon };

  // A value as the summary counts it: as a member's, as a trophy (`truthy` as the
  // game reads its list), or not at all.
  void count(std::optional<double> number, bool truthy);
  void write(std::string_view text);
  void open(char bracket);
  void close(char bracket);
  void separate();
  void quoted(std::string_view text);

  bool isObject_ = false;
  std::string out_;
  // At the start, just after an opening bracket or after a key: no comma next.
  bool fresh_ = true;
  // Containers open, the record's own braces included.
  int depth_ = 0;
  Field field_ = Field::kOther;
  bool countingTrophies_ = false;
  double ever_ = 0;
  SaveSummary summary_;
};

// A whole text read as a record: none when it is not a JSON object.
std::optional<ReadRecord> readRecord(std::string_view json);

}  // namespace olvane::site
