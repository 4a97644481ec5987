// The zone table of the limit dialogs, apart from its widgets: the rows it
// shows, the steps of adding a zone, and the rows read back into limits with
// the row a fault lies in.
#include <gtest/gtest.h>

#include "common/Convert.h"
#include "stats/AlarmZoneTable.h"

namespace vx {
namespace {

AlarmLimits FridgeWithZones() {
  AlarmLimits limits{8.0, 2.0, 5, 600};
  limits.lowerDelayMinutes = 15;
  limits.upperTotalMinutes = 120;
  limits.zones = {{"Действие", true, 12.5, std::nullopt, 30}, {"Мороз", false, -2, 0, std::nullopt}};
  return limits;
}

TEST(AlarmZoneTable, StoredLimitsShowAndReadBackUnchanged) {
  const AlarmLimits fridge = FridgeWithZones();
  const std::vector<AlarmZoneTexts> rows = ZoneTableRows(fridge);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].name, kUpperZoneName);
  EXPECT_TRUE(rows[0].above);
  EXPECT_EQ(rows[0].threshold, "8");
  EXPECT_EQ(rows[0].delay, "");  // none of its own: the common fields serve it
  EXPECT_EQ(rows[0].total, "120");
  EXPECT_EQ(rows[1].name, kLowerZoneName);
  EXPECT_FALSE(rows[1].above);
  EXPECT_EQ(rows[1].delay, "15");
  EXPECT_EQ(rows[2].threshold, "12,5");
  EXPECT_EQ(rows[2].delay, "");
  EXPECT_EQ(rows[3].delay, "0");

  for (const AlarmLimits& limits : {fridge, AlarmLimits{}, AlarmLimits{std::nullopt, -20.0, 0, std::nullopt}}) {
    const ZoneTableReading read = ReadZoneTable(AlarmLimitsFieldTexts(limits), ZoneTableRows(limits));
    EXPECT_EQ(read.reading.fault, "");
    EXPECT_EQ(read.reading.limits, limits);
  }
  // The table's threshold of a limit is only shown: the field is read.
  std::vector<AlarmZoneTexts> stale = rows;
  stale[0].threshold = "999";
  AlarmLimitsTexts fields = AlarmLimitsFieldTexts(fridge);
  fields.upper = "9";
  EXPECT_EQ(ReadZoneTable(fields, stale).reading.limits.upper, 9.0);
}

// The fridge procedure typed into the table: each limit's delay in its row,
// the common delay fields left as they were.
TEST(AlarmZoneTable, EachLimitsDelayIsTypedInItsRow) {
  std::vector<AlarmZoneTexts> rows = ZoneTableRows(AlarmLimits{});
  rows[0].delay = "60";
  rows[1].delay = " 15 ";
  const ZoneTableReading read = ReadZoneTable({"8", "2", "0", ""}, rows);
  ASSERT_EQ(read.reading.fault, "");
  EXPECT_EQ(UpperZone(read.reading.limits)->delayMinutes, 60);
  EXPECT_EQ(LowerZone(read.reading.limits)->delayMinutes, 15);
  EXPECT_EQ(read.reading.limits.delayMinutes, 0);
  EXPECT_FALSE(read.reading.limits.upperTotalMinutes);
}

