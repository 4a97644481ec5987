// The report run's PDF with its facts embedded and, when asked, signed in
// the field over its "Составил" line; the register line each run writes;
// a signed report countersigned, or refused when changed after signing.
#include <gtest/gtest.h>

#include <filesystem>

#include "bench/LoggerFileMaker.h"
#include "common/Sha256.h"
#include "common/TextFile.h"
#include "pdf/EmbeddedFile.h"
#include "pdf/FormFields.h"
#include "report/FactsJson.h"
#include "report/ReportRegister.h"
#include "report/ReportRun.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"

namespace vx {
namespace {

// Each test gets its own folder, register and two source files, so the register holds only the
// lines of that test's runs. The key files alone are shared by the whole suite.
class SignedReportTest : public ::testing::Test {
 protected:
  // Written once for the suite, as the tests only read these files. The authority is local: after
  // this only its two key files remain, the maker's with the default certificate options.
  static void SetUpTestSuite() {
    keys_ = new test::TempDir;
    test::TestAuthority authority;
    authority.WriteSigner(keys_->file("maker.p12"));
    test::CertificateOptions checker;
    checker.commonName = "Петрова Анна Сергеевна";
    authority.WriteSigner(keys_->file("checker.p12"), checker);
  }
  static void TearDownTestSuite() { delete keys_; }

  SignedReportTest() {
    request.state = &state;
    request.saveDir = dir.path();
    request.showWhenDone = false;
    request.range = {"05.03.2014", "9", "00", "05.03.2014", "23", "59"};
    request.pdf = true;
    request.registerPath = dir.file("register.jsonl");
    // Path, include flag and series name of a file must share one row, so they are added together:
    // the first file takes row 0, the second row 1.
    for (const char* name : {"Камера 1", "Камера 2"}) {
      const std::string path = dir.file(std::string(name) + ".txt");
      bench::LoggerFileRecipe recipe;
      // 41703.375 counts days: .375 of a day is 9 hours, so the first reading falls on 05.03.2014
      // 09:00, the very start of the range above.
      recipe.firstReading = 41703.375;
      recipe.count = 20;
      bench::WriteLoggerFile(path, recipe);
      state.SourceFiles.push_back(path);
      state.SeriesInclude[state.StrokaSt++] = 1;
      request.seriesNames.push_back(name);
    }
  }

  // The key is opened anew for each signature asked for. The password has to be the one the key
  // files were written under, or the credentials cannot be read.
  static ReportSignature Signature(const char* file, const char* meaning) {
    SecretText password;
    password.Append("пароль-1");
    return {pdf::SigningCredentials::FromPkcs12(keys_->file(file), password), meaning};
  }

  std::vector<RegisterLine> Register() const { return ReadRegister(request.registerPath); }

