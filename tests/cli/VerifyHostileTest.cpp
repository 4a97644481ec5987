// vexplot-report --verify given workbooks and sources as an attacker would
// make them: each must end soon, in bounded memory, with the reason said.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/SourcesWorkbook.h"
#include "tests/support/TempDir.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;
using test::Nested;
using test::RecordedRow;
using test::WorkbookPart;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The program's address space in the plain build: it takes some 70 MB
// before it reads a byte, so that 200 MB holds the run under 100 MB of
// its own. Sanitizers reserve far more, so their build runs unlimited.
constexpr rlim_t kAddressSpace = rlim_t{200} << 20;

struct ExeResult {
  int status = -1;  // -1: killed by a signal, or stopped at the time limit
  std::string out, err;
  bool Says(const std::string& text) const { return err.find(text) != std::string::npos; }
};

// vexplot-report ARGS, stopped after `seconds`: every case here ends at
// once when handled, and hung or ran for minutes before.
ExeResult RunExe(const std::vector<std::string>& args, const std::string& workingDir = {}, int seconds = 30) {
  QProcess process;
  if (!workingDir.empty()) process.setWorkingDirectory(QString::fromStdString(workingDir));
  QStringList list;
  for (const std::string& a : args) list << QString::fromStdString(a);
  process.setChildProcessModifier([] {
    if (kSanitized) return;
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
  });
  process.start(VX_REPORT_EXE, list);
  process.closeWriteChannel();
  ExeResult run;
  if (!process.waitForFinished(seconds * 1000)) {
    process.kill();
    process.waitForFinished();
    ADD_FAILURE() << "vexplot-report ran longer than " << seconds << " s";
  } else if (process.exitStatus() == QProcess::NormalExit) {
    run.status = process.exitCode();
  }
  run.out = process.readAllStandardOutput().toStdString();
  run.err = process.readAllStandardError().toStdString();
  return run;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A source of one byte and its row, as a report records it.
RecordedRow OneByteSource(const test::TempDir& dir) {
  const std::string path = dir.write("a.txt", "x");
  return {"Камера 1", "a.txt", path, "1", test::Sha256Text("x")};
}

std::string Row(int number, const std::string& cells) {
  return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// Rows from `first` on, each with a cell in every column: `cell` is what
// follows the reference, up to the cell's end tag.
std::string ManyCells(int first, int rows, const std::vector<std::string>& columns, const std::string& cell) {
  std::string xml;
  for (int r = first; r < first + rows; ++r) {
    std::string cells;
    for (const std::string& column : columns) cells += "<c r=\"" + column + std::to_string(r) + "\"" + cell + "</c>";
    xml += Row(r, cells);
  }
  return xml;
}

// Each workbook is refused with exit status 2 and the bound it broke,
// where the reader crashed, took gigabytes or minutes before.
TEST(VerifyHostileWorkbook, RefusedWithTheBoundItBreaks) {
  test::TempDir dir;
  const RecordedRow source = OneByteSource(dir);
  const std::string sheet = "xl/worksheets/sheet1.xml";
  const std::string inValue = Row(5, "<c r=\"A5\"><v>" + Nested("x", 100000, "1") + "</v></c>");
  const std::string sharedCell = Row(5, "<c r=\"F5\" t=\"s\"><v>0</v></c>");
  std::vector<std::string> columns;
  for (char c = 'A'; c <= 'Z'; ++c) columns.push_back(std::string(1, c));
  const struct {
    const char* what;
    std::function<std::vector<WorkbookPart>()> parts;
    const char* reason;
  } cases[] = {
      {"100,000 elements nested in a cell's value",
       [&] { return test::SourcesWorkbookParts({source}, inValue); }, "вложены глубже 32 уровней"},
      {"the same, its sheet stored as it is",
       [&] {
         auto parts = test::SourcesWorkbookParts({source}, inValue);
         test::PartNamed(parts, sheet).stored = true;
         return parts;
       },
       "вложены глубже 32 уровней"},
      {"100,000 elements nested in a shared text",
       [&] { return test::SourcesWorkbookParts({source}, sharedCell, "<si><t>" + Nested("x", 100000, "a") + "</t></si>"); },
       "вложены глубже 32 уровней"},
      {"100,000 levels in the package's relationships",
       [&] {
         auto parts = test::SourcesWorkbookParts({source});
         test::PartNamed(parts, "_rels/.rels").contents = Nested("Relationships", 100000);
         return parts;
       },
       "вложены глубже 32 уровней"},
      {"a shared text of 3 MB shown by 12,800 cells",
       [&] {
         return test::SourcesWorkbookParts({source}, ManyCells(10, 1600, {"F", "G", "H", "I", "J", "K", "L", "M"}, " t=\"s\"><v>0</v>"),
                                           "<si><t>" + std::string(3 << 20, 'y') + "</t></si>");
       },
       "текст или тег длиннее 2 МБ"},
      {"3 MB of spaces between two rows",
       [&] { return test::SourcesWorkbookParts({source}, std::string(3 << 20, ' ')); }, "текст или тег длиннее 2 МБ"},
      {"a comment of 3 MB full of markup",
       [&] { return test::SourcesWorkbookParts({source}, "<!--" + std::string(3 << 20, '<') + "-->"); },
       "текст или тег длиннее 2 МБ"},
      {"a start tag of 20,000 attributes",
       [&] {
         std::string tag = "<c r=\"F5\"";
         for (int i = 0; i < 20000; ++i) tag += " a" + std::to_string(i) + "=\"\"";
         return test::SourcesWorkbookParts({source}, Row(5, tag + "/>"));
       },
       "у элемента больше 64 атрибутов"},
      {"a document type with entities of its own",
       [&] {
         auto parts = test::SourcesWorkbookParts({source});
         std::string& xml = test::PartNamed(parts, sheet).contents;
         xml = "<!DOCTYPE worksheet [<!ENTITY e \"" + std::string(1000, 'e') + "\">]>" + xml;
         return parts;
       },
       "объявлен тип документа"},
      {"78,000 cells in the area the table is looked for in",
       [&] { return test::SourcesWorkbookParts({source}, ManyCells(10, 3000, columns, "><v>1</v>")); },
       "текста больше допустимого: более 8 МБ"},
      {"100 rows of the table all showing one shared text of 1 MB",
       [&] {
         return test::SourcesWorkbookParts({source}, ManyCells(5, 100, {"A", "B", "C", "E"}, " t=\"s\"><v>0</v>"),
                                           "<si><t>" + std::string(1 << 20, 'y') + "</t></si>");
       },
       "Таблица источников на листе \"Сведения\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string workbook = dir.file("hostile.xlsx");
    test::WriteWorkbook(workbook, c.parts());
    const ExeResult run = RunExe({"--verify", workbook});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(run.Says(c.reason)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// A shared text is kept once for all the cells that show it: a text of 1 MB
// in 4,000 cells beside the table is read in bounded memory, and the
// source still checked.
TEST(VerifyHostileWorkbook, OneSharedTextShownByThousandsOfCellsIsKeptOnce) {
  test::TempDir dir;
  const RecordedRow source = OneByteSource(dir);
  const std::string workbook = dir.file("shared.xlsx");
  test::WriteWorkbook(workbook, test::SourcesWorkbookParts({source}, ManyCells(10, 1000, {"F", "G", "H", "I"}, " t=\"s\"><v>0</v>"),
                                                           "<si><t>" + std::string(1 << 20, 'y') + "</t></si>"));
  const ExeResult run = RunExe({"--verify", workbook});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "совпадает: Камера 1 - " + source.path + "\n");
}

// The name, extra field and comment of an archive's one entry said to run
// one byte past the directory: the archive is refused for its directory,
// before the bytes after it are taken for a name or an extra field.
TEST(VerifyHostileWorkbook, ForgedLengthsInTheDirectoryAreRefused) {
  test::TempDir dir;
  const std::string workbook = dir.file("one.xlsx");
  test::WriteWorkbook(workbook, {{"xl/workbook.xml", "<workbook><sheets/></workbook>"}});
  const std::string good = ReadBytes(workbook);
  const size_t central = test::DirectoryAt(good);
  const std::uint64_t directorySize = test::GetField(good, test::EndRecordAt(good) + 12, 4);
  const std::uint64_t name = test::GetField(good, central + 28, 2), extra = test::GetField(good, central + 30, 2),
                      comment = test::GetField(good, central + 32, 2);
  ASSERT_EQ(directorySize, 46 + name + extra + comment);
  const std::uint64_t over = 1;
  const struct {
    const char* what;
    size_t at;
    std::uint64_t value;
  } forgeries[] = {
      {"name", central + 28, name + over},
      {"extra field", central + 30, extra + over},
      {"comment", central + 32, comment + over},
  };
  for (const auto& f : forgeries) {
    SCOPED_TRACE(f.what);
    std::string bytes = good;
    test::PutField(bytes, f.at, f.value, 2);
    std::ofstream(workbook, std::ios::binary | std::ios::trunc) << bytes;
    const ExeResult run = RunExe({"--verify", workbook});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_TRUE(run.Says("(неверная запись оглавления)")) << run.err;
  }
  std::ofstream(workbook, std::ios::binary | std::ios::trunc) << good;
  EXPECT_TRUE(RunExe({"--verify", workbook}).Says("нет листа \"Сведения\""));
}

// 64 MiB of zero bytes, as a sparse file has them.
constexpr const char* kSha256Of64MiBZeros = "3b6a07d0d404fab4e23b6d34bc6696a6a312dd92821332385e5af7c01c421351";

void WriteSparse(const std::string& path, off_t size) {
  std::ofstream{path};
  ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

// Sources named to make the check run without end: a file of 10 GB whose
// recorded size differs is changed at once, without a byte read, however
// many rows name it; a file that matches is read once for all the rows and
// the folder that name it; a file of the kernel's that would wait for ever
// is no source file.
TEST(VerifyHostileSources, EachFileIsReadOnceAndOnlyWhenItsSizeMatches) {
  test::TempDir dir;
  const std::string huge = dir.file("huge.txt"), zeros = dir.file("zeros.txt");
  WriteSparse(huge, off_t{10} << 30);
  WriteSparse(zeros, off_t{64} << 20);
  std::vector<RecordedRow> rows;
  for (int i = 0; i < 100; ++i) {
    rows.push_back({"большой", "huge.txt", huge, "1234", std::string(64, '0')});
    rows.push_back({"нули", "zeros.txt", zeros, std::to_string(64 << 20), kSha256Of64MiBZeros});
  }
  rows.push_back({"ядро", "kmsg", "/proc/kmsg", "0", test::Sha256Text("")});
  const std::string workbook = dir.file("sources.xlsx");
  test::WriteWorkbook(workbook, test::SourcesWorkbookParts(rows));

  const ExeResult run = RunExe({"--verify", workbook, dir.path()});
  EXPECT_EQ(run.status, 1) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> expected;
  for (int i = 0; i < 100; ++i) {
    expected.push_back("изменен: большой - " + huge);
    expected.push_back("совпадает: нули - " + zeros);
  }
  expected.push_back("не найден: ядро - /proc/kmsg (и в папке \"" + dir.path() + "\" нет)");
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(run.Says("изменено: 100, не найдено: 1")) << run.err;
}

// A relative path in the sheet is taken from the workbook's folder, not from
// wherever the check is started.
TEST(VerifyHostileSources, RelativePathIsTakenFromTheWorkbooksFolder) {
  test::TempDir dir;
  fs::create_directory(dir.file("reports"));
  fs::create_directory(dir.file("elsewhere"));
  dir.write("reports/a.txt", "x");
  dir.write("elsewhere/a.txt", "y");
  const std::string workbook = dir.file("reports/relative.xlsx");
  test::WriteWorkbook(workbook, test::SourcesWorkbookParts({{"Камера 1", "a.txt", "a.txt", "1", test::Sha256Text("x")}}));
  const ExeResult run = RunExe({"--verify", workbook}, dir.file("elsewhere"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "совпадает: Камера 1 - " + dir.file("reports/a.txt") + "\n");
}

}  // namespace
}  // namespace vx::cli

#endif  // VX_REPORT_EXE
