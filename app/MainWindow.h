#pragma once
// The main window "Vexplot (Quillaplot)": the file grid, the loader's button,
// the save directory, the chart title, the visualized range selectors and the
// report button.
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "range/RangeSteps.h"
#include "report/ReportButton.h"
#include "state/FileDrop.h"
#include "state/Loader.h"
#include "state/ProgramState.h"
#include "state/Session.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QProgressBar;
class QPushButton;
class QShowEvent;

namespace vx {

class DateListModel;
class FileGrid;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class SetupRangeDialog;
struct LoadedRow;

inline constexpr const char* kMainWindowCaption = "Vexplot (Quillaplot)";
inline constexpr const char* kOpenDialogTitle = "Загрузить данные из файла";
inline constexpr const char* kOpenDialogFilter = "Формат Vexplot|*.txt|Все файлы|*.*";
inline constexpr const char* kPointToFileTitle = "Указать файл";
inline constexpr const char* kFolderDialogCaption = "Выбор директории";
inline constexpr const char* kSaveSetupTitle = "Сохранить настройку";
inline constexpr const char* kOpenSetupTitle = "Открыть настройку";
inline constexpr const char* kSetupFilter = "Настройка Vexplot|*.vxsetup|Все файлы|*.*";
inline constexpr const char* kSetupDefaultName = "Настройка.vxsetup";
inline constexpr const char* kCertificateDialogTitle = "Сертификат подписи";
inline constexpr const char* kCertificateFilter = "Сертификат PKCS#12|*.p12;*.pfx|Все файлы|*.*";
inline constexpr const char* kChooseCertificateItem = "Выбрать сертификат...";
// Files to load of more than this (bytes, together) are read off the
// window's thread, as the chart window reads them.
constexpr std::uintmax_t kLoadAsideBytes = 4 << 20;
constexpr int kMainClientWidth = 776;
constexpr int kMainClientHeight = 497;

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // `programDir` is the directory the settings file and the default save
  // directory live in; empty for the executable's own directory.
  explicit TForm1(ProgramState& state, const std::string& programDir = {},
                  QWidget* parent = nullptr);
  ~TForm1() override;

  // The dialogs the window and its grid open; they belong to the window.
  void UseDialogs(TForm2* form2, TForm3* form3, TForm4* form4, TForm5* form5, TForm6* form6);
  // The chart window, which follows the window's changes.
  void UseChartWindow(TForm7* form7);

  FileGrid* StringGrid1;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  QLineEdit *Edit1, *Edit2, *Edit3;
  QPushButton *Button1, *Button3, *Button4, *Button5, *Button6, *Button7;
  QPushButton* Button2;  // "График": the chart window
  QPushButton* Button8;  // "Сохранить настройку..."
  QPushButton* Button9;  // "Открыть настройку..."
  QCheckBox* CheckBox8;
  QCheckBox* CheckBox9;  // "Лист статистики", remembered in the program state
  QCheckBox* CheckBox10;  // "Сведения об отчете", remembered in the program state
  // "Подписать PDF": the PDF signed with the certificate file chosen once
  // (remembered in the program state), its password asked for each report.
  QCheckBox* CheckBox11;
  // "Журнал температуры", remembered in the program state; in the button
  // row's free space between "Настройка вида графика" and "Excel", above
  // the boxes.
  QCheckBox* CheckBox12;
  // From-date, to-date, from-hour, from-minute, to-hour, to-minute.
  QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6;
  QProgressBar* ProgressBar1;

  // The report run; tests put a recording one in its place.
  std::function<ReportResult(const ReportRequest&, const ReportProgress&)> RunReportFn;
  // Open the finished workbook with the desktop's application.
  bool ShowReportWhenDone = true;
  // Loads of more bytes than this are read off the window's thread.
  std::uintmax_t LoadAsideBytes = kLoadAsideBytes;
  // A load or a report under way: the window answers meanwhile, a further
  // report is refused, further files wait their turn and the window closes
  // when the work is done.
  bool Busy() const { return reporting_ || loading_; }

  const std::string& ProgramDir() const { return programDir_; }
  // The installed program (or one whose directory cannot be written) keeps
  // its settings under the user's configuration directory and starts in the
  // user's documents folder; a program run from its own folder keeps both
  // there. Decided when the window is made; tests set it.
  bool UsesUserFolders = false;

