// The main window's box "Подписать PDF": the certificate chosen once and
// remembered, its password asked for each report, a refusal told before
// any report is made, and with the box off nothing asked at all.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <fstream>

#include "app/MainWindow.h"
#include "bench/LoggerFileMaker.h"
#include "common/TextFile.h"
#include "state/SettingsFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestCertificates.h"

namespace vx {
namespace {

// Each test starts with one logger file already opened through the scripted dialog and with report
// making replaced by a recorder, so a click on Button3 shows only what was asked and what request
// came out.
class SigningWindowTest : public ::testing::Test {
 protected:
  // The signer file is written once for the whole suite, and the tests only pass its path on. The
  // directory must therefore live until the last test has ended.
  static void SetUpTestSuite() {
    keys_ = new test::TempDir;
    test::TestAuthority authority;
    authority.WriteSigner(keys_->file("ivanov.p12"));
  }
  static void TearDownTestSuite() { delete keys_; }

  void SetUp() override {
    window = CreateProgramWindows(state, program.path());
    window->show();
    bench::LoggerFileRecipe recipe;
    // Day 41703 is 05/03/2014 and 0.375 of a day is 9 hours, so the first reading falls at 09:00.
    recipe.firstReading = 41703.375;
    const std::string file = data.file("a.txt");
    bench::WriteLoggerFile(file, recipe);
    // The answer must be queued before the click, since the click is what opens the file dialog.
    dialogs.openAnswers.push_back({file});
    window->Button1Click();
    // A request lands here only after the window has let the report through, so the size of
    // requests counts the reports not refused. The empty result stands for a finished report.
    window->RunReportFn = [this](const ReportRequest& request, const ReportProgress&) {
      requests.push_back(request);
      return ReportResult{};
    };
  }
  // The window goes first, while the requests its callback writes to, the state and the dialogs
  // still exist.
  void TearDown() override { window.reset(); }

  // The box ticked as a user ticks it, the certificate chosen where asked.
  void TickSigning(const std::optional<std::string>& certificate) {
    // An empty list of files stands for a dialog closed without a choice.
    if (certificate) dialogs.openAnswers.push_back({*certificate});
    else dialogs.openAnswers.push_back({});
    window->CheckBox11->click();
  }

  static test::TempDir* keys_;
  test::TempDir program, data;
  test::ScriptedDialogs dialogs;
  ProgramState state;
  std::unique_ptr<TForm1> window;
  std::vector<ReportRequest> requests;
};
test::TempDir* SigningWindowTest::keys_ = nullptr;

TEST_F(SigningWindowTest, TheBoxStandsBesideThePdfBoxAndBringsItAndTheFactsAlong) {
  TForm1& w = *window;
  EXPECT_EQ(w.CheckBox11->text(), "Подписать PDF");
  EXPECT_EQ(w.CheckBox11->y(), w.CheckBox8->y());
  // The width comes from sizeHint, the room the caption needs, so the check fails if the two
  // boxes' texts would overlap.
  EXPECT_GT(w.CheckBox11->x(), w.CheckBox8->x() + w.CheckBox8->sizeHint().width());
  EXPECT_LT(w.CheckBox11->geometry().right(), w.CheckBox9->x());
  EXPECT_FALSE(w.CheckBox11->isChecked());

  TickSigning(keys_->file("ivanov.p12"));
  EXPECT_EQ(dialogs.log.back(), "open: Сертификат подписи");
  EXPECT_EQ(dialogs.lastOpenRequest.filter, kCertificateFilter);
  EXPECT_TRUE(w.CheckBox11->isChecked());
  EXPECT_TRUE(w.CheckBox8->isChecked());
  EXPECT_TRUE(w.CheckBox10->isChecked());
  EXPECT_EQ(state.SigningCertificate, keys_->file("ivanov.p12"));
  // The lines to sign go with the PDF and the facts.
  w.CheckBox10->setChecked(false);
  EXPECT_FALSE(w.CheckBox11->isChecked());
  w.CheckBox11->click();  // the certificate is known: nothing asked
  EXPECT_TRUE(w.CheckBox11->isChecked());
  w.CheckBox8->setChecked(false);
  EXPECT_FALSE(w.CheckBox11->isChecked());

  // Remembered after the standard lines, and chosen once.
  window->close();
  const std::vector<std::string> lines = ReadTextLines(program.file(kSettingsFileName));
  EXPECT_EQ(lines.back(), "Сертификат подписи=" + keys_->file("ivanov.p12"));
  // A fresh state over the same program directory: the certificate can reach it only through the
  // settings file written on closing.
  ProgramState next;
  auto again = CreateProgramWindows(next, program.path());
  again->show();
  EXPECT_EQ(next.SigningCertificate, keys_->file("ivanov.p12"));
  again->CheckBox11->click();
  EXPECT_TRUE(again->CheckBox11->isChecked());
  EXPECT_EQ(dialogs.log.back(), "open: Сертификат подписи");  // the first window's question only
}

TEST_F(SigningWindowTest, NoCertificateChosenLeavesTheBoxUnticked) {
  TickSigning(std::nullopt);
  EXPECT_FALSE(window->CheckBox11->isChecked());
  EXPECT_FALSE(window->CheckBox8->isChecked());
  EXPECT_TRUE(state.SigningCertificate.empty());
}

TEST_F(SigningWindowTest, ThePasswordIsAskedForEachReportAndARefusalMakesNone) {
  TickSigning(keys_->file("ivanov.p12"));
  // One answer is used up by each click: cancelled, wrong, right. The third click succeeds only if
  // the password is asked again after both refusals.
  dialogs.passwordAnswers = {std::nullopt, "не тот", "пароль-1"};
  window->Button3Click();  // cancelled
  EXPECT_TRUE(requests.empty());
  EXPECT_EQ(dialogs.log.back(), "password: Пароль файла сертификата ivanov.p12:");
  window->Button3Click();  // wrong
  EXPECT_TRUE(requests.empty());
  ASSERT_FALSE(dialogs.Messages().empty());
  // rfind from position 0 tests only the beginning, so the message may go on with details.
  EXPECT_EQ(dialogs.Messages().back().rfind("Неверный пароль файла сертификата", 0), 0u) << dialogs.Messages().back();
  window->Button3Click();
  // One request after three clicks proves that neither refusal made one. It is an ASSERT because
  // requests[0] is read next.
  ASSERT_EQ(requests.size(), 1u);
  const ReportRequest& request = requests[0];
  ASSERT_TRUE(request.signature);
  EXPECT_EQ(request.signature->meaning, "составил");
  EXPECT_EQ(request.signature->credentials->SignerName(), "Иванов Иван Иванович");
  EXPECT_TRUE(request.pdf && request.infoSheet);
  EXPECT_FALSE(request.registerPath.empty());
  EXPECT_TRUE(window->Button3->isEnabled());
}

TEST_F(SigningWindowTest, WithTheBoxOffNothingIsAskedAndNothingSigned) {
  window->CheckBox8->setChecked(true);
  window->Button3Click();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].signature);
  // Ticking the PDF box alone brings no facts sheet along, unlike ticking the signing box.
  EXPECT_FALSE(requests[0].infoSheet);
  for (const std::string& entry : dialogs.log) EXPECT_NE(entry.rfind("password:", 0), 0u) << entry;
  window->close();
  // With no certificate chosen, the settings file gets no line for it, not even an empty one.
  for (const std::string& line : ReadTextLines(program.file(kSettingsFileName)))
    EXPECT_NE(line.rfind("Сертификат подписи", 0), 0u) << line;
}

}  // namespace
}  // namespace vx
