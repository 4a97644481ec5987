// Files the program writes: complete under their name or not there, a name
// taken only where nobody has it, the paths a user names written as they
// are, and the unfinished ones removed when the process is interrupted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/OutputFile.h"
#include "common/UnfinishedFiles.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string FailureOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const FileError& e) {
    return e.what();
  }
  return {};
}

// Taken as new, a name is reserved against any file that has it (a link to
// nowhere included, which is not written through); nothing of the refused
// file is left beside it. Both ways of making the new file behave alike.
TEST(PendingFile, ANewNameIsTakenOnlyWhereNoFileHasIt) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    test::TempDir dir;
    const std::string taken = dir.write("taken.xlsx", "earlier");
    fs::create_symlink("nowhere", dir.file("link.xlsx"));
    for (const std::string& name : {taken, dir.file("link.xlsx")}) {
      PendingFile file(name, "Не удается сохранить книгу", FilePlacing::NewName, named);
      file.Write("new");
      EXPECT_THROW(file.Commit(), FileExistsError);
    }
    EXPECT_EQ(Read(taken), "earlier");
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));

    PendingFile file(dir.file("free.xlsx"), "Не удается сохранить книгу", FilePlacing::NewName, named);
    file.Write("new");
    file.Commit();
    EXPECT_EQ(Read(dir.file("free.xlsx")), "new");
    EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"free.xlsx", "link.xlsx", "taken.xlsx"}));
  }
}

// A replacement keeps the permissions of the file it replaces; for a path a
// user names it goes through a chain of links to the file at its end, while
// a name the program chose replaces a link there instead of writing through
// it. A directory, a pipe and a loop of links are refused, each said in the
// program's language.
TEST(PendingFile, AReplacementFollowsLinksOnlyForAUsersPathAndKeepsPermissions) {
  test::TempDir dir;
  fs::create_directory(dir.file("sub"));
  const std::string target = dir.write("sub/target.csv", "earlier");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink("sub/target.csv", dir.file("first"));
  fs::create_symlink("first", dir.file("second"));
  fs::create_symlink("sub/later.csv", dir.file("dangling"));
  for (const char* name : {"second", "dangling"}) {
    PendingFile file(dir.file(name), "Не удается записать файл", FilePlacing::ReplaceTarget);
    file.Write(name);
    file.Commit();
    EXPECT_TRUE(fs::is_symlink(dir.file(name))) << name;
  }
  EXPECT_EQ(Read(target), "second");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(Read(dir.file("sub/later.csv")), "dangling");
  {
    PendingFile file(dir.file("first"), "Не удается записать файл", FilePlacing::Replace);
    file.Write("own");
    file.Commit();
  }
  EXPECT_FALSE(fs::is_symlink(dir.file("first")));
  EXPECT_EQ(Read(dir.file("first")), "own");
  EXPECT_EQ(Read(target), "second");

  fs::create_symlink("loop-b", dir.file("loop-a"));
  fs::create_symlink("loop-a", dir.file("loop-b"));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const struct {
    std::string path, says;
  } refused[] = {{dir.file("sub"), "Указанный путь является каталогом"},
                 {dir.file("loop-a"), "Слишком много уровней символических ссылок"},
                 {dir.file("pipe"), "Указанный путь не является обычным файлом"},
                 {dir.file("missing/x.csv"), "Не удается найти указанный файл"}};
  for (const auto& c : refused) {
    const std::string failure =
        FailureOf([&] { PendingFile(c.path, "Не удается записать файл", FilePlacing::ReplaceTarget).Commit(); });
    EXPECT_NE(failure.find("Не удается записать файл \"" + c.path + "\". " + c.says), std::string::npos) << failure;
  }
  EXPECT_TRUE(fs::is_fifo(dir.file("pipe")));
}

