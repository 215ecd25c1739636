#pragma once

// The protector part: on Linux the secret service (through qtkeychain) and AES-GCM (through
// OpenSSL) live in the library tolvan_parte_protector of the data folder, loaded the first
// time a secret is protected or read back, so that a start without a saved session does not
// load them.

#include "core/session/secret_protector.h"

#include <QString>

#include <memory>

namespace tolvan {

struct FabricaDeProtector {
    std::unique_ptr<SecretProtector> (*crear)() = nullptr;
};

// The protector of the part in that folder; nullptr (logged) when it is missing or refuses.
std::unique_ptr<SecretProtector> protectorDeLaParte(const QString& carpeta);

}  // namespace tolvan

extern "C" {
typedef int (*tolvan_protector_iniciar_fn)(tolvan::FabricaDeProtector* fabrica);
}
