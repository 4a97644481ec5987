// The archive as a reader that streams it sees it: every entry's local
// header (and data descriptor, if any) says what the central directory says,
// in the same form, also where a size or an offset reaches the ZIP64
// switch-over exactly. The switch-over is lowered so that small archives
// reach it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "spreadsheet/EngineInternal.h"
#include "tests/spreadsheet/XlsxTestSupport.h"
#include "tests/support/TempDir.h"
#include "xlsx/Saving.h"
#include "zip/ParallelDeflate.h"
#include "zip/ZipReader.h"
#include "zip/ZipWriter.h"

using namespace vx::sheet;

namespace {

constexpr std::uint64_t kMarker = 0xFFFFFFFF;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::uint64_t Get(const std::string& b, std::uint64_t at, int bytes) {
  if (at + bytes > b.size()) {
    ADD_FAILURE() << "read past the archive's end at " << at;
    return 0;
  }
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The values of a ZIP64 extra field, in their fixed order, for the fields
// that hold the marker.
struct Zip64Values {
  bool found = false;
  std::vector<std::uint64_t> values;
};

Zip64Values Zip64Extra(const std::string& b, std::uint64_t at, std::uint64_t length) {
  Zip64Values z;
  for (std::uint64_t pos = at; pos + 4 <= at + length;) {
    const std::uint64_t id = Get(b, pos, 2), size = Get(b, pos + 2, 2);
    if (id == 1) {
      z.found = true;
      for (std::uint64_t v = 0; v + 8 <= size; v += 8) z.values.push_back(Get(b, pos + 4 + v, 8));
    }
    pos += 4 + size;
  }
  return z;
}

struct Contents {
  std::string bytes;
  std::uint64_t consumed = 0;  // stored bytes the data took
  bool ended = false;
};

Contents Unpack(const std::string& b, std::uint64_t at, std::uint64_t stored, int method) {
  Contents c;
  if (method == 0) {
    c.bytes = b.substr(at, stored);
    c.consumed = c.bytes.size();
    c.ended = c.consumed == stored;
    return c;
  }
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  const std::uint64_t available = std::min<std::uint64_t>(stored, b.size() - at);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + at));
  z.avail_in = static_cast<uInt>(available);
  char out[65536];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(out);
    z.avail_out = sizeof out;
    result = inflate(&z, Z_NO_FLUSH);
    c.bytes.append(out, sizeof out - z.avail_out);
  }
  c.consumed = available - z.avail_in;
  c.ended = result == Z_STREAM_END;
  inflateEnd(&z);
  return c;
}

