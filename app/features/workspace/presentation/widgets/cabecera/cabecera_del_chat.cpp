/*
 * Holds the wide and the narrow header in one column and shows one at a time; `setAngosta`
 * switches between them, and `actualizar` refreshes only the one in use.
 */
#include "features/workspace/presentation/widgets/cabecera/cabecera_del_chat.h"

#include "features/workspace/presentation/widgets/cabecera/chat_header_desktop.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"

#include <QVBoxLayout>

namespace tolvan {

CabeceraDelChat::CabeceraDelChat(WorkspaceController& controller, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chat.cabecera"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    escritorio_ = new ChatHeaderDesktop(controller, this);
    telefono_ = new ChatHeaderMobile(controller, this);
    columna->addWidget(escritorio_);
    columna->addWidget(telefono_);
    telefono_->hide();
}

void CabeceraDelChat::setAngosta(bool angosta) {
    if (angosta == angosta_) return;
    angosta_ = angosta;
    escritorio_->setVisible(!angosta);
    telefono_->setVisible(angosta);
    // The header coming into view missed the refreshes made while it was hidden, so it is brought
    // up to date here.
    actualizar();
}

void CabeceraDelChat::actualizar() {
    if (angosta_) {
        telefono_->actualizar();
    } else {
        escritorio_->actualizar();
    }
}

}  // namespace tolvan
