// Signed reports and the register through the real command line, checked
// with other readers' tools (pdfsig, qpdf) as well as with --verify.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/TextFile.h"
#include "tests/cli/ExeRun.h"
#include "tests/support/ExternalTools.h"
#include "tests/support/TestCertificates.h"

#ifdef VX_REPORT_EXE

namespace vx::cli {
namespace {

namespace fs = std::filesystem;

// The runs of a test write to a register of its own.
class OwnRegister {
 public:
  // The programs a test starts inherit this environment, so the object must be alive during each
  // run that should use the register. The old value is copied before setenv, which may invalidate
  // the pointer getenv returned.
  explicit OwnRegister(std::string path) : path_(std::move(path)) {
    if (const char* old = std::getenv("VEXPLOT_REGISTER")) old_ = old;
    setenv("VEXPLOT_REGISTER", path_.c_str(), 1);
  }
  ~OwnRegister() { setenv("VEXPLOT_REGISTER", old_.c_str(), 1); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_, old_;
};

// The mode is set with chmod after writing, so the umask cannot change it. The default lets only
// the owner read the file; a test passes 0644 to see such a file refused. The line break at the
// end is not part of the password.
std::string PasswordFile(const test::TempDir& dir, const std::string& name, const std::string& password,
                         mode_t mode = 0600) {
  const std::string path = dir.write(name, password + "\n");
  ::chmod(path.c_str(), mode);
  return path;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Where qpdf is not installed this check is left out and the rest of the calling test still runs.
void ExpectQpdfClean(const std::string& path) {
  if (!test::HaveTool("qpdf")) return;
  const test::ToolRun check = test::RunTool("qpdf", {"--check", path});
  EXPECT_EQ(check.status, 0) << path << ": " << check.out << check.err;
}

// The certificates and password files are made once for the whole suite and shared; tests only
// read them. The data files, which some tests change, move or delete, are written anew for each
// test.
class SignedReportExe : public ReportExe {
 protected:
  static void SetUpTestSuite() {
    keys_ = new test::TempDir;
    test::TestAuthority authority;
    authority.WriteSigner(keys_->file("maker.p12"));
    test::CertificateOptions checker;
    checker.commonName = "Петрова Анна Сергеевна";
    checker.password = "проверка";
    authority.WriteSigner(keys_->file("checker.p12"), checker);
    test::CertificateOptions expired;
    // The validity began 400 days ago and ended yesterday, so the certificate was good once and
    // has just run out.
    expired.validFromDays = -400;
    expired.validToDays = -1;
    authority.WriteSigner(keys_->file("expired.p12"), expired);
    // No password is set here or for the expired certificate, so both keep the maker's default and
    // open with maker.pw. Their refusal therefore comes from the certificate, not from a wrong
    // password.
    test::CertificateOptions encipherOnly;
    encipherOnly.digitalSignature = false;
    authority.WriteSigner(keys_->file("encipher.p12"), encipherOnly);
    PasswordFile(*keys_, "maker.pw", "пароль-1");
    PasswordFile(*keys_, "checker.pw", "проверка");
    PasswordFile(*keys_, "wrong.pw", "не тот");
    // The right password in a file that others may read: only the file's mode is at fault.
    PasswordFile(*keys_, "open.pw", "пароль-1", 0644);
  }
  // Deleted here and not at program exit, so the folder with the keys goes as soon as the suite's
  // last test is done.
  static void TearDownTestSuite() { delete keys_; }
  static std::string Key(const std::string& name) { return keys_->file(name); }

  void SetUp() override {
    ReportExe::SetUp();
    a = WriteNumbered(in, "Камера 1.txt", k05March0900);
    b = WriteNumbered(in, "Камера 2.txt", k05March0900, -20.5);
  }

  // A report signed by its maker: the workbook's and the PDF's paths.
  std::vector<std::string> MakeSigned() {
    // No --pdf is given: signing alone brings the PDF. Callers rely on the printed order, the
    // workbook first and the PDF second. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    const ExeRun run = RunReportExe({"-q", "--sign", Key("maker.p12"), "--sign-password-file", Key("maker.pw"), "-o",
                                     out, a, b});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.err, "Подпись: составил: Иванов Иван Иванович")) << run.err;
    return run.OutLines();
  }
  // Signs the given PDF in place with the second person's certificate, so a test that needs the
  // earlier bytes must read them before the call.
  ExeRun Countersign(const std::string& pdf) {
    return RunReportExe({"--countersign", pdf, "--sign", Key("checker.p12"), "--sign-password-file", Key("checker.pw")});
  }

  static test::TempDir* keys_;
  std::string a, b;
};
test::TempDir* SignedReportExe::keys_ = nullptr;

