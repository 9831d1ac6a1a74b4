/*
 * Tells success from failure by the constructor that runs: a plain value fills alternative 0 of
 * the variant, while an E, or the Failure wrapper made by fail(), fills alternative 1. Callers
 * test ok() first and then take value() or error(). Result<void> has no value to keep, so it holds
 * an error object and a flag instead of a variant.
 */
#pragma once
// Result<T, E>: a value or an error, returned across module boundaries instead of throwing.

#include <type_traits>
#include <utility>
#include <variant>

#include "core/command_error.h"

namespace tallowbox {

template <class E>
struct Failure {
    E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
    return Failure<std::decay_t<E>>{std::forward<E>(error)};
}

template <class T, class E = CommandError>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    // Lets a Result<std::string> be returned straight from a string literal: the T is built in
    // place of the caller. Result itself and E are excluded so that copies and errors go to their
    // own constructors.
    template <class U,
              class = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
                                       !std::is_same_v<std::decay_t<U>, E>>>
    Result(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}
    // T and E must be different types, or this constructor and the one taking T would have the
    // same signature.
    Result(E error) : data_(std::in_place_index<1>, std::move(error)) {}
    // The wrapped error may be of another type than E, as long as an E can be built from it.
    template <class F>
    Result(Failure<F> failure) : data_(std::in_place_index<1>, E(std::move(failure.error))) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // std::get throws std::bad_variant_access when the other alternative is held, so check ok()
    // before this and before error().
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(data_); }
    const E& error() const& { return std::get<1>(data_); }
    E&& error() && { return std::get<1>(std::move(data_)); }

private:
    std::variant<T, E> data_;
};

struct Ok {};

// Result<void>: success carries nothing.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Ok) {}
    Result(E error) : error_(std::move(error)), failed_(true) {}
    template <class F>
    Result(Failure<F> failure) : error_(std::move(failure.error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    E& error() & { return error_; }
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    // Needs a default-constructible E; after a success error() returns this untouched object
    // rather than throwing.
    E error_{};
    bool failed_ = false;
};

}  // namespace tallowbox
