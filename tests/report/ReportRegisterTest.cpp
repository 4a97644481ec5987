// The register of reports: lines appended and read back, the chain that
// names a line edited or taken out, two runs appending at once, and a run
// killed while it appends.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/Sha256.h"
#include "common/TextFile.h"
#include "report/ReportRegister.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

// Builds the same record for the same n each time, so a test can call Record(n) again and compare
// it with what was read back. The number goes into the time, the setup title and the file names,
// which keeps records apart.
RegisterRecord Record(int n, std::size_t setupSize = 0) {
  RegisterRecord record;
  record.action = kReportAction;
  record.time = 1700000000 + n;
  record.login = "ivanov";
  record.computer = "склад";
  record.program = "Vexplot 1.0";
  // The padding stands before the number: with setupSize 0, Record(3) has the title "3", while a
  // large setupSize makes the register line that much longer.
  record.setupJson = "{\"format\": 1, \"title\": \"" + std::string(setupSize, 'x') + std::to_string(n) + "\"}";
  record.sources = {{"/data/Камера " + std::to_string(n) + ".txt", std::string(64, 'a')}};
  record.files = {{"/srv/Vexplot-" + std::to_string(n) + ".xlsx", std::string(64, 'b')}};
  record.signers = {{"Иванов Иван Иванович", "составил", 1700000100}};
  return record;
}

// Gives the raw bytes of each line without its "\n", the form in which the chain's hash is taken.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts back the "\n" that Lines() dropped, so a line passed through unchanged has the same bytes
// as before.
void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

TEST(ReportRegister, LinesComeBackAsTheyWereEnteredEachChainedToTheOneBefore) {
  test::TempDir dir;
  const std::string path = dir.file("Vexplot/register.jsonl");  // the folder is made
  for (int n = 1; n <= 3; ++n) AppendToRegister(path, Record(n));
  const std::vector<RegisterLine> lines = ReadRegister(path);
  ASSERT_EQ(lines.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    const RegisterLine& line = lines[static_cast<size_t>(n - 1)];
    EXPECT_TRUE(line.complete) << n;
    EXPECT_TRUE(line.Chained()) << n;
    ASSERT_TRUE(line.record) << n;
    RegisterRecord expected = Record(n);
    // The setup comes back as its JSON, laid out anew.
    EXPECT_NE(line.record->setupJson.find("\"title\": \"" + std::to_string(n) + "\""), std::string::npos);
    // The JSON text differs in layout from what was entered, so it is taken over from the read
    // record; the comparison below then covers the other fields, and the title was checked just
    // above.
    expected.setupJson = line.record->setupJson;
    EXPECT_EQ(*line.record, expected) << n;
  }
  // The first line has no predecessor to name. The second holds the SHA-256 of the first line's
  // bytes, line end excluded.
  EXPECT_EQ(lines[0].previousGiven, "");
  EXPECT_EQ(lines[1].previousGiven, Sha256Hex(Lines(path)[0]));
  // A register that does not exist reads as one with no lines, not as an error.
  EXPECT_TRUE(ReadRegister(dir.file("none.jsonl")).empty());
}

// A line changed by hand, or taken out, breaks the chain at the line after.
TEST(ReportRegister, ALineEditedOrTakenOutBreaksTheChainAtTheLineAfterIt) {
  test::TempDir dir;
  const std::string path = dir.file("register.jsonl");
  for (int n = 1; n <= 4; ++n) AppendToRegister(path, Record(n));
  const std::vector<std::string> original = Lines(path);

  std::vector<std::string> edited = original;
  const size_t at = edited[1].find("ivanov");
  // The replacement is as long as the original and leaves the JSON valid, so only the hash kept in
  // the next line can show the change.
  edited[1].replace(at, 6, "petrov");
  WriteLines(path, edited);
  std::vector<RegisterLine> lines = ReadRegister(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].Chained() && lines[1].complete);  // the edited line itself reads well
  // The third line still holds the hash of the old second line. The fourth was chained to the
  // third, which is untouched, so the break does not spread.
  EXPECT_FALSE(lines[2].Chained());
  EXPECT_TRUE(lines[3].Chained());

  std::vector<std::string> removed = original;
  removed.erase(removed.begin() + 1);
  WriteLines(path, removed);
  lines = ReadRegister(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FALSE(lines[1].Chained());
  EXPECT_TRUE(lines[2].Chained());
}

// What a kill in the middle of an append leaves: a last line without its
// end. It is told, the lines before stay, the next line starts on a line of
// its own and chains to it as it stands.
TEST(ReportRegister, ATornLastLineIsToldAndTheNextLineStartsOnALineOfItsOwn) {
  test::TempDir dir;
  const std::string path = dir.file("register.jsonl");
  for (int n = 1; n <= 2; ++n) AppendToRegister(path, Record(n));
  std::string bytes = ReadFileBytes(path);
  // Takes off the line end and the tail of the second line's JSON, so that line can no longer be
  // parsed into a record.
  bytes.resize(bytes.size() - 40);
  dir.write("register.jsonl", bytes);
  std::vector<RegisterLine> lines = ReadRegister(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].complete);
  EXPECT_FALSE(lines[1].complete);
  EXPECT_FALSE(lines[1].record);

  AppendToRegister(path, Record(3));
  lines = ReadRegister(path);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].complete);
  // The fragment is neither repaired nor dropped: it still counts as the second of three lines.
  EXPECT_FALSE(lines[1].complete);
  EXPECT_TRUE(lines[2].complete);
  EXPECT_TRUE(lines[2].Chained());
  EXPECT_EQ(lines[2].record->files, Record(3).files);
}

