// Dates and times as the host prints them, for the years the logs were taken.
#pragma once

#include <cstdint>

namespace genlog {

struct CivilDate {
  int year;  // four digits
  int month;
  int day;
};

// Days since 1970-01-01 to a date of the proleptic Gregorian calendar.
inline CivilDate civil_from_days(int64_t days) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// A moment of the log: a day and a minute of that day.
struct Moment {
  int64_t days = 0;  // since 1970-01-01
  int minute = 0;    // 0 to 1439

  CivilDate date() const { return civil_from_days(days); }
  int hour() const { return minute / 60; }
  int minutes() const { return minute % 60; }
  // 0 = Sunday; 1970-01-01 was a Thursday.
  int weekday() const { return static_cast<int>((days % 7 + 4) % 7); }
};

inline constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// 1990-01-01, the first day a generated log may show.
inline constexpr int64_t kFirstDay = 7305;

}  // namespace genlog
