/*
 * Gathers what a signature needs, signs report PDFs held in memory and adds a further signature to
 * a report already on disk. Asking for credentials shows its failures in a dialog and yields
 * nothing, while the signing and reading functions throw to their caller. First signing and
 * countersigning both pass through SignReportPdf, which returns new bytes and writes no file.
 * Countersigning reads the report, checks its signatures, signs in memory and only then replaces
 * the file.
 */
#include "report/ReportSigning.h"

#include <sys/stat.h>

#include <QString>

#include <cerrno>

#include "common/OutputFile.h"
#include "common/TextFile.h"
#include "report/InfoPage.h"
#include "state/DialogLayer.h"

namespace vx {

std::optional<ReportSignature> AskReportSignature(const std::string& certificate) {
  if (certificate.empty()) {
    Dialogs().ShowMessage("Не выбран файл сертификата для подписи");
    return std::nullopt;
  }
  // Without a slash the search gives npos, and npos + 1 wraps to 0, so the whole text is kept;
  // "/a/b.p12" gives "b.p12".
  const std::string name = certificate.substr(certificate.find_last_of('/') + 1);
  ReportSignature signature;
  try {
    // Scoped to the try block, so the password is destroyed before an error is shown or the
    // signature is returned.
    SecretText password;
    if (!Dialogs().AskPassword("Пароль файла сертификата " + name + ":", password)) return std::nullopt;
    signature.credentials = pdf::SigningCredentials::FromPkcs12(certificate, password);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(e.what());
    return std::nullopt;
  }
  return signature;
}

std::optional<std::string> SignatureMeaning(const std::string& typed) {
  // QString lowers Cyrillic letters, which a bytewise tolower would not do in UTF-8: " Составил "
  // becomes "составил".
  const std::string meaning = QString::fromStdString(typed).trimmed().toLower().toStdString();
  if (meaning == kMakerMeaning || meaning == kCheckerMeaning) return meaning;
  return std::nullopt;
}

std::string SignatureFieldName(const std::string& meaning) {
  const QString text = QString::fromStdString(meaning);
  return (text.left(1).toUpper() + text.mid(1)).toStdString();
}

std::vector<pdf::FieldPlace> SignatureFieldPlaces(const ReportFacts& facts, std::size_t pagesBefore) {
  std::vector<pdf::FieldPlace> places;
  // Lines are measured down from the page's top, fields up from its bottom: on a page 800 high, a
  // line at top 700 with height 20 gives 80.
  for (const SignatureLinePlace& line : SignatureLinePlaces(facts))
    places.push_back({line.caption, pagesBefore + line.page, line.left,
                      kReportPaperHeight - line.top - line.height, line.width, line.height});
  return places;
}

std::string SignReportPdf(const std::string& pdf, const ReportSignature& signature,
                          const std::vector<pdf::FieldPlace>& places, std::time_t time) {
  pdf::SignatureRequest request;
  request.credentials = signature.credentials;
  request.reason = signature.meaning;
  request.fieldName = SignatureFieldName(signature.meaning);
  request.time = time;
  request.places = places;
  return pdf::SignPdf(pdf, request);
}

std::string ReadReportPdf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw MakeFileError("Не удается открыть файл", path, errno);
  // stat follows links, so a link to a regular file passes; a directory or pipe is refused before
  // any read.
  if (!S_ISREG(st.st_mode)) throw FileError("Не является обычным файлом: \"" + path + "\"");
  if (st.st_size > kMaxReportPdfSize) throw pdf::PdfError("Файл \"" + path + "\" слишком велик для отчета в PDF");
  return ReadFileBytes(path);
}

std::string SignatureText(const pdf::SignatureState& state) {
  std::string text = (state.reason.empty() ? state.field : state.reason) + ": " +
                     (state.signer.empty() ? std::string("подписавший неизвестен") : state.signer);
  if (state.time) text += ", " + pdf::SigningTimeText(*state.time);
  return text;
}

std::vector<pdf::SignatureState> CountersignReportFile(const std::string& path, const ReportSignature& signature,
                                                       std::time_t time) {
  const std::string bytes = ReadReportPdf(path);
  const pdf::PdfFile file(bytes);
  const std::vector<pdf::SignatureState> before = pdf::CheckSignatures(file);
  if (before.empty())
    throw pdf::SigningError("Отчет \"" + path + "\" не подписан: вторая подпись ставится на подписанный отчет");
  // Every earlier signature must pass before anything is signed or written; the first that does
  // not ends the call with the report untouched.
  for (const pdf::SignatureState& state : before) {
    if (!state.intact)
      throw pdf::SigningError("Подпись (" + SignatureText(state) + ") не сходится с содержимым отчета \"" + path +
                              "\": отчет изменен после нее, вторая подпись не поставлена");
    if (state.after == pdf::SignatureState::After::Changed)
      throw pdf::SigningError("Отчет \"" + path + "\" изменен после подписи (" + SignatureText(state) +
                              "): вторая подпись не поставлена");
  }
  // Signing finishes before the output is opened, so a failure here leaves the file as it was.
  const std::string signedBytes = SignReportPdf(bytes, signature, {}, time);
  // Written beside the report and put in its place whole, keeping its
  // permissions (a link to it followed): the report is never left half
  // signed.
  PendingFile out(path, "Не удается сохранить подписанный отчет", FilePlacing::ReplaceTarget);
  out.Write(signedBytes);
  out.Commit();
  // Parsed anew from the signed bytes, so the result includes the new signature.
  return pdf::CheckSignatures(pdf::PdfFile(signedBytes));
}

}  // namespace vx
