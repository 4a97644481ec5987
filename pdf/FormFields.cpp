/*
 * Collects the signature fields by walking the form's tree from the catalog's AcroForm with an
 * explicit stack. Each pending node carries the kind inherited from its parent, and leaves of the
 * signature kind become results. Missing or malformed parts are mostly passed over, while too many
 * nodes or too deep a tree throws.
 */
#include "pdf/FormFields.h"

#include <set>

#include "pdf/PdfText.h"

namespace vx::pdf {

std::vector<SignatureField> SignatureFields(const PdfFile& file) {
  std::vector<SignatureField> fields;
  const Object catalog = file.Load(file.Root()).value;
  if (!catalog.IsDict()) return fields;
  const Object form = file.Get(catalog.AsDict(), "AcroForm");
  if (!form.IsDict()) return fields;
  const Object top = file.Get(form.AsDict(), "Fields");
  if (!top.IsArray()) return fields;
  // Depth first without recursion; a field's kind may come from its parent.
  struct Pending {
    Ref ref;
    int depth;
    bool signatureKind;
  };
  std::vector<Pending> pending;
  // Pushed in reverse because the stack pops from the back: for kids A, B it holds B, A, so A and
  // its descendants come out before B.
  const auto push = [&](const Array& kids, int depth, bool signatureKind) {
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (it->IsRef()) pending.push_back({it->AsRef(), depth, signatureKind});
  };
  push(top.AsArray(), 0, false);
  std::set<Ref> seen;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (!seen.insert(next.ref).second) continue;
    if (seen.size() > kMaxFormFields || next.depth > Parser::kMaxDepth)
      throw PdfError("Файл PDF не читается: в форме слишком много полей");
    if (!file.Has(next.ref)) continue;
    const Object node = file.Load(next.ref).value;
    if (!node.IsDict()) continue;
    const Dict& dict = node.AsDict();
    const Object kind = file.Get(dict, "FT");
    // A node's own FT overrides the inherited kind, for itself and for its kids.
    const bool signatureKind = kind.IsNull() ? next.signatureKind : kind.IsName("Sig");
    const Object kids = file.Get(dict, "Kids");
    if (kids.IsArray()) {
      push(kids.AsArray(), next.depth + 1, signatureKind);
      continue;
    }
    if (!signatureKind) continue;
    SignatureField field;
    field.ref = next.ref;
    const Object name = file.Get(dict, "T");
    if (name.IsString()) field.name = DecodeTextString(name.AsString());
    field.dict = dict;
    // Find is used because Get would follow the reference that is wanted here.
    if (const Object* value = dict.Find("V"); value && value->IsRef()) field.value = value->AsRef();
    fields.push_back(std::move(field));
  }
  return fields;
}

}  // namespace vx::pdf
