// Writing goes straight to text rather than through a json value: it is as fast as it can be,
// and it is the only way to give floats their shortest 32-bit form (a json value holds a
// double, and 9.81f as a double prints as 9.8100004196167). Reading parses with nlohmann-json
// and then walks the record's field list, looking each field up by name, so key order in the
// text does not matter and unknown keys cost nothing.
#include "platform/storage/RecordJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/base/JsonText.h"

namespace skewers::RecordJson::internal {

namespace {

using json = nlohmann::json;

template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// ---------------------------------------------------------------------------------------
// [SECTION] Writing
// ---------------------------------------------------------------------------------------

/// Length of the well-formed UTF-8 sequence at `s[i]`, or 0 when the bytes there are not one
/// (overlong forms, surrogates and code points above U+10FFFF are not well formed).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

void AppendString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(s, i);
      if (length == 0) {
        out.append("\xEF\xBF\xBD");  // U+FFFD: the text must stay readable JSON
        ++i;
      } else {
        out.append(s.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\f': out.append("\\f"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        if (c < 0x20) {
          out.append("\\u00");
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

template <class N>
void AppendNumber(std::string& out, N value) {
  if constexpr (std::is_floating_point_v<N>) {
    if (!std::isfinite(value)) {
      out.append("null");
      return;
    }
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest exact form
  out.append(buffer, result.ptr);
}

class TextWriter final : public Reflector {
 public:
  explicit TextWriter(std::string& out) : out_(out) {}

  void Visit(const FieldInfo& info, FieldValue value) override {
    if (IsReference(value)) return;
    if (!first_) out_.push_back(',');
    first_ = false;
    if (!info.IsElement()) {
      AppendString(out_, info.name);
      out_.push_back(':');
    }
    std::visit(Overloaded{
                   [&](bool* v) { out_.append(*v ? "true" : "false"); },
                   [&](std::int32_t* v) { AppendNumber(out_, *v); },
                   [&](std::int64_t* v) { AppendNumber(out_, *v); },
                   [&](float* v) { AppendNumber(out_, *v); },
                   [&](double* v) { AppendNumber(out_, *v); },
                   [&](std::string* v) { AppendString(out_, *v); },
                   [&](Vector2* v) { Floats({{"x", v->x}, {"y", v->y}}); },
                   [&](Vector3* v) { Floats({{"x", v->x}, {"y", v->y}, {"z", v->z}}); },
                   [&](Color* v) { Floats({{"r", v->r}, {"g", v->g}, {"b", v->b}, {"a", v->a}}); },
                   [&](EnumField* e) { AppendNumber(out_, e->Get()); },
                   [&](RecordField* r) {
                     out_.push_back('{');
                     TextWriter inner(out_);
                     r->Reflect(inner);
                     out_.push_back('}');
                   },
                   [&](ListField* l) {
                     out_.push_back('[');
                     TextWriter inner(out_);
                     for (std::size_t i = 0; i < l->size(); ++i) l->VisitElement(i, inner);
                     out_.push_back(']');
                   },
                   [&](auto*) {},
               },
               value);
  }

  static bool IsReference(const FieldValue& value) {
    return std::holds_alternative<Ref<GameObject>*>(value) || std::holds_alternative<ComponentRefField*>(value);
  }

 private:
  struct NamedFloat {
    const char* name;
    float value;
  };
  void Floats(std::initializer_list<NamedFloat> parts) {
    out_.push_back('{');
    bool first = true;
    for (const NamedFloat& p : parts) {
      if (!first) out_.push_back(',');
      first = false;
      out_.push_back('"');
      out_.append(p.name);
      out_.append("\":");
      AppendNumber(out_, p.value);
    }
    out_.push_back('}');
  }

  std::string& out_;
  bool first_ = true;
};

// ---------------------------------------------------------------------------------------
// [SECTION] Reading
// ---------------------------------------------------------------------------------------

/// A short description of a JSON value for error texts: its kind and, for scalars, the value.
std::string Describe(const json& j) {
  std::string text;
  switch (j.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::null: return "null";
    case json::value_t::string: text = "the string "; break;
    case json::value_t::boolean: text = "the boolean "; break;
    default: text = "the number "; break;
  }
  return text + JsonText::Excerpt(j);
}

double ReparsedShortest(float f) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, f);
  double d = 0;
  std::from_chars(buffer, written.ptr, d);  // correctly rounded and, unlike strtod, free of the locale
  return d;
}

/// The float a JSON number stands for. The parser gives the nearest double, and rounding that
/// to a float is wrong in the rare case where the double lies exactly halfway between two
/// floats while the decimal text lay to one side (7.038531e-26 is one). Then the float whose
/// shortest text (the form the writer uses) parses to that same double is the one meant.
float NearestFloat(double d) {
  const float rounded = static_cast<float>(d);
  if (!std::isfinite(rounded) || static_cast<double>(rounded) == d) return rounded;
  const float other = static_cast<double>(rounded) < d ? std::nextafter(rounded, std::numeric_limits<float>::infinity())
                                                       : std::nextafter(rounded, -std::numeric_limits<float>::infinity());
  if ((static_cast<double>(rounded) + static_cast<double>(other)) / 2 != d) return rounded;  // not a tie: exact
  if (ReparsedShortest(rounded) == d) return rounded;
  if (ReparsedShortest(other) == d) return other;
  return rounded;
}

class ValueReader final : public Reflector {
 public:
  /// Reads fields from `source` (an object for named fields, an array for list elements);
  /// `path` names `source` in error texts (empty for the top record).
  ValueReader(const json& source, std::string path, std::string& error)
      : source_(source), path_(std::move(path)), error_(error) {}

  bool failed() const { return failed_; }

  void Visit(const FieldInfo& info, FieldValue value) override {
    if (failed_ || TextWriter::IsReference(value)) return;
    const json* j = nullptr;
    if (info.IsElement()) {
      j = &source_[static_cast<std::size_t>(info.index)];
    } else {
      const auto it = source_.find(info.name);
      if (it == source_.end()) return;  // a missing key keeps the field's value
      j = &*it;
    }
    const FieldInfo& where = info;
    std::visit(Overloaded{
                   [&](bool* v) {
                     if (j->is_boolean()) *v = j->get<bool>();
                     else Fail(where, "true or false", *j);
                   },
                   [&](std::int32_t* v) { Integer(where, *j, *v); },
                   [&](std::int64_t* v) { Integer(where, *j, *v); },
                   [&](float* v) { Number(where, *j, *v); },
                   [&](double* v) { Number(where, *j, *v); },
                   [&](std::string* v) {
                     if (j->is_string()) *v = j->get_ref<const std::string&>();
                     else Fail(where, "a string", *j);
                   },
                   [&](Vector2* v) { Floats(where, *j, {{"x", &v->x}, {"y", &v->y}}); },
                   [&](Vector3* v) { Floats(where, *j, {{"x", &v->x}, {"y", &v->y}, {"z", &v->z}}); },
                   [&](Color* v) { Floats(where, *j, {{"r", &v->r}, {"g", &v->g}, {"b", &v->b}, {"a", &v->a}}); },
                   [&](EnumField* e) {
                     std::int64_t n = 0;
                     if (Integer(where, *j, n) && !e->Set(n)) Fail(where, "a value of the enum's integer type", *j);
                   },
                   [&](RecordField* r) {
                     if (!j->is_object()) {
                       Fail(where, "an object", *j);
                       return;
                     }
                     ValueReader inner(*j, FieldPath(where), error_);
                     r->Reflect(inner);
                     failed_ = inner.failed();
                   },
                   [&](ListField* l) {
                     if (!j->is_array()) {
                       Fail(where, "an array", *j);
                       return;
                     }
                     l->Resize(j->size());
                     ValueReader inner(*j, FieldPath(where), error_);
                     for (std::size_t i = 0; i < l->size() && !inner.failed(); ++i) l->VisitElement(i, inner);
                     failed_ = inner.failed();
                   },
                   [&](auto*) {},
               },
               value);
  }

 private:
  std::string FieldPath(const FieldInfo& info) const {
    if (info.IsElement()) return path_ + "[" + std::to_string(info.index) + "]";
    if (path_.empty()) return std::string(info.name);
    return path_ + "." + std::string(info.name);
  }

  /// Records the fault of field `where` (with `part` appended: ".x" of a vector).
  void Fail(const FieldInfo& where, std::string_view expected, const json& got, std::string_view part = {}) {
    error_ = "field \"" + FieldPath(where) + std::string(part) + "\": expected " + std::string(expected) + ", got " +
             Describe(got);
    failed_ = true;
  }

  template <class N>
  bool Integer(const FieldInfo& where, const json& j, N& out) {
    using Limits = std::numeric_limits<N>;
    const char* expected = sizeof(N) == 4 ? "a 32-bit integer" : "a 64-bit integer";
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(Limits::max())) {
        out = static_cast<N>(v);
        return true;
      }
    } else if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      if (v >= static_cast<std::int64_t>(Limits::min()) && v <= static_cast<std::int64_t>(Limits::max())) {
        out = static_cast<N>(v);
        return true;
      }
    }
    Fail(where, expected, j);
    return false;
  }

