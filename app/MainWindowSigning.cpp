// The main window's box "Подписать PDF": the certificate file it signs
// with, chosen once, and the signature each report asks for.
#include <QCheckBox>
#include <QMenu>

#include <filesystem>

#include "app/MainWindow.h"
#include "state/DialogLayer.h"

namespace vx {
namespace {

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void TForm1::ConnectSigningBox() {
  // The lines to sign go with the PDF and the facts.
  connect(CheckBox8, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) CheckBox11->setChecked(false);
  });
  connect(CheckBox11, &QCheckBox::clicked, this, [this](bool on) { CheckBox11Click(on); });
  CheckBox11->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CheckBox11, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QString::fromUtf8(kChooseCertificateItem), this, [this] { ChooseSigningCertificate(); });
    menu.exec(CheckBox11->mapToGlobal(at));
  });
}

void TForm1::CheckBox11Click(bool checked) {
  if (!checked) return;
  if (!IsFile(state_.SigningCertificate) && !ChooseSigningCertificate()) {
    CheckBox11->setChecked(false);
    return;
  }
  CheckBox8->setChecked(true);
  CheckBox10->setChecked(true);
}

bool TForm1::ChooseSigningCertificate() {
  OpenFilesRequest request;
  request.title = kCertificateDialogTitle;
  request.filter = kCertificateFilter;
  const std::string& known = state_.SigningCertificate;
  request.startDir = IsFile(known) ? std::filesystem::path(known).parent_path().string() : Folders().Home();
  const std::vector<std::string> chosen = Dialogs().OpenFiles(request);
  if (chosen.empty()) return false;
  state_.SigningCertificate = chosen.front();
  ShowSigningCertificate();
  return true;
}

void TForm1::ShowSigningCertificate() {
  const std::string& certificate = state_.SigningCertificate;
  CheckBox11->setToolTip(QString::fromStdString(
      (certificate.empty() ? std::string("Сертификат подписи не выбран") : "Сертификат подписи: " + certificate) +
      "\n(правая кнопка мыши - " + kChooseCertificateItem + ")"));
}

bool TForm1::AddSignature(ReportRequest& request) {
  if (!CheckBox11->isChecked()) return true;
  request.signature = AskReportSignature(state_.SigningCertificate);
  if (!request.signature) return false;
  // The signed PDF is made with the facts, where its lines to sign are.
  request.pdf = true;
  request.infoSheet = true;
  return true;
}

}  // namespace vx
