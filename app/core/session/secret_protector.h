#pragma once

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace tolvan {

// No facility to protect secrets for the current user is available (no secret service,
// no keyring). The caller keeps the secret in memory only.
class ProtectionUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A protected value could not be read back (damaged, or sealed with another key).
class ProtectionBroken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Protects small secrets for the current operating-system user: what protect() gives can
// be stored anywhere; only unprotect() by the same user turns it back.
class SecretProtector {
public:
    virtual ~SecretProtector() = default;
    virtual QCoro::Task<QByteArray> protect(QByteArray plain) = 0;
    virtual QCoro::Task<QByteArray> unprotect(QByteArray sealed) = 0;

    // The protector of the running platform: the system's per-user data protection on
    // Windows; on Linux a key kept by the desktop's secret service.
    static std::unique_ptr<SecretProtector> platform();
};

}  // namespace tolvan