// Walks the central directory and checks each entry's local header against
// it: the same name, method, flags, version, CRC and sizes, written in the
// same form (the ZIP64 one exactly where a value reaches `zip64From`), and
// data that inflate to that CRC and size. Returns the number of entries.
int ExpectLocalHeadersAgreeWithTheDirectory(const std::string& b, std::uint64_t zip64From) {
  const size_t eocd = b.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) {
    ADD_FAILURE() << "no end of central directory";
    return 0;
  }
  std::uint64_t count = Get(b, eocd + 10, 2), dirOffset = Get(b, eocd + 16, 4);
  if (eocd >= 20 && Get(b, eocd - 20, 4) == 0x07064b50) {
    const std::uint64_t end64 = Get(b, eocd - 20 + 8, 8);
    EXPECT_EQ(Get(b, end64, 4), 0x06064b50u);
    count = Get(b, end64 + 32, 8);
    dirOffset = Get(b, end64 + 48, 8);
  } else {
    EXPECT_LT(dirOffset, zip64From) << "the directory's offset needs the ZIP64 end record";
  }
  std::uint64_t pos = dirOffset;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (Get(b, pos, 4) != 0x02014b50) {
      ADD_FAILURE() << "central record " << i << " missing";
      return static_cast<int>(i);
    }
    const std::uint64_t nameLength = Get(b, pos + 28, 2), extraLength = Get(b, pos + 30, 2);
    const std::string name = b.substr(pos + 46, nameLength);
    SCOPED_TRACE(name);
    const std::uint64_t version = Get(b, pos + 6, 2), flags = Get(b, pos + 8, 2), method = Get(b, pos + 10, 2);
    const std::uint64_t crc = Get(b, pos + 16, 4);
    std::uint64_t compressed = Get(b, pos + 20, 4), size = Get(b, pos + 24, 4), offset = Get(b, pos + 42, 4);
    const bool centralZip64Sizes = size == kMarker;
    EXPECT_EQ(compressed == kMarker, centralZip64Sizes) << "both sizes or neither in the ZIP64 field";
    const bool zip64Offset = offset == kMarker;
    const Zip64Values extra = Zip64Extra(b, pos + 46 + nameLength, extraLength);
    size_t next = 0;
    const auto take = [&](std::uint64_t& field) {
      if (field != kMarker) return;
      if (next < extra.values.size()) field = extra.values[next++];
      else ADD_FAILURE() << "marker without its ZIP64 value";
    };
    take(size);
    take(compressed);
    take(offset);
    // The ZIP64 form exactly where the classic field cannot hold the value.
    EXPECT_EQ(zip64Offset, offset >= zip64From) << "offset " << offset;
    if (size >= zip64From || compressed >= zip64From) {
      EXPECT_TRUE(centralZip64Sizes) << "size " << size;
    }
    if (centralZip64Sizes || zip64Offset) {
      EXPECT_GE(version, 45u);
    }

    // The local header.
    EXPECT_EQ(Get(b, offset, 4), 0x04034b50u) << "no local header at " << offset;
    const std::uint64_t localNameLength = Get(b, offset + 26, 2), localExtraLength = Get(b, offset + 28, 2);
    EXPECT_EQ(b.substr(offset + 30, localNameLength), name);
    EXPECT_EQ(Get(b, offset + 4, 2), version) << "version needed";
    EXPECT_EQ(Get(b, offset + 6, 2), flags);
    EXPECT_EQ(Get(b, offset + 8, 2), method);
    std::uint64_t localCompressed = Get(b, offset + 18, 4), localSize = Get(b, offset + 22, 4);
    const bool localZip64Sizes = localSize == kMarker;
    EXPECT_EQ(localZip64Sizes, centralZip64Sizes) << "the local header's form";
    EXPECT_EQ(localCompressed == kMarker, localZip64Sizes);
    if (localZip64Sizes) {
      const Zip64Values local = Zip64Extra(b, offset + 30 + localNameLength, localExtraLength);
      EXPECT_EQ(local.values.size(), 2u) << "a local ZIP64 field holds both sizes";
      if (local.values.size() >= 2) {
        localSize = local.values[0];
        localCompressed = local.values[1];
      }
    }
    const std::uint64_t data = offset + 30 + localNameLength + localExtraLength;
    if (flags & 8) {
      std::uint64_t d = data + compressed;
      if (Get(b, d, 4) == 0x08074b50) d += 4;
      const int width = localZip64Sizes ? 8 : 4;
      EXPECT_EQ(Get(b, d, 4), crc) << "data descriptor's CRC";
      EXPECT_EQ(Get(b, d + 4, width), compressed) << "data descriptor's compressed size";
      EXPECT_EQ(Get(b, d + 4 + width, width), size) << "data descriptor's size";
    } else {
      EXPECT_EQ(Get(b, offset + 14, 4), crc) << "local CRC";
      EXPECT_EQ(localCompressed, compressed) << "local compressed size";
      EXPECT_EQ(localSize, size) << "local size";
    }
    const Contents contents = Unpack(b, data, compressed, static_cast<int>(method));
    EXPECT_TRUE(contents.ended);
    EXPECT_EQ(contents.consumed, compressed);
    EXPECT_EQ(contents.bytes.size(), size);
    EXPECT_EQ(crc32_z(0, reinterpret_cast<const Bytef*>(contents.bytes.data()), contents.bytes.size()), crc);
    pos += 46 + nameLength + extraLength + Get(b, pos + 32, 2);
  }
  return static_cast<int>(count);
}

constexpr std::uint64_t kSwitch = 1000;  // the lowered ZIP64 switch-over

// Bytes that deflate hardly shrinks, so that stored and compressed sizes
// stay close to the contents' size.
std::string Noise(std::uint64_t size, unsigned seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

enum class Kind { Copied, Deflated, Streamed };

struct EdgeCase {
  const char* what;
  Kind kind;
  std::uint64_t start;  // offset of the entry's local header
  std::uint64_t size;   // of its contents
  std::uint64_t bound;  // streamed: the size bound its header is written from
};

ZipEntryInfo Named(const std::string& name) {
  ZipEntryInfo e;
  e.name = name;
  e.time = 0x6000;
  e.date = 0x5865;
  return e;
}

// An archive of a stored entry that pads to the case's start, the case's
// entry, and one more entry after it.
std::string WriteEdgeArchive(const vx::test::TempDir& dir, const EdgeCase& c) {
  const std::string path = dir.file("edge.zip");
  ZipWriter zip(path, kSwitch);
  ZipEntryInfo pad = Named("pad");
  const std::uint64_t padHeader = 30 + pad.name.size();
  const std::string padding = Noise(c.start - padHeader, 1);
  pad.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(padding.data()), padding.size()));
  pad.size = pad.compressedSize = padding.size();
  zip.BeginCopiedEntry(pad);
  zip.Write(padding.data(), padding.size());

  switch (c.kind) {
    case Kind::Copied: {
      const std::string contents = Noise(c.size, 2);
      ZipEntryInfo e = Named("entry.bin");
      e.crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(contents.data()), contents.size()));
      e.size = e.compressedSize = contents.size();
      zip.BeginCopiedEntry(e);
      zip.Write(contents.data(), contents.size());
      break;
    }
    case Kind::Deflated:
      zip.AddDeflatedEntry(Named("entry.xml"), Noise(c.size, 3));
      break;
    case Kind::Streamed: {
      // Text that deflates well: its stored size stays within any bound.
      std::string contents;
      while (contents.size() < c.size) contents += "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
      contents.resize(c.size);
      zip.BeginStreamedEntry(Named("entry.xml"), c.bound);
      const DeflatedStream stream = ParallelDeflate::Run(
          1, [&](size_t, size_t) -> ParallelDeflate::PieceMaker { return [&](std::string& piece) { piece = contents; }; },
          [&](const char* data, size_t size) { zip.Write(data, size); });
      zip.EndStreamedEntry(stream.crc, stream.compressedSize, stream.size);
      break;
    }
  }
  zip.AddDeflatedEntry(Named("after.xml"), "<after/>");
  zip.Close();
  return Slurp(path);
}

}  // namespace

