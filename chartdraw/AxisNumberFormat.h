#pragma once
// Texts of axis tick labels as a Russian spreadsheet shows a cell's value in
// its number format: date-time codes such as "DD/MM/YY h:mm;@", fixed
// decimals such as "0,00", and "General", all with the decimal comma and
// "." for the date separator "/".
#include <string>
#include <string_view>

namespace vx::sheet {

// `value` shown in the number format `code`. Only the first section of the
// code (up to ';') is used: tick values are numbers, never text.
std::string FormatAxisNumber(double value, std::string_view code);

}  // namespace vx::sheet
