#include "notify/ui/NotifySettingsStore.h"

#include <QPointer>

#include "market/ui/PasswordVault.h"

namespace orvanta::ui {

NotifySettingsStore::NotifySettingsStore(std::function<std::shared_ptr<PasswordVault>()> vault,
                                         QObject* parent)
    : QObject(parent), vault_(std::move(vault)) {
  setObjectName(QStringLiteral("NotifySettingsStore"));
}

void NotifySettingsStore::Load() {
  std::shared_ptr<PasswordVault> vault = vault_ ? vault_() : nullptr;
  if (!vault) return;
  QPointer<NotifySettingsStore> self(this);
  vault->Read(QString::fromLatin1(kNotifySettingsKey), [self](VaultRead result, const QString& text) {
    if (!self) return;
    if (result == VaultRead::Found) self->current_ = NotifySettingsFromJson(text.toStdString());
    emit self->loaded();
  });
}

void NotifySettingsStore::Save(const NotifySettings& settings, std::function<void(bool ok)> done) {
  current_ = settings;
  std::shared_ptr<PasswordVault> vault = vault_ ? vault_() : nullptr;
  if (!vault) {
    if (done) done(false);
    return;
  }
  vault->Write(QString::fromLatin1(kNotifySettingsKey),
                QString::fromStdString(NotifySettingsToJson(settings)),
                [done = std::move(done)](bool ok) {
                  if (done) done(ok);
                });
}

}  // namespace orvanta::ui
