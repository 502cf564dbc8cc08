/*
 * Checks conversion between calendar times and file times, which count ticks of 100 nanoseconds
 * from the start of 1601, in both directions.
 */
#include <picta/platform/os/file_time.h>

#include <gtest/gtest.h>

namespace {

using picta::os::CalendarFromFileTime;
using picta::os::CalendarTime;
using picta::os::FileTimeFromCalendar;

TEST(FileTime, KnownInstants) {
  EXPECT_EQ(FileTimeFromCalendar({1601, 1, 1, 0, 0, 0, 0}), 0u);
  // The Unix epoch is a fixed, well-known count.
  EXPECT_EQ(FileTimeFromCalendar({1970, 1, 1, 0, 0, 0, 0}), 116444736000000000ull);
  // A leap day in a century year; the 250 milliseconds are 2500000 ticks, the last seven digits.
  EXPECT_EQ(FileTimeFromCalendar({2000, 2, 29, 12, 30, 15, 250}),
            125963010152500000ull);
}

TEST(FileTime, RoundTrip) {
  // 1 March 1900 follows 28 February directly, and 30827 is the last year accepted.
  for (const CalendarTime t : {CalendarTime{2024, 12, 31, 23, 59, 59, 999},
                               CalendarTime{1900, 3, 1, 1, 2, 3, 4},
                               CalendarTime{30827, 12, 31, 23, 59, 59, 999}}) {
    const auto ticks = FileTimeFromCalendar(t);
    ASSERT_TRUE(ticks);
    const auto back = CalendarFromFileTime(*ticks);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Year, t.Year);
    EXPECT_EQ(back->Month, t.Month);
    EXPECT_EQ(back->Day, t.Day);
    EXPECT_EQ(back->Hour, t.Hour);
    EXPECT_EQ(back->Minute, t.Minute);
    EXPECT_EQ(back->Second, t.Second);
    EXPECT_EQ(back->Milliseconds, t.Milliseconds);
  }
}

TEST(FileTime, RefusesImpossibleDates) {
  // Refused for lying before 1601, a leap day 1900 lacks, month 13, 31 April, hour 24, and a year
  // past 30827.
  for (const CalendarTime t : {CalendarTime{1600, 12, 31}, CalendarTime{1900, 2, 29},
                               CalendarTime{2023, 13, 1}, CalendarTime{2023, 4, 31},
                               CalendarTime{2023, 1, 1, 24}, CalendarTime{30828, 1, 1}}) {
    EXPECT_FALSE(FileTimeFromCalendar(t)) << t.Year << "-" << t.Month << "-" << t.Day;
  }
  // This many ticks is over 58000 years, far past 30827.
  EXPECT_FALSE(CalendarFromFileTime(~0ull));
}

}  // namespace
