/*
 * Checks a date-time from left to right and builds its canonical form from the numbers read. The
 * date and time are read at fixed positions; after them `at` moves over the optional fraction and
 * the offset, and must end exactly at the end of the text. The first rule broken decides which
 * failure is returned.
 */
#include "rfc3339.h"

#include <cstdio>
#include <optional>

namespace olvane::update {
namespace {

// The number written with exactly `digits` decimal digits at `at`, if there is one.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  int number = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    number = number * 10 + (text[i] - '0');
  }
  return number;
}

bool expect(std::string_view text, std::size_t at, char c) {
  return at < text.size() && text[at] == c;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A century is a leap year only when 400 divides it: 2000 has 29 days in February, 1900 has 28.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::string twoDigits(int value) {
  char out[12];
  std::snprintf(out, sizeof out, "%02d", value);
  return out;
}

}  // namespace

Result<std::string> canonicalRfc3339(std::string_view text) {
  // Reading ahead of the checks is harmless on a short text, as digitsAt gives nothing past the
  // end.
  auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  if (!year || !expect(text, 4, '-') || !month || !expect(text, 7, '-') || !day)
    return Failure{"the date is not written as YYYY-MM-DD"};
  if (*month < 1 || *month > 12) return Failure{"the month is out of range"};
  // The month has to be checked first, since daysInMonth uses it as an index into its table.
  if (*day < 1 || *day > daysInMonth(*year, *month)) return Failure{"the day is out of range"};
  if (!(expect(text, 10, 'T') || expect(text, 10, 't') || expect(text, 10, ' ')))
    return Failure{"the date and the time are not separated by \"T\""};
  auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
  if (!hour || !expect(text, 13, ':') || !minute || !expect(text, 16, ':') || !second)
    return Failure{"the time is not written as HH:MM:SS"};
  if (*hour > 23) return Failure{"the hour is out of range"};
  if (*minute > 59) return Failure{"the minute is out of range"};
  // 60 is a leap second.
  if (*second > 60) return Failure{"the second is out of range"};

  // "YYYY-MM-DDTHH:MM:SS" takes 19 characters, so the fraction or the offset starts here.
  std::size_t at = 19;
  // Kept as text, so that no digit is lost: ".120000" becomes "12", and ".000" becomes empty,
  // which drops the point as well.
  std::string fraction;
  if (expect(text, at, '.')) {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') fraction += text[at++];
    if (fraction.empty()) return Failure{"the fraction of a second has no digits"};
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }

  std::string offset;
  if (expect(text, at, 'Z') || expect(text, at, 'z')) {
    offset = "Z";
    ++at;
  } else if (expect(text, at, '+') || expect(text, at, '-')) {
    auto offsetHours = digitsAt(text, at + 1, 2), offsetMinutes = digitsAt(text, at + 4, 2);
    if (!offsetHours || !expect(text, at + 3, ':') || !offsetMinutes)
      return Failure{"the offset is not written as +HH:MM"};
    if (*offsetHours > 23 || *offsetMinutes > 59) return Failure{"the offset is out of range"};
    bool zero = *offsetHours == 0 && *offsetMinutes == 0;
    // "-00:00" is written as "Z" too.
    offset = zero ? "Z" : text[at] + twoDigits(*offsetHours) + ":" + twoDigits(*offsetMinutes);
    // The sign, two digits, the colon and two digits.
    at += 6;
  } else {
    return Failure{"the offset is missing"};
  }
  if (at != text.size()) return Failure{"unexpected text after the offset"};

  char head[64];
  std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d:%02d", *year, *month, *day, *hour,
                *minute, *second);
  return std::string(head) + (fraction.empty() ? "" : "." + fraction) + offset;
}

}  // namespace olvane::update
