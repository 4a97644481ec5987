/*
 * Signs a PDF by appending an update that holds a signature dictionary and the field pointing to
 * it. The dictionary is first written with fixed-width holders for the byte range and the
 * signature. SignPdf then fills in the range, signs all bytes outside the signature's hex string,
 * and writes the result over the zeros reserved for it. That order matters, because the range is
 * itself among the signed bytes and no offset may move once it is set. An existing field of the
 * requested name is used; otherwise AddFields creates the requested fields.
 */
#include "pdf/PdfSigning.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "pdf/FormFields.h"
#include "pdf/PdfText.h"
#include "pdf/PdfUpdate.h"
#include "pdf/SignatureAppearance.h"

namespace vx::pdf {
namespace {

// Fixed widths, so that the numbers and the signature are written into the
// finished file without moving a byte.
constexpr std::string_view kRangeHolder = "[0 0000000000 0000000000 0000000000]";
// Ends with "<" so that the last character of a match is where the hex string opens; SignPdf
// derives its offsets from that.
constexpr std::string_view kContentsKey = "/Contents <";
// A widget that prints and that a reader does not let the user change.
constexpr long long kPrintedLocked = 4 | 128;

// Reports the earliest error in OpenSSL's queue and clears the rest, so that leftovers are not
// blamed on a later call.
[[noreturn]] void CmsFailure() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  char text[256] = "";
  if (code) ERR_error_string_n(code, text, sizeof text);
  throw SigningError(std::string("Не удается подписать PDF") + (code ? std::string(": ") + text : std::string()));
}

// The detached CMS SignedData of `data`, as DER.
std::string CmsSignature(const SigningCredentials& credentials, std::string_view data) {
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())), BIO_free);
  // Frees only the stack, not the certificates on it, which are borrowed from the credentials.
  std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> chain(sk_X509_new_null(),
                                                                  [](STACK_OF(X509)* s) { sk_X509_free(s); });
  if (!in || !chain) CmsFailure();
  for (X509* c : credentials.Chain()) sk_X509_push(chain.get(), c);
  // CMS_PARTIAL leaves the structure open, so that the signer can be added with its own digest and
  // attributes before CMS_final computes the signature. CMS_BINARY keeps OpenSSL from translating
  // line ends, which would change the digest, and CMS_DETACHED leaves the data out of the result.
  constexpr unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
  std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
      CMS_sign(nullptr, nullptr, chain.get(), nullptr, flags), CMS_ContentInfo_free);
  if (!cms) CmsFailure();
  // CMS_CADES signs the ESS signing-certificate-v2 attribute with the rest.
  if (!CMS_add1_signer(cms.get(), credentials.Certificate(), credentials.Key(), EVP_sha256(), flags | CMS_CADES))
    CmsFailure();
  if (CMS_final(cms.get(), in.get(), nullptr, CMS_DETACHED | CMS_BINARY) != 1) CmsFailure();
  // The first call only measures. The second writes and advances the pointer it is given, hence
  // the separate variable `out`.
  const int size = i2d_CMS_ContentInfo(cms.get(), nullptr);
  if (size <= 0) CmsFailure();
  std::string der(static_cast<std::size_t>(size), '\0');
  unsigned char* out = reinterpret_cast<unsigned char*>(der.data());
  i2d_CMS_ContentInfo(cms.get(), &out);
  return der;
}

Object Box(double left, double bottom, double right, double top) {
  return Object::Of(Array{Object::Real(left), Object::Real(bottom), Object::Real(right), Object::Real(top)});
}

// The box starts at 0 0, so the content is drawn in the field's own units from its lower left
// corner, wherever the field lies on the page. Empty content gives an appearance that draws
// nothing.
Ref PutAppearance(PdfUpdate& update, double width, double height, const std::string& content) {
  const Ref ref = update.NewObject();
  Dict form;
  form.Set("Type", Object::Name("XObject"));
  form.Set("Subtype", Object::Name("Form"));
  form.Set("BBox", Box(0, 0, width, height));
  form.Set("Resources", Object::Of(Dict()));
  update.PutStream(ref, std::move(form), content, true);
  return ref;
}

Object Appearance(Ref normal) {
  Dict ap;
  ap.Set("N", Object::Reference(normal));
  return Object::Of(std::move(ap));
}

