// A file read line by line in pieces gives the lines of the whole file read
// at once, also across the pieces' edges, and only the beginnings of lines
// too long to be wanted or longer than any line may be.
#include <gtest/gtest.h>

#include <random>

#include "common/PieceLines.h"
#include "common/TextFile.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

// Each line as much of it as is kept (never more than kMaxLineBytes), and
// whether it was longer than any line may be.
using Lines = std::vector<std::pair<std::string, bool>>;

Lines WholeFileLines(const std::string& bytes, size_t keep, std::vector<size_t>* sizes = nullptr) {
  Lines lines;
  ForEachLine(bytes, [&](std::string_view line) {
    lines.emplace_back(line.substr(0, std::min(keep, kMaxLineBytes)), line.size() > kMaxLineBytes);
    if (sizes) sizes->push_back(line.size());
  });
  return lines;
}

// The lines as PieceLines hands them over from the file's pieces, with the
// length of each one it calls whole (SIZE_MAX for the others).
Lines LinesInPieces(const std::string& path, size_t keep, std::vector<size_t>& wholeSizes) {
  Lines lines;
  FilePieces pieces(path);
  PieceLines split(0);
  const auto line = [&](std::string_view text, bool whole) {
    lines.emplace_back(text.substr(0, std::min(keep, kMaxLineBytes)), split.TooLong());
    wholeSizes.push_back(whole ? text.size() : SIZE_MAX);
  };
  for (std::string_view piece; pieces.Next(piece);) split.Add(piece, line, [&](std::string_view) { return keep; });
  split.Finish(line);
  return lines;
}

TEST(PieceLines, GivesTheLinesOfTheWholeFile) {
  test::TempDir dir;
  // Lines of every length up to several pieces, CR LF and LF alone, CRs
  // that fall on a piece's edge, empty lines, and the file's last line with
  // and without its end.
  std::mt19937 random(7);
  std::string body;
  for (int i = 0; body.size() < 5'000'000; ++i) {
    const size_t length = i % 97 == 0 ? 1'500'000 + i : random() % 40;
    body += std::string(length, static_cast<char>('a' + i % 26));
    body += i % 3 ? "\r\n" : "\n";
  }
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"lines", body},
      {"byte-order mark, last line without its end", "\xEF\xBB\xBF" + body + "end"},
      {"CR alone at the end", body + "x\r"},
      {"empty", ""},
      {"one empty line", "\n"},
      {"a line a piece long", std::string(1 << 20, 'q') + "\r\nz"},
      {"lines of the longest length and one byte more", std::string(kMaxLineBytes, 'm') + "\r\n" +
                                                              std::string(kMaxLineBytes + 1, 'n') + "\n"},
  };
  for (const auto& file : files)
    for (size_t keep : {SIZE_MAX, size_t{32}}) {
      SCOPED_TRACE(std::string(file.name) + ", keep " + std::to_string(keep));
      const std::string path = dir.write("f.txt", file.bytes);
      std::vector<size_t> sizes, wholeSizes;
      const Lines whole = WholeFileLines(file.bytes, keep, &sizes);
      EXPECT_TRUE(LinesInPieces(path, keep, wholeSizes) == whole);
      // A line handed over as whole is all of its line.
      ASSERT_EQ(wholeSizes.size(), sizes.size());
      for (size_t i = 0; i < sizes.size(); ++i)
        if (wholeSizes[i] != SIZE_MAX) {
          EXPECT_EQ(wholeSizes[i], sizes[i]) << "line " << i + 1;
        }
    }
  EXPECT_THROW(FilePieces(dir.file("gone.txt")), FileError);
}

}  // namespace
}  // namespace vx
