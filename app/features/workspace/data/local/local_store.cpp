/*
 * Gives the interface's virtual destructor its single out-of-line definition.
 */
#include "features/workspace/data/local/local_store.h"

namespace tolvan {

LocalStore::~LocalStore() = default;

}  // namespace tolvan
