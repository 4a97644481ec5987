#pragma once
// The signature fields of a PDF's interactive form: where a signature is
// shown, and the signature it holds, if any.
#include <optional>
#include <string>
#include <vector>

#include "pdf/PdfFile.h"

namespace vx::pdf {

struct SignatureField {
  Ref ref;
  std::string name;  // its /T, as UTF-8
  Dict dict;         // the field (merged with its widget) as it stands
  std::optional<Ref> value;  // the signature dictionary of its /V
};

// Fields walked through the form's tree at most.
inline constexpr std::size_t kMaxFormFields = 1000;

// The form's signature fields in the order of its /Fields; none without a
// form. Throws PdfError when the form cannot be read.
std::vector<SignatureField> SignatureFields(const PdfFile& file);

}  // namespace vx::pdf
