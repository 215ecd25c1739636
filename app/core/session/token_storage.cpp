/*
 * Builds the process-wide token storage on first use, passing no preferences so it follows
 * Preferences::shared().
 */
#include "core/session/token_storage.h"

#include "core/session/prefs_token_storage.h"
#include "core/session/secret_protector.h"

namespace tolvan {

TokenStorage& TokenStorage::platform() {
    static PrefsTokenStorage instance(SecretProtector::platform());
    return instance;
}

}  // namespace tolvan
