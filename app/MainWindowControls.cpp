// The main window's controls at their places, made and connected: the
// captions, fields and buttons, the check boxes, the six range selectors
// with the day list of the two date selectors.
#include "app/MainWindow.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>

#include "about/AboutBox.h"
#include "grid/SeriesLimitsDialog.h"
#include "app/ButtonKeys.h"
#include "report/ReportAside.h"
#include "state/DialogLayer.h"
#include "state/Loader.h"
#include "state/RangeTicks.h"
#include "state/SettingsFile.h"
#include "grid/FileGrid.h"
#include "grid/IdentifierDialog.h"
#include "grid/LabelListWindow.h"
#include "grid/MarkerDialog.h"
#include "preview/PreviewWindow.h"
#include "settings/ChartSettingsDialog.h"
#include "setup/SetupRangeDialog.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The window's own font: a plain sans face at 11 pixels.
QFont WindowFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                    QStringLiteral("DejaVu Sans")});
  font.setPixelSize(11);
  return font;
}

// Captions, the "..." button and the PDF box: bold serif at 13 pixels.
QFont CaptionFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                    QStringLiteral("DejaVu Serif")});
  font.setPixelSize(13);
  font.setBold(true);
  return font;
}

// A caption that ends before the control beside it (at x = `roomEnd`): the
// serif face here runs a few pixels wider than the one the layout was made
// for, so a caption that would run under its field is set a little tighter.
QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int roomEnd) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  QFont font = CaptionFont();
  const QString caption = label->text();
  const int room = roomEnd - left - 2;
  const int excess = QFontMetrics(font).horizontalAdvance(caption) - room;
  if (excess > 0 && caption.size() > 1)
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          -static_cast<qreal>(excess) / (caption.size() - 1) - 0.05);
  label->setFont(font);
  label->adjustSize();
  label->move(left, top);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, int left, int top, int width, int height) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(left, top, width, height);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* text, int left, int top, int width,
                        int height) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

QComboBox* MakeSelector(QWidget* parent, int left, int top, int width, int height) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  combo->setGeometry(left, top, width, height);
  combo->hide();
  return combo;
}

}  // namespace

// The day list of the two date selectors, its texts made as they are shown:
// a range of many years costs no memory and no time to fill.
class DateListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  void SetSpan(const DaySpan& span) {
    beginResetModel();
    span_ = span;
    endResetModel();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : span_.count;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= span_.count ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
      return {};
    return Q(DateItem(span_, index.row()));
  }

 private:
  DaySpan span_;
};

// The six combo boxes and the grid, as the range steps drive them.
class TForm1::RangeSelectorControls final : public RangeControls {
 public:
  explicit RangeSelectorControls(TForm1& form) : form_(form) {}

  void FillLists(const DaySpan& days, const std::vector<std::string>& hours,
                 const std::vector<std::string>& minutes) override {
    form_.dateList_->SetSpan(days);
    FillList({form_.ComboBox3, form_.ComboBox5}, hours);
    FillList({form_.ComboBox4, form_.ComboBox6}, minutes);
  }

  void WriteSelector(RangeSelector selector, const std::string& text, int item) override {
    QComboBox* combo = form_.Selector(selector);
    combo->setCurrentIndex(item);
    combo->setEditText(Q(text));
  }

  void ShowSelectors(bool shown) override {
    for (QComboBox* combo : form_.RangeSelectors()) combo->setVisible(shown);
  }

  void RepaintGrid(int times) override { form_.StringGrid1->RepaintGrid(times); }

 private:
  static void FillList(std::initializer_list<QComboBox*> combos,
                       const std::vector<std::string>& items) {
    QStringList texts;
    for (const std::string& item : items) texts << Q(item);
    for (QComboBox* combo : combos) {
      combo->clear();
      combo->addItems(texts);
    }
  }

  TForm1& form_;
};

