// How typed texts and local format codes are read.
#include <gtest/gtest.h>

#include <cmath>

#include "spreadsheet/Spreadsheet.h"

using namespace vx::sheet;

namespace {

// One row of the table: a text and what ReadTypedInput must give for it. A date has no kind of its
// own; it is a Number with isDate set.
struct TypedCase {
  const char* text;
  CellValue::Kind kind;
  // Compared only when kind is Number, so the 0 in the other rows is a filler. A time adds its
  // share of a day: 12:00 would add 0.5.
  double number;  // for numbers and dates
  bool isDate;
  // Cannot be told from the number: "29.02.2016 00:00" gives the whole 42429 and still has a time.
  bool hasTime;
};

// 41703 is 05.03.2014; 09:00 is 0.375 of a day.
const TypedCase kTyped[] = {
    {"05.03.2014 09:00", CellValue::Kind::Number, 41703.375, true, true},
    {"05/03/2014 9:00", CellValue::Kind::Number, 41703.375, true, true},
    {"05.03.2014 09:00 ", CellValue::Kind::Number, 41703.375, true, true},  // as cut from a reading line
    {"5.3.2014", CellValue::Kind::Number, 41703, true, false},
    {"05.03.14 23:59:30", CellValue::Kind::Number, 41703 + (23 * 3600 + 59 * 60 + 30) / 86400.0, true, true},
    {"29.02.2016 00:00", CellValue::Kind::Number, 42429, true, true},
    {"23,50000", CellValue::Kind::Number, 23.5, false, false},
    {"-7,25000", CellValue::Kind::Number, -7.25, false, false},
    {" 42 ", CellValue::Kind::Number, 42, false, false},
    {"1 234,5", CellValue::Kind::Number, 1234.5, false, false},
    {"1,5E+3", CellValue::Kind::Number, 1500, false, false},
    // Not what a Russian user's input reads as a date or a number: text.
    {"23.5", CellValue::Kind::Text, 0, false, false},
    {"31.02.2014 10:00", CellValue::Kind::Text, 0, false, false},
    {"05.03.2014 24:00", CellValue::Kind::Text, 0, false, false},
    {"05.03.2014 9:0", CellValue::Kind::Text, 0, false, false},
    {"05.03/2014", CellValue::Kind::Text, 0, false, false},
    {"1,2,3", CellValue::Kind::Text, 0, false, false},
    {"12 ", CellValue::Kind::Number, 12, false, false},
    {"1 23 ,5", CellValue::Kind::Text, 0, false, false},
    {"Имя", CellValue::Kind::Text, 0, false, false},
    {"=Лист2!R1C1", CellValue::Kind::Text, 0, false, false},
    {"1E999", CellValue::Kind::Text, 0, false, false},
    {"", CellValue::Kind::Empty, 0, false, false},
};

}  // namespace

TEST(TypedInput, ReadsDatesNumbersAndText) {
  for (const TypedCase& c : kTyped) {
    SCOPED_TRACE(c.text);
    const TypedInput in = ReadTypedInput(c.text);
    EXPECT_EQ(in.value.kind, c.kind);
    EXPECT_EQ(in.isDate, c.isDate);
    EXPECT_EQ(in.hasTime, c.hasTime);
    if (c.kind == CellValue::Kind::Number) {
      // The tolerance is in days, so it is under 0.1 ms; it absorbs the rounding of day fractions.
      EXPECT_NEAR(in.value.number, c.number, 1e-9);
    } else if (c.kind == CellValue::Kind::Text) {
      // A text comes back unchanged, inner spaces included. For the Empty row only the kind and
      // the flags are checked.
      EXPECT_EQ(in.value.text, c.text);
    }
  }
}

// ММ is a month or minutes depending on its neighbours: after Ч: or before :СС it becomes mm,
// otherwise MM. Quoted and bracketed parts pass through, and a backslash protects just the one
// letter after it, so the second Д of "\ДД" is still translated.
TEST(TypedInput, LocalFormatCodesBecomeStoredCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"ДД/ММ/ГГ Ч:ММ;@", "DD/MM/YY h:mm;@"},
      {"ДД.ММ.ГГГГ", "DD.MM.YYYY"},
      {"чч:мм:сс", "hh:mm:ss"},
      {"ММ:СС", "mm:ss"},  // minutes before seconds
      {"Основной", "General"},
      {"@", "@"},
      {"0,00", "0,00"},
      {"ДД \"Д\" ММ", "DD \"Д\" MM"},  // quoted text kept
      {"[Красный]ДД", "[Красный]DD"},
      {"\\ДД", "\\ДD"},
  };
  for (const auto& [local, code] : cases) EXPECT_EQ(NumberFormatFromLocal(local), code) << local;
}
