// libFuzzer target for the PDF reader, which reads the PDFs handed to
// vexplot-report --verify and --countersign: the cross-reference tables and
// objects, the page tree, the form's signature fields and each signature's
// check, the embedded facts, and an update appended to what was read. Built
// with -DVEXPLOT_FUZZ=ON under clang (see tests/CMakeLists.txt); start it
// from a few report PDFs, signed and not:
//   build-fuzz/tests/fuzz_pdf -max_len=262144 -rss_limit_mb=1024 CORPUS SEEDS
// A finding is a crash, a sanitizer report, a hang or memory out of bounds;
// PdfError is the expected answer to bad content.
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/EmbeddedFile.h"
#include "pdf/PdfFile.h"
#include "pdf/SignatureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const vx::pdf::PdfFile file(bytes);
    try {
      for (const vx::pdf::Ref page : file.Pages()) (void)file.Load(page);
    } catch (const vx::pdf::PdfError&) {
    }
    try {
      (void)vx::pdf::CheckSignatures(file);
    } catch (const vx::pdf::PdfError&) {
    }
    try {
      (void)vx::pdf::ReadEmbeddedFile(file, "vexplot-facts.json", 1 << 20);
    } catch (const vx::pdf::PdfError&) {
    }
    (void)vx::pdf::WithEmbeddedFile(bytes, {"x.json", "x", "application/json", "{}", 0});
  } catch (const vx::pdf::PdfError&) {
  }
  return 0;
}
