/*
 * Both cuts fire the same token, and the first one decides the reason.
 */
#include "core/net/corte_de_subida.h"

#include "core/net/cancel_token.h"

namespace tolvan {

CorteDeSubida::CorteDeSubida() : token_(std::make_shared<CancelToken>()) {}

bool CorteDeSubida::disparado() const { return token_->isCancelled(); }

void CorteDeSubida::cortar() {
    if (token_->isCancelled()) return;
    // Set before firing, because cancel() runs its callbacks at once and they may ask
    // cortadoPorUsuario().
    userCut_ = true;
    token_->cancel(QStringLiteral("cancelado por el usuario"));
}

void CorteDeSubida::_cortarPorFaltaDeAvance() {
    if (token_->isCancelled()) return;
    token_->cancel(QStringLiteral("sin avance"));
}

}  // namespace tolvan