TEST_F(SignedReportExe, ASignedReportIsValidForPdfsigAndForVerify) {
  const std::vector<std::string> written = MakeSigned();
  ASSERT_EQ(written.size(), 2u);
  const std::string pdf = written[1];
  ExpectQpdfClean(pdf);
  if (test::HaveTool("pdfsig")) {
    const test::ToolRun sig = test::RunTool("pdfsig", {"-nocert", pdf});
    EXPECT_EQ(Count(sig.out, "Signature is Valid"), 1u) << sig.out;
    EXPECT_TRUE(Has(sig.out, "Signer Certificate Common Name: Иванов Иван Иванович")) << sig.out;
    EXPECT_TRUE(Has(sig.out, "Total document signed")) << sig.out;
  }
  if (test::HaveTool("qpdf")) {
    // The "u:" is how qpdf's JSON marks a text string; the reason itself is the word after it.
    EXPECT_TRUE(Has(test::RunTool("qpdf", {"--json", "--json-key=qpdf", pdf}).out, "\"/Reason\": \"u:составил\""));
  }
  const ExeRun verify = RunReportExe({"--verify", pdf});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  const std::vector<std::string> lines = verify.OutLines();
  // One line for the signature, then one for each of the two source files.
  ASSERT_EQ(lines.size(), 3u) << verify.out;
  // rfind with position 0 looks only at the start of the text, so this is a test for a prefix;
  // what follows the comma is left open.
  EXPECT_EQ(lines[0].rfind("подпись верна: составил: Иванов Иван Иванович, ", 0), 0u) << lines[0];
  EXPECT_TRUE(Has(lines[0], "после подписи отчет не изменен")) << lines[0];
  EXPECT_EQ(lines[1], "совпадает: Камера 1 - " + a);
  EXPECT_EQ(lines[2], "совпадает: Камера 2 - " + b);
}

TEST_F(SignedReportExe, ACountersignedReportHasBothSignaturesValid) {
  const std::string pdf = MakeSigned().at(1);
  const ExeRun counter = Countersign(pdf);
  ASSERT_EQ(counter.status, 0) << counter.err;
  EXPECT_EQ(counter.OutLines(), std::vector<std::string>{pdf});
  EXPECT_TRUE(Has(counter.err, "Подпись: проверил: Петрова Анна Сергеевна")) << counter.err;
  ExpectQpdfClean(pdf);
  if (test::HaveTool("pdfsig")) {
    const test::ToolRun sig = test::RunTool("pdfsig", {"-nocert", pdf});
    // Both must hold: the second signature may only add to the file, since a change to the bytes
    // covered by the first would break it.
    EXPECT_EQ(Count(sig.out, "Signature is Valid"), 2u) << sig.out;
    EXPECT_TRUE(Has(sig.out, "Signature Field Name: Проверил")) << sig.out;
  }
  const ExeRun verify = RunReportExe({"--verify", pdf});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  ASSERT_EQ(verify.OutLines().size(), 4u) << verify.out;
  // The first signature no longer covers the whole file, so its verdict changes from "not changed"
  // to "only signatures were added", and still counts as valid.
  EXPECT_TRUE(Has(verify.OutLines()[0], "после подписи добавлены только подписи")) << verify.out;
  EXPECT_EQ(verify.OutLines()[1].rfind("подпись верна: проверил: Петрова Анна Сергеевна", 0), 0u) << verify.out;
  // The field of that meaning is signed now.
  const ExeRun again = Countersign(pdf);
  // Each meaning has one field, so a second countersignature has nowhere to go and is refused with
  // status 2.
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(Has(again.err, "Поле подписи \"Проверил\" уже подписано")) << again.err;
}

// One byte changed after signing: pdfsig and --verify both call it broken,
// and it cannot be countersigned.
TEST_F(SignedReportExe, OneByteChangedAfterSigningIsCaughtByEveryReader) {
  const std::string pdf = MakeSigned().at(1);
  std::string bytes = ReadFileBytes(pdf);
  const size_t at = bytes.find("Vexplot");  // the document information's title
  ASSERT_NE(at, std::string::npos);
  // One letter for another keeps the length, so every offset in the PDF still fits and the file
  // can be read; only the signed content differs.
  bytes[at] = 'W';
  in.write("changed.pdf", bytes);
  const std::string changed = in.file("changed.pdf");
  if (test::HaveTool("pdfsig")) {
    const test::ToolRun sig = test::RunTool("pdfsig", {"-nocert", changed});
    EXPECT_EQ(Count(sig.out, "Signature is Valid"), 0u) << sig.out;
    // Zero valid signatures would also be counted if pdfsig could not read the file; this line
    // shows that it did find the signature and judged it.
    EXPECT_TRUE(Has(sig.out, "Signature Validation:")) << sig.out;
  }
  const ExeRun verify = RunReportExe({"--verify", changed});
  // Status 1 means the check was carried out and found something wrong; 2, as for the
  // countersignature below, means the request was refused.
  EXPECT_EQ(verify.status, 1);
  ASSERT_FALSE(verify.OutLines().empty());
  EXPECT_EQ(verify.OutLines()[0].rfind("подпись неверна: составил", 0), 0u) << verify.out;
  const ExeRun counter = Countersign(changed);
  EXPECT_EQ(counter.status, 2);
  EXPECT_TRUE(Has(counter.err, "вторая подпись не поставлена")) << counter.err;
  // The refused countersignature must leave the file byte for byte as it was.
  EXPECT_EQ(ReadFileBytes(changed), bytes);
}

