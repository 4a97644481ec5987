#include <QListWidget>
#include <gtest/gtest.h>

#include "grid/LabelListWindow.h"

namespace vx {
namespace {

QStringList Items(const QListWidget& list) {
  QStringList out;
  for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
  return out;
}

TEST(LabelListWindow, FillsItselfOnlyWhenItBecomesVisible) {
  ProgramState state;
  state.LabelBlockLines = {"Ярлык: склад 3", "Данные считаны: 05.03.2014 09:00"};
  TForm2 form(state);
  EXPECT_EQ(form.windowTitle(), "Ярлык");
  form.show();
  EXPECT_EQ(Items(*form.ListBox1),
            (QStringList{"Ярлык: склад 3", "Данные считаны: 05.03.2014 09:00"}));

  // Another file's label while the window stays open: the window keeps its lines.
  state.LabelBlockLines = {"Ярлык: холодильник"};
  form.show();
  EXPECT_EQ(form.ListBox1->count(), 2);

  form.close();
  form.show();
  EXPECT_EQ(Items(*form.ListBox1), QStringList{"Ярлык: холодильник"});

  // A file without a label line gives an empty list.
  form.close();
  state.LabelBlockLines.clear();
  form.show();
  EXPECT_EQ(form.ListBox1->count(), 0);
  form.close();
}

}  // namespace
}  // namespace vx
