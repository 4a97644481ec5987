/*
 * Finds the signed fields of a form, checks each signature over the bytes it covers, then judges
 * what was added to the file after it. The work takes two passes: the first reads the dictionaries
 * and verifies the CMS values, the second compares the file's revisions with the results of all
 * signatures. The second pass needs the first complete, because a later revision is accepted when
 * it belongs to another intact signature. A signature that fails is reported through its state's
 * fault text and does not stop the check of the others.
 */
#include "pdf/SignatureCheck.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <algorithm>
#include <set>

#include "pdf/FormFields.h"
#include "pdf/PdfText.h"
#include "pdf/SigningCredentials.h"

namespace vx::pdf {
namespace {

// Keeps a signature's state together with its field's reference, which OnlySigns needs to tell the
// signed field from other rewritten objects.
struct Found {
  SignatureState state;
  Ref field;
  std::optional<Ref> value;
};

// Checks the CMS over the covered bytes; fills the signer.
void CheckCms(const std::string& der, std::string_view covered, SignatureState& state) {
  ERR_clear_error();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
      d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())), CMS_ContentInfo_free);
  if (!cms) {
    state.fault = "значение подписи не читается";
    ERR_clear_error();
    return;
  }
  // Matches the signers to certificates carried in the CMS itself and returns how many were
  // matched. CMS_get0_signers below relies on this match.
  if (CMS_set1_signers_certs(cms.get(), nullptr, 0) < 1) {
    state.fault = "в подписи нет сертификата подписавшего";
    ERR_clear_error();
    return;
  }
  if (STACK_OF(X509)* signers = CMS_get0_signers(cms.get())) {
    // Read before the verification, so a signature that fails still shows the name it carries.
    if (sk_X509_num(signers) > 0) state.signer = CertificateName(sk_X509_value(signers, 0));
    // Frees the list alone; the certificates in it belong to the CMS.
    sk_X509_free(signers);
  }
  std::unique_ptr<BIO, decltype(&BIO_free)> data(
      BIO_new_mem_buf(covered.data(), static_cast<int>(covered.size())), BIO_free);
  // Whether the signer's certificate is to be trusted is the reader's to
  // judge; here the signature is checked against the certificate it carries.
  state.intact = data && CMS_verify(cms.get(), nullptr, nullptr, data.get(), nullptr,
                                    CMS_DETACHED | CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) == 1;
  if (!state.intact) state.fault = "содержимое не совпадает с подписанным";
  // Leaves no errors of this check in OpenSSL's queue for a later caller to pick up.
  ERR_clear_error();
}

void CheckValue(const PdfFile& file, Ref value, SignatureState& state) {
  const Object dict = file.Load(value).value;
  if (!dict.IsDict()) {
    state.fault = "нет словаря подписи";
    return;
  }
  // The reason and time are read before the range is checked, so they can be shown even for a
  // signature with a faulty range.
  const Object reason = file.Get(dict.AsDict(), "Reason");
  if (reason.IsString()) state.reason = DecodeTextString(reason.AsString());
  const Object time = file.Get(dict.AsDict(), "M");
  if (time.IsString()) state.time = ReadPdfDate(time.AsString());
  const Object range = file.Get(dict.AsDict(), "ByteRange");
  const Object contents = file.Get(dict.AsDict(), "Contents");
  const std::string_view bytes = file.Bytes();
  if (!range.IsArray() || range.AsArray().size() != 4 || !contents.IsString()) {
    state.fault = "нет охвата подписи";
    return;
  }
  long long r[4];
  for (int i = 0; i < 4; ++i) {
    if (!range.AsArray()[i].IsInteger()) {
      state.fault = "неверный охват подписи";
      return;
    }
    r[i] = range.AsArray()[i].AsInteger();
  }
  // For a range of 0 1000 3000 500, "<" must stand at 1000 and ">" at 2999; the covered text is
  // 1500 bytes and ends at 3500. The tests run in order, so the bytes are looked at after both
  // positions are known to lie in the file. r[3] is compared with size - r[2] because the sum of
  // two numbers taken from the file could overflow.
  const long long size = static_cast<long long>(bytes.size());
  // The range runs from the file's start to the end of its revision, but
  // for the signature's own value between its brackets.
  if (r[0] != 0 || r[1] <= 0 || r[2] <= r[1] + 1 || r[3] < 0 || r[2] > size || r[3] > size - r[2] ||
      bytes[static_cast<std::size_t>(r[1])] != '<' || bytes[static_cast<std::size_t>(r[2] - 1)] != '>') {
    state.fault = "неверный охват подписи";
    return;
  }
  // Set before the CMS is checked, so it stays 0 for a signature without a usable range and is
  // known for one that merely fails verification.
  state.coveredEnd = static_cast<std::size_t>(r[2] + r[3]);
  std::string covered(bytes.substr(0, static_cast<std::size_t>(r[1])));
  covered.append(bytes.substr(static_cast<std::size_t>(r[2]), static_cast<std::size_t>(r[3])));
  CheckCms(contents.AsString(), covered, state);
}