// Put together as text so that both holders appear exactly as SignPdf searches for them, the range
// before the contents. Each byte of room takes two hex digits: a room of 4 reserves eight zeros.
std::string SignatureDictionary(const SignatureRequest& request, std::size_t room) {
  return "<<\n/Type /Sig\n/Filter /Adobe.PPKLite\n/SubFilter /ETSI.CAdES.detached\n/ByteRange " +
         std::string(kRangeHolder) + "\n" + std::string(kContentsKey) + std::string(2 * room, '0') + ">\n/M " +
         Serialize(Object::String(PdfDate(request.time))) + "\n/Name " +
         TextStringText(request.credentials->SignerName()) + "\n/Reason " + TextStringText(request.reason) + "\n>>\n";
}

// The fields of a document signed for the first time, on their pages, and
// the form that lists them.
void AddFields(const PdfFile& file, PdfUpdate& update, const SignatureRequest& request, Ref signature,
               Ref signedAppearance) {
  const std::vector<Ref> pages = file.Pages();
  // Gathers the annotations per page, so that a page with several new fields is written once with
  // all of them.
  std::map<Ref, Array> annotsOfPage;
  Array fieldRefs;
  bool signedOne = false;
  for (const FieldPlace& place : request.places) {
    if (place.page >= pages.size()) throw PdfError("Файл PDF не читается: нет страницы для поля подписи");
    const Ref page = pages[place.page];
    const Ref field = update.NewObject();
    Dict dict;
    dict.Set("Type", Object::Name("Annot"));
    dict.Set("Subtype", Object::Name("Widget"));
    dict.Set("FT", Object::Name("Sig"));
    dict.Set("T", TextString(place.name));
    dict.Set("Rect", Box(place.left, place.bottom, place.left + place.width, place.bottom + place.height));
    dict.Set("F", Object::Integer(kPrintedLocked));
    dict.Set("P", Object::Reference(page));
    // Only the field being signed points to the signature and shows the signer's lines; the other
    // places become empty fields for later signatures.
    if (place.name == request.fieldName) {
      dict.Set("V", Object::Reference(signature));
      dict.Set("AP", Appearance(signedAppearance));
      signedOne = true;
    } else {
      // A field still to be signed shows nothing over the line to sign.
      dict.Set("AP", Appearance(PutAppearance(update, place.width, place.height, "")));
    }
    update.Put(field, Object::Of(std::move(dict)));
    fieldRefs.push_back(Object::Reference(field));
    // The page's own annotations are read at its first field only. Starting from them keeps
    // existing links and notes; reading them again would drop the fields added so far.
    if (!annotsOfPage.count(page)) {
      const Object annots = file.Get(file.Load(page).value.AsDict(), "Annots");
      annotsOfPage[page] = annots.IsArray() ? annots.AsArray() : Array();
    }
    annotsOfPage[page].push_back(Object::Reference(field));
  }
  if (!signedOne) throw SigningError("В отчете нет поля подписи \"" + request.fieldName + "\"");
  for (auto& [page, annots] : annotsOfPage) {
    Object dict = file.Load(page).value;
    dict.AsDict().Set("Annots", Object::Of(std::move(annots)));
    update.Put(page, dict);
  }

  Object catalog = file.Load(file.Root()).value;
  // Points into the catalog's dictionary, so it must be used before "AcroForm" is set there below.
  const Object* formEntry = catalog.AsDict().Find("AcroForm");
  Object form = file.Get(catalog.AsDict(), "AcroForm");
  if (!form.IsDict()) form = Object::Of(Dict());
  const Object existing = file.Get(form.AsDict(), "Fields");
  Array fields = existing.IsArray() ? existing.AsArray() : Array();
  // New fields go after those the form already lists, which therefore stay part of it.
  fields.insert(fields.end(), fieldRefs.begin(), fieldRefs.end());
  form.AsDict().Set("Fields", Object::Of(std::move(fields)));
  form.AsDict().Set("SigFlags", Object::Integer(3));  // signatures exist; append only
  // A form that is an object of its own is replaced under its number, and the catalog can stay as
  // it is. Otherwise the form gets a new object and the catalog is rewritten to refer to it.
  if (formEntry && formEntry->IsRef() && file.Has(formEntry->AsRef())) {
    update.Put(formEntry->AsRef(), form);
    return;
  }
  const Ref formRef = update.NewObject();
  update.Put(formRef, form);
  catalog.AsDict().Set("AcroForm", Object::Reference(formRef));
  update.Put(file.Root(), catalog);
}

std::pair<double, double> SizeOf(const PdfFile& file, const Dict& field) {
  const Object rect = file.Get(field, "Rect");
  if (!rect.IsArray() || rect.AsArray().size() != 4) throw PdfError("Файл PDF не читается: у поля подписи нет размеров");
  const Array& r = rect.AsArray();
  // The corners of a rectangle may come in either order, hence the absolute values: [300 50 100
  // 20] is 200 wide and 30 high.
  return {std::abs(r[2].AsNumber() - r[0].AsNumber()), std::abs(r[3].AsNumber() - r[1].AsNumber())};
}

}  // namespace