TEST(ZipWriter, LocalHeadersAgreeWithTheDirectoryAroundTheZip64SwitchOver) {
  const EdgeCase cases[] = {
      {"copied, starts below", Kind::Copied, kSwitch - 1, 10, 0},
      {"copied, starts at", Kind::Copied, kSwitch, 10, 0},
      {"copied, starts above", Kind::Copied, kSwitch + 1, 10, 0},
      {"deflated, starts below", Kind::Deflated, kSwitch - 1, 10, 0},
      {"deflated, starts at", Kind::Deflated, kSwitch, 10, 0},
      {"deflated, starts above", Kind::Deflated, kSwitch + 1, 10, 0},
      {"streamed, starts below", Kind::Streamed, kSwitch - 1, 10, 100},
      {"streamed, starts at", Kind::Streamed, kSwitch, 10, 100},
      {"streamed, starts above", Kind::Streamed, kSwitch + 1, 10, 100},
      {"copied, size below", Kind::Copied, 100, kSwitch - 1, 0},
      {"copied, size at", Kind::Copied, 100, kSwitch, 0},
      {"copied, size above", Kind::Copied, 100, kSwitch + 1, 0},
      {"deflated, size at", Kind::Deflated, 100, kSwitch, 0},
      {"streamed, size below, bound below", Kind::Streamed, 100, kSwitch - 1, kSwitch - 1},
      {"streamed, size below, bound at", Kind::Streamed, 100, kSwitch - 1, kSwitch},
      {"streamed, size at", Kind::Streamed, 100, kSwitch, kSwitch},
      {"streamed, size above", Kind::Streamed, 100, kSwitch + 1, kSwitch + 1},
      // The size bound far above the size the entry turns out to have, as
      // for a large data sheet whose cells are shorter than their bound.
      {"streamed, bound far above its size", Kind::Streamed, 100, 10, 50 * kSwitch},
  };
  vx::test::TempDir dir;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = WriteEdgeArchive(dir, c);
    EXPECT_EQ(ExpectLocalHeadersAgreeWithTheDirectory(zip, kSwitch), 3);
    EXPECT_NE(vx::test::RunCommand("unzip -tq " + vx::test::ShellQuote(dir.file("edge.zip"))).find("No errors"),
              std::string::npos);
  }
}

// A whole workbook saved with the switch-over just below, at and just above
// the data sheet's offset and sizes: its streamed part has a size bound far
// above its real size, the case of tens of millions of short cells.
TEST(ZipWriter, AWorkbookAgreesWithItselfAroundTheZip64SwitchOver) {
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();
  Worksheet& data = wb.Sheets(2);
  for (int row = 1; row <= 2000; ++row) {
    data.Cells(row, 1).SetValue2(41703.375 + row / 1440.0);
    data.Cells(row, 2).SetValue2(row % 7 - 3.25);
  }
  const std::string plain = dir.file("plain.xlsx");
  SaveWorkbookFile(wb, plain);
  std::vector<std::uint64_t> edges;
  {
    ZipReader reader(plain);
    for (const ZipEntryInfo& e : reader.Entries())
      if (e.name == "xl/worksheets/sheet2.xml") edges = {e.localOffset, e.compressedSize, e.size};
  }
  ASSERT_EQ(edges.size(), 3u);
  for (const std::uint64_t edge : edges)
    for (const std::uint64_t zip64From : {edge - 1, edge, edge + 1}) {
      SCOPED_TRACE("switch-over at " + std::to_string(zip64From));
      SaveOptions options;
      options.zip64From = zip64From;
      const std::string path = dir.file("edge.xlsx");
      SaveWorkbookFile(wb, path, options);
      EXPECT_GT(ExpectLocalHeadersAgreeWithTheDirectory(Slurp(path), zip64From), 5);
      EXPECT_EQ(ReadZipEntry(path, "xl/worksheets/sheet2.xml"), ReadZipEntry(plain, "xl/worksheets/sheet2.xml"));
    }
}
