/*
 * Opens a PDF from its end: the constructor finds startxref, then ReadSections follows the Prev
 * links from the newest table to the oldest, while ReadSection fills one revision and the shared
 * entry map. After that the object is not changed; Has, Load, Resolve, Get and Pages look objects
 * up in that map and parse them from the caller's bytes on each call. Streams come back as views
 * of those bytes, and StreamData turns such a view into decoded data. Broken structure ends in a
 * PdfError.
 */
#include "pdf/PdfFile.h"

#include <zlib.h>

#include <algorithm>
#include <set>

namespace vx::pdf {
namespace {

// "startxref" stands near the end; anything after "%%EOF" beyond this is
// not the file's own.
constexpr std::size_t kTailSearch = 4096;
// Steps a reference may be followed through other references.
constexpr int kMaxIndirection = 8;

[[noreturn]] void Fail(const std::string& what) { throw PdfError("Файл PDF не читается: " + what); }

// Takes the next object from the parser and moves past it, so successive calls read successive
// numbers; `what` goes into the error message.
long long IntegerAt(Parser& parser, const char* what) {
  const Object value = parser.ParseObject();
  if (!value.IsInteger()) Fail(std::string("ожидалось целое число: ") + what);
  return value.AsInteger();
}

}  // namespace

PdfFile::PdfFile(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.substr(0, 5) != "%PDF-") throw PdfError("Файл не является документом PDF");
  // In a file of 10000 bytes the last startxref must begin at 5904 or later; a file shorter than
  // the tail is searched whole.
  const std::size_t tailFrom = bytes_.size() > kTailSearch ? bytes_.size() - kTailSearch : 0;
  const std::size_t at = bytes_.rfind("startxref");
  if (at == std::string_view::npos || at < tailFrom) Fail("нет ссылки на таблицу объектов (startxref)");
  // The keyword startxref is 9 characters long, so parsing begins right after it.
  Parser parser(bytes_, at + 9);
  const long long offset = IntegerAt(parser, "startxref");
  if (offset <= 0 || static_cast<std::size_t>(offset) >= bytes_.size()) Fail("ссылка startxref ведет за пределы файла");
  startXref_ = static_cast<std::size_t>(offset);
  ReadSections();
}

// Walks the chain newest first, because each trailer's Prev names the older table, and turns the
// list round at the end.
void PdfFile::ReadSections() {
  std::set<std::size_t> seen;
  std::size_t offset = startXref_;
  std::vector<Revision> newestFirst;
  std::vector<long long> sizes;
  for (;;) {
    // A section offset met twice means a loop in the Prev chain, which would otherwise go on until
    // the revision limit.
    if (!seen.insert(offset).second) Fail("таблицы объектов ссылаются друг на друга по кругу");
    if (newestFirst.size() >= kMaxRevisions) Fail("больше " + std::to_string(kMaxRevisions) + " редакций");
    Revision revision;
    revision.xrefOffset = offset;
    const Dict trailer = ReadSection(offset, revision);
    // The first section read is the newest, so its trailer is the one kept for the whole file.
    if (newestFirst.empty()) trailer_ = trailer;
    const Object* size = trailer.Find("Size");
    if (!size || !size->IsInteger() || size->AsInteger() < 0 || size->AsInteger() > 8388608)
      Fail("в окончании файла (trailer) нет верного /Size");
    sizes.push_back(size->AsInteger());
    newestFirst.push_back(std::move(revision));
    const Object* prev = trailer.Find("Prev");
    if (!prev) break;
    if (!prev->IsInteger() || prev->AsInteger() <= 0 || static_cast<std::size_t>(prev->AsInteger()) >= bytes_.size())
      Fail("ссылка /Prev ведет за пределы файла");
    offset = static_cast<std::size_t>(prev->AsInteger());
  }
  size_ = sizes.front();
  // Sizes of 30, 25, 20, newest first, give sizeBefore of 25, 20, 0: each revision takes the size
  // of the next older one.
  for (std::size_t i = 0; i < newestFirst.size(); ++i)
    newestFirst[i].sizeBefore = i + 1 < sizes.size() ? sizes[i + 1] : 0;
  revisions_.assign(newestFirst.rbegin(), newestFirst.rend());
  // Root() dereferences this entry without a check and relies on this test.
  if (!trailer_.Find("Root") || !trailer_.Find("Root")->IsRef()) Fail("в окончании файла нет ссылки на каталог (/Root)");
}