// The appenders the tests below start: this program again, with the
// register and the number of lines in its environment (0: until killed).
TEST(RegisterAppender, AppendsLines) {
  // In an ordinary run the variable is not set and the test skips itself; StartAppender sets it,
  // along with the count, which is read below without a null check.
  const char* path = std::getenv("VX_APPEND_TO");
  if (!path) GTEST_SKIP() << "run by the tests of two appends at once and of a kill";
  const int count = std::atoi(std::getenv("VX_APPEND_COUNT"));
  // The padding makes each line over 200,000 bytes, so an append is long enough for another run or
  // a kill to fall within it.
  for (int n = 1; count == 0 || n <= count; ++n) AppendToRegister(path, Record(n, 200000));
}

// The filter keeps the child to the appender test alone. A failed start is recorded with EXPECT,
// since ASSERT cannot be used in a function that returns a value; the caller owns the process.
std::unique_ptr<QProcess> StartAppender(const std::string& path, int count) {
  auto process = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VX_APPEND_TO", QString::fromStdString(path));
  env.insert("VX_APPEND_COUNT", QString::number(count));
  process->setProcessEnvironment(env);
  process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegisterAppender.AppendsLines"});
  EXPECT_TRUE(process->waitForStarted());
  return process;
}

void ExpectWholeChain(const std::vector<RegisterLine>& lines, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].complete) << "line " << lines[i].number;
    EXPECT_TRUE(lines[i].Chained()) << "line " << lines[i].number;
  }
}

TEST(ReportRegister, TwoRunsAtOnceEachWriteWholeLines) {
  test::TempDir dir;
  const std::string path = dir.file("register.jsonl");
  auto first = StartAppender(path, 15);
  auto second = StartAppender(path, 15);
  ASSERT_TRUE(first->waitForFinished(30000) && second->waitForFinished(30000));
  EXPECT_EQ(first->exitCode(), 0);
  EXPECT_EQ(second->exitCode(), 0);
  const std::vector<RegisterLine> lines = ReadRegister(path);
  // Two runs of 15 lines each: a smaller number would mean one run overwrote the other's line. How
  // the runs interleave is left open, but the chain must hold across both.
  EXPECT_EQ(lines.size(), 30u);
  ExpectWholeChain(lines);
}

TEST(ReportRegister, ARunKilledWhileItAppendsLeavesTheLinesBeforeWhole) {
  test::TempDir dir;
  const std::string path = dir.file("register.jsonl");
  auto appender = StartAppender(path, 0);
  // Killed at some moment, most likely inside one of its writes.
  while (ReadRegister(path).size() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ::kill(static_cast<pid_t>(appender->processId()), SIGKILL);
  // Waits until the process is gone, so nothing more is written while the register is read.
  appender->waitForFinished();
  std::vector<RegisterLine> lines = ReadRegister(path);
  ASSERT_GE(lines.size(), 5u);
  // The last line is left out, as the kill may have cut it short.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].complete && lines[i].Chained()) << i;

  AppendToRegister(path, Record(99));
  lines = ReadRegister(path);
  ASSERT_TRUE(lines.back().record);
  EXPECT_EQ(lines.back().record->files, Record(99).files);
  // The line is passed alone, without its neighbours: ReadRegister has already given it what
  // Chained() needs.
  ExpectWholeChain({lines.back()});
  EXPECT_TRUE(lines.back().Chained());
}

TEST(ReportRegister, EachListedFileIsCheckedAgainstItsNewestEntry) {
  test::TempDir dir;
  const std::string path = dir.file("register.jsonl");
  const std::string same = dir.write("same.txt", "как было");
  const std::string changed = dir.write("changed.txt", "как было");
  const std::string signedLater = dir.write("report.pdf", "подписан дважды");
  RegisterRecord first = NewRegisterRecord(kReportAction);
  first.sources = {{same, Sha256Hex("как было")}, {changed, Sha256Hex("как было")}};
  // The first record holds a hash of report.pdf that does not fit the file on disk, so checking
  // against this older entry would give Changed. The file gone.xlsx is never created.
  first.files = {{signedLater, Sha256Hex("подписан однажды")}, {dir.file("gone.xlsx"), Sha256Hex("")}};
  AppendToRegister(path, first);
  RegisterRecord second = NewRegisterRecord(kSignatureAction);
  second.files = {{signedLater, Sha256Hex("подписан дважды")}};
  AppendToRegister(path, second);
  dir.write("changed.txt", "изменен");

  const std::vector<RegisteredFileCheck> checks = CheckRegisteredFiles(ReadRegister(path));
  // Five entries name four paths, as report.pdf is listed twice; its check keeps the place of the
  // first listing but takes the hash and line number of the second.
  ASSERT_EQ(checks.size(), 4u);
  EXPECT_EQ(checks[0].state, SourceState::Matches);
  EXPECT_EQ(checks[1].state, SourceState::Changed);
  EXPECT_EQ(checks[2].state, SourceState::Matches);
  EXPECT_EQ(checks[2].line, 2u);
  EXPECT_EQ(checks[3].state, SourceState::NotFound);
}

}  // namespace
}  // namespace vx