TForm1::TForm1(ProgramState& state, const std::string& programDir, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      RunReportFn([](const ReportRequest& request, const ReportProgress& progress) {
        return RunReportAside(request, progress);
      }),
      state_(state),
      programDir_(programDir.empty() ? S(QCoreApplication::applicationDirPath()) : programDir),
      rangeControls_(std::make_unique<RangeSelectorControls>(*this)),
      range_(*rangeControls_),
      drop_({SetupFilesDrop([this](const std::vector<std::string>& setups) { OpenSetups(setups); }),
             LoggerFilesDrop(
                 [this](const std::vector<std::string>& files) { LoadFiles(files); })}) {
  while (programDir_.size() > 1 && programDir_.back() == '/') programDir_.pop_back();
  UsesUserFolders = ProgramUsesUserFolders(programDir_);
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  setFont(WindowFont());
  setFixedSize(kMainClientWidth, kMainClientHeight);
  CreateControls();
  ConnectHandlers();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() {
  // The dialogs go with the window; the form variables must not outlive them.
  if (Form1 != this) return;
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  Form4 = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  Form7 = nullptr;
  Form8 = nullptr;
}

void TForm1::CreateControls() {
  StringGrid1 = new FileGrid(state_, this);
  StringGrid1->setGeometry(7, 7, 762, 298);

  Label1 = MakeLabel(this, "Заголовок:", 8, 315, 76);
  Edit1 = MakeEdit(this, 76, 314, 692, 21);
  Label2 = MakeLabel(this, "Директории сохранения:", 8, 340, 152);
  Edit2 = MakeEdit(this, 152, 337, 569, 21);
  Edit2->setEnabled(false);
  Button7 = MakeButton(this, "...", 732, 335, 36, 25);
  Button7->setFont(CaptionFont());
  Label3 = MakeLabel(this, "Источник файлов данных:", 8, 364, 164);
  Edit3 = MakeEdit(this, 164, 362, 509, 21);
  Edit3->setEnabled(false);
  Button1 = MakeButton(this, "Ввести файлы", 679, 360, 89, 25);
  Button5 = MakeButton(this, "О программе", 10, 392, 89, 25);
  Button6 = MakeButton(this, "Сброс", 103, 392, 75, 25);
  Button4 = MakeButton(this, "Настройка вида графика", 320, 391, 148, 25);
  Button3 = MakeButton(this, "Excel", 693, 391, 75, 25);
  Button3->setEnabled(false);
  // The chart window's button goes with the report's: enabled exactly when
  // it is (Button3 is watched for that in eventFilter).
  Button2 = MakeButton(this, "График", 183, 391, 75, 25);
  Button2->setEnabled(false);
  // The report setups, one above the other at the bottom right, beside the
  // boxes and the range selectors: the button row has no room for their
  // captions between the chart settings and the report button.
  Button9 = MakeButton(this, "Открыть настройку...", 638, 419, 130, 25);
  Button8 = MakeButton(this, "Сохранить настройку...", 638, 445, 130, 25);
  setupRangeDialog_ = new SetupRangeDialog(this);
  // The keyboard goes through the row from left to right.
  setTabOrder(Button4, Button9);
  setTabOrder(Button9, Button8);
  Button3->installEventFilter(this);
  setAcceptDrops(true);

  CheckBox8 = new QCheckBox(QStringLiteral("Сделать копию в формате PDF"), this);
  CheckBox8->setFont(CaptionFont());
  CheckBox8->setGeometry(9, 423, 233, 17);
  // Our boxes follow it in one row, each as wide as its caption, the one
  // that signs the PDF first, over the blank end of the PDF box's place.
  CheckBox11 = new QCheckBox(QStringLiteral("Подписать PDF"), this);
  CheckBox9 = new QCheckBox(QStringLiteral("Лист статистики"), this);
  CheckBox10 = new QCheckBox(QStringLiteral("Сведения об отчете"), this);
  int boxLeft = CheckBox8->x() + CheckBox8->sizeHint().width() + 12;
  for (QCheckBox* box : {CheckBox11, CheckBox9, CheckBox10}) {
    box->setFont(CaptionFont());
    box->setGeometry(boxLeft, 423, box->sizeHint().width(), 17);
    boxLeft = box->geometry().right() + 12;
  }
  CheckBox11->raise();
  CheckBox12 = new QCheckBox(QStringLiteral("Журнал температуры"), this);
  CheckBox12->setFont(CaptionFont());
  CheckBox12->setGeometry(480, 395, std::max(170, CheckBox12->sizeHint().width()), 17);

  Label4 = MakeLabel(this, "Визуализируемый диапазон c :", 8, 448, 184);
  ComboBox1 = MakeSelector(this, 184, 446, 89, 21);
  ComboBox1->setMaxVisibleItems(20);
  ComboBox3 = MakeSelector(this, 279, 446, 49, 21);
  ComboBox4 = MakeSelector(this, 334, 446, 49, 21);
  Label5 = MakeLabel(this, "по", 389, 448, 408);
  ComboBox2 = MakeSelector(this, 408, 446, 89, 21);
  dateList_ = new DateListModel(this);
  for (QComboBox* combo : {ComboBox1, ComboBox2}) {
    combo->setModel(dateList_);
    // Neither the size nor the drop-down may measure every day of the list.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
  }
  ComboBox5 = MakeSelector(this, 503, 446, 49, 21);
  ComboBox6 = MakeSelector(this, 558, 446, 49, 21);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(8, 473, 760, 17);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();

  StringGrid1->ReadRange = [this] { return RangeSelectorTexts(); };
  StringGrid1->WriteRange = [this](const RangeTexts& texts) { SetRangeSelectorTexts(texts); };
  StringGrid1->RemoveFileRow = [this](int row) { RemoveFileRow(row); };
  StringGrid1->PointRowToFile = [this](int row) { PointRowToFile(row); };
}

void TForm1::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
  connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
  connect(Button9, &QPushButton::clicked, this, [this] { Button9Click(); });
  // The chart window follows: every grid change ends in a repaint of the
  // grid, the title is typed here.
  connect(StringGrid1, &FileGrid::Repainted, this, &TForm1::ChartInputsChanged);
  connect(Edit1, &QLineEdit::textChanged, this, &TForm1::ChartInputsChanged);
  // Only the user's changes repaint: a choice from the list or typed text.
  for (QComboBox* combo : RangeSelectors()) {
    connect(combo, &QComboBox::activated, this, [this] { ComboBoxChange(); });
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBoxChange(); });
  }
  connect(CheckBox9, &QCheckBox::toggled, this, [this](bool on) { state_.StatisticsSheet = on; });
  connect(CheckBox10, &QCheckBox::toggled, this, [this](bool on) {
    state_.ReportInfo = on;
    if (!on) CheckBox11->setChecked(false);  // the lines to sign go with the facts
  });
  ConnectSigningBox();
  connect(CheckBox12, &QCheckBox::toggled, this, [this](bool on) { state_.Journal = on; });
  ComboBox1->installEventFilter(this);
  ComboBox1->lineEdit()->installEventFilter(this);
  ComboBox1->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  ComboBox1->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
  ComboBox1->lineEdit()->setAcceptDrops(false);
}


std::array<QComboBox*, 6> TForm1::RangeSelectors() const {
  return {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6};
}

QComboBox* TForm1::Selector(RangeSelector selector) const {
  switch (selector) {
    case RangeSelector::FromDate: return ComboBox1;
    case RangeSelector::FromHour: return ComboBox3;
    case RangeSelector::FromMinute: return ComboBox4;
    case RangeSelector::ToDate: return ComboBox2;
    case RangeSelector::ToHour: return ComboBox5;
    case RangeSelector::ToMinute: return ComboBox6;
  }
  return ComboBox1;
}

}  // namespace vx