  template <class N>
  void Number(const FieldInfo& where, const json& j, N& out, std::string_view part = {}) {
    if (j.is_null()) {
      out = std::numeric_limits<N>::quiet_NaN();  // how a non-finite number was written
      return;
    }
    if (!j.is_number()) {
      Fail(where, "a number", j, part);
      return;
    }
    const double v = j.get<double>();
    if constexpr (std::is_same_v<N, float>) {
      // Numbers up to half a unit in the last place above the largest float still round to it.
      constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
      if (std::isfinite(v) && std::fabs(v) >= kFloatLimit) {
        Fail(where, "a number in the range of a 32-bit float", j, part);
        return;
      }
    }
    if constexpr (std::is_same_v<N, float>) out = NearestFloat(v);
    else out = v;
  }

  struct NamedFloat {
    const char* name;
    float* value;
  };
  void Floats(const FieldInfo& where, const json& j, std::initializer_list<NamedFloat> parts) {
    if (!j.is_object()) {
      Fail(where, "an object", j);
      return;
    }
    for (const NamedFloat& p : parts) {
      const auto it = j.find(p.name);
      if (it == j.end()) continue;
      Number(where, *it, *p.value, std::string(".") + p.name);
      if (failed_) return;
    }
  }

  const json& source_;
  std::string path_;
  std::string& error_;
  bool failed_ = false;
};

}  // namespace

void WriteRecord(RecordField& record, std::string& out) {
  out.push_back('{');
  TextWriter writer(out);
  record.Reflect(writer);
  out.push_back('}');
}

bool Parse(std::string_view text, nlohmann::json& value, std::string& error) {
  return JsonText::Parse(text, value, error);
}

bool ReadRecord(const nlohmann::json& value, RecordField& record, std::string& error) {
  if (!value.is_object()) {
    error = "expected a JSON object for a " + std::string(record.typeName()) + ", got " + Describe(value);
    return false;
  }
  ValueReader reader(value, "", error);
  record.Reflect(reader);
  return !reader.failed();
}

bool ReadText(std::string_view text, RecordField& record, std::string& error) {
  json value;
  return Parse(text, value, error) && ReadRecord(value, record, error);
}

}  // namespace skewers::RecordJson::internal
