#pragma once
// The parsed JSON value tree: object members stay in text order with duplicates kept, and
// integers stay apart from floats, so both reading modes can be built on it.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace tallowbox::json {

struct Member;

class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::vector<Member>;
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Signed, Float, String, Array, Object };

    // Constructors are defined below, once Member is complete.
    Value();
    Value(std::nullptr_t);
    Value(bool b);
    Value(double f);
    Value(std::string text);
    Value(const char* text);
    Value(Array items);
    Value(Object members);
    // A non-negative integer is always kept as Unsigned, a negative one as Signed.
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
    Value(I n);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_container() const { return is_array() || is_object(); }

    bool boolean() const { return std::get<bool>(data_); }
    std::uint64_t unsigned_integer() const { return std::get<std::uint64_t>(data_); }
    std::int64_t signed_integer() const { return std::get<std::int64_t>(data_); }
    double floating() const { return std::get<double>(data_); }
    const std::string& string() const { return std::get<std::string>(data_); }
    std::string& string() { return std::get<std::string>(data_); }
    const Array& array() const { return std::get<Array>(data_); }
    Array& array() { return std::get<Array>(data_); }
    const Object& object() const { return std::get<Object>(data_); }
    Object& object() { return std::get<Object>(data_); }

    // Equal kinds and contents; source offsets are not compared.
    friend bool operator==(const Value& a, const Value& b);

    // Byte offsets into the text this value was parsed from (zero when built in code):
    // `begin` is the first byte of the value, `end` one past its last byte.
    std::uint32_t begin = 0;
    std::uint32_t end = 0;

private:
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data_;
};

struct Member {
    std::string key;
    Value value;
    std::uint32_t key_end = 0;  // one past the key's closing quote in the source text

    friend bool operator==(const Member& a, const Member& b) { return a.key == b.key && a.value == b.value; }
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : data_(b) {}
inline Value::Value(double f) : data_(f) {}
inline Value::Value(std::string text) : data_(std::move(text)) {}
inline Value::Value(const char* text) : data_(std::string(text)) {}
inline Value::Value(Array items) : data_(std::move(items)) {}
inline Value::Value(Object members) : data_(std::move(members)) {}

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
Value::Value(I n) {
    if constexpr (std::is_signed_v<I>) {
        if (n < 0) {
            data_ = static_cast<std::int64_t>(n);
            return;
        }
    }
    data_ = static_cast<std::uint64_t>(n);
}

inline bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

// The value under `key` in an object as a parsed value reads it (the later of two equal keys),
// or nullptr when the key is absent or `object` is not an object.
inline const Value* find_member(const Value& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto& members = object.object();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) return &it->value;
    }
    return nullptr;
}

}  // namespace tallowbox::json
