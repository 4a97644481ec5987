// Runs every test program inside a headless QApplication, with the numeric
// locale kept at "C" as the program keeps it, and with a register of reports
// of its own that goes with it: reports made by the tests never reach one
// beside the program.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  char folder[] = "/tmp/vexplot-register-XXXXXX";
  const bool ownRegister = ::mkdtemp(folder) != nullptr;
  if (ownRegister) setenv("VEXPLOT_REGISTER", (std::string(folder) + "/register.jsonl").c_str(), 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vexplot");
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::error_code ignored;
  if (ownRegister) std::filesystem::remove_all(folder, ignored);
  return status;
}
