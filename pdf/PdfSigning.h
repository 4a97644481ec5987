#pragma once
// A PDF signature (ISO 32000-1, 12.8; the PAdES baseline B-B form of ETSI
// EN 319 142-1): an incremental update holding the signature dictionary, the
// signed field with its visible appearance and, for a document signed for
// the first time, the form with every field the document is to be signed in.
// The signature covers the whole file as it is then, but for its own value:
// a CMS SignedData made with OpenSSL (detached, SHA-256, the signer's
// certificate and chain included, the signing time and the ESS
// signing-certificate-v2 attribute signed with it).
#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/SigningCredentials.h"

namespace vx::pdf {

inline constexpr const char* kSignatureNote = "подписано электронной подписью";

// Where a signature field stands: its page (from 0) and its box in the
// page's points from the page's lower left corner.
struct FieldPlace {
  std::string name;  // "Составил"
  std::size_t page = 0;
  double left = 0, bottom = 0, width = 0, height = 0;
};

struct SignatureRequest {
  std::shared_ptr<const SigningCredentials> credentials;
  std::string fieldName;  // the field signed
  std::string reason;     // the signature's meaning: "составил"
  std::time_t time = 0;
  // The fields a document without them gets, the signed one among them; a
  // document signed before has its fields.
  std::vector<FieldPlace> places;
};

// `pdf` with the signature added. Throws SigningError when the field is
// signed already or the document has no field of that name and no place is
// given for it, PdfError when the file cannot be read.
std::string SignPdf(std::string_view pdf, const SignatureRequest& request);

// The lines the field shows: the signer, the time, the note.
std::vector<std::string> AppearanceLines(const std::string& signer, std::time_t time);
// "05.03.2024 09:05:07", local time.
std::string SigningTimeText(std::time_t time);

}  // namespace vx::pdf
