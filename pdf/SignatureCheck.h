#pragma once
// The check of a signed PDF's signatures, for whoever is given the file:
// for each, whether it holds (the digest of the bytes it covers and the
// signature over it), who signed it, when and in which meaning, and whether
// the document was changed after it. Changed means anything but a later
// signature: the only update a signed report may take is one that signs
// another of its fields and touches nothing else.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "pdf/PdfFile.h"

namespace vx::pdf {

struct SignatureState {
  std::string field;   // "Составил"
  std::string signer;  // the signer's certificate's name
  std::string reason;  // the meaning
  std::optional<std::time_t> time;
  bool intact = false;
  std::string fault;  // why it does not hold
  enum class After { Nothing, SignaturesOnly, Changed };
  After after = After::Changed;
  std::size_t coveredEnd = 0;  // where the bytes it covers end

  bool Holds() const { return intact && after != After::Changed; }
};

// Signatures one file may carry: each is checked over the whole file.
inline constexpr std::size_t kMaxSignatures = 32;

// The signed fields in the form's order. Throws PdfError when the form
// cannot be read or holds more than kMaxSignatures signatures.
std::vector<SignatureState> CheckSignatures(const PdfFile& file);

}  // namespace vx::pdf
