#pragma once
// The About box "О программе": program name, description and version, the
// maker, and the maker's web address and e-mail as links.
#include <QDialog>

#include "state/ProgramState.h"

class QLabel;
class QPushButton;

namespace vx {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  // The box neither reads nor changes the program state; it takes it as the
  // other windows do.
  explicit TForm5(ProgramState& state, QWidget* parent = nullptr);

  QLabel *Label1, *Image1, *Label2, *Label3, *Label4, *Label5, *Label6;
  QPushButton* Button1;

  void Label5Click();
  void Label6Click();
  void Button1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vx
