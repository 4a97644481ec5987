#include "cli/OptionTable.h"

#include <gtest/gtest.h>

#include <set>

namespace vx::cli {
namespace {

// Entries are added by hand: a spelling given twice would be read by the first
// entry only, and an entry without help must have one above it to show it.
TEST(OptionTable, EverySpellingIsOneEntrysAndEveryEntryIsShown) {
  std::set<std::string> spellings;
  const std::string help = UsageText();
  const std::string manual = ManualPageOptions();
  const OptionEntry* shownAbove = nullptr;
  for (const OptionEntry& entry : OptionTable()) {
    SCOPED_TRACE(entry.Name());
    ASSERT_FALSE(entry.names.empty());
    ASSERT_TRUE(entry.read);
    // The last spelling is the long name the option is known by.
    EXPECT_EQ(entry.Name().rfind("--", 0), 0u);
    for (const std::string& name : entry.names) {
      EXPECT_TRUE(spellings.insert(name).second) << name << " twice";
      EXPECT_EQ(name[0], '-') << name;
      EXPECT_NE(help.find(name), std::string::npos);
      EXPECT_NE(manual.find(RoffText(name)), std::string::npos);
    }
    if (entry.help.empty()) {
      ASSERT_NE(shownAbove, nullptr);
      EXPECT_NE(shownAbove->synopsis.find(entry.Name()), std::string::npos);
      EXPECT_TRUE(entry.manual.empty());
    } else {
      shownAbove = &entry;
    }
  }
  for (const SeriesKey& key : SeriesKeys()) {
    EXPECT_NE(help.find(key.name + "="), std::string::npos) << key.name;
    EXPECT_NE(manual.find(RoffText(key.name) + "="), std::string::npos) << key.name;
  }
}

// What the command line gave is known by the option's long name, whichever
// spelling was typed, so that it can win over values read from elsewhere.
TEST(OptionTable, ParsingRecordsTheOptionsGiven) {
  const CliOptions o = ParseArguments(
      {"-o/r", "--grid", "--upper=5", "--series", "1:color=#FF0000", "-q", "a", "--", "--pdf"});
  EXPECT_EQ(o.given, (std::set<std::string>{"--output-dir", "--grid", "--upper", "--series",
                                            "--quiet"}));
  EXPECT_TRUE(o.Given("--upper"));
  EXPECT_FALSE(o.Given("--pdf"));
  EXPECT_TRUE(ParseArguments({"a"}).given.empty());
}

// A mode reads the positional arguments its own way: its check takes the place
// of the report's, which wants FILEs.
TEST(OptionTable, AModeChecksTheCommandLineInPlaceOfTheReport) {
  const auto nothing = [](const std::string&, const std::string&, CliOptions&) {};
  const std::vector<OptionEntry> table = {
      {.names = {"--title"},
       .argument = "TEXT",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.title = value; }},
      {.names = {"--check"},
       .argument = "REPORT.xlsx [DIR]",
       .positionalArgument = true,
       .read = nothing,
       .checkMode =
           [](const CliOptions& o) {
             if (o.files.empty() || o.files.size() > 2)
               throw UsageError("Параметру --check нужен файл отчета");
           }},
      {.names = {"--info"}, .read = nothing, .checkMode = [](const CliOptions&) {}},
  };
  const CliOptions check = ParseArguments(table, {"--check", "r.xlsx", "--title", "Склад", "out"});
  EXPECT_EQ(check.files, (std::vector<std::string>{"r.xlsx", "out"}));
  EXPECT_EQ(check.title, "Склад");
  EXPECT_NO_THROW(ParseArguments(table, {"--info"}));

  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--check"}, "Параметру --check нужен файл отчета"},
      {{"--check", "a", "b", "c"}, "Параметру --check нужен файл отчета"},
      {{"--check=r.xlsx"}, "Параметр --check не принимает значения"},
      {{"--check", "r.xlsx", "--info"}, "Параметры --check и --info не задаются вместе"},
      {{"--title", "Склад"}, "Не заданы файлы данных"},
  };
  for (const auto& [args, message] : bad) {
    SCOPED_TRACE(message);
    try {
      ParseArguments(table, args);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

// The keys of --series wrap to the help's column; a list of values too long
// for a line is broken after a "|" and goes on under the value.
TEST(OptionTable, SeriesKeysWrapToTheHelpColumn) {
  EXPECT_EQ(SeriesKeysHelp("вид ряда ФАЙЛа номер R (с 1):"),
            "вид ряда ФАЙЛа номер R (с 1): name=TEXT, color=#RRGGBB,\n"
            "marker=none|square|diamond|triangle|circle|star|\n"
            "       short-bar|long-bar|x|plus,\n"
            "marker-color=#RRGGBB, marker-fill=#RRGGBB,\n"
            "marker-size=2..72, upper=T, lower=T, delay=MIN,\n"
            "total-delay=MIN, upper-delay=MIN, lower-delay=MIN,\n"
            "upper-total=MIN, lower-total=MIN,\n"
            "zone=ИМЯ:above|below:T[:delay=МИН][:total=МИН]");
}

}  // namespace
}  // namespace vx::cli