  // Handlers.
  void FormShow();
  void FormClose();
  void Button1Click();
  // Loads files as "Ввести файлы" loads those chosen in its dialog: the
  // question about files already listed, device test, row limit, each file
  // on its own, the grid's header after a load, then one message naming the
  // files not loaded.
  void LoadFiles(const std::vector<std::string>& chosen);
  // Takes file row r out of the list ("Удалить из списка", the Delete key):
  // the state, the range and the chart window follow.
  void RemoveFileRow(int row);
  // Points a row whose setup's file was not found to a file chosen in the
  // open dialog ("Указать файл...").
  void PointRowToFile(int row);
  // Files given on the command line or dropped on a window: a report setup
  // among them opens first (OpenSetup), the other files load (LoadFiles).
  void OpenFiles(const std::vector<std::string>& files);
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button2Click();
  void Button8Click();
  void Button9Click();
  // The user ticked or unticked "Подписать PDF": ticked, it asks for the
  // certificate file where none is remembered (or it is gone) and ticks the
  // PDF and facts boxes, on which the lines to sign stand.
  void CheckBox11Click(bool checked);
  // The certificate file chosen in the open dialog and remembered; false
  // when cancelled.
  bool ChooseSigningCertificate();
  // Opens the setup at `path`: refused whole with a message when it is
  // wrong; otherwise its files are loaded into an emptied grid as "Ввести
  // файлы" loads them, then the rows' looks, the settings, the range, the
  // title, the boxes and the save directory are set. The files that could
  // not be loaded are named in one message.
  void OpenSetup(const std::string& path);
  // The rule the range selectors follow now, as a setup saved now keeps it.
  const RangeChoice& RangeRule() const { return range_.Rule(); }
  void ComboBoxChange();  // ComboBox1Change .. ComboBox6Change
  // True when the key is thrown away: the from-date is chosen from its list.
  bool ComboBox1KeyPress(const QKeyEvent& key);
  // True when the release is thrown away: the middle button would paste the
  // desktop's selected text into the from-date.
  bool ComboBox1MouseUp(const QMouseEvent& mouse);

  // The six selector texts and their writing.
  RangeTexts RangeSelectorTexts() const;
  void SetRangeSelectorTexts(const RangeTexts& texts);
  // Refills the selectors for the loaded range and shows them; the grid
  // checks its rows against it.
  void RebuildRangeSelectors();
  // Empties and hides them.
  void ClearRangeSelectors();

 signals:
  // Something the report's chart is made of may have changed: a row's flag,
  // colour, marker or name, the range, the chart settings, the title, the
  // files loaded.
  void ChartInputsChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  class RangeSelectorControls;
  std::array<QComboBox*, 6> RangeSelectors() const;
  QComboBox* Selector(RangeSelector selector) const;
  void AppendLoadedRows(const std::vector<LoadedRow>& rows);
  // After rows were taken out or found: the report's buttons and the range
  // selectors follow the files loaded now.
  void FollowLoadedFiles();
  void ReloadRememberedFiles();
  // The folders this run starts from, as the window sees them now.
  ProgramFolders Folders() const;
  // What the controls hold for a report.
  ReportControls ReadReportControls() const;
  // The box that signs follows the PDF and facts boxes, and its menu
  // chooses another certificate.
  void ConnectSigningBox();
  // The box's tip names the certificate it signs with.
  void ShowSigningCertificate();
  // The signature the report is to carry, its password asked; false when
  // the report is not to be made.
  bool AddSignature(ReportRequest& request);
  void RunReportWithProgress(const ReportRequest& request);
  // The report button as the files loaded say, disabled while a report runs.
  void ShowReportButton(bool enabled);
  // How a load reads its files: off the window's thread when they are many,
  // with the wait cursor and, past a second, their count in the bar.
  LoadReader LoadReaderOfWindow();
  // After a load or a report: the files that waited load, a close asked
  // for meanwhile is done.
  void AfterBusy();
  // The first of the setups given opens; the others are named as not opened.
  void OpenSetups(const std::vector<std::string>& paths);
  // Where the setup dialogs start: the setup opened or saved last, or
  // kSetupDefaultName in the open dialog's folder.
  std::string SetupDialogStart() const;
  // The journal's box as the state has it, its set times in its tip.
  void ShowJournalBox();

  ProgramState& state_;
  std::string programDir_;  // without trailing "/"
  bool shown_ = false;
  DateListModel* dateList_ = nullptr;  // items of ComboBox1 and ComboBox2
  std::unique_ptr<RangeSelectorControls> rangeControls_;
  RangeSteps range_;
  FileDrop drop_;
  TForm2* form2_ = nullptr;
  TForm3* form3_ = nullptr;
  TForm4* form4_ = nullptr;
  TForm5* form5_ = nullptr;
  TForm6* form6_ = nullptr;
  TForm7* form7_ = nullptr;
  SetupRangeDialog* setupRangeDialog_ = nullptr;
  std::string lastSetupPath_;  // opened or saved last in this run
  bool reporting_ = false, loading_ = false, closeWhenDone_ = false;
  std::vector<std::vector<std::string>> waitingLoads_;
};

// The program's six windows, created in the program's order: the main window
// first, then the label list, marker, chart settings, About and identifier
// windows, all hidden. The five dialogs belong to the main window.
std::unique_ptr<TForm1> CreateProgramWindows(ProgramState& state,
                                             const std::string& programDir = {});

// Shows the main window, whose start-up reloads the remembered files, and
// then opens `files` as files dropped on it (OpenFiles).
void ShowProgramWindow(TForm1& window, const std::vector<std::string>& files);

// The form variables.
extern TForm1* Form1;
extern TForm2* Form2;
extern TForm3* Form3;
extern TForm4* Form4;
extern TForm5* Form5;
extern TForm6* Form6;
extern TForm7* Form7;

}  // namespace vx
