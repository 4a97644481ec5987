#include "report/ReadingParts.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/Convert.h"

namespace vx {
namespace {

// Of a line longer than any a file's reader takes no more is kept than
// tells its reader so: the part stays the size of its whole lines.
constexpr std::size_t kHeldLineBytes = kMaxLineBytes + 2;

// Takes a part's readings as its reader gives them.
class PartSink final : public ReadingsReader::Sink {
 public:
  PartSink(const ReadingsReader& reader, const RangeBounds& bounds, ReadPart& part)
      : reader_(reader), bounds_(bounds), part_(part) {}
  void Take(const FileReading& r) override {
    if (!(bounds_.from <= r.time && r.time <= bounds_.to)) {
      part_.neighbours.Note(r, bounds_);
      return;
    }
    // Counted before it is made, as the reading of the whole file counts it.
    part_.failureKept = true;
    AddSheetReading(reader_, r, part_.batch, lastDate_);
    part_.failureKept = false;
    ++part_.kept;
  }

 private:
  const ReadingsReader& reader_;
  const RangeBounds& bounds_;
  ReadPart& part_;
  ReadingDateMemo lastDate_;
};

}  // namespace

ReadingParts::ReadingParts(const ReadingsReader& reader, std::string carry, FilePieces& pieces,
                           const RangeBounds& bounds, std::size_t helpers)
    : reader_(reader), pieces_(pieces), bounds_(bounds), inFlight_(2 * helpers + 2) {
  Append(carry);
  for (std::size_t i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Help(); });
}

ReadingParts::~ReadingParts() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

// The bytes as they come, but of a line going on past kHeldLineBytes only
// that much.
void ReadingParts::Append(std::string_view piece) {
  const auto hold = [&](std::string_view rest) {
    const std::size_t n = std::min(rest.size(), kHeldLineBytes - std::min(kHeldLineBytes, lineHeld_));
    carry_.append(rest.substr(0, n));
    lineHeld_ += n;
  };
  const std::size_t first = piece.find('\n');
  if (first == std::string_view::npos) return hold(piece);
  hold(piece.substr(0, first));
  const std::size_t last = piece.rfind('\n');
  carry_.append(piece.substr(first, last + 1 - first));
  lineHeld_ = 0;
  hold(piece.substr(last + 1));
}

// The next part: about kPartBytes of whole lines, and at the file's end the
// rest with its last line, ended or not. False once the last is cut.
bool ReadingParts::CutPart(Slot& slot) {
  if (lastCut_) return false;
  for (;;) {
    const std::size_t end = carry_.size() - lineHeld_;
    if (end > 0 && carry_.size() >= kPartBytes) {
      slot.bytes.assign(carry_, 0, end);
      carry_.erase(0, end);
      break;
    }
    std::string_view piece;
    if (!fileEnded_ && pieces_.Next(piece) && !piece.empty()) {
      Append(piece);
      continue;
    }
    fileEnded_ = true;
    slot.bytes = std::move(carry_);
    carry_.clear();
    slot.last = lastCut_ = true;
    break;
  }
  slot.linesBefore = lines_;
  lines_ += static_cast<std::size_t>(std::count(slot.bytes.begin(), slot.bytes.end(), '\n'));
  return true;
}

void ReadingParts::Read(Slot& slot) const {
  ReadPart& part = slot.result;
  try {
    const std::unique_ptr<ReadingsReader> reader = reader_.Continuation(slot.linesBefore);
    PartSink sink(*reader, bounds_, part);
    reader->Add(slot.bytes, sink);
    if (slot.last) reader->Finish(sink);
  } catch (...) {
    part.failure = std::current_exception();
  }
}

void ReadingParts::Help() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Slot* next = nullptr;
    changed_.wait(lock, [&] {
      if (stopping_) return true;
      for (const auto& slot : slots_)
        if (!slot->started) {
          next = slot.get();
          return true;
        }
      return false;
    });
    if (stopping_) return;
    next->started = true;
    lock.unlock();
    Read(*next);
    lock.lock();
    next->done = true;
    changed_.notify_all();
  }
}

bool ReadingParts::Next(ReadPart& part) {
  std::unique_lock lock(mutex_);
  // Parts are cut on this thread, as many ahead as the helpers may read.
  while (slots_.size() < inFlight_ && !lastCut_) {
    lock.unlock();
    auto slot = std::make_unique<Slot>();
    const bool cut = CutPart(*slot);
    lock.lock();
    if (!cut) break;
    slots_.push_back(std::move(slot));
    changed_.notify_all();
  }
  if (slots_.empty()) return false;
  Slot& front = *slots_.front();
  // Waiting for its part, this thread reads one that no helper has begun.
  while (!front.done) {
    Slot* idle = nullptr;
    for (const auto& slot : slots_)
      if (!slot->started) {
        idle = slot.get();
        break;
      }
    if (!idle) {
      changed_.wait(lock, [&] { return front.done; });
      break;
    }
    idle->started = true;
    lock.unlock();
    Read(*idle);
    lock.lock();
    idle->done = true;
    changed_.notify_all();
  }
  part = std::move(front.result);
  slots_.pop_front();
  return true;
}

}  // namespace vx
