// Signatures as other readers check them (pdfsig, qpdf) and as the program
// checks them itself: signed, countersigned, changed after signing; the
// certificates and passwords refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <fstream>

#include "common/TextFile.h"
#include "pdf/EmbeddedFile.h"
#include "pdf/FormFields.h"
#include "pdf/PdfSigning.h"
#include "pdf/PdfUpdate.h"
#include "pdf/SignatureCheck.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"

namespace vx::pdf {
namespace {

using test::CertificateOptions;

// Two A4 landscape pages, the second with the lines to sign, as Qt writes them.
std::string TwoPages() {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    // At 72 dots an inch one painter unit is one point. Resolution and layout are set before the
    // painter starts, so they hold for the first page too.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter(&writer);
    painter.drawText(QPointF(60, 60), QStringLiteral("График"));
    writer.newPage();
    painter.drawText(QPointF(60, 400), QStringLiteral("Составил: ______________ (Ф.И.О., подпись, дата)"));
    painter.drawText(QPointF(60, 450), QStringLiteral("Проверил: ______________ (Ф.И.О., подпись, дата)"));
  }
  return buffer.data().toStdString();
}

// Page 1 is the second, counted from zero. Heights count from the bottom of the page, as in PDF:
// the line drawn 400 points down a page 595 points high has its baseline at 195, within the field
// from 170 to 200; the one at 450 has it at 145, within 120 to 150.
std::vector<FieldPlace> Places() {
  return {{"Составил", 1, 120, 170, 300, 30}, {"Проверил", 1, 120, 120, 300, 30}};
}

SecretText Password(const std::string& text) {
  SecretText secret;
  secret.Append(text);
  return secret;
}

// The directory and the two signers' certificates are made once for the suite; the PDFs are signed
// anew in each test.
class Signing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    authority_ = new test::TestAuthority;
    dir_ = new test::TempDir;
    // Only the key type is set: the name and password stay at their defaults, which the tests
    // spell out as "Иванов Иван Иванович" and "пароль-1".
    CertificateOptions maker;
    maker.rsa = true;
    authority_->WriteSigner(dir_->file("maker.p12"), maker);
    CertificateOptions checker;
    checker.commonName = "Петрова Анна Сергеевна";
    checker.password = "другой";
    authority_->WriteSigner(dir_->file("checker.p12"), checker);
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete authority_;
  }

  // withPlaces is for the first signature, which puts the fields of both signers into the report.
  // A later one leaves places empty and must find its field there already. Throws SigningError if
  // the certificate file is refused.
  static SignatureRequest Request(const std::string& p12, const std::string& password, const std::string& field,
                                  bool withPlaces) {
    SignatureRequest request;
    request.credentials = SigningCredentials::FromPkcs12(dir_->file(p12), Password(password));
    request.fieldName = field;
    request.reason = field == "Составил" ? "составил" : "проверил";
    request.time = std::time(nullptr);
    if (withPlaces) request.places = Places();
    return request;
  }
  // Signs afresh at the current time on every call, so a test that needs the same bytes twice has
  // to keep one result.
  static std::string Signed() { return SignPdf(TwoPages(), Request("maker.p12", "пароль-1", "Составил", true)); }
  static std::string Countersigned() {
    return SignPdf(Signed(), Request("checker.p12", "другой", "Проверил", false));
  }
  std::string Save(const std::string& name, const std::string& bytes) const { return dir_->write(name, bytes); }

  static test::TestAuthority* authority_;
  static test::TempDir* dir_;
};
test::TestAuthority* Signing::authority_ = nullptr;
test::TempDir* Signing::dir_ = nullptr;

// GTEST_SKIP returns from the function it stands in, so this works only in a test's own body; in a
// helper it would end just the helper.
#define REQUIRE_TOOL(name)                                    \
  do {                                                        \
    if (!test::HaveTool(name)) GTEST_SKIP() << name << " is not installed"; \
  } while (false)