Dict PdfFile::ReadSection(std::size_t offset, Revision& revision) {
  Parser parser(bytes_, offset);
  // A digit in place of "xref" is taken as the start of a numbered object, that is, a table kept
  // in a stream, and gets its own message.
  if (!parser.Take("xref")) {
    if (!parser.PeekToken().empty() && std::isdigit(static_cast<unsigned char>(parser.PeekToken()[0])))
      throw PdfError("Файл PDF записан с таблицей объектов в виде потока: такие файлы программа не читает");
    Fail("по ссылке на таблицу объектов нет таблицы (xref)");
  }
  for (;;) {
    if (parser.Take("trailer")) break;
    const long long first = IntegerAt(parser, "номер первого объекта");
    const long long count = IntegerAt(parser, "число объектов");
    // The declared count is held against the bytes left, at 18 per entry, before the loop runs:
    // with 1800 bytes left, a count of 101 is refused.
    const long long room = static_cast<long long>((bytes_.size() - parser.Position()) / 18);
    if (first < 0 || count < 0 || count > room || first + count > 8388608) Fail("таблица объектов длиннее файла");
    // Counted over all sections together, so many small tables cannot get past the limit either.
    entryCount_ += static_cast<std::size_t>(count);
    if (entryCount_ > kMaxEntries) Fail("в таблицах больше " + std::to_string(kMaxEntries) + " объектов");
    for (long long i = 0; i < count; ++i) {
      const long long at = IntegerAt(parser, "место объекта");
      const long long generation = IntegerAt(parser, "поколение объекта");
      const bool inUse = parser.Take("n");
      if (!inUse && !parser.Take("f")) Fail("строка таблицы объектов не кончается на n или f");
      if (at < 0 || generation < 0 || generation > 65535) Fail("неверная строка таблицы объектов");
      const long long number = first + i;
      // A free entry's first number is not a place in the file, so it is not held against the
      // file's size. The entry still goes into the map, where it hides an older one in use: an
      // object deleted by an update stays deleted.
      if (inUse) {
        if (static_cast<std::size_t>(at) >= bytes_.size()) Fail("объект за пределами файла");
        revision.objects.push_back({{number, static_cast<int>(generation)}, static_cast<std::size_t>(at)});
      }
      // The newest section is read first: its entry stands.
      entries_.emplace(number, Entry{static_cast<std::size_t>(at), static_cast<int>(generation), inUse});
    }
  }
  const Object trailer = parser.ParseObject();
  if (!trailer.IsDict()) Fail("окончание файла (trailer) не является словарем");
  revision.end = EndOfRevision(parser.Position());
  return trailer.AsDict();
}

// Takes at most one line end after the marker: with "%%EOF" at 1000 the result is 1005, 1006 after
// a lone CR or LF, and 1007 after CR LF. Without a marker the revision runs to the end of the
// file.
std::size_t PdfFile::EndOfRevision(std::size_t from) const {
  const std::size_t at = bytes_.find("%%EOF", from);
  if (at == std::string_view::npos) return bytes_.size();
  std::size_t end = at + 5;
  if (end < bytes_.size() && bytes_[end] == '\r') ++end;
  if (end < bytes_.size() && bytes_[end] == '\n') ++end;
  return end;
}

Ref PdfFile::Root() const { return trailer_.Find("Root")->AsRef(); }

// The generation must match too, so a reference to an earlier use of a number counts as absent.
bool PdfFile::Has(Ref ref) const {
  const auto found = entries_.find(ref.number);
  return found != entries_.end() && found->second.inUse && found->second.generation == ref.generation;
}

Indirect PdfFile::Load(Ref ref) const {
  if (!Has(ref)) Fail("нет объекта " + std::to_string(ref.number) + " " + std::to_string(ref.generation));
  return LoadAt(ref, entries_.at(ref.number).offset, true);
}

Indirect PdfFile::LoadAt(Ref ref, std::size_t offset, bool withStream) const {
  Parser parser(bytes_, offset);
  const std::string what = "объект " + std::to_string(ref.number);
  // The operands run left to right, which is the order of number, generation and "obj" in the
  // file. The comparison catches a table whose offset leads to some other object.
  if (IntegerAt(parser, what.c_str()) != ref.number || IntegerAt(parser, what.c_str()) != ref.generation ||
      !parser.Take("obj"))
    Fail("по месту из таблицы нет объекта " + std::to_string(ref.number));
  Indirect object;
  object.ref = ref;
  object.offset = offset;
  object.value = parser.ParseObject();
  if (!withStream || !object.value.IsDict() || !parser.Take("stream")) return object;
  std::size_t start = parser.Position();
  // The line end after the keyword is not part of the data, so CR LF or a lone LF is stepped over
  // before the length is counted.
  if (start < bytes_.size() && bytes_[start] == '\r') ++start;
  if (start < bytes_.size() && bytes_[start] == '\n') ++start;
  Object length = object.value.AsDict().Find("Length") ? *object.value.AsDict().Find("Length") : Object();
  if (length.IsRef()) {
    // The length's own object is read without a stream: no chain of lengths.
    const Ref lengthRef = length.AsRef();
    if (!Has(lengthRef)) Fail("нет длины потока объекта " + std::to_string(ref.number));
    length = LoadAt(lengthRef, entries_.at(lengthRef.number).offset, false).value;
  }
  // Comparing with the bytes left, and not adding the length to start, keeps a huge length from
  // overflowing.
  if (!length.IsInteger() || length.AsInteger() < 0 ||
      static_cast<unsigned long long>(length.AsInteger()) > bytes_.size() - start)
    Fail("неверная длина потока объекта " + std::to_string(ref.number));
  object.stream = bytes_.substr(start, static_cast<std::size_t>(length.AsInteger()));
  return object;
}