// A path a user names: a pipe is written into as it is read, a character
// device too (a full one gives its error), a directory refused.
TEST(WriteUserFile, PipesAndDevicesAreWrittenIntoAndDirectoriesRefused) {
  test::TempDir dir;
  const std::string pipe = dir.file("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string read;
  std::thread reader([&] { read = Read(pipe); });
  WriteUserFile(pipe, "через канал", "Не удается записать файл");
  reader.join();
  EXPECT_EQ(read, "через канал");
  EXPECT_TRUE(fs::is_fifo(pipe));

  EXPECT_NE(FailureOf([&] { WriteUserFile(dir.path(), "x", "Не удается записать файл"); })
                .find("Указанный путь является каталогом"),
            std::string::npos);

  // Nodes of the system's own null and full devices, made here so that
  // nothing outside the folder is at stake.
  const std::string null = dir.file("null"), full = dir.file("full");
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no device nodes can be made here";
  WriteUserFile(null, "x", "Не удается записать файл");
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_NE(FailureOf([&] { WriteUserFile(full, "x", "Не удается записать файл"); })
                .find("Не удается записать файл \"" + full + "\". Недостаточно места на диске"),
            std::string::npos);
  EXPECT_TRUE(fs::is_character_file(full));
}

// How a child process that installed the cleanup and ran `body` ended: the
// signal that ended it (0 for an exit) or its exit code, and its standard
// error.
struct Ending {
  int signal = 0;
  int exitCode = -1;
  std::string err;
};

template <class Body>
Ending InChild(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDERR_FILENO);
    InstallInterruptCleanup();
    body();
    ::_exit(0);
  }
  ::close(fds[1]);
  Ending ending;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) ending.err.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
  return ending;
}

// TERM, INT and HUP remove the files registered when they came and end the
// process as they would; a file given up before is left, and so is a file
// that took a registered name since (a final save over the first); one that
// cannot be removed is named on standard error.
TEST(UnfinishedFiles, AnInterruptRemovesWhatIsUnfinishedAndEndsTheProcess) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    test::TempDir dir;
    const std::string unfinished = dir.write("Vexplot-1.xlsx", "first save");
    const std::string finished = dir.write("Vexplot-2.xlsx", "final save");
    const std::string replaced = dir.write("Vexplot-3.xlsx", "first save");
    const std::string folder = dir.file("folder");
    fs::create_directory(folder);
    const std::string over = dir.write("final", "final save");
    const Ending ending = InChild([&] {
      const UnfinishedFile a(unfinished), c(folder), d(replaced);
      { const UnfinishedFile b(finished); }
      ::rename(over.c_str(), replaced.c_str());
      ::raise(signal);
    });
    EXPECT_EQ(ending.signal, signal);
    EXPECT_FALSE(fs::exists(unfinished));
    EXPECT_TRUE(fs::exists(finished));
    EXPECT_EQ(Read(replaced), "final save");
    EXPECT_EQ(ending.err, "Не удается удалить незаконченный файл \"" + folder + "\". Указанный путь является каталогом\n");
  }
  EXPECT_EQ(UnfinishedFileCount(), 0);
}

// A write past the file-size limit fails with EFBIG instead of killing the
// process; an interrupt the process was started to ignore stays ignored.
TEST(UnfinishedFiles, TheSizeLimitFailsAWriteAndAnIgnoredSignalStaysIgnored) {
  test::TempDir dir;
  const std::string path = dir.file("big");
  const Ending limited = InChild([&] {
    const rlimit limit{4096, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string bytes(8192, 'x');
    const bool refused = ::write(fd, bytes.data(), bytes.size()) == 4096 && ::write(fd, bytes.data(), 1) < 0 &&
                         errno == EFBIG;
    ::_exit(refused ? 0 : 1);
  });
  EXPECT_EQ(limited.signal, 0);
  EXPECT_EQ(limited.exitCode, 0);

  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGINT, SIG_IGN);
    InstallInterruptCleanup();
    ::raise(SIGINT);
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

}  // namespace
}  // namespace vx
