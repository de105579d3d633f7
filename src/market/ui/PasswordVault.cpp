/*
 * Stores and fetches passwords through asynchronous keychain jobs, or answers that there is no
 * keyring. Each call returns at once and reports through its callback, which may be empty. Read
 * and write must use the same key text to meet the same entry.
 */
#include "market/ui/PasswordVault.h"

#include <QTimer>
#include <qt6keychain/keychain.h>

namespace orvanta::ui {

void KeychainVault::Read(const QString& key, std::function<void(VaultRead, const QString&)> done) {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  job->setKey(key);
  // Without a keyring the job fails instead of falling back to unencrypted storage.
  job->setInsecureFallback(false);
  QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
    auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
    if (!done) return;
    switch (read->error()) {
      case QKeychain::NoError:
        done(VaultRead::Found, read->textData());
        break;
      case QKeychain::EntryNotFound:
        done(VaultRead::Missing, QString());
        break;
      // Every other error, a refused access included, is reported as NoKeyring.
      default:
        done(VaultRead::NoKeyring, QString());
    }
  });
  job->start();
}

void KeychainVault::Write(const QString& key, const QString& password,
                          std::function<void(bool)> done) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  job->setKey(key);
  job->setInsecureFallback(false);
  job->setTextData(password);
  QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
    if (done) done(j->error() == QKeychain::NoError);
  });
  job->start();
}

void NoVault::Read(const QString&, std::function<void(VaultRead, const QString&)> done) {
  // The zero timer delays the answer until the event loop runs, so callers never get it inside
  // their own call.
  QTimer::singleShot(0, [done] {
    if (done) done(VaultRead::NoKeyring, QString());
  });
}

void NoVault::Write(const QString&, const QString&, std::function<void(bool)> done) {
  QTimer::singleShot(0, [done] {
    if (done) done(false);
  });
}

QString PasswordKey(const QString& configName, const QString& account) {
  return QStringLiteral("marketplace/") + configName + QLatin1Char('/') + account;
}

}  // namespace orvanta::ui
