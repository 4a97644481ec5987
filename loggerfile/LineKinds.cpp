/*
 * Recognises a line by comparing its raw first bytes with a key in both encodings, so a line need
 * not be decoded to learn its kind. FormsOf supplies the two spellings; FileText and LineText
 * decode what is kept.
 */
#include "loggerfile/LineKinds.h"

#include <algorithm>
#include <array>

#include "common/TextFile.h"

namespace vx {
namespace {

KeyForms MakeKeyForms(std::string_view key) {
  return {key, Utf8ToCp1251(key).value_or(std::string(key))};
}

}  // namespace

const KeyForms& FormsOf(std::string_view key) {
  static const std::array<KeyForms, 6> kKnown = {
      MakeKeyForms(kDeviceLineKey),     MakeKeyForms(kAcceptedDeviceKey),
      MakeKeyForms(kLabelLineKey),      MakeKeyForms(kLabelBlockEndKey),
      MakeKeyForms(kCoefficientLineKey), MakeKeyForms(kTableStartKey)};
  for (const KeyForms& forms : kKnown)
    if (forms.utf8 == key) return forms;
  // For a key outside the table the reference holds good only until this thread's next such call,
  // and its utf8 still views the caller's text.
  thread_local KeyForms other;
  other = MakeKeyForms(key);
  return other;
}

bool BeginsWith(std::string_view line, const KeyForms& key) {
  return StartsWith(line, key.utf8) || StartsWith(line, key.cp1251);
}

bool LineBeginsWith(std::string_view line, std::string_view key) {
  return BeginsWith(line, FormsOf(key));
}

std::size_t KeyBytes(std::initializer_list<std::string_view> keys) {
  std::size_t bytes = 0;
  for (std::string_view key : keys) {
    const KeyForms& forms = FormsOf(key);
    // The longer form decides: "Ярлык" is 10 bytes in UTF-8 but 5 in Windows-1251.
    bytes = std::max({bytes, forms.utf8.size(), forms.cp1251.size()});
  }
  return bytes;
}

std::string FileText(std::string_view raw, bool utf8File) {
  return utf8File ? std::string(raw) : Cp1251ToUtf8(raw);
}

std::string LineText(std::string_view raw) {
  return IsAscii(raw) ? std::string(raw) : DecodeText(raw);
}

}  // namespace vx
