#pragma once
// The marker dialog "Маркер": kind, outline and fill colour and size of the
// marker of one chart series, the row MarkerRow of the file grid.
#include <QDialog>
#include <array>

#include "state/ProgramState.h"

class QButtonGroup;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace vx {

// The marker sizes a chart takes.
constexpr int kMinMarkerSize = 2;
constexpr int kMaxMarkerSize = 72;
inline constexpr const char* kMarkerSizeOutOfRange = "Размер маркера должен быть от 2 до 72.";

class TForm3 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm3(ProgramState& state, QWidget* parent = nullptr);

  QGroupBox* GroupBox1;
  // The pictures of kinds 1..9, top to bottom.
  QLabel *Image10, *Image11, *Image12, *Image17, *Image14, *Image15, *Image16, *Image13,
      *Image18;
  QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4, *RadioButton5,
      *RadioButton6, *RadioButton7, *RadioButton8, *RadioButton9, *RadioButton10;
  QLabel *Label1, *Label2, *Label3;
  QLineEdit *Edit1, *Edit2, *Edit3;
  QPushButton *Button1, *Button2;

  // Handlers.
  void FormActivate();
  void Button1Click();
  void Button2Click();
  void Edit1Click();
  void Edit2Click();
  void Edit1Change();
  void Edit2Change();
  // Stores kind and size; false when the size text cannot be read (the
  // error has been shown and the dialog must stay open).
  bool FormClose();

  // The kind of the checked radio button: 0 for "без маркера", else 1..9.
  int CheckedKind() const;
  // The colour a swatch shows.
  static TColor SwatchColor(const QLineEdit& swatch);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 public slots:
  void reject() override;

 private:
  // One colour swatch with its own colour dialog memory and its state table.
  struct Swatch {
    QLineEdit* edit = nullptr;
    std::array<TColor, kStyleTableSize + 1> ProgramState::*table = nullptr;
    TColor lastChosen = 0;  // what its colour dialog opens with
  };

  void ApplyMarkerChoice();
  void ChooseSwatchColor(Swatch& swatch);
  static void KeepSwatchEmpty(QLineEdit& swatch);
  void SetStyleFieldsVisible(bool visible);
  void ShowStoredStyle();
  bool RowValid() const;
  QRadioButton* KindButton(int kind) const;

  ProgramState& state_;
  QButtonGroup* kinds_;
  Swatch fore_;
  Swatch back_;
};

}  // namespace vx
