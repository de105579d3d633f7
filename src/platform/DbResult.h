// DbResult and DbStatus: what every database call answers (platform/Database.h), apart from the
// connection so that a subsystem's header can name its results without seeing the statements.
//
// A read answers a value, "nothing there" (no such row or file), or a failure carrying SQLite's
// code and message; a write answers done or a failure. A failed read never looks like an empty one.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace orvanta {

// Why a database call failed.
struct DbError {
  // A refusal by the caller's own rules (a duplicate name, a read-only file), not by SQLite.
  static constexpr int kRefused = -1;
  int code = 0;         // SQLite's extended result code, or kRefused
  std::string message;  // SQLite's own text; for kRefused already the seller's text

  // A refusal with the seller's text.
  [[nodiscard]] static DbError Refused(std::string message) {
    return {kRefused, std::move(message)};
  }
};

// The seller's (Chinese) explanation of a failure: what went wrong with dat.db in words a seller
// can act on. A refusal's message is returned as it is.
[[nodiscard]] std::string DescribeForSeller(const DbError& error);

// Thrown by DbResult::Value when there is no value: reading past a failure is a programming error.
class DbResultError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A value, "nothing there", or a failure.
template <class T>
class [[nodiscard]] DbResult {
 public:
  DbResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit
  [[nodiscard]] static DbResult Missing() { return DbResult(std::in_place_index<1>); }
  [[nodiscard]] static DbResult Failure(DbError error) {
    return DbResult(std::in_place_index<2>, std::move(error));
  }

  [[nodiscard]] bool HasValue() const { return state_.index() == 0; }
  [[nodiscard]] bool IsMissing() const { return state_.index() == 1; }
  [[nodiscard]] bool IsFailed() const { return state_.index() == 2; }

  [[nodiscard]] const T& Value() const& { return std::get<0>(Checked()); }
  [[nodiscard]] T& Value() & { return std::get<0>(Checked()); }
  [[nodiscard]] T Value() && { return std::get<0>(std::move(Checked())); }
  [[nodiscard]] const T& operator*() const& { return Value(); }
  [[nodiscard]] T& operator*() & { return Value(); }
  [[nodiscard]] const T* operator->() const { return &Value(); }
  [[nodiscard]] T* operator->() { return &Value(); }
  // The value, or `fallback` when there is none (also after a failure: the caller decides).
  [[nodiscard]] T ValueOr(T fallback) const& { return HasValue() ? std::get<0>(state_) : fallback; }
  // The failure; an empty error (code 0) when this is not one.
  [[nodiscard]] const DbError& Error() const {
    static const DbError kNone;
    return IsFailed() ? std::get<2>(state_) : kNone;
  }

 private:
  struct MissingTag {};
  template <size_t I, class... Args>
  explicit DbResult(std::in_place_index_t<I> i, Args&&... args)
      : state_(i, std::forward<Args>(args)...) {}
  const std::variant<T, MissingTag, DbError>& Checked() const {
    if (!HasValue())
      throw DbResultError(IsFailed() ? "database failure: " + Error().message : "nothing there");
    return state_;
  }
  std::variant<T, MissingTag, DbError>& Checked() {
    (void)std::as_const(*this).Checked();
    return state_;
  }
  std::variant<T, MissingTag, DbError> state_;
};

// The outcome of a write: done, or a failure.
class [[nodiscard]] DbStatus {
 public:
  [[nodiscard]] static DbStatus Ok() { return DbStatus(); }
  [[nodiscard]] static DbStatus Failure(DbError error) { return DbStatus(std::move(error)); }
  template <class T>
  [[nodiscard]] static DbStatus FailureOf(const DbResult<T>& failed) {
    return DbStatus(failed.Error());
  }
  [[nodiscard]] bool IsOk() const { return !failed_; }
  explicit operator bool() const { return IsOk(); }
  [[nodiscard]] const DbError& Error() const { return error_; }

 private:
  DbStatus() = default;
  explicit DbStatus(DbError error) : failed_(true), error_(std::move(error)) {}
  bool failed_ = false;
  DbError error_;
};

}  // namespace orvanta