TEST_F(Signing, PdfsigCallsTheSignatureValidWithTheSignerAndTheMeaning) {
  REQUIRE_TOOL("pdfsig");
  const std::string path = Save("signed.pdf", Signed());
  // With -nocert pdfsig leaves out the certificate's chain, which ends in an authority made for
  // the tests, and judges the signature alone.
  const test::ToolRun run = test::RunTool("pdfsig", {"-nocert", path});
  EXPECT_NE(run.out.find("Signature is Valid"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.out.find("Иванов Иван Иванович"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ETSI.CAdES.detached"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Total document signed"), std::string::npos) << run.out;
  // This pdfsig does not print the reason; qpdf reads it from the signature.
  if (test::HaveTool("qpdf")) {
    const test::ToolRun check = test::RunTool("qpdf", {"--check", path});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const test::ToolRun json = test::RunTool("qpdf", {"--json", "--json-key=qpdf", path});
    // The "u:" is how qpdf's JSON marks a Unicode text string, not part of the reason.
    EXPECT_NE(json.out.find("\"/Reason\": \"u:составил\""), std::string::npos);
  }
  const std::string bytes = ReadFileBytes(path);
  const std::vector<SignatureState> states = CheckSignatures(PdfFile(bytes));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].intact) << states[0].fault;
  EXPECT_EQ(states[0].after, SignatureState::After::Nothing);
  EXPECT_EQ(states[0].signer, "Иванов Иван Иванович");
  EXPECT_EQ(states[0].reason, "составил");
  EXPECT_EQ(states[0].field, "Составил");
}

TEST_F(Signing, ACountersignatureLeavesTheFirstValid) {
  REQUIRE_TOOL("pdfsig");
  const std::string path = Save("countersigned.pdf", Countersigned());
  const test::ToolRun run = test::RunTool("pdfsig", {"-nocert", path});
  EXPECT_NE(run.out.find("Signature #2"), std::string::npos) << run.out;
  size_t valid = 0;
  for (size_t at = run.out.find("Signature is Valid"); at != std::string::npos;
       at = run.out.find("Signature is Valid", at + 1))
    ++valid;
  EXPECT_EQ(valid, 2u) << run.out;
  EXPECT_NE(run.out.find("Петрова Анна Сергеевна"), std::string::npos) << run.out;
  if (test::HaveTool("qpdf")) {
    EXPECT_EQ(test::RunTool("qpdf", {"--check", path}).status, 0);
  }

  const std::string bytes = ReadFileBytes(path);
  const std::vector<SignatureState> states = CheckSignatures(PdfFile(bytes));
  ASSERT_EQ(states.size(), 2u);
  // A later signature alone does not undo the first: Holds() is true with SignaturesOnly as well
  // as with Nothing.
  EXPECT_TRUE(states[0].Holds());
  EXPECT_EQ(states[0].after, SignatureState::After::SignaturesOnly);
  EXPECT_TRUE(states[1].Holds());
  EXPECT_EQ(states[1].after, SignatureState::After::Nothing);
  EXPECT_EQ(states[1].reason, "проверил");
}

// A byte of the page changed after signing: pdfsig and the program's own
// check both call the signature broken.
TEST_F(Signing, OneByteChangedBreaksTheSignature) {
  std::string bytes = Signed();
  const size_t at = bytes.find("/MediaBox");
  ASSERT_NE(at, std::string::npos);
  // The replacement differs whatever stood there: '1' becomes '2', anything else '1'. The length
  // is unchanged, so the offsets in the file stay right.
  bytes[at + 12] = bytes[at + 12] == '1' ? '2' : '1';
  const std::string path = Save("changed.pdf", bytes);
  // Not REQUIRE_TOOL: the program's own check below runs even without pdfsig.
  if (test::HaveTool("pdfsig")) {
    const test::ToolRun run = test::RunTool("pdfsig", {"-nocert", path});
    EXPECT_EQ(run.out.find("Signature is Valid"), std::string::npos) << run.out;
    // Shows that pdfsig did judge a signature, so the missing "valid" is not merely a file it
    // could not read.
    EXPECT_NE(run.out.find("Signature Validation:"), std::string::npos) << run.out;
  }
  const std::vector<SignatureState> states = CheckSignatures(PdfFile(bytes));
  ASSERT_EQ(states.size(), 1u);
  EXPECT_FALSE(states[0].intact);
  EXPECT_FALSE(states[0].Holds());
}

