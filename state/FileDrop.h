#pragma once
// Files dragged onto a window: which are taken and what is done with them.
// Each kind of file a window opens from a drop has its entry; a file goes to
// the first entry that takes it, so a kind of its own goes before the logger
// files, which take every file.
#include <functional>
#include <utility>
#include <string>
#include <vector>

class QMimeData;

namespace vx {

// The local files among the URLs dragged onto a window, in the order given.
std::vector<std::string> DroppedFiles(const QMimeData* data);

struct DropKind {
  // True for a file of this kind. Decided by the path alone: the drag is
  // answered while it is still over the window.
  std::function<bool(const std::string& path)> takes;
  // Opens the files of this kind among those dropped, in their order.
  std::function<void(const std::vector<std::string>& paths)> open;
};

// Logger files, loaded by `load` as the files chosen in the open dialog are:
// any file is taken, and the loader's device test passes over the files of
// other devices as it does among chosen ones.
DropKind LoggerFilesDrop(std::function<void(const std::vector<std::string>&)> load);

class FileDrop {
 public:
  // The kinds in the order they are tried.
  explicit FileDrop(std::vector<DropKind> kinds) : kinds_(std::move(kinds)) {}

  // True when some file is of a kind this window opens: the window accepts
  // the drag.
  bool Takes(const std::vector<std::string>& files) const;
  // Each kind opens its files, the kinds in their order.
  void Open(const std::vector<std::string>& files) const;

 private:
  // The entry that takes `path`, or nullptr.
  const DropKind* KindOf(const std::string& path) const;

  std::vector<DropKind> kinds_;
};

}  // namespace vx