// Up to eight references in a row are followed, and a ninth throws, which also ends a reference to
// itself. Objects are read without their streams, so a reference to a stream yields its
// dictionary; the data needs Load.
Object PdfFile::Resolve(const Object& object) const {
  Object value = object;
  for (int step = 0; value.IsRef(); ++step) {
    if (step >= kMaxIndirection) Fail("ссылка ведет по цепочке ссылок");
    if (!Has(value.AsRef())) return Object();  // a reference to nothing is null
    value = LoadAt(value.AsRef(), entries_.at(value.AsRef().number).offset, false).value;
  }
  return value;
}

// An absent key and a reference to a missing object both come back as null, so callers test the
// type of the result once.
Object PdfFile::Get(const Dict& dict, std::string_view key) const {
  const Object* value = dict.Find(key);
  return value ? Resolve(*value) : Object();
}

std::vector<Ref> PdfFile::Pages() const {
  const Object catalog = Load(Root()).value;
  if (!catalog.IsDict()) Fail("каталог не является словарем");
  const Object* pages = catalog.AsDict().Find("Pages");
  if (!pages || !pages->IsRef()) Fail("в каталоге нет дерева страниц");
  std::vector<Ref> leaves;
  std::set<Ref> seen;
  // Depth first, in order: the stack holds the kids still to visit.
  std::vector<std::pair<Ref, int>> stack{{pages->AsRef(), 0}};
  while (!stack.empty()) {
    const auto [ref, depth] = stack.back();
    stack.pop_back();
    if (depth > Parser::kMaxDepth) Fail("дерево страниц глубже " + std::to_string(Parser::kMaxDepth));
    // A node reached twice is an error here, since a page listed twice would upset the order and
    // count of pages.
    if (!seen.insert(ref).second) Fail("дерево страниц ссылается само на себя");
    const Object node = Load(ref).value;
    if (!node.IsDict()) Fail("узел дерева страниц не является словарем");
    const Object kids = Get(node.AsDict(), "Kids");
    // A node without a Kids array counts as a page; its Type is not looked at.
    if (!kids.IsArray()) {
      leaves.push_back(ref);
      if (leaves.size() > kMaxPages) Fail("больше " + std::to_string(kMaxPages) + " страниц");
      continue;
    }
    const Array& list = kids.AsArray();
    // Reversed for the stack: kids P1, P2 are pushed as P2, P1, so P1 is visited first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (!it->IsRef()) Fail("страница дерева страниц задана не ссылкой");
      stack.emplace_back(it->AsRef(), depth + 1);
    }
  }
  return leaves;
}

std::string StreamData(const Indirect& object, std::size_t maxSize) {
  if (!object.stream || !object.value.IsDict()) Fail("объект " + std::to_string(object.ref.number) + " не поток");
  const Dict& dict = object.value.AsDict();
  const Object* filter = dict.Find("Filter");
  Object single = filter ? *filter : Object();
  // A list of one filter means the same as the bare name. A filter given by reference is not
  // followed and ends in the refusal below.
  if (single.IsArray() && single.AsArray().size() == 1) single = single.AsArray()[0];
  if (single.IsNull()) {
    if (object.stream->size() > maxSize) Fail("поток больше допустимого");
    return std::string(*object.stream);
  }
  if (!single.IsName("FlateDecode") || dict.Find("DecodeParms"))
    Fail("поток сжат способом, который программа не читает");
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Fail("не удается начать распаковку");
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(object.stream->data()));
  // zlib counts input in a uInt, which can be narrower than size_t, so the size is capped before
  // the cast.
  z.avail_in = static_cast<uInt>(std::min<std::size_t>(object.stream->size(), 0x7FFFFFFF));
  char buffer[65536];
  int status = Z_OK;
  // Each round yields at most 65536 bytes: 100000 bytes of output come as 65536 and then 34464.
  // Any status but Z_OK ends the loop.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = sizeof buffer - z.avail_out;
    // Tested before the append, so a small stream that expands enormously stops at the limit. Fail
    // throws, so the zlib state must be released first.
    if (out.size() + produced > maxSize) {
      inflateEnd(&z);
      Fail("распакованный поток больше допустимого");
    }
    out.append(buffer, produced);
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  // Input that stops short never reaches Z_STREAM_END, so cut-off data is reported as damaged and
  // not returned in part.
  if (status != Z_STREAM_END) Fail("сжатый поток поврежден");
  return out;
}

}  // namespace vx::pdf
