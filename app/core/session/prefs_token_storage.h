#pragma once

#include "core/session/token_storage.h"

#include <QHash>

#include <memory>

namespace tolvan {

class Preferences;
class SecretProtector;

// Session values in the program's preferences under "tolvan_" + name, each sealed by a
// SecretProtector for the current operating-system user. Where no protection facility
// is available the values stay in memory for this run only: nothing is written in the
// clear. deleteAll removes every preference whose key begins with "tolvan_".
class PrefsTokenStorage final : public TokenStorage {
public:
    static constexpr const char* kPrefix = "tolvan_";

    // preferences: null for the process-wide preferences at the moment of each call.
    PrefsTokenStorage(std::unique_ptr<SecretProtector> protector, Preferences* preferences = nullptr);
    ~PrefsTokenStorage() override;

    QCoro::Task<std::optional<QString>> read(QString name) override;
    QCoro::Task<void> write(QString name, QString value) override;
    QCoro::Task<void> deleteAll() override;

    // True once protection was found missing: the session lives in memory only.
    bool memoryOnly() const { return memoryOnly_; }
    bool soloEnMemoria() const override { return memoryOnly_; }

private:
    Preferences& prefs() const;
    void fallBackToMemory(const char* why);

    std::unique_ptr<SecretProtector> protector_;
    Preferences* preferences_;
    bool memoryOnly_ = false;
    QHash<QString, QString> memory_;
};

}  // namespace tolvan
