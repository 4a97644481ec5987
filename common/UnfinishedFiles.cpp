#include "common/UnfinishedFiles.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/TextFile.h"

namespace vx {
namespace {

// A run has a few files unfinished at a time (the workbook, the temporary
// files of a save); the window's runs follow one another.
constexpr int kSlots = 32;
constexpr std::size_t kPathBytes = 4096;

// A slot's state: a generation counter above two bits of phase. The handler
// copies a name and takes it only when the state did not change meanwhile,
// so that it never removes a name half written or given up.
enum Phase : std::uint64_t { kFree = 0, kWriting = 1, kArmed = 2 };
constexpr std::uint64_t kPhaseMask = 3;

struct Slot {
  std::atomic<std::uint64_t> state{0};
  std::atomic<std::uint64_t> device{0}, inode{0};
  std::atomic<char> path[kPathBytes] = {};
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);

Slot gSlots[kSlots];

void WriteText(const char* text) {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t n = ::write(STDERR_FILENO, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

void WriteNumber(int value) {
  char digits[16];
  int n = 0;
  unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do digits[n++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) != 0 && n < 15);
  char text[18];
  int at = 0;
  if (value < 0) text[at++] = '-';
  while (n > 0) text[at++] = digits[--n];
  text[at] = '\0';
  WriteText(text);
}

// Only what a signal handler may do: copy, unlink, write.
void RemoveRegistered() {
  char path[kPathBytes];
  for (Slot& slot : gSlots) {
    const std::uint64_t before = slot.state.load(std::memory_order_acquire);
    if ((before & kPhaseMask) != kArmed) continue;
    std::size_t n = 0;
    while (n + 1 < kPathBytes && (path[n] = slot.path[n].load(std::memory_order_relaxed)) != '\0') ++n;
    path[n] = '\0';
    const std::uint64_t device = slot.device.load(std::memory_order_relaxed);
    const std::uint64_t inode = slot.inode.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.state.load(std::memory_order_relaxed) != before || n == 0) continue;
    struct stat st {};
    if (::lstat(path, &st) != 0 || st.st_dev != device || st.st_ino != inode) continue;
    if (::unlink(path) == 0 || errno == ENOENT) continue;
    const int error = errno;
    WriteText("Не удается удалить незаконченный файл \"");
    WriteText(path);
    WriteText("\". ");
    if (const char* reason = KnownSystemErrorText(error)) {
      WriteText(reason);
    } else {
      WriteText("Системная ошибка ");
      WriteNumber(error);
    }
    WriteText("\n");
  }
}

void OnInterrupt(int signal) {
  const int saved = errno;
  RemoveRegistered();
  // The handler was reset as it was entered: raised again, the signal ends
  // the process once the handler returns, with the status it would have had.
  ::raise(signal);
  errno = saved;
}

}  // namespace

void InstallInterruptCleanup() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction previous {};
    // A run started in the background or under nohup keeps ignoring them.
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

UnfinishedFile::UnfinishedFile(const std::string& path, int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) Register(path, st.st_dev, st.st_ino);
}

UnfinishedFile::UnfinishedFile(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) Register(path, st.st_dev, st.st_ino);
}

void UnfinishedFile::Register(const std::string& path, unsigned long long device, unsigned long long inode) {
  if (path.empty() || path.size() >= kPathBytes) return;
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = gSlots[i];
    std::uint64_t state = slot.state.load(std::memory_order_relaxed);
    if ((state & kPhaseMask) != kFree) continue;
    if (!slot.state.compare_exchange_strong(state, (state & ~kPhaseMask) | kWriting, std::memory_order_acquire))
      continue;
    for (std::size_t k = 0; k < path.size(); ++k) slot.path[k].store(path[k], std::memory_order_relaxed);
    slot.path[path.size()].store('\0', std::memory_order_relaxed);
    slot.device.store(device, std::memory_order_relaxed);
    slot.inode.store(inode, std::memory_order_relaxed);
    slot.state.store((state & ~kPhaseMask) | kArmed, std::memory_order_release);
    slot_ = i;
    return;
  }
}

UnfinishedFile::~UnfinishedFile() {
  if (slot_ < 0) return;
  Slot& slot = gSlots[slot_];
  const std::uint64_t state = slot.state.load(std::memory_order_relaxed);
  slot.state.store(((state & ~kPhaseMask) + (kPhaseMask + 1)) | kFree, std::memory_order_release);
}

int UnfinishedFileCount() {
  int count = 0;
  for (const Slot& slot : gSlots) count += (slot.state.load(std::memory_order_acquire) & kPhaseMask) == kArmed;
  return count;
}

}  // namespace vx
