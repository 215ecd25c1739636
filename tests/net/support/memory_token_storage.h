#pragma once

#include "core/session/token_storage.h"

#include <QMap>

namespace tolvan::test {

// Token storage in memory, for tests that need a SessionStore.
class MemoryTokenStorage final : public TokenStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString name) override {
        const auto it = values.constFind(name);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<void> write(QString name, QString value) override {
        values.insert(name, value);
        co_return;
    }
    QCoro::Task<void> deleteAll() override {
        values.clear();
        co_return;
    }
    bool soloEnMemoria() const override { return sinLlavero; }
    QMap<QString, QString> values;
    // Stands for a system without a keyring: the storage says that nothing outlives the run.
    bool sinLlavero = false;
};

}  // namespace tolvan::test
