// Linux: one random key per user, kept by the desktop's secret service (through
// qtkeychain); values are sealed with it (AES-256-GCM) before they reach the preferences.
// Built into the protector part, which the program loads on first use.

#include "partes/protector/aes_gcm.h"
#include "core/session/secret_protector.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {
namespace {

const QString kService = QStringLiteral("tolvan");
const QString kKeyName = QStringLiteral("session-key");

class KeychainProtector final : public SecretProtector {
public:
    QCoro::Task<QByteArray> protect(QByteArray plain) override {
        const QByteArray key = co_await keyOrCreate();
        co_return aesgcm::seal(key, plain);
    }

    QCoro::Task<QByteArray> unprotect(QByteArray sealed) override {
        const QByteArray key = co_await keyOrCreate();
        co_return aesgcm::open(key, sealed);
    }

private:
    // Gives a copy of the key: g++ 12 moves from the operand of `co_return *member`,
    // which would empty the cached key. One look-up at a time, so that two first uses
    // cannot each make a key of their own.
    QCoro::Task<QByteArray> keyOrCreate() {
        while (loading_) {
            NextTurn turn{this};
            co_await turn;
        }
        if (key_) {
            QByteArray copy = *key_;
            co_return copy;
        }
        loading_ = true;
        QByteArray key;
        try {
            key = co_await loadOrCreate();
        } catch (...) {
            finishLoading();
            throw;
        }
        key_ = key;
        finishLoading();
        co_return key;
    }

    struct NextTurn {
        KeychainProtector* self;
        bool await_ready() const noexcept { return !self->loading_; }
        void await_suspend(std::coroutine_handle<> h) { self->waiting_.push_back(h); }
        void await_resume() const noexcept {}
    };

    void finishLoading() {
        loading_ = false;
        for (auto h : std::exchange(waiting_, {})) h.resume();
    }

    QCoro::Task<QByteArray> loadOrCreate() {
        auto* read = new QKeychain::ReadPasswordJob(kService);
        read->setAutoDelete(true);
        read->setInsecureFallback(false);
        read->setKey(kKeyName);
        read->start();
        auto readDone = qCoro(read, &QKeychain::Job::finished);
        co_await readDone;
        if (read->error() == QKeychain::NoError) {
            const QByteArray stored = read->binaryData();
            if (stored.size() == aesgcm::kKeyBytes) co_return stored;
        } else if (read->error() != QKeychain::EntryNotFound) {
            throw ProtectionUnavailable("servicio de secretos no disponible: " + read->errorString().toStdString());
        }
        const QByteArray fresh = aesgcm::newKey();
        auto* write = new QKeychain::WritePasswordJob(kService);
        write->setAutoDelete(true);
        write->setInsecureFallback(false);
        write->setKey(kKeyName);
        write->setBinaryData(fresh);
        write->start();
        auto writeDone = qCoro(write, &QKeychain::Job::finished);
        co_await writeDone;
        if (write->error() != QKeychain::NoError)
            throw ProtectionUnavailable("no se pudo guardar la clave en el servicio de secretos: " +
                                        write->errorString().toStdString());
        co_return fresh;
    }

    bool loading_ = false;
    std::vector<std::coroutine_handle<>> waiting_;
    std::optional<QByteArray> key_;
};

}  // namespace

std::unique_ptr<SecretProtector> makeKeychainProtector() { return std::make_unique<KeychainProtector>(); }

}  // namespace tolvan
