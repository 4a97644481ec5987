/*
 * Describes the command line options for the temperature alarms, and for the energy of activation
 * of the mean kinetic temperature, as a list of rows. A row holds the texts for --help and the
 * manual page beside a captureless lambda that parses one value and stores it in the CliOptions it
 * is given. The readers share no state but that object. All but the one of --zone assign a single
 * field, so a second use of an option replaces the first, while --zone collects its values in a
 * vector. A rule over two options, such as lower below upper, cannot be checked by a reader, which
 * sees one value.
 */
#include "cli/OptionRows.h"

#include "cli/OptionValues.h"

namespace vx::cli {

// Builds a new vector on each call and hands it over by value. A pointer into a row therefore
// lives no longer than the vector the caller keeps, so FindOption must not be given the temporary
// result when the entry is used after that statement. The rows are copied out of an initializer
// list, so OptionEntry has to stay copyable.
std::vector<OptionEntry> LimitOptionRows() {
  // Designated initializers must follow the order in which OptionEntry declares its members, and a
  // member left out gets its default. The rows --lower-delay and --lower-total rely on that: they
  // carry no help or manual text, because the rows just before them describe both options of the
  // pair, but they keep a reader of their own. The raw strings are roff source, so a line that
  // starts with a dot must stay in column one; indenting it to match the code would turn the macro
  // into text.
  return {
      {.names = {"--upper"},
       .argument = "T",
       .help = "верхний предел тревоги, °С (точка или запятая;\nот -273,15 до 1000)",
       .manual = R"(Upper alarm limit, °C (decimal point or comma), from \-273.15 to 1000.
A reading strictly above it is beyond the limit.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upper = ParseLimit(name, value); }},
      {.names = {"--lower"},
       .argument = "T",
       .help = "нижний предел тревоги, °С (меньше верхнего)",
       .manual = R"(Lower alarm limit, °C, below the upper one when both are given.
A reading strictly below it is beyond the limit.
The limits are drawn on the chart as dashed lines, each distinct limit once:
the common ones dark red and dark blue, a series' own ones in a darker shade
of its colour.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lower = ParseLimit(name, value); }},
      {.names = {"--alarm-delay"},
       .argument = "MIN",
       .help = "задержка тревоги, целых минут (по умолчанию 0: тревога\n"
               "при любом выходе за предел)",
       .manual = R"(Alarm delay in whole minutes (default 0).
A series raises an alarm when one of its excursions beyond a limit lasts at
least this long; with 0, any excursion raises it.
An excursion lasts from its first reading to its last one plus one interval;
the readings are taken in time order whatever their order in the file.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.alarmDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--alarm-total"},
       .argument = "MIN",
       .help = "суммарная задержка: тревога и тогда, когда все выходы\n"
               "за предел вместе длятся не меньше MIN минут",
       .manual = R"(Total delay in whole minutes (default: none).
A series also raises an alarm when its excursions beyond a limit inside the
range last this long together.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.alarmTotal = ParseTotalDelay(name, value); }},
      {.names = {"--upper-delay"},
       .argument = "MIN",
       .help = "свои задержки верхнего и нижнего предела, целых минут\n"
               "(по умолчанию --alarm-delay для обоих): \"выше 8 °С\n"
               "60 минут, ниже 2 °С 15 минут\"",
       .synopsis = "--upper-delay MIN --lower-delay MIN",
       .manual = R"(Each limit's own alarm delay in whole minutes, in place of
.B \-\-alarm\-delay
for that limit alone: a fridge procedure \(lqabove 8 \(deC for 60 minutes, below 2
\(deC for 15 minutes\(rq is
.BR "\-\-upper 8 \-\-lower 2 \-\-upper\-delay 60 \-\-lower\-delay 15" .)",
       .manualTag = R"(.BI \-\-upper\-delay " MIN " \-\-lower\-delay " MIN")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upperDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--lower-delay"},
       .argument = "MIN",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lowerDelay = ParseAlarmDelay(name, value); }},
      {.names = {"--upper-total"},
       .argument = "MIN",
       .help = "свои суммарные задержки верхнего и нижнего предела\n"
               "(по умолчанию --alarm-total для обоих)",
       .synopsis = "--upper-total MIN --lower-total MIN",
       .manual = R"(Each limit's own total delay in whole minutes, in place of
.B \-\-alarm\-total
for that limit alone.)",
       .manualTag = R"(.BI \-\-upper\-total " MIN " \-\-lower\-total " MIN")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.upperTotal = ParseTotalDelay(name, value); }},
      {.names = {"--lower-total"},
       .argument = "MIN",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.lowerTotal = ParseTotalDelay(name, value); }},
      {.names = {"--zone"},
       .argument = "ИМЯ:above|below:T[:delay=МИН][:total=МИН]",
       .help = "еще одна зона тревоги (можно задать несколько, всего\n"
               "зон с пределами не больше 8): выше или ниже порога T °С;\n"
               "тревога при одном выходе не короче delay минут, при\n"
               "всех выходах вместе не короче total минут или при любом\n"
               "из двух; без delay и total - при любом выходе",
       .manual = R"(A further alarm zone beside the upper and the lower limit, named
.I NAME
(as the tables and the chart name it), beyond the threshold
.I T
\(deC when a reading is strictly above or below it.
The zone raises an alarm when one excursion beyond it lasts at least
.B delay
minutes, when all of them together last at least
.B total
minutes, or either where both are given; with neither, any excursion raises it.
The option may be given more than once, up to 8 zones with the limits; two
zones of one direction may not share a threshold.
A warning and an action level: \fB\-\-zone "Предупреждение:above:25:total=600"
\-\-zone "Действие:above:30:delay=60"\fR.
Given beside
.BR \-\-setup ,
the zones replace the setup's.)",
       .manualTag = R"(.BI \-\-zone " NAME" :above|below: T\fR[\fB:delay=\fIMIN\fR][\fB:total=\fIMIN\fR])",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // The first --zone drops the zones the options object already holds, such as those of a
         // setup, and later ones add to the list. With zones {A, B} and zonesGiven false, --zone X
         // leaves {X}, and --zone Y then leaves {X, Y}.
         if (!o.zonesGiven) o.zones.clear();
         // Set after the test above and before the next --zone is read. Without it each --zone
         // would clear the one before, and just the last would remain.
         o.zonesGiven = true;
         // The value is parsed before the vector grows, so an exception from ParseZone adds no
         // entry, though the old zones are gone by then. The cap of 8 zones and the ban on equal
         // thresholds concern the whole list, which is complete only after the last option.
         o.zones.push_back(ParseZone(name, value));
       }},
      {.names = {"--mkt-dh"},
       .argument = "KJ",
       .help = "энергия активации средней кинетической температуры,\n"
               "кДж/моль, от 10 до 500 (по умолчанию 83,144)",
       .manual = R"(The energy of activation of the mean kinetic temperature, kJ/mol, from 10 to
500 (default 83.144, \(*DH/R = 10,000 K); every place that shows the figure states
it (\(lqСКТ (\(*DH = 83,144 кДж/моль)\(rq).)",
       .read = [](const std::string&, const std::string& value,
                  CliOptions& o) { o.mktActivationEnergy = ParseActivationEnergy(value); }},
  };
}

}  // namespace vx::cli
