// What vexplot-report leaves where it writes: a name of its own for every
// run, also when many start in the same second; nothing unfinished after an
// interrupted run; the paths a user names for the CSV and a setup written
// as they are (a pipe into, a link's target, never a directory).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "bench/LoggerFileMaker.h"
#include "tests/cli/ExeRun.h"

extern char** environ;

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

std::string TitleOf(const std::string& workbook) {
  const std::string core = WorkbookXml(workbook, "docProps/core.xml");
  const size_t start = core.find("<dc:title>");
  const size_t end = core.find("</dc:title>");
  if (start == std::string::npos || end == std::string::npos) return {};
  return core.substr(start + 10, end - start - 10);
}

// Twenty runs started in the same second into one folder: each takes a name
// of its own, and the path each prints holds its own report.
TEST_F(ReportExe, RunsStartedTogetherEachKeepTheirOwnWorkbook) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  constexpr int kRuns = 20;
  std::vector<std::vector<std::string>> args;
  for (int i = 1; i <= kRuns; ++i) args.push_back({"-q", "-o", out, "--title", "Отчет " + std::to_string(i), a});
  // Started just after a second begins, they all get the same time stamp.
  const auto now = std::chrono::system_clock::now();
  std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) + std::chrono::milliseconds(20));
  const std::vector<ExeRun> runs = RunReportExeTogether(args);

  std::set<std::string> printed;
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    ASSERT_EQ(runs[i].status, 0) << runs[i].err;
    ASSERT_EQ(runs[i].OutLines().size(), 1u) << runs[i].out;
    const std::string path = runs[i].OutLines()[0];
    printed.insert(path);
    EXPECT_EQ(TitleOf(path), "Отчет " + std::to_string(i + 1));
  }
  EXPECT_EQ(printed.size(), static_cast<size_t>(kRuns));
  EXPECT_EQ(FilesIn(out).size(), static_cast<size_t>(kRuns)) << ::testing::PrintToString(FilesIn(out));
}

// A run whose standard error is a full pipe stops at its first message. The
// second file loads but fails inside the report (a temperature that is no
// number), so that message, "Ошибка файла", comes after the first save and
// before the final one: the run is held there until it is signalled.
class HeldReport {
 public:
  HeldReport(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    readEnd_ = fds[0];
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (::write(fds[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(fds[1], F_SETFL, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> all{VX_REPORT_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid_, VX_REPORT_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) throw std::runtime_error("posix_spawn");
  }
  ~HeldReport() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(readEnd_);
  }
  // True once `dir` holds a workbook; false if the run ended first.
  bool WaitForWorkbook(const std::string& dir) {
    for (int i = 0; i < 3000; ++i) {
      for (const std::string& name : FilesIn(dir))
        if (name.ends_with(".xlsx")) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The signal that ended the run, 0 when it ended by itself.
  int Signal(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

 private:
  pid_t pid_ = -1;
  int readEnd_ = -1;
};

std::string WriteFailingInReport(const test::TempDir& dir) {
  bench::LoggerFileRecipe recipe;
  recipe.count = 8;
  std::string text = bench::MakeLoggerFileText(recipe);
  const size_t last = text.rfind(" 05/03/2014");
  text.replace(last + 19, 8, "   abc  ");
  return dir.write("failing.txt", text);
}

// TERM, INT and HUP end the run as they would, and the unfinished workbook
// goes with it; KILL cannot be caught: the first save's workbook stays, with
// no readings, and nothing else.
TEST_F(ReportExe, AnInterruptedRunLeavesNoUnfinishedWorkbook) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const std::string failing = WriteFailingInReport(in);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    for (const std::string& name : FilesIn(out)) fs::remove(out + "/" + name);
    HeldReport run({"-q", "-o", out, "--pdf", "--stats-csv", out + "/stats.csv", a, failing});
    ASSERT_TRUE(run.WaitForWorkbook(out)) << "the run ended before its first save or never reached it";
    EXPECT_EQ(run.Signal(signal), signal);
    const std::vector<std::string> left = FilesIn(out);
    if (signal != SIGKILL) {
      EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
      continue;
    }
    ASSERT_EQ(left.size(), 1u) << ::testing::PrintToString(left);
    EXPECT_FALSE(Has(WorkbookXml(out + "/" + left[0], "xl/worksheets/sheet2.xml"), "<c r=\"A3\""))
        << "the first save's workbook has no readings";
  }
}

// A write past the file-size limit (as on a full disk) fails with a message,
// and the unfinished workbook of the first save goes: no signal ends the run
// without a word.
TEST_F(ReportExe, AWritePastTheFileSizeLimitFailsWithAMessageAndLeavesNothing) {
  bench::LoggerFileRecipe recipe;
  recipe.stepMinutes = 1;
  recipe.count = 30000;
  const std::string a = in.file("a.txt");
  bench::WriteLoggerFile(a, recipe);
  const ExeRun run = RunReportExe({"-q", "-o", out, a}, "", 64);

  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_TRUE(Has(run.err, "Файл больше, чем допускает файловая система")) << run.err;
  EXPECT_TRUE(Has(run.err, "Отчет не записан")) << run.err;
  EXPECT_TRUE(FilesIn(out).empty()) << ::testing::PrintToString(FilesIn(out));
}

// The CSV and a setup go where the user points: into a pipe as it is read,
// through a symbolic link into its target (the link stays a link), never
// over a directory.
TEST_F(ReportExe, StatisticsAndSetupsGoWhereTheUserPoints) {
  const std::string a = WriteNumbered(in, "a.txt", k05March0900);
  const std::string target = in.file("target.txt"), link = in.file("link.txt"), fifo = in.file("fifo");
  std::ofstream(target) << "earlier";
  fs::create_symlink("target.txt", link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto read = [](const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  };
  const std::vector<std::vector<std::string>> writes = {{"--stats-csv", "*", "-o", out, a},
                                                        {"--save-setup", "*", a}};
  for (const auto& write : writes) {
    const std::string option = write[0];
    SCOPED_TRACE(option);
    const auto with = [&](const std::string& path) {
      std::vector<std::string> args = write;
      args[1] = path;
      return RunReportExe(args);
    };
    const char* key = option == "--stats-csv" ? "series,readings," : "\"format\": 1";

    ExeRun run = with(link);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(Has(read(target), key)) << read(target);

    // Held open for writing here as well, the pipe ends for its reader only
    // when this test lets it go, whatever the program did with it.
    const int held = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    std::string fromPipe;
    std::thread reader([&] { fromPipe = read(fifo); });
    run = with(fifo);
    ::close(held);
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(Has(fromPipe, key)) << fromPipe;

    run = with(in.path());
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(Has(run.err, "Указанный путь является каталогом")) << run.err;
    EXPECT_TRUE(fs::is_directory(in.path()));
  }
}

}  // namespace
}  // namespace vx::cli

#endif  // VX_REPORT_EXE