// Refused before any data file is read: nothing is written.
TEST_F(SignedReportExe, ACertificateOrPasswordThatCannotSignLeavesNothing) {
  const struct {
    const char* key;
    const char* password;
    const char* message;
  } cases[] = {
      {"expired.p12", "maker.pw", "срок его действия истек"},
      {"maker.p12", "wrong.pw", "Неверный пароль файла сертификата"},
      {"encipher.p12", "maker.pw", "не разрешает подпись"},
      {"maker.p12", "open.pw", "могут читать другие пользователи (права 0644)"},
  };
  // The report folder is shared by the cases and must be empty after each, so a file left by one
  // case would fail that case and the later ones.
  for (const auto& c : cases) {
    const ExeRun run = RunReportExe({"--sign", Key(c.key), "--sign-password-file", Key(c.password), "-o", out, a});
    EXPECT_EQ(run.status, 2) << c.key;
    EXPECT_TRUE(Has(run.err, c.message)) << c.key << ": " << run.err;
    EXPECT_TRUE(FilesIn(out).empty()) << c.key;
    EXPECT_TRUE(run.out.empty()) << c.key;
  }
}

// With no password file and no terminal to ask at, nothing is asked and
// nothing written.
TEST_F(SignedReportExe, WithoutAPasswordFileItIsAskedAtTheTerminalOrNowhere) {
  QProcess process;
  // Runs in the child before the program starts. A new session has no controlling terminal;
  // without this, a test started from a shell could have the program ask there and wait for an
  // answer.
  process.setChildProcessModifier([] { ::setsid(); });  // no terminal of its own
  process.start(VX_REPORT_EXE, {"--sign", QString::fromStdString(Key("maker.p12")), "-o",
                                QString::fromStdString(out), QString::fromStdString(a)});
  // The limit of 30 seconds turns a program that waits for input into a failure instead of a test
  // that hangs.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 2);
  EXPECT_TRUE(Has(process.readAllStandardError().toStdString(), "нет терминала"));
  EXPECT_TRUE(FilesIn(out).empty());
}

// An unsigned PDF made with its facts proves its sources alone, whether a
// source was changed or moved since.
TEST_F(SignedReportExe, AnUnsignedPdfWithItsFactsIsVerifiedFromItself) {
  // --info puts the facts about the sources into the report; the last part of this test shows that
  // a PDF made without it cannot be verified.
  const ExeRun made = RunReportExe({"-q", "--info", "--pdf", "-o", out, a, b});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string pdf = made.OutLines().at(1);
  ExpectQpdfClean(pdf);
  ExeRun verify = RunReportExe({"--verify", pdf});
  EXPECT_EQ(verify.status, 0) << verify.err;
  // With no signature in the PDF there is no signature line, only one line for each source.
  EXPECT_EQ(verify.OutLines(), (std::vector<std::string>{"совпадает: Камера 1 - " + a, "совпадает: Камера 2 - " + b}));

  // One more reading at the end leaves the earlier ones untouched, yet the file no longer matches
  // what the report recorded.
  std::ofstream(b, std::ios::app) << " 05/03/2014 12:00 -     1.00\r\n";
  verify = RunReportExe({"--verify", pdf});
  EXPECT_EQ(verify.status, 1);
  EXPECT_EQ(verify.OutLines().at(1), "изменен: Камера 2 - " + b);

  const test::TempDir archive;
  fs::rename(a, archive.file("Камера 1.txt"));
  verify = RunReportExe({"--verify", pdf});
  EXPECT_EQ(verify.OutLines().at(0), "не найден: Камера 1 - " + a);
  // A folder given after the PDF is searched for sources missing from their recorded place. Only
  // the first line is checked, as the second file stays changed from the step above.
  verify = RunReportExe({"--verify", pdf, archive.path()});
  EXPECT_EQ(verify.OutLines().at(0), "совпадает: Камера 1 - " + archive.file("Камера 1.txt"));

  const ExeRun bare = RunReportExe({"-q", "--pdf", "-o", out, archive.file("Камера 1.txt")});
  const ExeRun noFacts = RunReportExe({"--verify", bare.OutLines().at(1)});
  EXPECT_EQ(noFacts.status, 2);
  EXPECT_TRUE(Has(noFacts.err, "нет сведений об отчете")) << noFacts.err;
}

