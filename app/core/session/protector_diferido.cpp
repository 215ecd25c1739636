// Linux: the platform protector stands in for the one of the protector part, which it loads
// the first time a secret is protected or read back. Without the part no facility protects
// secrets, and the caller keeps them in memory only.

#include "core/carpeta_de_partes.h"
#include "core/log.h"
#include "core/session/parte_protector.h"

#include <QDir>
#include <QLibrary>

namespace tolvan {

std::unique_ptr<SecretProtector> protectorDeLaParte(const QString& carpeta) {
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("tolvan_parte_protector"));
    QLibrary lib(ruta);
    if (!lib.load()) {
        logLine("sesion", QStringLiteral("sin la parte que protege secretos: ") + lib.errorString());
        return nullptr;
    }
    auto iniciar = reinterpret_cast<tolvan_protector_iniciar_fn>(lib.resolve("tolvan_protector_iniciar"));
    FabricaDeProtector fabrica;
    if (!iniciar || iniciar(&fabrica) != 0 || !fabrica.crear) {
        logLine("sesion", "la parte que protege secretos no pudo iniciar");
        return nullptr;
    }
    return fabrica.crear();
}

namespace {

class ProtectorDiferido final : public SecretProtector {
public:
    QCoro::Task<QByteArray> protect(QByteArray plain) override {
        SecretProtector& p = real();
        auto sellado = p.protect(std::move(plain));
        co_return co_await sellado;
    }

    QCoro::Task<QByteArray> unprotect(QByteArray sealed) override {
        SecretProtector& p = real();
        auto abierto = p.unprotect(std::move(sealed));
        co_return co_await abierto;
    }

private:
    SecretProtector& real() {
        if (!real_ && !intentado_) {
            intentado_ = true;
            real_ = protectorDeLaParte(carpetaDePartes());
        }
        if (!real_) throw ProtectionUnavailable("no se pudo cargar la protección de secretos");
        return *real_;
    }

    bool intentado_ = false;
    std::unique_ptr<SecretProtector> real_;
};

}  // namespace

std::unique_ptr<SecretProtector> makeProtectorDiferido() { return std::make_unique<ProtectorDiferido>(); }

}  // namespace tolvan
