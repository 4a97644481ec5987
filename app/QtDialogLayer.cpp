/*
 * Puts the program's questions and messages on screen as blocking Qt dialogs and hands the answers
 * back as plain standard types. Message boxes go through one helper, and the file dialogs turn the
 * program's "name|patterns" filter strings into Qt's form first. A cancelled choice comes back as
 * an empty list, an empty optional or false, and callers such as the main window's button handlers
 * take that as leaving things unchanged. Dialogs are parented to the window active at the time of
 * the call, so they need a running QApplication and belong on its thread.
 */
#include "app/QtDialogLayer.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QUrl>

#include <openssl/crypto.h>

#include "grid/TableImportDialog.h"

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Title() { return QApplication::applicationName(); }

}  // namespace

// The translator is a child of the application object, so that object must exist before this call,
// and the caller must not delete the result. Null means the Russian Qt texts were not found or not
// installed, and Qt's own buttons and dialogs keep their built-in texts.
QTranslator* InstallQtTranslations() {
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    return translator;
  delete translator;
  return nullptr;
}

QStringList FileDialogNameFilters(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    // Outside Windows habits "*.*" asks for a dot in the name; "*" also lists files without an
    // extension.
    for (QString& pattern : patterns)
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// Adds the extension of the chosen filter to a name typed without one. With "Data (*.csv)" the
// last "*." is at 6 and the bracket at 11, so four characters from 7 give ".csv" and "report"
// becomes "report.csv". Of several patterns the last one counts. A name with any suffix, such as
// "report.v2", stays as typed, and so does a name under "All (*)", where no "*." is found.
QString WithChosenExtension(const QString& path, const QString& nameFilter) {
  if (!QFileInfo(path).suffix().isEmpty()) return path;
  const qsizetype dot = nameFilter.lastIndexOf(QStringLiteral("*."));
  const qsizetype end = nameFilter.indexOf(')', dot);
  if (dot < 0 || end <= dot + 2) return path;
  const QString extension = nameFilter.mid(dot + 1, end - dot - 1);
  return extension == QStringLiteral(".*") ? path : path + extension;
}

namespace {

// Texts are shown as they stand: a file name or a typed text holding "<b>"
// must not be taken for markup.
QMessageBox::StandardButton RunMessageBox(QMessageBox::Icon icon, const std::string& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton preselected = QMessageBox::NoButton,
                                          const std::string& details = {}) {
  QMessageBox box(icon, Title(), Q(text), buttons, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  if (preselected != QMessageBox::NoButton) box.setDefaultButton(preselected);
  if (!details.empty()) box.setDetailedText(Q(details));
  // Blocks until the box closes, which is what lets the callers below go on as if after a plain
  // function call.
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

// The program's own messages are plain: no icon, one OK button.
void QtDialogLayer::ShowMessage(const std::string& text) {
  RunMessageBox(QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void QtDialogLayer::ShowDetailedMessage(const std::string& text, const std::string& details) {
  RunMessageBox(QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::NoButton, details);
}

void QtDialogLayer::ShowWarning(const std::string& text) {
  RunMessageBox(QMessageBox::Warning, text, QMessageBox::Ok);
}

void QtDialogLayer::ShowError(const std::string& text) {
  RunMessageBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

void QtDialogLayer::ShowDetailedError(const std::string& text, const std::string& details) {
  RunMessageBox(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::NoButton, details);
}

// Shows the same box as ShowError and returns like it; stopping is left to the caller.
void QtDialogLayer::ShowStopError(const std::string& text) {
  RunMessageBox(QMessageBox::Critical, text, QMessageBox::Ok);
}

// Anything but a press of Yes counts as no, closing the box included.
bool QtDialogLayer::AskYesNo(const std::string& text) {
  return RunMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

// The preselected button is the one Enter takes, so a caller can make a hasty Enter harmless by
// passing No.
bool QtDialogLayer::AskYesNo(const std::string& text, Preselected preselected) {
  return RunMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                       preselected == Preselected::No ? QMessageBox::No : QMessageBox::Yes) ==
         QMessageBox::Yes;
}

// Several files may be picked at once; a caller that wants one takes the first, as PointRowToFile
// does. The result stays empty on cancel.
std::vector<std::string> QtDialogLayer::OpenFiles(const OpenFilesRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), Q(request.title), Q(request.startDir));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(FileDialogNameFilters(request.filter));
  // The list shows the names alone ("Формат Vexplot", "All"); the patterns
  // still decide which files are listed.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setSizeGripEnabled(true);
  std::vector<std::string> chosen;
  if (dialog.exec() == QDialog::Accepted)
    for (const QString& f : dialog.selectedFiles()) chosen.push_back(f.toStdString());
  return chosen;
}

// Colors travel as 0x00BBGGRR, red in the lowest byte: 0x00FF8040 opens the dialog at red 0x40,
// green 0x80, blue 0xFF. The top byte is ignored on the way in and zero on the way out.
std::optional<std::uint32_t> QtDialogLayer::ChooseColor(std::uint32_t initial) {
  const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
  const QColor c = QColorDialog::getColor(start, QApplication::activeWindow());
  // An invalid color is how Qt reports a cancelled dialog.
  if (!c.isValid()) return std::nullopt;
  return static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

std::optional<std::string> QtDialogLayer::ChooseFolder(const std::string& caption,
                                                       const std::string& startDir) {
  const QString dir = QFileDialog::getExistingDirectory(
      QApplication::activeWindow(), Q(caption), Q(startDir),
      // Read-only: the folder is only chosen here, never made, renamed or
      // deleted, so the dialog offers no new-folder button.
      QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
  if (dir.isEmpty()) return std::nullopt;
  return dir.toStdString();
}

std::optional<std::string> QtDialogLayer::SaveFile(const SaveFileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), Q(request.title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The final name may still gain an extension below, so the dialog could ask about the wrong
  // file. The question is left to the caller, as Button8Click asks it once its path is complete.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = FileDialogNameFilters(request.filter);
  dialog.setNameFilters(filters);
  // A full path here sets both the folder shown and the name proposed.
  dialog.selectFile(Q(request.startPath));
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return WithChosenExtension(dialog.selectedFiles().front(), dialog.selectedNameFilter()).toStdString();
}

// False covers both a cancelled dialog and a password too long for the buffer; only the second
// shows a message. The text is appended to the buffer, not put in place of what it holds.
bool QtDialogLayer::AskPassword(const std::string& prompt, SecretText& password) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(Title());
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel(Q(prompt), &dialog);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  auto* field = new QLineEdit(&dialog);
  field->setEchoMode(QLineEdit::Password);
  field->setMinimumWidth(320);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  field->setFocus();
  const bool taken = dialog.exec() == QDialog::Accepted;
  // The text leaves the field for the secret buffer, and its copies here
  // are wiped; the field is emptied before it goes.
  QString text = field->text();
  QByteArray bytes = text.toUtf8();
  // On cancel the append is skipped and counts as fitting, so no length message follows, while the
  // wiping below still runs on whatever was typed.
  const bool fits = !taken || password.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
  // QString holds UTF-16, so the length is in units of two bytes: eight such units are 16 bytes.
  OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
  field->clear();
  if (!fits) {
    password.Clear();
    ShowMessage("Пароль длиннее допустимого");
    return false;
  }
  return taken;
}

bool QtDialogLayer::AskTableImport(TableImport& import) {
  TForm10 dialog(import, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

// Returns only once the window is closed or hidden, so that a caller can read the result straight
// after, as Button8Click does with the range dialog.
void QtDialogLayer::ShowModal(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->exec();
    return;
  }
  // A plain widget has no exec(), so modality and waiting are made by hand. The loop sleeps until
  // events arrive and ends when the window is no longer visible; the window itself stays the
  // caller's.
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  while (window.isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A text starting with "/" is taken as a local path, anything else as a full URL. Parsed as a URL,
// a path holding "#" or "%" would be cut or decoded.
void QtDialogLayer::OpenUrl(const std::string& url) {
  const QString u = Q(url);
  QDesktopServices::openUrl(u.startsWith('/') ? QUrl::fromLocalFile(u) : QUrl(u));
}

// The result tells only whether the desktop took the request, not whether the document was then
// shown.
bool QtDialogLayer::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

}  // namespace vx
