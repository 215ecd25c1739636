// The protector part: the secret-service protector, handed to the program through its maker
// (core/session/parte_protector.h).

#include "core/session/parte_protector.h"

namespace tolvan {
std::unique_ptr<SecretProtector> makeKeychainProtector();
}

extern "C" __attribute__((visibility("default"))) int tolvan_protector_iniciar(tolvan::FabricaDeProtector* fabrica) {
    if (!fabrica) return 1;
    fabrica->crear = &tolvan::makeKeychainProtector;
    return 0;
}
