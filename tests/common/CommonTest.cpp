/*
 * Holds text, date and number conversions, file reading and a parallel loop to fixed results, each
 * test standing alone. Bad input must come back as false from the Try forms or as an exception
 * from the throwing ones. File reading runs on real files, links and a pipe in a temporary folder,
 * while the loop is judged by counters its threads share, read once it has returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "common/Convert.h"
#include "common/DateTime.h"
#include "common/OnAllCores.h"
#include "common/TextFile.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

// A date is a count of days from 30.12.1899 with the time as a fraction of a day: 05.03.2014 is
// day 41703 and 09:00 adds 9 / 24 = 0.375. The day comes first with either separator, so
// 12/03/2014 is 12 March, seven days later, 41710.
TEST(DateTime, DayFirstTextsReadAsTheDateSystemCountsDays) {
  struct Case {
    const char* text;
    char sep;
    double expected;
  } cases[] = {
      {"30.12.1899", '.', 0.0},
      {"31/12/2013 00:00", '/', 41639.0},
      {"05.03.2014 09:00", '.', 41703.375},
      {"5.3.2014 9:00", '.', 41703.375},
      {"12/03/2014 17:30", '/', 41710.0 + 17.5 / 24},
      {"29.02.2016", '.', 42429.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToDateTime(c.text, c.sep), c.expected) << c.text;
}

TEST(DateTime, InvalidTextsAreRefusedNamingTheText) {
  // 31.02 has the form of a date but names no such day, and 12.13 would pass only if the month
  // were read first. 01/01/2014 fails on its separator, since the call names none and the default
  // is not a slash. An hour without minutes is refused too.
  for (const char* bad : {"", "abc", "31.02.2014", "12.13.2014", "01.01.2014 24:00",
                          "01.01.2014 10:60", "01/01/2014", "1.1.2014 10", "01.01.20145"}) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;
  }
  try {
    StrToDateTime("x1");
    FAIL();
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("\"x1\""), std::string::npos);
  }
}

TEST(DateTime, DecodeAndFormatRoundTrip) {
  // Day 2 and month 1 differ, so a swap of the two would show. 01:30 is 1.5 / 24 = 0.0625 of a
  // day, which a double holds exactly.
  const TDateTime t = StrToDateTime("02.01.2014 01:30");
  const DateParts p = DecodeDateTime(t);
  EXPECT_EQ(p.year, 2014);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 2);
  EXPECT_EQ(p.hour, 1);
  EXPECT_EQ(p.minute, 30);
  EXPECT_EQ(FormatDate(t), "02.01.2014");
  EXPECT_EQ(FormatDate(t, '/'), "02/01/2014");
}

TEST(Convert, NumbersUseTheDecimalComma) {
  EXPECT_DOUBLE_EQ(StrToFloat("-5,5"), -5.5);
  EXPECT_DOUBLE_EQ(StrToFloat(" 30 "), 30.0);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5E2"), 150.0);
  double v;
  EXPECT_FALSE(TryStrToFloat("-5.5", v));
  EXPECT_FALSE(TryStrToFloat("", v));
  EXPECT_FALSE(TryStrToFloat("abc", v));
  EXPECT_EQ(StrToInt(" 12 "), 12);
  EXPECT_THROW(StrToInt("abc"), ConversionError);
  EXPECT_THROW(StrToInt("1,5"), ConversionError);
  EXPECT_EQ(FloatToStr(-5.5), "-5,5");
  EXPECT_EQ(FloatToStr(30.0), "30");
  EXPECT_EQ(FloatToStr(0.1), "0,1");
}

TEST(TextFile, ReadsWindows1251AndUtf8WithEitherLineEnd) {
  test::TempDir dir;
  const std::string cp = dir.write("cp.txt", test::Cp1251Lines({"Ярлык", "Камера 2", ""}));
  const std::string u8 = dir.write("u8.txt", "Ярлык\nКамера 2\n");
  const std::vector<std::string> expected = {"Ярлык", "Камера 2"};
  auto a = ReadTextLines(cp);
  // Only the first two lines are compared here, whereas the UTF-8 file must give exactly two: its
  // closing newline starts no third, empty line.
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a[0], expected[0]);
  EXPECT_EQ(a[1], expected[1]);
  EXPECT_EQ(ReadTextLines(u8), expected);
  const auto encoded = Utf8ToCp1251("Ёё№°");
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(*encoded, "\xA8\xB8\xB9\xB0");
  // A character the code page lacks gives no result at all, not a substitute.
  EXPECT_FALSE(Utf8ToCp1251("日本").has_value());
  EXPECT_THROW(ReadTextLines(dir.file("missing.txt")), FileError);
  EXPECT_THROW(ReadTextLines(dir.path()), FileError);
}

// "Ё" and "ё" lie outside the code page's block of the other Cyrillic
// letters (0xA8 and 0xB8), so a decoder that maps that block alone misses them.
TEST(TextFile, DecodesYoFromWindows1251) {
  EXPECT_EQ(Cp1251ToUtf8("\xA8"), "Ё");
  EXPECT_EQ(Cp1251ToUtf8("\xB8"), "ё");
  EXPECT_EQ(Cp1251ToUtf8("\xC5\xEB\xEA\xE0 \xA8\xEB\xEA\xE0 \xB8\xEB\xEA\xE0"), "Елка Ёлка ёлка");
  // No encoding is named: A8 and B8 cannot begin a UTF-8 sequence, so the bytes must be taken as
  // Windows-1251.
  EXPECT_EQ(DecodeText("\xA8\xB8"), "Ёё");
  test::TempDir dir;
  EXPECT_EQ(ReadTextLines(dir.write("yo.txt", "\xD1\xF7\xB8\xF2\r\n\xA8\xEC\xEA\xEE\xF1\xF2\xFC\r\n")),
            (std::vector<std::string>{"Счёт", "Ёмкость"}));
}

// The system's reasons a user meets with files are given in the program's
// language, never as the system's English; one the table does not know is
// named by its number.
TEST(TextFile, SystemErrorsAreSaidInRussian) {
  const struct {
    int error;
    const char* text;
  } known[] = {
      {ENOENT, "Не удается найти указанный файл"}, {EACCES, "Отказано в доступе"},
      {ELOOP, "Слишком много уровней символических ссылок"}, {ENOSPC, "Недостаточно места на диске"},
      {EISDIR, "Указанный путь является каталогом"}, {ENOTDIR, "Неверно задан путь"},
      {EROFS, "Диск доступен только для чтения"}, {EMFILE, "Открыто слишком много файлов"},
      {ENAMETOOLONG, "Слишком длинное имя файла"}, {EFBIG, "Файл больше, чем допускает файловая система"},
      {EIO, "Ошибка ввода-вывода"}, {EEXIST, "Файл уже существует"}, {EBUSY, "Устройство или ресурс занято"},
      {EDQUOT, "Превышена дисковая квота"}, {ENXIO, "Устройство не найдено"},
      {EBADF, "Неверный дескриптор файла"},
  };
  for (const auto& k : known) EXPECT_EQ(MakeFileError("Не удается открыть файл", "f", k.error).what(),
                                        std::string("Не удается открыть файл \"f\". ") + k.text);
  EXPECT_EQ(SystemErrorText(4095), "Системная ошибка 4095");
  test::TempDir dir;
  ::symlink("loop-b", dir.file("loop-a").c_str());
  ::symlink("loop-a", dir.file("loop-b").c_str());
  try {
    ReadFileBytes(dir.file("loop-a"));
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with("Слишком много уровней символических ссылок")) << e.what();
  }
}

TEST(TextFile, APipeIsRefusedInsteadOfWaitedOn) {
  test::TempDir dir;
  const std::string pipe = dir.file("logger.txt");
  // Nobody opens the writing end, so a plain blocking open for reading would hang the test here.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  try {
    ReadFileBytes(pipe);
    ADD_FAILURE() << "a pipe was read";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("не является обычным файлом"), std::string::npos) << e.what();
  }
}

// A failure of the work on another core would end the program there; it
// comes out on the calling thread, once every thread has stopped, and the
// work not yet started is left undone.
TEST(OnAllCores, AFailureOnAnyThreadReachesTheCallerAfterEveryThreadEnds) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no other thread to fail on";
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> running{0}, started{0};
  try {
    OnAllCores(400, [&](std::size_t) {
      ++running;
      ++started;
      // The pause gives other threads time to take an item before the caller has gone through all
      // 400; without it the caller might do them alone and nothing would fail.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const bool fail = std::this_thread::get_id() != caller;
      // Counted down before the throw, so that a failed item does not look like one still running.
      --running;
      if (fail) throw std::runtime_error("сбой на другом ядре");
    });
    ADD_FAILURE() << "no failure came out";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "сбой на другом ядре");
  }
  EXPECT_EQ(running, 0);
  EXPECT_LT(started, 400);

  std::vector<int> done(1000, 0);
  OnAllCores(done.size(), [&](std::size_t i) { ++done[i]; });
  // An index handed out twice leaves 2 and one missed leaves 0, so 1000 ones mean each ran once.
  EXPECT_EQ(std::count(done.begin(), done.end(), 1), 1000);
}

}  // namespace
}  // namespace vx
