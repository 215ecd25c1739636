/*
 * Keeps the poll's options as plain data and repairs the list after a change. Fields are found by
 * key, since keys stay valid while positions shift, and an unknown key changes nothing. The
 * results of alEscribir() and alSalir() tell the caller whether the number of fields changed.
 */
#include "features/workspace/presentation/widgets/contenido/campos_de_encuesta.h"

#include <algorithm>

namespace tolvan {

CamposDeEncuesta::CamposDeEncuesta() {
    sumar();
    sumar();
}

// A key is not used again after its field goes, so a row kept under an old key cannot be taken for
// a new field.
void CamposDeEncuesta::sumar() {
    campos_.push_back({QStringLiteral("encuesta-opcion-") + QString::number(siguienteClave_++), QString()});
}

QStringList CamposDeEncuesta::textos() const {
    QStringList r;
    for (const Campo& c : campos_) r << c.texto;
    return r;
}

int CamposDeEncuesta::indiceDe(const QString& clave) const {
    for (size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].clave == clave) return static_cast<int>(i);
    return -1;
}

bool CamposDeEncuesta::alEscribir(const QString& clave, const QString& texto) {
    const int i = indiceDe(clave);
    if (i < 0) return false;
    campos_[static_cast<size_t>(i)].texto = texto;
    if (i == size() - 1 && !campos_.back().vacio() && size() < kMaximo) {
        sumar();
        return true;
    }
    return false;
}

bool CamposDeEncuesta::alSalir(const QString& clave) {
    const int i = indiceDe(clave);
    if (i < 0 || !campos_[static_cast<size_t>(i)].vacio()) return false;
    if (i == size() - 1 || size() <= kMinimo) return false;
    quitar(clave);
    return true;
}

void CamposDeEncuesta::quitar(const QString& clave) {
    const int i = indiceDe(clave);
    if (i < 0) return;
    campos_.erase(campos_.begin() + i);
    // With twelve filled fields no empty slot fits; removing one leaves eleven, all filled, and
    // the slot comes back as the twelfth.
    if (campos_.empty() || (!campos_.back().vacio() && size() < kMaximo)) sumar();
    while (size() < kMinimo) sumar();
}

void CamposDeEncuesta::reordenar(int desde, int hacia) {
    if (desde < 0 || desde >= size()) return;
    // Taking the field out shifts those after it down by one. Moving A from 0 to 3 in A, B, C,
    // empty becomes 2 and gives B, C, A, empty.
    if (desde < hacia) --hacia;
    hacia = std::clamp(hacia, 0, size() - 1);
    Campo c = campos_[static_cast<size_t>(desde)];
    campos_.erase(campos_.begin() + desde);
    campos_.insert(campos_.begin() + hacia, std::move(c));
    // A drop at 4 in that list gives B, C, empty, A; the empty field nearest the end is found and
    // put last again.
    for (int j = size() - 1; j >= 0; --j) {
        if (!campos_[static_cast<size_t>(j)].vacio()) continue;
        if (j != size() - 1) {
            Campo vacio = campos_[static_cast<size_t>(j)];
            campos_.erase(campos_.begin() + j);
            campos_.push_back(std::move(vacio));
        }
        break;
    }
}

CamposDeEncuesta::Control CamposDeEncuesta::controlDe(int indice) const {
    if (indice < 0 || indice >= size()) return Control::ninguno;
    const Campo& c = campos_[static_cast<size_t>(indice)];
    const bool ultimo = indice == size() - 1;
    if (ultimo && c.vacio()) return Control::ninguno;
    // In A, empty, B, empty the controls are drag, remove, drag and none.
    if (!c.vacio() || size() <= kMinimo) return Control::arrastrar;
    return Control::quitar;
}

}  // namespace tolvan
