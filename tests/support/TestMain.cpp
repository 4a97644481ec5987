// Runs every test program inside a headless QApplication, with the numeric
// locale kept at "C" as the program keeps it.
#include <QApplication>
#include <clocale>
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Vexplot");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
