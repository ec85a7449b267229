#pragma once
// A value or an error message, for operations that can fail because of the
// environment (a missing file, bad data, a database error). Programmer errors
// assert instead.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace pb {

struct error {
    std::string message;
};

template <class T>
class [[nodiscard]] result {
public:
    result(T value) : data_(std::move(value)) {}
    result(error err) : data_(std::move(err)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() { assert(ok()); return std::get<0>(data_); }
    const T& value() const { assert(ok()); return std::get<0>(data_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& message() const { assert(!ok()); return std::get<1>(data_).message; }

private:
    std::variant<T, error> data_;
};

// A result with no value: success or an error message.
class [[nodiscard]] status {
public:
    status() = default;
    status(error err) : message_(std::move(err.message)), failed_(true) {}
    static status success() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
    bool failed_ = false;
};

}  // namespace pb
