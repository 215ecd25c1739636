#include "features/workspace/presentation/controllers/aviso_fino.h"

namespace tolvan {

void AvisoFino::avisar(std::optional<QString> clave) {
    clave_ = std::move(clave);
    if (!isDisposed()) notifyListeners();
}

bool AvisoFino::afectaA(const QString& clave) const { return !clave_ || *clave_ == clave; }

}  // namespace tolvan