// Gives local time as day.month.year and a 24-hour clock, for instance "05.03.2024 14:07:09".
// tm_mon counts from 0 and tm_year from 1900, hence the additions.
std::string SigningTimeText(std::time_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::vector<std::string> AppearanceLines(const std::string& signer, std::time_t time) {
  return {signer, SigningTimeText(time), kSignatureNote};
}

std::string SignPdf(std::string_view pdf, const SignatureRequest& request) {
  if (!request.credentials) throw SigningError("Не задан сертификат подписи");
  const PdfFile file(pdf);
  PdfUpdate update(file);
  // The number is reserved first because the field's V entry needs it; the dictionary itself is
  // put once the field is done.
  const Ref signature = update.NewObject();
  const std::vector<SignatureField> fields = SignatureFields(file);
  const SignatureField* target = nullptr;
  for (const SignatureField& field : fields)
    if (field.name == request.fieldName) target = &field;
  const std::vector<std::string> lines = AppearanceLines(request.credentials->SignerName(), request.time);
  if (target) {
    // A second signature in the same field would replace the first, so a field with a value is
    // refused.
    if (target->value) throw SigningError("Поле подписи \"" + request.fieldName + "\" уже подписано");
    const auto [width, height] = SizeOf(file, target->dict);
    // Starts from a copy of the field's dictionary, so that its name, rectangle and other entries
    // survive the rewrite.
    Dict dict = target->dict;
    dict.Set("V", Object::Reference(signature));
    dict.Set("AP", Appearance(PutAppearance(update, width, height, SignatureAppearanceContent(width, height, lines))));
    update.Put(target->ref, Object::Of(std::move(dict)));
  } else {
    // Zero also stands for "no such place", so one test covers a missing name and a size that
    // cannot be drawn in.
    double width = 0, height = 0;
    for (const FieldPlace& place : request.places)
      if (place.name == request.fieldName) {
        width = place.width;
        height = place.height;
      }
    if (width <= 0 || height <= 0) throw SigningError("В отчете нет поля подписи \"" + request.fieldName + "\"");
    AddFields(file, update, request, signature,
              PutAppearance(update, width, height, SignatureAppearanceContent(width, height, lines)));
  }
  const std::size_t room = request.credentials->SignatureRoom();
  update.PutText(signature, SignatureDictionary(request, room));
  std::string out = update.AppendTo(pdf);

  // Starts behind the original bytes, so that the same text in the input file is not taken for the
  // new holder.
  const std::size_t rangeAt = out.find(kRangeHolder, pdf.size());
  const std::size_t contentsKey = out.find(kContentsKey, rangeAt);
  if (rangeAt == std::string::npos || contentsKey == std::string::npos) throw SigningError("Не удается подписать PDF");
  const std::size_t contentsAt = contentsKey + kContentsKey.size() - 1;  // at "<"
  // Skips "<", the digits and ">". With room 4 and "<" at 1000, the digits fill 1001 to 1008, ">"
  // is at 1009 and the second part starts at 1010. In a file of 1200 bytes the range is [0 1000
  // 1010 190].
  const std::size_t afterContents = contentsAt + 2 * room + 2;
  std::string range = "[0 " + std::to_string(contentsAt) + " " + std::to_string(afterContents) + " " +
                      std::to_string(out.size() - afterContents);
  // Padded with blanks up to the closing bracket, so that the text is as long as the holder and
  // the offsets just computed stay true.
  range.resize(kRangeHolder.size() - 1, ' ');
  out.replace(rangeAt, kRangeHolder.size(), range + "]");

  // Taken after the range is filled in, since a reader checks the signature against the final
  // bytes. The angle brackets are left out along with the digits.
  std::string signedBytes = out.substr(0, contentsAt);
  signedBytes.append(out, afterContents, std::string::npos);
  const std::string der = CmsSignature(*request.credentials, signedBytes);
  // Checked before anything is written, as a longer signature would run over the bytes after the
  // hex string. A shorter one leaves zeros behind it, and DER carries its own length, so its end
  // can still be told.
  if (der.size() > room) throw SigningError("Подпись не помещается в место, оставленное для нее в PDF");
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < der.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(der[i]);
    // Byte i fills two digits after "<": a first byte of 0x3A puts "3" at contentsAt + 1 and "A"
    // at contentsAt + 2.
    out[contentsAt + 1 + 2 * i] = kDigits[c >> 4];
    out[contentsAt + 2 + 2 * i] = kDigits[c & 15];
  }
  return out;
}

}  // namespace vx::pdf
