/*
 * Keeps session values sealed in the preferences, or in a hash once protection proves unavailable.
 * read and write start on the sealed path; a ProtectionUnavailable in either sets memoryOnly_, and
 * from then on values go to and come from memory_. Nothing here resets that flag, so the switch
 * lasts as long as the object.
 */
#include "core/session/prefs_token_storage.h"

#include "core/log.h"
#include "core/preferences.h"
#include "core/session/secret_protector.h"

namespace tolvan {
namespace {

// Stored form of a sealed value: a version tag and the sealed bytes in base64.
const QString kSealedTag = QStringLiteral("p1:");

QString keyOf(const QString& name) { return QString::fromLatin1(PrefsTokenStorage::kPrefix) + name; }

}  // namespace

PrefsTokenStorage::PrefsTokenStorage(std::unique_ptr<SecretProtector> protector, Preferences* preferences)
    : protector_(std::move(protector)), preferences_(preferences) {}

PrefsTokenStorage::~PrefsTokenStorage() = default;

// With a null pointer the shared preferences are looked up at each call, so a later setShared
// takes effect here too.
Preferences& PrefsTokenStorage::prefs() const { return preferences_ ? *preferences_ : Preferences::shared(); }

void PrefsTokenStorage::fallBackToMemory(const char* why) {
    if (!memoryOnly_)
        logLine("auth", std::string("no hay protección de claves del sistema (") + why +
                            "): la sesión queda solo en memoria durante esta ejecución");
    memoryOnly_ = true;
}

QCoro::Task<std::optional<QString>> PrefsTokenStorage::read(QString name) {
    if (memoryOnly_) {
        const auto it = memory_.constFind(name);
        co_return it == memory_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    const std::optional<QString> stored = prefs().getString(keyOf(name));
    if (!stored) co_return std::nullopt;
    if (!stored->startsWith(kSealedTag)) {
        // Never trust or keep a value that was not sealed.
        logLine("auth", "valor de sesión guardado sin protección: se descarta");
        prefs().remove(keyOf(name));
        co_return std::nullopt;
    }
    const QByteArray sealed = QByteArray::fromBase64(stored->mid(kSealedTag.size()).toLatin1());
    try {
        const QByteArray plain = co_await protector_->unprotect(sealed);
        co_return QString::fromUtf8(plain);
    } catch (const ProtectionUnavailable& e) {
        // This read gives nothing, and the sealed value stays stored until a write of that name or
        // deleteAll removes it.
        fallBackToMemory(e.what());
    } catch (const ProtectionBroken&) {
        // One unreadable value does not switch to memory: the next write seals and stores a fresh
        // one.
        logLine("auth", "no se pudo abrir un valor de sesión guardado: se empieza sin sesión");
    }
    co_return std::nullopt;
}

QCoro::Task<void> PrefsTokenStorage::write(QString name, QString value) {
    if (!memoryOnly_) {
        try {
            const QByteArray sealed = co_await protector_->protect(value.toUtf8());
            prefs().setString(keyOf(name), kSealedTag + QString::fromLatin1(sealed.toBase64()));
            // Returning here keeps a sealed value out of memory_. Of the failures, only
            // ProtectionUnavailable goes on to the memory path; others reach the caller.
            co_return;
        } catch (const ProtectionUnavailable& e) {
            fallBackToMemory(e.what());
        }
    }
    // An older stored value must not outlive the one kept in memory.
    prefs().remove(keyOf(name));
    memory_.insert(name, value);
}

QCoro::Task<void> PrefsTokenStorage::deleteAll() {
    // Both places are emptied in either mode, since sealed values from an earlier run may still be
    // stored while memoryOnly_ is set.
    memory_.clear();
    prefs().removeWithPrefix(QString::fromLatin1(kPrefix));
    co_return;
}

}  // namespace tolvan
