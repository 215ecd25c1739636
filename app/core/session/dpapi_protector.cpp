// Windows: the system's per-user data protection (DPAPI).

#include "core/session/secret_protector.h"

#include <windows.h>
#include <dpapi.h>

namespace tolvan {
namespace {

// Both directions share this blob handling. The input blob points straight into the buffer of
// input, without a copy; the const_cast is there because DATA_BLOB has no const pointer.
QByteArray run(const QByteArray& input, bool protect) {
    DATA_BLOB in{static_cast<DWORD>(input.size()), reinterpret_cast<BYTE*>(const_cast<char*>(input.constData()))};
    DATA_BLOB out{0, nullptr};
    const BOOL ok = protect
                        ? CryptProtectData(&in, L"tolvan", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)
                        : CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    if (!ok) {
        if (protect) throw ProtectionUnavailable("la protección de datos del sistema falló");
        throw ProtectionBroken("dato protegido dañado o de otro usuario");
    }
    // The system allocated this buffer, so it is copied, then wiped because after an unprotect it
    // holds the plain secret, and only then released with LocalFree.
    QByteArray result(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return result;
}

// Neither task suspends on the system call; an exception from run is kept in the task and thrown
// when it is awaited.
class DpapiProtector final : public SecretProtector {
public:
    QCoro::Task<QByteArray> protect(QByteArray plain) override { co_return run(plain, true); }
    QCoro::Task<QByteArray> unprotect(QByteArray sealed) override { co_return run(sealed, false); }
};

}  // namespace

std::unique_ptr<SecretProtector> makeDpapiProtector() { return std::make_unique<DpapiProtector>(); }

}  // namespace tolvan