TEST(AlarmZoneTable, AFaultNamesTheRowItLiesIn) {
  struct Case {
    const char* name;
    AlarmLimitsTexts fields;
    std::vector<AlarmZoneTexts> further;
    AlarmZoneTexts upperRow, lowerRow;
    std::string fault;
    std::optional<std::size_t> row;
  };
  const AlarmZoneTexts upper{kUpperZoneName, true, "", "", ""}, lower{kLowerZoneName, false, "", "", ""};
  const AlarmZoneTexts action{"Действие", true, "30", "60", ""};
  const Case cases[] = {
      {"all well", {"8", "2", "0", ""}, {action}, upper, lower, "", std::nullopt},
      {"a field", {"2", "8", "0", ""}, {action}, upper, lower, kLowerLimitNotBelowUpper, std::nullopt},
      {"the common delay", {"8", "2", "час", ""}, {}, upper, lower, kAlarmDelayInvalid, std::nullopt},
      {"the upper limit's own delay", {"8", "2", "0", ""}, {}, {kUpperZoneName, true, "", "-5", ""}, lower,
       kAlarmDelayInvalid, 0},
      {"the lower limit's own total", {"8", "2", "0", ""}, {}, upper, {kLowerZoneName, false, "", "", "1,5"},
       kTotalDelayInvalid, 1},
      {"a zone without a threshold", {"8", "2", "0", ""}, {action, {"Зона 4", true, " ", "", ""}}, upper, lower,
       kAlarmLimitInvalid, 3},
      {"a zone out of reach", {"8", "2", "0", ""}, {{"Жар", true, "1000,5", "", ""}}, upper, lower,
       kAlarmLimitInvalid, 2},
      {"a zone at the upper limit's threshold", {"8.0", "2", "0", ""}, {{"Действие", true, "8", "60", ""}}, upper,
       lower, "Зоны тревоги «Верхний предел» и «Действие» заданы выше одного порога.", 2},
      {"a name taken twice", {"8", "2", "0", ""}, {action, {"Действие", false, "-5", "", ""}}, upper, lower,
       "Имя зоны тревоги «Действие» уже занято.", 3},
      {"a zone named as a limit", {"", "", "0", ""}, {{kLowerZoneName, false, "-5", "", ""}}, upper, lower,
       "Имя зоны тревоги «Нижний предел» уже занято.", 2},
      {"a zone's delay", {"8", "2", "0", ""}, {{"Жар", true, "30", "полчаса", ""}}, upper, lower,
       kAlarmDelayInvalid, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AlarmZoneTexts> rows{c.upperRow, c.lowerRow};
    rows.insert(rows.end(), c.further.begin(), c.further.end());
    const ZoneTableReading read = ReadZoneTable(c.fields, rows);
    EXPECT_EQ(read.reading.fault, c.fault);
    EXPECT_EQ(read.faultRow, c.row);
  }
  std::vector<AlarmZoneTexts> rows{upper, lower, {"Жар", true, "тридцать", "", ""}};
  EXPECT_THROW(ReadZoneTable({"8", "2", "0", ""}, rows), ConversionError);
}

// Eight zones in all, the limits counted where their fields hold one; a
// limit left blank leaves room for a further zone, and the check on reading
// refuses the set once the limit is typed after all.
TEST(AlarmZoneTable, AddingStopsAtEightZonesInAll) {
  std::vector<AlarmZoneTexts> rows = ZoneTableRows(AlarmLimits{});
  const AlarmLimitsTexts both{"8", "2", "0", ""}, upperOnly{"8", "", "0", ""};
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(ZoneRowAddFault(rows, both), "");
    AlarmZoneTexts row = NewZoneRow(rows);
    row.threshold = std::to_string(20 + i);
    rows.push_back(row);
  }
  EXPECT_EQ(rows[2].name, "Зона 3");
  EXPECT_EQ(rows[7].name, "Зона 8");
  EXPECT_EQ(ZoneRowAddFault(rows, both), kTooManyZones);
  EXPECT_EQ(ZoneRowAddFault(rows, upperOnly), "");
  rows.push_back({"Девятая", false, "-30", "", ""});
  EXPECT_EQ(ReadZoneTable(upperOnly, rows).reading.fault, "");
  const ZoneTableReading nine = ReadZoneTable(both, rows);
  EXPECT_EQ(nine.reading.fault, kTooManyZones);
  EXPECT_EQ(nine.faultRow, 8u);
}

TEST(AlarmZoneTable, ANewZoneTakesAFreeName) {
  std::vector<AlarmZoneTexts> rows = ZoneTableRows(AlarmLimits{});
  rows.push_back({"Зона 4", true, "30", "", ""});  // typed by the user
  EXPECT_EQ(NewZoneRow(rows).name, "Зона 5");
  rows.push_back({"Зона 5", true, "31", "", ""});
  rows.erase(rows.begin() + 2);
  EXPECT_EQ(NewZoneRow(rows).name, "Зона 4");
  const AlarmZoneTexts fresh = NewZoneRow(rows);
  EXPECT_TRUE(fresh.above);
  EXPECT_EQ(fresh.threshold, "");
  EXPECT_FALSE(ZoneRowRemovable(0));
  EXPECT_FALSE(ZoneRowRemovable(1));
  EXPECT_TRUE(ZoneRowRemovable(2));
}

}  // namespace
}  // namespace vx