  // Static, because gtest builds a new fixture object for each test and an ordinary member would
  // not last the suite.
  static test::TempDir* keys_;
  test::TempDir dir;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  ReportRequest request;
};
test::TempDir* SignedReportTest::keys_ = nullptr;

TEST_F(SignedReportTest, APdfWithoutFactsOrSignatureCarriesNeither) {
  const ReportResult result = RunReport(request);
  ASSERT_FALSE(result.pdfPath.empty());
  const std::string bytes = ReadFileBytes(result.pdfPath);
  const pdf::PdfFile file(bytes);
  EXPECT_EQ(pdf::ReadEmbeddedFile(file, kFactsFileName, kMaxFactsSize), std::nullopt);
  EXPECT_TRUE(pdf::SignatureFields(file).empty());
  // The bytes are searched besides, since an entry that nothing in the document points to would
  // escape the two parsed checks above.
  EXPECT_EQ(bytes.find("/EmbeddedFiles"), std::string::npos);
  EXPECT_EQ(bytes.find("/AcroForm"), std::string::npos);
}

// The facts travel with the PDF: its sources as the sheet lists them, and
// the setup that makes the report again.
TEST_F(SignedReportTest, APdfWithItsFactsCarriesThemAsAFileOfItsOwn) {
  // This flag alone makes the difference to the test before: it brings the facts into the PDF.
  request.infoSheet = true;
  const ReportResult result = RunReport(request);
  ASSERT_FALSE(result.pdfPath.empty());
  const std::string bytes = ReadFileBytes(result.pdfPath);
  const auto facts = pdf::ReadEmbeddedFile(pdf::PdfFile(bytes), kFactsFileName, kMaxFactsSize);
  ASSERT_TRUE(facts);
  const std::vector<RecordedSource> sources = RecordedSourcesOfFacts(*facts);
  ASSERT_EQ(sources.size(), 2u);
  // The second source is the one looked at, so that facts listed in another order, or a path
  // paired with the wrong name, are noticed.
  EXPECT_EQ(sources[1].seriesName, "Камера 2");
  EXPECT_EQ(sources[1].path, state.SourceFiles[1]);
  EXPECT_EQ(sources[1].sha256, FileSha256Hex(state.SourceFiles[1]));
  EXPECT_EQ(sources[1].size, std::filesystem::file_size(state.SourceFiles[1]));
  // These match the text as it is spelled, with one space after the colon, so a change in the
  // JSON's layout fails here too.
  EXPECT_NE(facts->find("\"setup\""), std::string::npos);
  EXPECT_NE(facts->find("\"kind\": \"fixed\""), std::string::npos);
  EXPECT_TRUE(pdf::SignatureFields(pdf::PdfFile(bytes)).empty());
}

// The signer is followed through all the places that name him: the run's result, the PDF's filled
// field and the register line.
TEST_F(SignedReportTest, TheRunSignsItsPdfAndEntersTheSignerInTheRegister) {
  request.infoSheet = true;
  request.signature = Signature("maker.p12", kMakerMeaning);
  const ReportResult result = RunReport(request);
  ASSERT_FALSE(result.pdfPath.empty()) << ::testing::PrintToString(dialogs.log);
  ASSERT_TRUE(result.signature);
  EXPECT_EQ(result.signature->signer, "Иванов Иван Иванович");
  const std::string bytes = ReadFileBytes(result.pdfPath);
  const pdf::PdfFile file(bytes);
  const std::vector<pdf::SignatureField> fields = pdf::SignatureFields(file);
  // One signature is asked for, yet both fields are made: the second stays empty until the report
  // is countersigned.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].name, "Составил");
  EXPECT_TRUE(fields[0].value);
  EXPECT_EQ(fields[1].name, "Проверил");
  EXPECT_FALSE(fields[1].value);
  // The fields lie on the facts' last page, the PDF's last.
  const pdf::Object page = fields[0].dict.Find("P") ? file.Resolve(*fields[0].dict.Find("P")) : pdf::Object();
  EXPECT_EQ(fields[0].dict.Find("P")->AsRef(), file.Pages().back());
  EXPECT_TRUE(page.IsDict());
  const std::vector<pdf::SignatureState> states = pdf::CheckSignatures(file);
  // Only the filled field gives a state, so two fields come to one state here.
  ASSERT_EQ(states.size(), 1u);
  EXPECT_TRUE(states[0].Holds());
  EXPECT_EQ(states[0].reason, "составил");

  const std::vector<RegisterLine> lines = Register();
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(lines[0].record);
  const RegisterRecord& record = *lines[0].record;
  EXPECT_EQ(record.action, kReportAction);
  ASSERT_EQ(record.files.size(), 2u);
  // The hash is compared with that of the finished file, so the register line must be made after
  // signing; a hash taken before it would not match.
  EXPECT_EQ(record.files[1].sha256, Sha256Hex(bytes));
  ASSERT_EQ(record.signers.size(), 1u);
  EXPECT_EQ(record.signers[0].meaning, "составил");
  EXPECT_EQ(record.signers[0].name, "Иванов Иван Иванович");
}

TEST_F(SignedReportTest, ASignedReportIsCountersignedOnceAndNotAfterAChange) {
  request.infoSheet = true;
  request.signature = Signature("maker.p12", kMakerMeaning);
  const std::string pdfPath = RunReport(request).pdfPath;
  ASSERT_FALSE(pdfPath.empty());
  const std::vector<pdf::SignatureState> both = CountersignReportFile(pdfPath, Signature("checker.p12", kCheckerMeaning));
  ASSERT_EQ(both.size(), 2u);
  // The first signature has to hold after the second is added, so countersigning must leave the
  // bytes already signed as they were.
  EXPECT_TRUE(both[0].Holds());
  EXPECT_TRUE(both[1].Holds());
  EXPECT_EQ(both[1].signer, "Петрова Анна Сергеевна");
  // The checker's field is filled by now, and a further attempt throws instead of adding a third
  // signature.
  EXPECT_THROW(CountersignReportFile(pdfPath, Signature("checker.p12", kCheckerMeaning)), pdf::SigningError);

  // A report changed after its signature keeps the bytes it had.
  request.signature = Signature("maker.p12", kMakerMeaning);
  const std::string other = RunReport(request).pdfPath;
  std::string bytes = ReadFileBytes(other);
  // The name takes nine characters, so this is the fourth one after it. Flipping its lowest bit
  // keeps the file's length and every offset in it, which leaves the change for the signature
  // check to find.
  bytes[bytes.find("/MediaBox") + 12] ^= 1;
  // The folder's write takes a name within it, so the full path is cut down to its file name and
  // the changed bytes replace the report.
  dir.write(std::filesystem::path(other).filename().string(), bytes);
  // Caught by hand rather than with EXPECT_THROW, because the message must also say that the
  // second signature was not put.
  try {
    CountersignReportFile(other, Signature("checker.p12", kCheckerMeaning));
    ADD_FAILURE() << "a changed report countersigned";
  } catch (const pdf::SigningError& e) {
    EXPECT_NE(std::string(e.what()).find("вторая подпись не поставлена"), std::string::npos) << e.what();
  }
  // A refusal may write nothing, not even a part of the second signature.
  EXPECT_EQ(ReadFileBytes(other), bytes);
}

// Without the facts the register still holds each source's hash, taken
// from the files; with them, the facts' own.
TEST_F(SignedReportTest, EveryRunEntersItsSourcesAndFilesWithTheirHashes) {
  // Two runs into one register, first without the facts and then with them, must give two lines
  // with the same source hashes.
  RunReport(request);
  request.infoSheet = true;
  RunReport(request);
  const std::vector<RegisterLine> lines = Register();
  ASSERT_EQ(lines.size(), 2u);
  for (const RegisterLine& line : lines) {
    ASSERT_TRUE(line.record);
    // This goes for the first line too, which has no line before it.
    EXPECT_TRUE(line.complete && line.Chained());
    ASSERT_EQ(line.record->sources.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(line.record->sources[i].path, state.SourceFiles[i]);
      EXPECT_EQ(line.record->sources[i].sha256, FileSha256Hex(state.SourceFiles[i]));
    }
    EXPECT_EQ(line.record->files.size(), 2u);
    EXPECT_NE(line.record->setupJson.find("Камера 2"), std::string::npos);
  }
  // Files of both runs are checked after the second, so that run must not have written over the
  // first one's.
  for (const RegisteredFileCheck& check : CheckRegisteredFiles(lines)) EXPECT_EQ(check.state, SourceState::Matches);

  // A register that cannot be written is said; the report stays.
  request.registerPath = dir.file("register.jsonl/inside");
  // The register is an ordinary file by now, so no path can lie below it. Opening it fails for
  // root as well, whom permission bits would not stop.
  const ReportResult result = RunReport(request);
  EXPECT_TRUE(result.completed);
  EXPECT_FALSE(result.registerFault.empty());
  ASSERT_FALSE(dialogs.Messages().empty());
  // rfind from position 0 tests the beginning only; the reason that follows is left open.
  EXPECT_EQ(dialogs.Messages().back().rfind("Отчет не внесен в реестр отчетов: ", 0), 0u);
}

}  // namespace
}  // namespace vx
