/*
 * Reads one XML part of a workbook archive piece by piece, within bounds on token length,
 * attributes, nesting and text. Next drives the work: when the Qt parser runs out of input, Feed
 * takes a piece from the zip stream, has Guard scan it and only then passes it to the parser.
 * AppendElementText and Skip call Next and use the depth it keeps to find the end of their
 * element. Refusals, and the archive's own SheetErrors, leave as NotAWorkbookError.
 */
#include "xlsx/PartXml.h"

#include <QByteArray>

#include "xlsx/XlsxReader.h"

namespace vx::sheet {
namespace {

// The next piece of the part; a fault of the archive makes the file no workbook.
std::string_view NextPiece(ZipEntryStream& stream) {
  try {
    return stream.Next();
  } catch (const NotAWorkbookError&) {
    throw;
  } catch (const SheetError& e) {
    throw NotAWorkbookError(e.what());
  }
}

}  // namespace

void TextBudget::Take(std::uint64_t bytes) {
  // Compared before subtracting, so the budget cannot pass below zero: with 10 left, 10 may be
  // taken and one more byte throws.
  if (bytes > left_) throw NotAWorkbookError(refusal_);
  left_ -= bytes;
}

// The parser would hold a whole token however long, and compares every
// attribute of a tag with every other; these bounds, checked first, keep
// both small. Inside a tag only quotes matter, inside a comment, CDATA or
// an instruction only its end.
const char* PartXml::Guard::Scan(std::string_view bytes) {
  // The state is kept in members, so a tag or comment cut between two pieces continues in the next
  // call. The loop header does not advance `i`, which lets a byte be read again in a new state.
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (++length_ > kMaxToken) return "текст или тег длиннее 2 МБ";
    switch (state_) {
      case State::Text:
        if (c == '<') {
          state_ = State::Open;
          length_ = 1;
          // Cleared so that the opening dashes do not count towards the end: "<!-->" leaves the
          // comment open.
          last_ = beforeLast_ = 0;
        }
        break;
      case State::Open:
        if (c == '!') {
          state_ = State::Bang;
          opener_.clear();
        } else if (c == '?') {
          state_ = State::Instruction;
        } else {
          state_ = State::Tag;
          attributes_ = 0;
          continue;  // the same byte, read as part of the tag
        }
        break;
      case State::Bang: {
        static constexpr std::string_view kComment = "--", kCData = "[CDATA[";
        opener_ += c;
        // A lone "-" may still become a comment, so it waits for the next byte; the "D" of
        // "<!DOCTYPE" begins neither opener and is refused at once.
        if (opener_ == kComment) state_ = State::Comment;
        else if (opener_ == kCData) state_ = State::CData;
        else if (!kComment.starts_with(opener_) && !kCData.starts_with(opener_)) return "объявлен тип документа";
        break;
      }
      case State::Tag:
        if (c == '"' || c == '\'') {
          state_ = State::Quoted;
          quote_ = c;
        } else if (c == '=') {
          // Attributes are counted by their equals signs outside quotes: a="x=y" counts once.
          if (++attributes_ > kMaxAttributes) return "у элемента больше 64 атрибутов";
        } else if (c == '>') {
          state_ = State::Text;
          length_ = 0;
        }
        break;
      case State::Quoted:
        if (c == quote_) state_ = State::Tag;
        break;
      case State::Comment:
      case State::CData:
      case State::Instruction: {
        const char closing = state_ == State::Comment ? '-' : state_ == State::CData ? ']' : '?';
        const bool twoBefore = state_ != State::Instruction;
        // "-->" and "]]>" need two closing bytes before ">", "?>" just one, so "a->" does not end
        // a comment.
        if (c == '>' && last_ == closing && (!twoBefore || beforeLast_ == closing)) {
          state_ = State::Text;
          length_ = 0;
        }
        beforeLast_ = last_;
        last_ = c;
        break;
      }
    }
    ++i;
  }
  return nullptr;
}

// The function try block is what can catch an error thrown while `stream_` is being constructed in
// the initializer list.
PartXml::PartXml(ZipReader& zip, const ZipEntryInfo& entry, std::uint64_t limit, std::string damaged) try
    : stream_(zip, entry, limit), damaged_(std::move(damaged)) {
} catch (const NotAWorkbookError&) {
  throw;
} catch (const SheetError& e) {
  throw NotAWorkbookError(e.what());
}

void PartXml::Damaged(const std::string& reason) const {
  throw NotAWorkbookError(reason.empty() ? damaged_ : damaged_ + ": " + reason);
}

void PartXml::Feed() {
  const std::string_view piece = NextPiece(stream_);
  if (piece.empty()) Damaged();  // the part ends inside the document
  if (const char* reason = guard_.Scan(piece)) Damaged(reason);
  xml_.addData(QByteArray(piece.data(), static_cast<qsizetype>(piece.size())));
}

bool PartXml::Next() {
  for (;;) {
    switch (xml_.readNext()) {
      case QXmlStreamReader::Invalid:
        // Running out of input is the one error the parser recovers from once addData brings more;
        // the others end the reading.
        if (xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) Damaged();
        Feed();
        continue;
      case QXmlStreamReader::DTD:
        Damaged("объявлен тип документа");
      case QXmlStreamReader::StartElement:
        if (++depth_ > kMaxDepth) Damaged("элементы вложены глубже " + std::to_string(kMaxDepth) + " уровней");
        return true;
      case QXmlStreamReader::EndElement:
        --depth_;
        return true;
      case QXmlStreamReader::EndDocument:
        // The rest of the entry is read out even though the document is complete, so a fault the
        // stream reports there still refuses the file.
        while (!NextPiece(stream_).empty()) {
        }
        return false;
      default:
        return true;
    }
  }
}

// Call it right after the element's start. If that is depth 3, a child goes to 4 and back to 3,
// and only the element's own end gives 2. Text of nested elements is included, and the budget is
// charged in UTF-8 bytes before anything is appended: "Ряд" costs 6.
void PartXml::AppendElementText(std::string& into, TextBudget& budget) {
  const int depth = depth_;
  while (Next()) {
    if (IsEnd() && depth_ < depth) return;
    if (xml_.isCharacters() || xml_.isEntityReference()) {
      const QByteArray text = xml_.text().toUtf8();
      budget.Take(static_cast<std::uint64_t>(text.size()));
      into.append(text.constData(), static_cast<size_t>(text.size()));
    }
  }
  Damaged();
}

// Finds the end as AppendElementText does, but drops the text and charges no budget.
void PartXml::Skip() {
  const int depth = depth_;
  while (Next())
    if (IsEnd() && depth_ < depth) return;
  // Reached when the document ends before the element has closed.
  Damaged();
}

}  // namespace vx::sheet
