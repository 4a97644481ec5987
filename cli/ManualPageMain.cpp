// Writes the manual page of vexplot-report at build time: the page as written
// by hand, with its OPTIONS entries made from the option table that --help and
// the parsing use.
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/OptionTable.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vexplot-report-manpage TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << '\n';
    return 1;
  }
  std::stringstream page;
  page << in.rdbuf();
  try {
    const std::string text = vx::cli::FillManualPage(page.str());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
      std::cerr << "cannot write " << argv[2] << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << argv[1] << ": " << error.what() << '\n';
    return 1;
  }
  return 0;
}
