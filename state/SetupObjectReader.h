#pragma once
// How the sources of a report setup read and write its JSON: one object read
// field by field with the first fault named by its path, and the texts
// between Qt's strings and ours.
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "common/Convert.h"
#include "state/ReportSetup.h"

namespace vx::setupjson {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One JSON object being read: each value is checked as it is taken, and the
// first fault names the field by its whole path ("files[2].color", files
// counted from 1 as the grid's rows are).
class ObjectReader {
 public:
  ObjectReader(const QJsonObject& object, std::string path)
      : object_(object), path_(std::move(path)) {}

  [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
    throw SetupError("поле " + Field(key) + ": " + problem);
  }

  std::string Field(const std::string& key) const {
    return path_.empty() ? key : path_ + "." + key;
  }

  bool Has(const char* key) {
    known_.insert(key);
    return object_.contains(QLatin1String(key)) && !object_.value(QLatin1String(key)).isNull();
  }

  QJsonValue Value(const char* key) {
    known_.insert(key);
    return object_.value(QLatin1String(key));
  }

  bool Bool(const char* key, bool fallback) {
    if (!Has(key)) return fallback;
    const QJsonValue v = Value(key);
    if (!v.isBool()) Fail(key, "ожидается true или false");
    return v.toBool();
  }

  std::string Text(const char* key, const std::string& fallback = {}) {
    if (!Has(key)) return fallback;
    const QJsonValue v = Value(key);
    if (!v.isString()) Fail(key, "ожидается текст в кавычках");
    const std::string text = S(v.toString());
    // A NUL would cut the text where it is read as a C string: a path would
    // then name another file than the one written.
    if (text.find('\0') != std::string::npos) Fail(key, "текст содержит нулевой символ");
    return text;
  }

  double Number(const char* key, const std::string& expected) {
    const QJsonValue v = Value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) Fail(key, "ожидается " + expected);
    return v.toDouble();
  }

  int Integer(const char* key, int low, int high, const std::string& what) {
    const std::string expected =
        what + " - целое число от " + std::to_string(low) + " до " + std::to_string(high);
    const double value = Number(key, expected);
    if (value != std::floor(value) || value < low || value > high)
      Fail(key, FloatToStr(value) + " не подходит: ожидается " + expected);
    return static_cast<int>(value);
  }

  TColor Color(const char* key, TColor fallback) {
    if (!Has(key)) return fallback;
    const std::string text = Text(key);
    const std::optional<TColor> color = ColorFromHex(text);
    if (!color) Fail(key, Quoted(text) + " не является цветом (ожидается #RRGGBB, например #FF0000)");
    return *color;
  }

  // Every key of the object must be one the program knows: a misspelt key
  // would otherwise be dropped in silence and its value replaced by a default.
  void CheckNoOtherKeys() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      const std::string key = S(it.key());
      if (!known_.count(key)) Fail(key, "неизвестное поле");
    }
  }

 private:
  const QJsonObject& object_;
  std::string path_;
  std::set<std::string> known_;
};

// An object below `reader`'s, or an empty one when the key is absent.
inline QJsonObject SubObject(ObjectReader& reader, const char* key) {
  if (!reader.Has(key)) return {};
  const QJsonValue v = reader.Value(key);
  if (!v.isObject()) reader.Fail(key, "ожидается объект в фигурных скобках");
  return v.toObject();
}

}  // namespace vx::setupjson
