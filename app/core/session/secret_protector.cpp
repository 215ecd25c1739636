#include "core/session/secret_protector.h"

namespace tolvan {

#if defined(_WIN32)
std::unique_ptr<SecretProtector> makeDpapiProtector();
std::unique_ptr<SecretProtector> SecretProtector::platform() { return makeDpapiProtector(); }
#else
std::unique_ptr<SecretProtector> makeKeychainProtector();
std::unique_ptr<SecretProtector> SecretProtector::platform() { return makeKeychainProtector(); }
#endif

}  // namespace tolvan
