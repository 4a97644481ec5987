/*
 * Checks how dropped data becomes local paths and how those paths are shared out among the kinds
 * of file a window opens. DroppedFiles is tested alone on mime data; the FileDrop tests pass plain
 * paths, so they need no drag event. An Opened recorder stands in for the real openers and logs
 * each call with its kind, which lets a test check grouping and order together.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "state/FileDrop.h"

namespace vx {
namespace {

using Paths = std::vector<std::string>;

TEST(DroppedFiles, LocalFilesAmongTheUrlsInTheirOrder) {
  QMimeData mime;
  // The space and the percent sign must come back as typed, not as %20 and %25.
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/Склад 1.txt")),
                QUrl(QStringLiteral("https://example.org/b.txt")),
                QUrl::fromLocalFile(QStringLiteral("/data/a b%.txt"))});
  EXPECT_EQ(DroppedFiles(&mime), (Paths{"/data/Склад 1.txt", "/data/a b%.txt"}));

  QMimeData text;
  text.setText(QStringLiteral("/data/a.txt"));
  EXPECT_TRUE(DroppedFiles(&text).empty());
  EXPECT_TRUE(DroppedFiles(nullptr).empty());
}

// The kinds' calls, one line per call.
struct Opened {
  std::vector<std::pair<std::string, Paths>> calls;
  std::function<void(const Paths&)> As(const std::string& kind) {
    // The callback holds a pointer to this recorder, so the recorder must outlive the FileDrop and
    // stay in place.
    return [this, kind](const Paths& paths) { calls.push_back({kind, paths}); };
  }
};

bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(FileDrop, LoggerFilesTakeEveryFileAndLoadThemInOneGo) {
  Opened opened;
  const FileDrop drop({LoggerFilesDrop(opened.As("logger"))});
  EXPECT_FALSE(drop.Takes({}));
  EXPECT_TRUE(drop.Takes({"/data/readme.pdf"}));  // the device test decides later

  drop.Open({"/data/b.txt", "/data/a.txt", "/data/other"});
  ASSERT_EQ(opened.calls.size(), 1u);
  EXPECT_EQ(opened.calls[0].second, (Paths{"/data/b.txt", "/data/a.txt", "/data/other"}));

  opened.calls.clear();
  drop.Open({});
  EXPECT_TRUE(opened.calls.empty());
}

TEST(FileDrop, AKindOfItsOwnTakesItsFilesBeforeTheLoggerFiles) {
  Opened opened;
  const DropKind setups{[](const std::string& path) { return EndsWith(path, ".vxsetup"); },
                        opened.As("setup")};
  const FileDrop drop({setups, LoggerFilesDrop(opened.As("logger"))});

  drop.Open({"/d/a.txt", "/d/x.vxsetup", "/d/b.txt", "/d/y.vxsetup"});
  ASSERT_EQ(opened.calls.size(), 2u);
  // Four alternating paths give two calls, in the order of the kinds, each keeping its files'
  // order.
  EXPECT_EQ(opened.calls[0], (std::pair<std::string, Paths>{"setup", {"/d/x.vxsetup", "/d/y.vxsetup"}}));
  EXPECT_EQ(opened.calls[1], (std::pair<std::string, Paths>{"logger", {"/d/a.txt", "/d/b.txt"}}));

  opened.calls.clear();
  drop.Open({"/d/x.vxsetup"});
  // The logger kind, left with no files, is not called at all.
  ASSERT_EQ(opened.calls.size(), 1u);
  EXPECT_EQ(opened.calls[0].first, "setup");

  // A window that opens only its own kind refuses other files.
  const FileDrop setupsOnly({setups});
  EXPECT_FALSE(setupsOnly.Takes({"/d/a.txt"}));
  // One file of a known kind is enough for the whole drop to be taken.
  EXPECT_TRUE(setupsOnly.Takes({"/d/a.txt", "/d/x.vxsetup"}));
}

}  // namespace
}  // namespace vx
