#include "features/workspace/presentation/controllers/aviso_fino.h"

namespace tolvan {

void AvisoFino::avisar(std::optional<QString> clave) {
    clave_ = std::move(clave);
    if (descartado_) return;
    // A copy: a receiver may signal again while the others still read this one.
    const std::optional<QString> copia = clave_;
    Q_EMIT avisado(copia);
}

bool AvisoFino::afectaA(const QString& clave) const { return !clave_ || *clave_ == clave; }

void AvisoFino::dispose() {
    descartado_ = true;
    blockSignals(true);
}

}  // namespace tolvan
