/*
 * Chooses the protector at compile time: DPAPI on Windows, elsewhere the deferred one, through
 * factories declared here without a header.
 */
#include "core/session/secret_protector.h"

namespace tolvan {

#if defined(_WIN32)
std::unique_ptr<SecretProtector> makeDpapiProtector();
std::unique_ptr<SecretProtector> SecretProtector::platform() { return makeDpapiProtector(); }
#else
std::unique_ptr<SecretProtector> makeProtectorDiferido();
std::unique_ptr<SecretProtector> SecretProtector::platform() { return makeProtectorDiferido(); }
#endif

}  // namespace tolvan
