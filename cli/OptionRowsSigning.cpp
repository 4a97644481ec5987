/*
 * Describes the four options for signing a PDF report or adding a second signature to a signed
 * one. The readers sign nothing: they store paths and the meaning of the signature in CliOptions
 * for a later run. The rows are tied together through that object, since --sign also asks for the
 * PDF and the facts, and --countersign names a check function for its combination with other
 * options.
 */
#include "cli/OptionRows.h"

#include "cli/OptionValues.h"
#include "cli/SigningRun.h"

namespace vx::cli {

// The caller gets its own vector on each call. No row takes the password itself as an argument,
// only the file that holds it, which keeps the password out of the process list and the shell
// history.
std::vector<OptionEntry> SigningOptionRows() {
  return {
      {.names = {"--sign"},
       .argument = "CERT.p12",
       .help = "подписать PDF ключом и сертификатом из файла PKCS#12\n"
               "(вместе с --pdf и --info: подпись стоит на строке\n"
               "\"Составил\" последней страницы сведений); пароль - из\n"
               "файла --sign-password-file или с терминала",
       .manual = R"(Sign the PDF with the key and certificate of the PKCS#12 file
.I CERT.p12
(implies
.B \-\-pdf
and
.BR \-\-info ):
a PDF signature (PAdES baseline B\-B, SHA\-256, the signer\(aqs certificate
and chain in it) over the whole file, added as an incremental update, with the
signer\(aqs name from the certificate, the time and the meaning
.RB ( \-\-sign\-as )
as its reason.
The line \(lqСоставил\(rq of the facts\(aq last page shows the name, the time
and \(lqподписано электронной подписью\(rq.
The password is never taken from the command line: from
.B \-\-sign\-password\-file
or typed at the terminal, which does not show it.
A certificate that has expired, is not yet valid or does not allow its key to
sign, and a wrong password, are refused before any file is read (exit status
2).)",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // Stored before the two flags, so an exception from NonEmpty leaves them as they were.
         o.signCertificate = NonEmpty(name, value);
         // The signature is placed in the PDF, so asking for one without --pdf has to produce the
         // PDF all the same.
         o.pdf = true;
         // The signature is shown on a line of the facts pages, which exist only with this flag.
         o.info = true;
       }},
      {.names = {"--sign-as"},
       .argument = "составил | проверил",
       .help = "смысл подписи: \"составил\" (по умолчанию) или \"проверил\";\n"
               "подпись ставится на строке с этим словом",
       .manual = R"(The meaning of the signature, its reason, and the line it is shown on:
\(lqсоставил\(rq (the default for
.BR \-\-sign )
or \(lqпроверил\(rq (the default for
.BR \-\-countersign ).)",
       .manualTag = R"(.BR \-\-sign\-as " " составил " | " проверил)",
       .read = [](const std::string& name, const std::string& value, CliOptions& o) {
         // No default is written when the option is absent, since it depends on the mode: составил
         // for --sign alone, проверил with --countersign.
         o.signAs = ParseSignatureMeaning(name, value);
       }},
      {.names = {"--sign-password-file"},
       .argument = "FILE",
       .help = "пароль файла сертификата - первая строка FILE\n"
               "(читать FILE может только владелец)",
       .manual = R"(Take the certificate file\(aqs password from the first line of
.IR FILE ,
which only its owner may read: a file that its group or others can read is
refused.)",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.signPasswordFile = NonEmpty(name, value); }},
      {.names = {"--countersign"},
       .argument = "ОТЧЕТ.pdf",
       .help = "поставить вторую подпись (--sign, --sign-as проверил)\n"
               "на подписанный отчет вместо построения нового",
       .manual = R"(Add a second signature to the signed report
.I REPORT.pdf
instead of making a report, with the key of
.B \-\-sign
and the meaning of
.B \-\-sign\-as
(default \(lqпроверил\(rq), in that line\(aqs field, as a further
incremental update: the first signature stays valid.
A report changed after a signature, whose signature does not hold, or whose
field of that meaning is signed already, is refused with a message (exit
status 2).
The report is written beside itself and put in its place whole.
Only
.BR \-\-sign ,
.BR \-\-sign\-as ,
.B \-\-sign\-password\-file
and
.B \-\-quiet
go with it.)",
       .manualTag = R"(.BI \-\-countersign " REPORT.pdf")",
       .read = [](const std::string& name, const std::string& value,
                  CliOptions& o) { o.countersign = NonEmpty(name, value); },
       .checkMode = CheckCountersignOptions},
  };
}

}  // namespace vx::cli
