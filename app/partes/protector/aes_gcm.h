#pragma once

#include <QByteArray>

namespace tolvan::aesgcm {

constexpr int kKeyBytes = 32;

// A fresh random key.
QByteArray newKey();
// AES-256-GCM with a random 96-bit nonce: nonce + ciphertext + 128-bit tag.
QByteArray seal(const QByteArray& key, const QByteArray& plain);
// Opens what seal() gave; throws ProtectionBroken when the key is wrong or the data damaged.
QByteArray open(const QByteArray& key, const QByteArray& sealed);

}  // namespace tolvan::aesgcm