// Anything appended after a signature but another signature is a change,
// though the bytes the first one covers stay as they were.
TEST_F(Signing, AnUpdateOtherThanASignatureIsAChangeAfterIt) {
  EmbeddedFile file{"note.txt", "Приписка", "text/plain", "дописано после подписи", 0};
  const std::string later = WithEmbeddedFile(Signed(), file);
  const std::vector<SignatureState> states = CheckSignatures(PdfFile(later));
  ASSERT_EQ(states.size(), 1u);
  // Two separate answers: intact speaks of the bytes the signature covers, after of what was
  // appended behind them.
  EXPECT_TRUE(states[0].intact);
  EXPECT_EQ(states[0].after, SignatureState::After::Changed);

  // Nor does a later signature make good a change before it: here the first
  // field is given another picture, then the report is countersigned.
  const std::string signedBytes = Signed();
  const PdfFile signedFile(signedBytes);
  PdfUpdate swap(signedFile);
  for (const SignatureField& field : SignatureFields(signedFile))
    if (field.name == "Составил") {
      // Put under the same reference, the copy without /AP, the field's appearance, replaces the
      // field in the appended update; the signed bytes before it are untouched.
      Dict dict = field.dict;
      dict.Remove("AP");
      swap.Put(field.ref, Object::Of(std::move(dict)));
    }
  const std::string swapped = swap.AppendTo(signedBytes);
  const std::string countersigned = SignPdf(swapped, Request("checker.p12", "другой", "Проверил", false));
  const std::vector<SignatureState> again = CheckSignatures(PdfFile(countersigned));
  ASSERT_EQ(again.size(), 2u);
  EXPECT_TRUE(again[0].intact);
  EXPECT_EQ(again[0].after, SignatureState::After::Changed);
  // The second signature covers the swapped field too and nothing follows it, so it holds although
  // the first reports a change.
  EXPECT_TRUE(again[1].Holds());
}

TEST_F(Signing, AFieldIsSignedOnceAndOnlyAFieldTheReportHas) {
  const std::string once = Signed();
  try {
    SignPdf(once, Request("checker.p12", "другой", "Составил", false));
    ADD_FAILURE() << "signed twice";
  } catch (const SigningError& e) {
    EXPECT_STREQ(e.what(), "Поле подписи \"Составил\" уже подписано");
  }
  try {
    // TwoPages() has the lines as drawn text only, and no places are given to make fields from.
    SignPdf(TwoPages(), Request("checker.p12", "другой", "Проверил", false));
    ADD_FAILURE() << "signed without a field";
  } catch (const SigningError& e) {
    EXPECT_STREQ(e.what(), "В отчете нет поля подписи \"Проверил\"");
  }
}

TEST_F(Signing, CertificatesThatMayNotSignAreRefusedNamingWhy) {
  struct Case {
    const char* what;
    CertificateOptions options;
    std::string password;
    std::string message;  // a part of it
  };
  CertificateOptions expired, early, noSigning, noUsage;
  // Days are counted from today: this certificate ended two days ago, early begins in three.
  expired.validFromDays = -400;
  expired.validToDays = -2;
  early.validFromDays = 3;
  noSigning.digitalSignature = false;
  noUsage.keyUsage = false;
  // An empty message means the certificate must be accepted. A key usage that lacks digital
  // signature forbids signing; a certificate with no key usage at all is not restricted by it.
  const Case cases[] = {
      {"wrong password", {}, "не тот", "Неверный пароль файла сертификата"},
      {"expired", expired, "пароль-1", "срок его действия истек"},
      {"not yet valid", early, "пароль-1", "еще не действует: срок его действия начинается"},
      {"no digital signature", noSigning, "пароль-1", "не разрешает подпись"},
      {"no key usage at all", noUsage, "пароль-1", ""},
  };
  for (const Case& c : cases) {
    const std::string path = authority_->WriteSigner(dir_->file("case.p12"), c.options);
    try {
      const auto credentials = SigningCredentials::FromPkcs12(path, Password(c.password));
      // Reached only if the file was accepted, the catch only if it was refused, so either wrong
      // outcome fails: an expired certificate that loads has a message and fails here.
      EXPECT_TRUE(c.message.empty()) << c.what;
      EXPECT_EQ(credentials->SignerName(), "Иванов Иван Иванович") << c.what;
    } catch (const SigningError& e) {
      EXPECT_FALSE(c.message.empty()) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  try {
    // Bytes that are no PKCS#12 at all must get their own message, not the one for a wrong
    // password.
    SigningCredentials::FromPkcs12(Save("no.p12", "просто текст"), Password(""));
    ADD_FAILURE();
  } catch (const SigningError& e) {
    EXPECT_NE(std::string(e.what()).find("не является файлом сертификата PKCS#12"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vx::pdf
