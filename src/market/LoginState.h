// The login flags of the marketplace session and `IsLoggedIn`.
//
// `LoginConfirmed` is set when the marketplace confirmed the login (its welcome text), cleared at
// logout. `LoginInProgress` runs from the click on the login button until the detection ends.
// `AccountCredentials` is the last typed account + "," + password, kept for the process only (it
// is never logged; saving a configuration keeps the password out of the database).
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <string>

#include "platform/Cookies.h"
#include "platform/ThreadAnnotations.h"

namespace orvanta {

class LoginState {
 public:
  [[nodiscard]] bool LoginConfirmed() const { return confirmed_.load(); }
  void SetLoginConfirmed(bool on) { confirmed_.store(on); }
  [[nodiscard]] bool LoginInProgress() const { return inProgress_.load(); }
  void SetLoginInProgress(bool on) { inProgress_.store(on); }

  [[nodiscard]] std::string AccountCredentials() const {
    MutexLock lock(mutex_);
    return credentials_;
  }
  void SetAccountCredentials(std::string text) {
    MutexLock lock(mutex_);
    credentials_ = std::move(text);
  }
  // The account part: the text before the first ",".
  [[nodiscard]] std::string Account() const {
    MutexLock lock(mutex_);
    return credentials_.substr(0, credentials_.find(','));
  }

 private:
  std::atomic<bool> confirmed_{false};
  std::atomic<bool> inProgress_{false};
  mutable Mutex mutex_;
  std::string credentials_ GUARDED_BY(mutex_);
};

// The session cookie is not empty and the marketplace confirmed the login.
[[nodiscard]] inline bool IsLoggedIn(const LoginState& login, const SessionCookie& session) {
  return login.LoginConfirmed() && !session.Empty();
}

}  // namespace orvanta
