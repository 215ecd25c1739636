/*
 * Filters signals so that a view rebuilds only when one concerns it. Fine notices pass through
 * alAvisoFino, which compares keys, and the general one through alAvisarDe, which compares the
 * selected value; both end in pedir, which queues a single rebuild.
 */
#include "features/workspace/presentation/viewmodels/escucha_fina.h"

#include <QTimer>

#include <algorithm>

namespace tolvan {

EscuchaFina::EscuchaFina(std::function<void()> reconstruir, QObject* parent)
    : QObject(parent), reconstruir_(std::move(reconstruir)) {}

void EscuchaFina::ponerCanales(std::vector<Canal> canales) {
    // A null notifier is never subscribed, so a list holding one never counts as the same.
    const bool mismos =
        canales.size() == conexiones_.size() &&
        std::all_of(canales.begin(), canales.end(), [this](const Canal& c) { return conexiones_.count(c.aviso) > 0; });
    // Stored before the early return, so new key functions take effect even when the connections
    // stay.
    canales_ = std::move(canales);
    if (mismos) return;
    for (auto& [aviso, conexion] : conexiones_) QObject::disconnect(conexion);
    conexiones_.clear();
    suscripciones_ = 0;
    for (const Canal& canal : canales_) {
        AvisoFino* aviso = canal.aviso;
        if (!aviso || conexiones_.count(aviso)) continue;
        conexiones_[aviso] = connect(aviso, &AvisoFino::avisado, this, [this, aviso] { alAvisoFino(aviso); });
        ++suscripciones_;
    }
}

void EscuchaFina::construido() {
    if (selector_) seleccionado_ = selector_();
}

void EscuchaFina::alAvisoFino(AvisoFino* aviso) {
    // The channel may have been replaced since the subscription; its current key counts.
    const auto canal =
        std::find_if(canales_.begin(), canales_.end(), [aviso](const Canal& c) { return c.aviso == aviso; });
    if (canal == canales_.end()) return;
    const std::optional<QString> clave = canal->clave ? canal->clave() : std::nullopt;
    // A view without a key is concerned only by a notice that carries none either.
    const bool afecta = clave ? aviso->afectaA(*clave) : !aviso->clave().has_value();
    if (afecta) pedir();
}

void EscuchaFina::alAvisarDe() {
    if (!selector_) return;
    if (selector_() != seleccionado_) pedir();
}

void EscuchaFina::pedir() {
    if (pedido_) return;
    pedido_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before rebuilding, so a signal raised during the rebuild can queue another one.
        pedido_ = false;
        construido();
        if (reconstruir_) reconstruir_();
    });
}

}  // namespace tolvan
