/*
 * Both ways of getting the password end in ReadLine, which fills a SecretText byte by byte and
 * builds no ordinary string of it. The descriptor is closed, and at the terminal the echo and the
 * signal handlers are put back, before the check that throws for a line too long.
 */
#include "cli/PasswordInput.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CliOptions.h"
#include "common/TextFile.h"

namespace vx::cli {
namespace {

// Reads up to the first line end into `password`; false when the line is
// longer than a password may be. The bytes pass through `buffer` only,
// which is wiped.
bool ReadLine(int fd, SecretText& password) {
  char buffer[256];
  bool ended = false, fits = true;
  while (!ended) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && !ended; ++i) {
      // A line that is too long is still read to its end, only no longer stored.
      if (buffer[i] == '\n' || buffer[i] == '\r') ended = true;
      else if (fits) fits = password.Append(buffer[i]);
    }
  }
  // A plain memset could be dropped by the compiler, since the buffer is not read again.
  OPENSSL_cleanse(buffer, sizeof buffer);
  return fits;
}

// The terminal as it was, put back also when the run is interrupted while
// the password is typed.
int gTerminal = -1;
termios gSaved{};

// With the default action back in place, the raised signal ends the process, so the caller sees it
// killed by that signal.
void RestoreAndDie(int signal) {
  if (gTerminal >= 0) ::tcsetattr(gTerminal, TCSAFLUSH, &gSaved);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

SecretText PasswordFromFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw UsageError(MakeFileError("Не удается открыть файл пароля", path, errno).what());
  struct stat st {};
  // Asked of the open descriptor, not the path, so the file examined is the file read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw UsageError("Файл пароля \"" + path + "\" не является обычным файлом");
  }
  // One of the two bits is enough: 0640 is refused for its group, 0600 passes.
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    ::close(fd);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    throw UsageError("Файл пароля \"" + path + "\" могут читать другие пользователи (права " + mode +
                     "): оставьте чтение только владельцу (chmod 600)");
  }
  SecretText password;
  const bool fits = ReadLine(fd, password);
  ::close(fd);
  if (!fits) throw UsageError("В файле пароля \"" + path + "\" слишком длинная строка для пароля");
  return password;
}

SecretText PasswordFromTerminal(const std::string& prompt) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0)
    throw UsageError("Пароль файла сертификата спросить негде: нет терминала; задайте его файлом "
                     "(--sign-password-file)");
  if (::tcgetattr(tty, &gSaved) != 0) {
    ::close(tty);
    throw UsageError("Пароль файла сертификата спросить негде: не удается отключить показ ввода");
  }
  // Set only after gSaved is filled, as RestoreAndDie takes a descriptor from 0 up to mean there
  // is something to restore.
  gTerminal = tty;
  struct sigaction restore {}, oldInt {}, oldTerm {}, oldHup {};
  restore.sa_handler = RestoreAndDie;
  sigemptyset(&restore.sa_mask);
  ::sigaction(SIGINT, &restore, &oldInt);
  ::sigaction(SIGTERM, &restore, &oldTerm);
  ::sigaction(SIGHUP, &restore, &oldHup);
  termios quiet = gSaved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // The Enter key still shows as a new line, so later messages do not run on after the prompt.
  quiet.c_lflag |= ECHONL;
  if (::write(tty, prompt.data(), prompt.size()) < 0) {
    // The question is asked all the same: the terminal takes the answer.
  }
  ::tcsetattr(tty, TCSAFLUSH, &quiet);
  SecretText password;
  const bool fits = ReadLine(tty, password);
  ::tcsetattr(tty, TCSAFLUSH, &gSaved);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  ::sigaction(SIGHUP, &oldHup, nullptr);
  gTerminal = -1;
  ::close(tty);
  if (!fits) throw UsageError("Пароль длиннее допустимого");
  return password;
}

}  // namespace vx::cli