// A dictionary's entries but those named, as written.
std::set<std::string> EntriesBut(const Dict& dict, std::initializer_list<std::string_view> left) {
  // As a set, the entries compare equal whatever their order in the dictionary, while an added,
  // dropped or altered entry makes a difference.
  std::set<std::string> entries;
  for (const auto& [key, value] : dict.Entries())
    if (std::find(left.begin(), left.end(), key) == left.end()) entries.insert(key + " " + Serialize(value));
  return entries;
}

// The version of `ref` before revision `before`.
std::optional<Object> EarlierVersion(const PdfFile& file, Ref ref, std::size_t before) {
  const std::vector<Revision>& revisions = file.Revisions();
  // Goes from the newest earlier revision down: with before = 3 it visits 2, 1 and 0, and with 0
  // none.
  for (std::size_t i = before; i-- > 0;)
    for (const RevisionObject& object : revisions[i].objects)
      if (object.ref == ref) return file.LoadVersion(object).value;
  return std::nullopt;
}

// True when revision `index` is the one of `signer`: it ends where that
// signature's bytes end, and besides new objects it writes only that
// signature's field anew, with nothing changed in it but its value and
// its appearance.
bool OnlySigns(const PdfFile& file, std::size_t index, const Found& signer) {
  const Revision& revision = file.Revisions()[index];
  if (!signer.state.intact || signer.state.coveredEnd != revision.end) return false;
  for (const RevisionObject& object : revision.objects) {
    // Numbers from sizeBefore up did not exist before this revision: with a size of 20, object 19
    // is an old one and object 20 is new.
    if (object.ref.number >= revision.sizeBefore) continue;
    if (object.ref != signer.field) return false;
    const std::optional<Object> before = EarlierVersion(file, object.ref, index);
    const Object after = file.LoadVersion(object).value;
    // A field that already had a value was signed before, and replacing that value counts as a
    // change.
    if (!before || !before->IsDict() || !after.IsDict() || before->AsDict().Find("V")) return false;
    if (EntriesBut(before->AsDict(), {"V", "AP"}) != EntriesBut(after.AsDict(), {"V", "AP"})) return false;
  }
  return true;
}

SignatureState::After WhatFollows(const PdfFile& file, const Found& signature, const std::vector<Found>& all) {
  const std::size_t end = signature.state.coveredEnd;
  if (end == file.Bytes().size()) return SignatureState::After::Nothing;
  const std::vector<Revision>& revisions = file.Revisions();
  bool atRevisionEnd = false;
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    if (revisions[i].end == end) atRevisionEnd = true;
    // Revisions inside the covered bytes need no check. If revisions end at 5000, 9000 and 13000
    // and this signature ends at 9000, the third alone is examined, and some signature must end at
    // 13000.
    if (revisions[i].end <= end) continue;
    const auto signer = std::find_if(all.begin(), all.end(), [&](const Found& f) {
      return f.state.coveredEnd == revisions[i].end;
    });
    if (signer == all.end() || !OnlySigns(file, i, *signer)) return SignatureState::After::Changed;
  }
  // The signature must end where a revision ends, and the last revision must reach the end of the
  // file, so stray bytes after it count as a change.
  if (!atRevisionEnd || revisions.back().end != file.Bytes().size()) return SignatureState::After::Changed;
  return SignatureState::After::SignaturesOnly;
}

}  // namespace

std::vector<SignatureState> CheckSignatures(const PdfFile& file) {
  std::vector<Found> found;
  for (const SignatureField& field : SignatureFields(file)) {
    if (!field.value) continue;
    // Tested before the next one is checked, so the limit also bounds the work spent on the file.
    if (found.size() == kMaxSignatures)
      throw PdfError("Файл PDF не читается: в нем больше " + std::to_string(kMaxSignatures) + " подписей");
    Found f;
    f.field = field.ref;
    f.value = field.value;
    f.state.field = field.name;
    CheckValue(file, *field.value, f.state);
    found.push_back(std::move(f));
  }
  std::vector<SignatureState> states;
  for (const Found& f : found) {
    SignatureState state = f.state;
    // Without a usable range there is no point to compare from, and after keeps its initial
    // Changed.
    if (state.coveredEnd > 0) state.after = WhatFollows(file, f, found);
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace vx::pdf
