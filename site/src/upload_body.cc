/*
 * Reads an upload's JSON in one streaming pass, without building a tree of the whole body. The
 * parser's events reach a handler that tracks the nesting depth and the current top-level member;
 * those inside an object or list under save go on to a RecordReader, while basedOn and device are
 * kept as small JSON values. A handler that returns false stops the parse, so a refusal by the
 * record's reader fails the body just as a syntax error does.
 */
#include "site/src/upload_body.h"

#include <memory>
#include <utility>

#include "site/src/json_body.h"

namespace olvane::site {

namespace {

// Streams the body: the record's events go to a reader of their own, the other
// members' values are kept only when small and wanted.
class UploadReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool isObject() const { return isObject_; }
  UploadBody result() && {
    // A list under save gets a reader too, hence the isObject check.
    if (record_ && record_->isObject()) body_.save = std::move(*record_).result();
    return std::move(body_);
  }

  bool null() override {
    // An explicit null is kept as a JSON null, which stays distinct from an absent member.
    keep(nullptr);
    return pass([](auto& r) { return r.null(); });
  }
  bool boolean(bool value) override {
    keep(value);
    return pass([&](auto& r) { return r.boolean(value); });
  }
  bool number_integer(number_integer_t value) override {
    keep(value);
    return pass([&](auto& r) { return r.number_integer(value); });
  }
  bool number_unsigned(number_unsigned_t value) override {
    keep(value);
    return pass([&](auto& r) { return r.number_unsigned(value); });
  }
  bool number_float(number_float_t value, const string_t& text) override {
    keep(value);
    return pass([&](auto& r) { return r.number_float(value, text); });
  }
  bool string(string_t& value) override {
    keep(value);
    return pass([&](auto& r) { return r.string(value); });
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t elements) override {
    if (depth_ == 0) isObject_ = true;
    return open(nlohmann::json::object(), [&](auto& r) { return r.start_object(elements); });
  }
  bool start_array(std::size_t elements) override {
    return open(nlohmann::json::array(), [&](auto& r) { return r.start_array(elements); });
  }
  bool end_object() override {
    return close([](auto& r) { return r.end_object(); });
  }
  bool end_array() override {
    return close([](auto& r) { return r.end_array(); });
  }
  bool key(string_t& name) override {
    // Deeper names belong to nested values, so a "save" inside the record cannot change member_.
    if (depth_ > 1) return !inRecord() || record_->key(name);
    member_ = name == "save"      ? Member::kSave
              : name == "basedOn" ? Member::kBasedOn
              : name == "device"  ? Member::kDevice
                                  : Member::kOther;
    // Forgets an earlier save, even when the later one is a plain value: {"save":{},"save":3}
    // leaves no record.
    if (member_ == Member::kSave) record_.reset();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Member { kOther, kSave, kBasedOn, kDevice };

  // Inside the value of `save`, its own braces included.
  bool inRecord() const { return record_ && depth_ >= 1 && member_ == Member::kSave; }

  // An event the record's reader takes too, when inside the record.
  template <typename Forward>
  bool pass(Forward forward) {
    return depth_ < 2 || !inRecord() || forward(*record_);
  }

  template <typename Forward>
  bool open(nlohmann::json empty, Forward forward) {
    if (depth_ == 1 && member_ == Member::kSave) record_ = std::make_unique<RecordReader>();
    keep(std::move(empty));
    // Raised before passing, so that the record's opening brace counts as depth 2 and reaches its
    // reader; close passes first and lowers after, for the matching brace.
    ++depth_;
    return pass(forward);
  }

  template <typename Forward>
  bool close(Forward forward) {
    bool forwarded = pass(forward);
    --depth_;
    return forwarded;
  }

  // A wanted member's value, or the empty list or object standing for it.
  template <typename Value>
  void keep(Value&& value) {
    // Values nested in basedOn or device arrive at depth 2 or more and are ignored, so [1,2] is
    // kept as [].
    if (depth_ != 1) return;
    if (member_ == Member::kBasedOn) body_.basedOn = std::forward<Value>(value);
    if (member_ == Member::kDevice) body_.device = std::forward<Value>(value);
  }

  // Objects and lists open now: 1 among the body's members, 2 or more inside a member's value.
  int depth_ = 0;
  bool isObject_ = false;
  Member member_ = Member::kOther;
  std::unique_ptr<RecordReader> record_;
  UploadBody body_;
};

}  // namespace

Result<UploadBody> readUploadBody(std::string_view body) {
  UploadReader reader;
  if (!nlohmann::json::sax_parse(body, &reader)) return Failure{kInvalidBody};
  // Valid JSON such as [] or 3 parses, and is refused here.
  if (!reader.isObject()) return Failure{kBodyNotObject};
  return std::move(reader).result();
}

}  // namespace olvane::site