TEST_F(SignedReportExe, TheRegisterListsThreeReportsAndNamesALineEditedSince) {
  const OwnRegister reg(in.file("register.jsonl"));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(RunReportExe({"-q", "-o", out, a}).status, 0);
  const std::string pdf = MakeSigned().at(1);
  ExeRun listed = RunReportExe({"--register"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  ASSERT_EQ(listed.OutLines().size(), 3u) << listed.out;
  EXPECT_EQ(listed.OutLines()[2].rfind("3. ", 0), 0u);
  EXPECT_TRUE(Has(listed.OutLines()[2], "подписи: составил - Иванов Иван Иванович")) << listed.out;
  // The register's path goes to standard error, so standard output holds nothing but entries.
  EXPECT_TRUE(Has(listed.err, "Реестр отчетов: " + reg.Path())) << listed.err;
  listed = RunReportExe({"--register", "--csv", "--from", "01.01.2000"});
  // The CSV has a header line above the three entries, hence four.
  ASSERT_EQ(listed.OutLines().size(), 4u);
  EXPECT_EQ(listed.OutLines()[0], "line,time,action,login,computer,program,sources,files,signers");
  EXPECT_TRUE(RunReportExe({"--register", "--from", "01.01.2999"}).out.empty());

  ExeRun check = RunReportExe({"--register-check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_TRUE(Has(check.out, "совпадает: " + pdf + " (строка 3)")) << check.out;
  EXPECT_FALSE(Has(check.out, "цепочка прервана"));

  // A countersignature is a line of its own, and the PDF's hash its.
  ASSERT_EQ(Countersign(pdf).status, 0);
  check = RunReportExe({"--register-check"});
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_TRUE(Has(check.out, "совпадает: " + pdf + " (строка 4)")) << check.out;

  std::string text = ReadFileBytes(reg.Path());
  const size_t second = text.find('\n') + 1;
  text.replace(text.find("\"login\":\"", second) + 9, 1, "X");
  in.write("register.jsonl", text);
  check = RunReportExe({"--register-check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(Has(check.out, "строка 3: цепочка прервана - строка 2 изменена")) << check.out;
  fs::remove(a);
  check = RunReportExe({"--register-check"});
  EXPECT_TRUE(Has(check.out, "не найден: " + a)) << check.out;
}

TEST_F(SignedReportExe, TwoRunsAtOnceBothEnterAWholeLine) {
  const OwnRegister reg(in.file("register.jsonl"));
  // Which run enters first is not fixed, so the test checks only the count and the chain. Two
  // lines written into each other, or both tied to the same earlier line, would show as
  // violations.
  const std::vector<ExeRun> runs = RunReportExeTogether({{"-q", "-o", out, a}, {"-q", "-o", out, b}});
  for (const ExeRun& run : runs) EXPECT_EQ(run.status, 0) << run.err;
  const ExeRun check = RunReportExe({"--register-check"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_TRUE(Has(check.err, "Строк: 2, нарушений: 0")) << check.err;
}

// What a kill in the middle of its append leaves, a torn last line, is told,
// and the next report is entered on a line of its own.
TEST_F(SignedReportExe, ALineTornByAKilledRunIsToldAndTheNextIsWhole) {
  const OwnRegister reg(in.file("register.jsonl"));
  ASSERT_EQ(RunReportExe({"-q", "-o", out, a}).status, 0);
  ASSERT_EQ(RunReportExe({"-q", "-o", out, b}).status, 0);
  std::string text = ReadFileBytes(reg.Path());
  text.resize(text.size() - 100);
  in.write("register.jsonl", text);
  // The torn line has no line break, so this run has to end it before adding its own entry;
  // otherwise both would run together into one unreadable line.
  ASSERT_EQ(RunReportExe({"-q", "-o", out, a}).status, 0);
  const ExeRun listed = RunReportExe({"--register"});
  EXPECT_EQ(listed.status, 1);
  EXPECT_TRUE(Has(listed.err, "строка 2 не читается")) << listed.err;
  ASSERT_EQ(listed.OutLines().size(), 2u) << listed.out;
  // The torn line is left out of the list but keeps its number, so the new entry is 3, its real
  // place in the file.
  EXPECT_EQ(listed.OutLines()[1].rfind("3. ", 0), 0u);
  const ExeRun check = RunReportExe({"--register-check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_TRUE(Has(check.out, "строка 2 не читается")) << check.out;
  EXPECT_FALSE(Has(check.out, "цепочка прервана")) << check.out;
}

}  // namespace
}  // namespace vx::cli

#endif  // VX_REPORT_EXE
