// A keyring in memory for window tests: what is written is read back, nothing reaches the OS
// keyring. GUI thread only, like the vault it stands in for.
#pragma once

#include <QString>
#include <functional>
#include <map>

#include "market/ui/PasswordVault.h"

namespace orvanta::testing {

class MemoryVault final : public ui::PasswordVault {
 public:
  std::map<QString, QString> entries;
  void Read(const QString& key, std::function<void(ui::VaultRead, const QString&)> done) override {
    auto it = entries.find(key);
    done(it == entries.end() ? ui::VaultRead::Missing : ui::VaultRead::Found,
         it == entries.end() ? QString() : it->second);
  }
  void Write(const QString& key, const QString& value, std::function<void(bool)> done) override {
    entries[key] = value;
    done(true);
  }
};

}  // namespace orvanta::testing
