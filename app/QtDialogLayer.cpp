#include "app/QtDialogLayer.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace vx {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Title() { return QApplication::applicationName(); }

}  // namespace

QStringList FileDialogNameFilters(const std::string& filter) {
  const QStringList parts = Q(filter).split('|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
      if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    filters << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

// The program's own messages are plain: no icon, one OK button.
void QtDialogLayer::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Title(), Q(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

void QtDialogLayer::ShowError(const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), Title(), Q(text));
}

void QtDialogLayer::ShowStopError(const std::string& text) {
  QMessageBox::critical(QApplication::activeWindow(), Title(), Q(text));
}

bool QtDialogLayer::AskYesNo(const std::string& text) {
  return QMessageBox::question(QApplication::activeWindow(), Title(), Q(text),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::vector<std::string> QtDialogLayer::OpenFiles(const OpenFilesRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), Q(request.title), Q(request.startDir));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters(FileDialogNameFilters(request.filter));
  dialog.setSizeGripEnabled(true);
  std::vector<std::string> chosen;
  if (dialog.exec() == QDialog::Accepted)
    for (const QString& f : dialog.selectedFiles()) chosen.push_back(f.toStdString());
  return chosen;
}

std::optional<std::uint32_t> QtDialogLayer::ChooseColor(std::uint32_t initial) {
  const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
  const QColor c = QColorDialog::getColor(start, QApplication::activeWindow());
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

void QtDialogLayer::ShowModal(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) {
    dialog->exec();
    return;
  }
  window.setWindowModality(Qt::ApplicationModal);
  window.show();
  while (window.isVisible()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtDialogLayer::OpenUrl(const std::string& url) {
  const QString u = Q(url);
  QDesktopServices::openUrl(u.startsWith('/') ? QUrl::fromLocalFile(u) : QUrl(u));
}

}  // namespace vx
