/*
 * Puts a signature made from the command line's certificate on a report, and guards the option
 * combinations that go with it. The two checks run on parsed options and throw UsageError.
 * SignatureOfOptions then turns the options into a meaning and opened credentials, and
 * RunCountersign uses it with the checker's meaning as default, signs the file, prints its
 * signatures and enters the result in the register.
 */
#include "cli/SigningRun.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "cli/BatchRun.h"
#include "cli/PasswordInput.h"
#include "cli/RegisterRun.h"
#include "common/Sha256.h"
#include "report/ReportRegister.h"

namespace vx::cli {
namespace {

// Falls back to the path as given when no absolute form can be had, so printing and recording a
// path never fails on that account.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string ParseSignatureMeaning(const std::string& option, const std::string& value) {
  if (const auto meaning = SignatureMeaning(value)) return *meaning;
  throw UsageError("Неверное значение " + option + ": \"" + value + "\" (допустимо: " + kMakerMeaning + ", " +
                   kCheckerMeaning + ")");
}

void CheckSigningOptions(const CliOptions& options) {
  if (!options.signCertificate) {
    // Without a certificate these options would be silently ignored, so they are refused; with
    // neither given, an unsigned report passes.
    for (const char* option : {"--sign-as", "--sign-password-file"})
      if (options.Given(option)) throw UsageError(std::string(option) + " задается вместе с --sign");
    return;
  }
  if (options.saveSetupFile)
    throw UsageError("--sign относится к построению отчета и не сохраняется в настройке (--save-setup)");
}

void CheckCountersignOptions(const CliOptions& options) {
  // Works as an allow list: an option not named here is refused, so a newly added option stays
  // barred until it is listed.
  for (const std::string& name : options.given)
    if (name != "--countersign" && name != "--sign" && name != "--sign-as" && name != "--sign-password-file" &&
        name != "--quiet")
      throw UsageError("Параметр --countersign подписывает готовый отчет и не сочетается с " + name);
  if (!options.signCertificate)
    throw UsageError("Для --countersign нужен сертификат подписи: --sign CERT.p12");
  if (!options.files.empty()) throw UsageError("После --countersign ОТЧЕТ.pdf файлы данных не задаются");
}

ReportSignature SignatureOfOptions(const CliOptions& options, const std::string& defaultMeaning) {
  // The certificate option must be set before this call, because it is dereferenced unchecked;
  // CheckCountersignOptions makes sure of it for a countersignature.
  const std::string& certificate = *options.signCertificate;
  ReportSignature signature;
  signature.meaning = options.signAs.value_or(defaultMeaning);
  // The password lives only until the certificate file is opened with it.
  const SecretText password = options.signPasswordFile
                                  ? PasswordFromFile(*options.signPasswordFile)
                                  : PasswordFromTerminal("Пароль файла сертификата " + certificate + ": ");
  signature.credentials = pdf::SigningCredentials::FromPkcs12(certificate, password);
  return signature;
}

int RunCountersign(const CliOptions& options, Console& console) {
  const std::string& report = *options.countersign;
  std::vector<pdf::SignatureState> states;
  try {
    const ReportSignature signature = SignatureOfOptions(options, kCheckerMeaning);
    states = CountersignReportFile(report, signature);
  } catch (const UsageError&) {
    // UsageError is passed on to the caller; the other standard exceptions become a message and
    // kExitUsage here, and nothing is entered in the register.
    throw;
  } catch (const std::exception& e) {
    console.Message(e.what());
    console.Message("Подпись не поставлена");
    return kExitUsage;
  }
  console.Path(Absolute(report));
  for (const pdf::SignatureState& state : states) console.Message("Подпись: " + SignatureText(state));
  RegisterRecord record = NewRegisterRecord(kSignatureAction);
  // The digest is taken after signing, so the register holds that of the file with its new
  // signature.
  record.files.push_back({Absolute(report), FileSha256Hex(report)});
  // The new signature is the one that covers the whole file.
  for (const pdf::SignatureState& state : states)
    if (state.after == pdf::SignatureState::After::Nothing)
      record.signers.push_back({state.signer, state.reason, state.time.value_or(record.time)});
  // The signature is already in the file at this point: a failed register entry changes the exit
  // status but does not take the signature back.
  return EnterInRegister(record, console) ? kExitAllIn : kExitSomeLeftOut;
}

}  // namespace vx::cli
