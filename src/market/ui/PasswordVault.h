// Where the login window keeps the marketplace password: the OS keyring through QtKeychain,
// under the configuration and account. Never the database, never a log. Without a keyring the
// password is simply not remembered (`ok` false).
//
// GUI thread only; answers arrive asynchronously.
#pragma once

#include <QString>
#include <functional>

namespace orvanta::ui {

enum class VaultRead { Found, Missing, NoKeyring };

class PasswordVault {
 public:
  virtual ~PasswordVault() = default;
  virtual void Read(const QString& key,
                    std::function<void(VaultRead result, const QString& password)> done) = 0;
  virtual void Write(const QString& key, const QString& password,
                     std::function<void(bool ok)> done) = 0;
};

// The OS keyring, under `service` ("Orvanta"; the demo keeps its own).
class KeychainVault final : public PasswordVault {
 public:
  explicit KeychainVault(QString service = QStringLiteral("Orvanta"))
      : service_(std::move(service)) {}
  void Read(const QString& key, std::function<void(VaultRead, const QString&)> done) override;
  void Write(const QString& key, const QString& password, std::function<void(bool)> done) override;

 private:
  QString service_;
};

// No keyring: nothing is remembered.
class NoVault final : public PasswordVault {
 public:
  void Read(const QString&, std::function<void(VaultRead, const QString&)> done) override;
  void Write(const QString&, const QString&, std::function<void(bool)> done) override;
};

// Key of an account's password in a configuration.
[[nodiscard]] QString PasswordKey(const QString& configName, const QString& account);

}  // namespace orvanta::ui
