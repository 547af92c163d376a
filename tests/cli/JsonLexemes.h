#pragma once
// The numbers of a JSON text as written, digit for digit, with the key each
// stands under: the library's SAX parser hands out a float's own text, and a
// whole number is written back from its exact value.
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qv::testing {

struct JsonNumber {
  std::string key;
  std::string text;
};

class JsonLexemes : public nlohmann::json_sax<nlohmann::json> {
 public:
  // False when the text is not one well-formed JSON value.
  static bool read(const std::string& text, std::vector<JsonNumber>& numbers) {
    JsonLexemes sax;
    const bool ok = nlohmann::json::sax_parse(text, &sax);
    numbers = std::move(sax.numbers_);
    return ok;
  }

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t value) override { return add(std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(std::to_string(value)); }
  bool number_float(number_float_t, const string_t& text) override { return add(text); }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  // The numbers inside an "error" object have keys of their own.
  bool key(string_t& name) override {
    if (name == "error") inError_ = true;
    key_ = inError_ ? "error." + name : name;
    return true;
  }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool add(std::string text) {
    numbers_.push_back({key_, std::move(text)});
    return true;
  }
  std::string key_;
  bool inError_ = false;
  std::vector<JsonNumber> numbers_;
};

}  // namespace qv::testing
