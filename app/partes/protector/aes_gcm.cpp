/*
 * Encrypts byte arrays with a 32-byte key and opens them again through OpenSSL's EVP interface.
 * The functions share no state: what seal() returns carries its own nonce and tag, so open() needs
 * only that and the same key. Failures leave as exceptions, ProtectionUnavailable from newKey()
 * and seal(), ProtectionBroken from open().
 */
#include "partes/protector/aes_gcm.h"

#include "core/session/secret_protector.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace tolvan::aesgcm {
namespace {

// Twelve bytes is the default GCM nonce length in OpenSSL, so neither direction sets a length on
// the context.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

}  // namespace

QByteArray newKey() {
    QByteArray key(kKeyBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        throw ProtectionUnavailable("no hay fuente de azar para la clave");
    return key;
}

QByteArray seal(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != kKeyBytes) throw ProtectionUnavailable("clave de tamaño incorrecto");
    // Sized once for all three pieces: 5 plain bytes give 33, with the nonce at 0, ciphertext at
    // 12 and tag at 17.
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    if (RAND_bytes(nonce, kNonceBytes) != 1) throw ProtectionUnavailable("sin azar");
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    auto* cipher = nonce + kNonceBytes;
    // The tag can be read only after the final step; GCM adds no padding, so it goes right after
    // plain.size() bytes.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + plain.size()) != 1)
        throw ProtectionUnavailable("no se pudo cifrar");
    return out;
}

QByteArray open(const QByteArray& key, const QByteArray& sealed) {
    if (key.size() != kKeyBytes) throw ProtectionBroken("clave de tamaño incorrecto");
    // Exactly 28 bytes is valid: it is a sealed empty value and opens to an empty array.
    if (sealed.size() < kNonceBytes + kTagBytes) throw ProtectionBroken("dato protegido corto");
    const auto* nonce = bytes(sealed);
    const int cipherLen = static_cast<int>(sealed.size()) - kNonceBytes - kTagBytes;
    const auto* cipher = nonce + kNonceBytes;
    // A copy, because the control call takes a non-const pointer.
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray plain(cipherLen, '\0');
    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The final step compares the tag, so it must be set before; on a mismatch the bytes already
    // decrypted into plain are dropped by the throw.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &len, cipher, cipherLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len, &len) != 1)
        throw ProtectionBroken("dato protegido dañado o de otra clave");
    return plain;
}

}  // namespace tolvan::aesgcm
