/*
 * Supplies small logger tables, each returned with the layout to read it by and the readings
 * expected from it. The bytes, the layout and the readings describe one table three times, so a
 * change to one has to be carried into the others. Layout columns count from 1, and `skip` counts
 * the lines before the caption row, not that row itself.
 */
#include "tests/support/TableFixtures.h"

#include <QString>

#include "tests/support/TempDir.h"

namespace vx::test {

// QString holds UTF-16 units, each written low byte first: "A" becomes 41 00. A character beyond
// U+FFFF comes out as its two surrogates.
std::string Utf16LeWithBom(const std::string& utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::string bytes = "\xFF\xFE";
  for (const QChar c : text) bytes += {static_cast<char>(c.unicode() & 0xFF), static_cast<char>(c.unicode() >> 8)};
  return bytes;
}

TableFixture SemicolonTable() {
  // The empty last item adds a blank line at the end of the file, which holds no reading.
  return {"fridge.csv",
          Cp1251Lines({"Регистратор ТХ-5", "Серийный номер;1234", "Холодильник 2", "Дата и время;Температура, °C;Батарея",
                       "05.03.2024 09:00:00;4,5;3,1", "05.03.2024 09:15:00;-0,25;3,1", "05.03.2024 09:30:30;5,75;3,0",
                       ""}),
          "encoding=cp1251,delimiter=;,skip=3,time=1,dates=dd.mm.yyyy,decimal=comma,temp=2,unit=C",
          {{"05.03.2024 09:00:00", 4.5}, {"05.03.2024 09:15:00", -0.25}, {"05.03.2024 09:30:30", 5.75}}};
}

TableFixture IsoCommaTable() {
  return {"van.csv",
          "Timestamp,Temperature (°C),Humidity (%RH)\n"
          "2024-03-05T09:00:00,21.5,45.0\n"
          "2024-03-05T09:10:30,21.75,46.5\n"
          "2024-03-06T00:00:00,-3.5,47\n",
          "delimiter=comma,skip=0,time=1,dates=yyyy-mm-dd,decimal=point,temp=2,unit=C,humidity=3",
          {{"05.03.2024 09:00:00", 21.5}, {"05.03.2024 09:10:30", 21.75}, {"06.03.2024 00:00:00", -3.5}}};
}

// Expected values are converted: (41 - 32) * 5 / 9 = 5 and (-4 - 32) * 5 / 9 = -20. 1:30 PM
// becomes 13:30 and 12:00 AM becomes 00:00. The 13 in the last date fits only as a day.
TableFixture FahrenheitTabTable() {
  return {"freezer.txt",
          "Date Time\tTemp °F\r\n"
          "03/05/2024 9:00:00 AM\t41.0\r\n"
          "03/05/2024 1:30:00 PM\t32\r\n"
          "03/13/2024 12:00:00 AM\t-4\r\n",
          "delimiter=tab,skip=0,time=1,dates=mm/dd/yyyy,decimal=point,temp=2,unit=F",
          {{"05.03.2024 09:00:00", 5}, {"05.03.2024 13:30:00", 0}, {"13.03.2024 00:00:00", -20}}};
}

TableFixture Utf16Table() {
  // The readings are kept from SemicolonTable, so the text below must hold the same values.
  TableFixture table = SemicolonTable();
  table.name = "fridge-utf16.csv";
  table.bytes = Utf16LeWithBom(
      "Регистратор ТХ-5\r\nСерийный номер;1234\r\nХолодильник 2\r\nДата и время;Температура, °C;Батарея\r\n"
      "05.03.2024 09:00:00;4,5;3,1\r\n05.03.2024 09:15:00;-0,25;3,1\r\n05.03.2024 09:30:30;5,75;3,0\r\n");
  table.layout = "encoding=utf-16,delimiter=;,skip=3,time=1,dates=dd.mm.yyyy,decimal=comma,temp=2,unit=C";
  return table;
}

TableFixture DateAndTimeApartTable() {
  return {"room.csv",
          "Date;Time;T1\n05.03.2024;09:00;4,0\n05.03.2024;09:05;4,5\n06.03.2024;00:00;3\n",
          "delimiter=;,skip=0,time=1+2,dates=dd.mm.yyyy,decimal=comma,temp=3,unit=C",
          {{"05.03.2024 09:00:00", 4}, {"05.03.2024 09:05:00", 4.5}, {"06.03.2024 00:00:00", 3}}};
}

// Both dates also read month first, as 2 January and 3 February; the layout settles them as 1
// February and 2 March.
TableFixture UndecidableTable() {
  return {"cellar.csv", "Date,Temp\n01/02/2024 10:00,5.0\n02/03/2024 10:00,6.0\n",
          "delimiter=comma,skip=0,time=1,dates=dd/mm/yyyy,decimal=point,temp=2,unit=C",
          {{"01.02.2024 10:00:00", 5}, {"02.03.2024 10:00:00", 6}}};
}

// The 70000-character line exceeds 65536 bytes, and the good line after it checks that reading
// goes on. Three of the six lines under the captions give readings.
TableFixture BadLinesTable() {
  return {"shelf.csv",
          "Дата;Температура\n05.03.2024 09:00;4,5\n05.03.2024 09:15;ошибка\nне дата;5\n05.03.2024 09:45;6,5\n" +
              std::string(70000, 'x') + "\n05.03.2024 10:00;7\n",
          "delimiter=;,skip=0,time=1,dates=dd.mm.yyyy,decimal=comma,temp=2,unit=C",
          {{"05.03.2024 09:00:00", 4.5}, {"05.03.2024 09:45:00", 6.5}, {"05.03.2024 10:00:00", 7}}};
}

}  // namespace vx::test
