// A report's files from its first save to its end: a name of its own, never
// another file's; the workbook unfinished until the final save, and removed,
// or named where it cannot be, when the run fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "bench/LoggerFileMaker.h"
#include "common/UnfinishedFiles.h"
#include "report/ReportFormat.h"
#include "report/ReportRun.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Answers as the scripted layer does, and runs `onRowFailure` when a row's
// failure is shown: a moment between the first and the final save.
class DialogsDuringTheRun : public test::ScriptedDialogs {
 public:
  std::function<void()> onRowFailure;
  void ShowMessage(const std::string& text) override {
    ScriptedDialogs::ShowMessage(text);
    if (onRowFailure && text.starts_with("Ошибка файла - ")) onRowFailure();
  }
};

// A folder no file can be made in or removed from, also by root (who passes
// every permission): immutable where the file system allows it.
class LockedFolder {
 public:
  explicit LockedFolder(std::string dir) : dir_(std::move(dir)) {}
  bool Lock() {
    if (::geteuid() != 0) return locked_ = ::chmod(dir_.c_str(), 0555) == 0;
    return locked_ = SetImmutable(true);
  }
  ~LockedFolder() {
    if (!locked_) return;
    if (::geteuid() != 0) ::chmod(dir_.c_str(), 0755);
    else SetImmutable(false);
  }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  std::string dir_;
  bool locked_ = false;
};

class UnfinishedReport : public ::testing::Test {
 protected:
  UnfinishedReport() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
    bench::LoggerFileRecipe recipe;
    recipe.count = 8;
    AddRow("a.txt", bench::MakeLoggerFileText(recipe));
    // Loaded, but its last temperature is no number: it fails in the report.
    std::string failing = bench::MakeLoggerFileText(recipe);
    failing.replace(failing.rfind(" 05/03/2014") + 19, 8, "   abc  ");
    AddRow("failing.txt", failing);
  }
  void AddRow(const std::string& name, const std::string& text) {
    state.SourceFiles.push_back(dir.write(name, text));
    state.SeriesInclude[state.StrokaSt++] = 1;
  }

  test::TempDir dir;
  DialogsDuringTheRun dialogs;
  ProgramState state;
  ReportRequest request;
};

// The folder becomes read-only between the two saves: the final save fails
// in the general error box, and the empty workbook the run cannot remove is
// named, never left to pass for a report.
TEST_F(UnfinishedReport, AWorkbookThatCannotBeRemovedIsNamed) {
  LockedFolder folder(dir.path());
  int unfinishedDuringTheRun = -1;
  bool locked = false;
  dialogs.onRowFailure = [&] {
    unfinishedDuringTheRun = UnfinishedFileCount();
    locked = folder.Lock();
  };
  const ReportResult result = RunReport(request);
  if (!locked) GTEST_SKIP() << "the folder cannot be made read-only here";

  EXPECT_EQ(unfinishedDuringTheRun, 1);
  EXPECT_EQ(UnfinishedFileCount(), 0);
  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(result.workbookPath.empty());
  ASSERT_EQ(dialogs.Errors().size(), 1u);
  EXPECT_TRUE(dialogs.Errors()[0].starts_with("Не удается сохранить книгу")) << dialogs.Errors()[0];
  std::string left;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().extension() == ".xlsx") left = entry.path().string();
  ASSERT_FALSE(left.empty());
  const std::vector<std::string> messages = dialogs.Messages();
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[1], "Не удается удалить незаконченный отчет \"" + left + "\". Отказано в доступе");
}

// Names someone else has, even as a link to nowhere, are passed by: the
// workbook takes the next free one, and the PDF, whose name is taken too, is
// refused rather than written over it or through it.
TEST_F(UnfinishedReport, ANameAnotherFileHasIsNeverWrittenOver) {
  request.pdf = true;
  state.SourceFiles.pop_back();  // only the good file
  state.SeriesInclude[--state.StrokaSt] = 0;
  std::vector<std::string> bases;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t <= now + 2; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    const std::string base = MakeReportBaseName(dir.path(), ReportTimeStamp(local));
    fs::create_symlink(dir.file("elsewhere.xlsx"), base + ".xlsx");
    fs::create_symlink(dir.file("elsewhere.pdf"), base + "_2.pdf");
    bases.push_back(base);
  }
  const ReportResult result = RunReport(request);

  ASSERT_TRUE(result.completed);
  EXPECT_TRUE(result.workbookPath.ends_with("_2.xlsx")) << result.workbookPath;
  EXPECT_TRUE(result.pdfPath.empty());
  EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Ошибка создания PDF"});
  EXPECT_FALSE(fs::exists(dir.file("elsewhere.xlsx")));
  EXPECT_FALSE(fs::exists(dir.file("elsewhere.pdf")));
  for (const std::string& base : bases) EXPECT_TRUE(fs::is_symlink(base + ".xlsx"));
}

}  // namespace
}  // namespace vx
