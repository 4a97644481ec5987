#pragma once
// One XML part of a workbook from elsewhere, read as it is inflated: the
// part is never held whole, and what no workbook holds and what would make
// the reading cost without bound is refused before it is taken in: a
// document type (and with it any entity of its own), elements nested deeper
// than the format goes, a start tag with more attributes than any element
// of the format has, and one text, tag or comment longer than a cell's text
// could ever make. Texts taken out are charged to a budget of the reader.
#include <QStringView>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <string>

#include "zip/ZipReader.h"

namespace vx::sheet {

// Bytes of text a reader keeps, refused past its size with the reader's
// message (NotAWorkbookError).
class TextBudget {
 public:
  TextBudget(std::uint64_t bytes, std::string refusal) : left_(bytes), refusal_(std::move(refusal)) {}
  void Take(std::uint64_t bytes);

 private:
  std::uint64_t left_;
  std::string refusal_;
};

class PartXml {
 public:
  // The deepest a workbook's parts go is about ten levels (a sheet's
  // extensions); a cell's text holds at most 32,767 characters, some
  // 200 KB even with every character escaped.
  static constexpr int kMaxDepth = 32;
  static constexpr int kMaxAttributes = 64;
  static constexpr std::size_t kMaxToken = std::size_t{2} << 20;

  // `damaged`: the message of the NotAWorkbookError thrown when the part is
  // no XML or breaks a bound (the bound is said after it). Contents larger
  // than `limit` are refused.
  PartXml(ZipReader& zip, const ZipEntryInfo& entry, std::uint64_t limit, std::string damaged);

  // The next token; false at the document's end, once the rest of the part
  // has been read and its size and checksum checked.
  bool Next();
  bool IsStart() const { return xml_.isStartElement(); }
  bool IsEnd() const { return xml_.isEndElement(); }
  QStringView Name() const { return xml_.name(); }
  QXmlStreamAttributes Attributes() const { return xml_.attributes(); }

  // After a start tag: the text of the element and of those inside it, up
  // to its end tag, appended to `into` as UTF-8 and charged to `budget`.
  void AppendElementText(std::string& into, TextBudget& budget);
  // After a start tag: passes over the element up to its end tag.
  void Skip();

 private:
  // The lexical bounds, checked on the raw bytes before the parser sees them.
  class Guard {
   public:
    // A reason to refuse the bytes seen so far, or nullptr.
    const char* Scan(std::string_view bytes);

   private:
    enum class State { Text, Open, Bang, Tag, Quoted, Comment, CData, Instruction };
    State state_ = State::Text;
    std::size_t length_ = 0;  // of the text or markup being scanned
    int attributes_ = 0;
    char quote_ = 0, last_ = 0, beforeLast_ = 0;
    std::string opener_;  // what follows "<!" until it tells a comment from CDATA
  };

  void Feed();
  [[noreturn]] void Damaged(const std::string& reason = {}) const;
  ZipEntryStream stream_;
  QXmlStreamReader xml_;
  Guard guard_;
  std::string damaged_;
  int depth_ = 0;
};

}  // namespace vx::sheet
