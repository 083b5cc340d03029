// Result<T>: a value, or the reason it could not be had.
// Functions that read outside data (files, archives, settings, dialogs) return one
// instead of throwing; the caller decides whether the reason reaches the user, standard
// error, or nobody. Result<void> carries only success or the reason.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

struct Error {
    std::string message;  // what failed and why, in a sentence a user could read
};

inline Error Fail(std::string message) { return Error{std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error.message)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Only valid when Ok().
    T& Value() { return *value_; }
    const T& Value() const { return *value_; }
    T TakeValue() { return std::move(*value_); }

    // Empty when Ok().
    const std::string& ErrorMessage() const { return error_; }

private:
    std::optional<T> value_;
    std::string error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : ok_(false), error_(std::move(error.message)) {}

    static Result Success() { return Result(); }

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& ErrorMessage() const { return error_; }

private:
    bool ok_ = true;
    std::string error_;
};

}  // namespace platform
