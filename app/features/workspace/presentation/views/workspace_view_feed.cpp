// The main screen's side of the chat feed: what the feed shows besides the messages (who is
// typing, the unread divider and its count, the members' names for mentions) and the
// answers it asks for.

#include "core/ui/emoji/selector_de_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace tolvan {

void WorkspaceView::conectarFeed() {
    // Taps on bubble content (votes, answers, sheets, the reactions pill).
    auto* acciones = new AccionesDeContenido(this, *_controller);
    connect(feed_, &ChatFeed::toqueEnContenido, acciones, &AccionesDeContenido::tocar);
    connect(acciones, &AccionesDeContenido::pedirReaccion, this, [this](const QString& id) { _elegirReaccion(id); });
    // Typing repaints the feed's typing slot only.
    connect(&_controller->avisoDeEscritura, &AvisoFino::avisado, this, [this] {
        if (feed_ && feed_->modelo()) feed_->setEscritura(_controller->activeTypingLabel());
    });
    connect(feed_, &ChatFeed::responderA, this, [this](const QString& id) {
        if (!feed_->modelo()) return;
        const CronologiaDelChat* mensajes = _controller->mensajesDe(feed_->modelo()->chatId());
        const std::string clave = id.toStdString();
        if (const Json* m = mensajes ? mensajes->buscar(clave) : nullptr) _controller->startReply(*m);
    });
}

void WorkspaceView::_elegirReaccion(const QString& messageId) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("hoja-reaccion");
    QPointer<WorkspaceView> yo(this);
    CapaModal::abrir(this, o, [yo, messageId](QWidget* tarjeta) -> QWidget* {
        auto* selector = new SelectorDeEmojis(tarjeta);
        selector->setFixedHeight(340);
        QObject::connect(selector, &SelectorDeEmojis::emojiElegido, selector,
                         [selector, yo, messageId](const QString& e) {
                             if (CapaModal* c = CapaModal::de(selector)) c->cerrar(e);
                             if (yo) yo->_controller->reactToMessage(messageId, e);
                         });
        return selector;
    });
}

void WorkspaceView::actualizarExtrasDelFeed() {
    feed_->setEscritura(_controller->activeTypingLabel());
    feed_->setNoLeidos(_controller->primerNoLeidoId(), _controller->noLeidosAlAbrir());
    QStringList nombres;
    for (const Member& m : _controller->activeMembersTyped()) nombres << m.name;
    feed_->setNombresDeMiembros(nombres);
}

}  // namespace tolvan
