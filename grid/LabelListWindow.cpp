#include "grid/LabelListWindow.h"

#include <QListWidget>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace vx {
namespace {

// Rows of a fixed height, as the list was laid out.
class FixedHeightItems : public QStyledItemDelegate {
 public:
  FixedHeightItems(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(height_);
    return s;
  }

 private:
  int height_;
};

}  // namespace

TForm2::TForm2(ProgramState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
  setWindowTitle(QStringLiteral("Ярлык"));
  setFixedSize(438, 290);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  ListBox1 = new QListWidget(this);
  ListBox1->setGeometry(8, 8, 422, 273);
  ListBox1->setUniformItemSizes(true);
  ListBox1->setItemDelegate(new FixedHeightItems(13, ListBox1));
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only a change from hidden to visible refills; a window restored from the
  // task bar keeps its lines.
  if (!event->spontaneous()) FormShow();
}

void TForm2::FormShow() {
  ListBox1->clear();
  for (const std::string& line : state_.LabelBlockLines)
    ListBox1->addItem(QString::fromStdString(line));
}

}  // namespace vx
