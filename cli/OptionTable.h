#pragma once
// The options of vexplot-report, one entry each. The parsing, --help and the
// manual page's OPTIONS section are all made from this table, so that an
// option is added as one entry and the three never drift apart.
#include <functional>
#include <string>
#include <vector>

#include "cli/CliOptions.h"

namespace vx::cli {

// Every member has a default, so that an entry names only what it has.
struct OptionEntry {
  // Every spelling, the short one first: {"-o", "--output-dir"}. The last one
  // is the name the option is known by in CliOptions::given.
  std::vector<std::string> names{};
  // The argument as --help shows it ("DIR"); empty for an option without one.
  std::string argument{};
  // The argument names what the positional arguments become rather than a
  // value that follows the option: a mode that reads them its own way.
  bool positionalArgument = false;
  // The right-hand column of --help; each "\n" starts a line under the column.
  // An entry without help is described by the entry above it, whose
  // `synopsis` names both ("--temp-min N --temp-max N").
  std::string help{};
  // The left-hand column of --help when it is not the names and the argument.
  std::string synopsis{};
  // The manual page's paragraph (roff) under the entry's tag.
  std::string manual{};
  // The tag line (roff) when it is not made from the names and the argument.
  std::string manualTag{};
  // Reads the option into `options`. `value` is empty for an option that takes
  // none; `name` is the spelling typed, for messages.
  std::function<void(const std::string& name, const std::string& value, CliOptions& options)>
      read{};
  // The rest of the command line is not looked at (--help, --version).
  bool endsParsing = false;
  // Makes the option a mode: the command line is checked by this, as the mode
  // reads its positional arguments, in place of the report's checks.
  std::function<void(const CliOptions& options)> checkMode{};

  bool TakesValue() const { return !argument.empty() && !positionalArgument; }
  const std::string& Name() const { return names.back(); }
};

// In the order --help and the manual page list them.
const std::vector<OptionEntry>& OptionTable();
// The entry of a spelling ("-o", "--title"), or null.
const OptionEntry* FindOption(const std::vector<OptionEntry>& table, const std::string& spelling);
// ParseArguments with the options of `table`.
CliOptions ParseArguments(const std::vector<OptionEntry>& table,
                          const std::vector<std::string>& args);

// One KEY of --series R:KEY=VALUE,...
struct SeriesKey {
  std::string name{};
  // The value as --help shows it: "#RRGGBB", "2..72"; a list of words
  // separated by "|" may be broken across lines.
  std::string value{};
  // The key in the manual page's list (roff), without the comma or full stop
  // the list puts after it.
  std::string manual{};
  // A comma followed by no key belongs to the value ("name=Камера 1, полка 2").
  bool valueTakesCommas = false;
  std::function<void(const std::string& value, SeriesStyle& style)> read{};
};

// In the order --help and the manual page list them.
const std::vector<SeriesKey>& SeriesKeys();
const SeriesKey* FindSeriesKey(const std::string& name);

// The texts made from the tables.
std::string OptionsHelp();        // the option lines of --help
std::string ManualPageOptions();  // the entries of the manual page's OPTIONS section
// The keys of --series as the help lists them after `intro`, wrapped to the
// help's right-hand column.
std::string SeriesKeysHelp(const std::string& intro);
std::string SeriesKeysManual();
// The manual page with its line `.\" OPTIONS-TABLE` replaced by the entries.
std::string FillManualPage(const std::string& page);
// Plain text as roff prints it: "-" as a minus sign, a backslash as itself.
std::string RoffText(const std::string& plain);

}  // namespace vx::cli
