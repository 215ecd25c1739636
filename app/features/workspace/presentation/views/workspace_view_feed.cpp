// The main screen's side of the chat feed: what the feed shows besides the messages (who is
// typing, the unread divider and its count, the members' names for mentions) and the
// answers it asks for.

#include "core/net/api_config.h"
#include "core/ui/emoji/frente_de_emojis.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/domain/models/member.h"
#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include "features/workspace/presentation/viewmodels/destinos_de_tarea.h"
#include "features/workspace/presentation/widgets/composer/compositor_del_chat.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_archivos.h"
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"
#include "features/workspace/presentation/widgets/dialogs/vista_de_sticker.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"
#include "features/workspace/presentation/widgets/ubicacion/acciones_de_mapas_y_enlaces.h"

#include <QPointer>

#include <algorithm>

namespace tolvan {

void WorkspaceView::conectarFeed() {
    // [cabecera] The message menu (the pane's); its ways out of the chat: a group's board and
    // the task made from a message.
    panelDelChat_->conectarMenuDeMensaje();
    connect(panelDelChat_, &PanelDelChatAbierto::tableroDeGrupoPedido, this, &WorkspaceView::_abrirTableroDeGrupo);
    connect(panelDelChat_, &PanelDelChatAbierto::tareaDeMensajePedida, this, &WorkspaceView::_abrirHitoDeMensaje);
    // The long press and the voice notes' drags and icon morphs count on the session's clock.
    panelDelChat_->feed()->setReloj(_controller->clock());
    // Taps on bubble content (votes, answers, sheets, the reactions pill).
    auto* acciones = new AccionesDeContenido(this, *_controller);
    connect(panelDelChat_->feed(), &ChatFeed::toqueEnContenido, acciones, &AccionesDeContenido::tocar);
    connect(panelDelChat_->feed(), &ChatFeed::toqueEnContenido, this,
            [this](const QString& id, const QString& accion, const QString& dato) {
                if (accion == QLatin1String(kAccionAbrirFoto)) _abrirFoto(id);
                if (accion == QLatin1String(kAccionAbrirVideo)) _abrirVideo(id);
                if (accion == QLatin1String(kAccionAbrirSticker)) _abrirSticker(id);
                if (accion == QLatin1String(kAccionAbrirTareaCreada)) tocarTareaCreada(id, dato);
            });
    connect(acciones, &AccionesDeContenido::pedirReaccion, this, [this](const QString& id) { _elegirReaccion(id); });
    // Taps on voice notes, file cards and contact cards; playback repaints only its rows.
    archivos_ = new AccionesDeArchivos(this, *_controller, *panelDelChat_->feed()->notas());
    archivos_->setModelo(panelDelChat_->modeloDelFeed());
    connect(panelDelChat_, &PanelDelChatAbierto::modeloDelFeedCambiado, archivos_, &AccionesDeArchivos::setModelo);
    connect(panelDelChat_->feed(), &ChatFeed::toqueEnContenido, archivos_, &AccionesDeArchivos::tocar);
    connect(archivos_, &AccionesDeArchivos::repintar, panelDelChat_->feed(), &ChatFeed::actualizarFila);
    // Taps on location cards and link previews.
    connect(panelDelChat_->feed(), &ChatFeed::toqueEnContenido, new AccionesDeMapasYEnlaces(this, *_controller),
            &AccionesDeMapasYEnlaces::tocar);
    // Typing repaints the feed's typing slot only.
    connect(&_controller->avisoDeEscritura, &AvisoFino::avisado, this, [this] {
        if (panelDelChat_->feed()->modelo()) panelDelChat_->feed()->setEscritura(_controller->activeTypingLabel());
    });
    connect(panelDelChat_->feed(), &ChatFeed::responderA, this, [this](const QString& id) {
        if (!panelDelChat_->feed()->modelo()) return;
        if (!destinos::responderA(*_controller, panelDelChat_->feed()->modelo()->chatId(), id)) return;
        // The answer is typed next, as after the menu's "Responder".
        panelDelChat_->compositor()->enfocar();
    });
}

void WorkspaceView::tocarTareaCreada(const QString& messageId, const QString& tareaId) {
    // The tasks as the feed read them from the message for its lines.
    const std::vector<TareaCreada> tareas =
        panelDelChat_->feed()->tareasCreadas(panelDelChat_->feed()->posicionDe(messageId));
    const auto tarea =
        std::find_if(tareas.begin(), tareas.end(), [&](const TareaCreada& t) { return t.id == tareaId; });
    if (tarea == tareas.end()) return;
    QPointer<WorkspaceView> yo(this);
    VerTableroDeGrupo verTablero = [yo](const QString& chatId) {
        if (yo) yo->_abrirTableroDeGrupo(chatId);
    };
    abrirTareaCreada(this, verTablero, *_controller, *tarea);
}

void WorkspaceView::_elegirReaccion(const QString& messageId) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.clave = QStringLiteral("hoja-reaccion");
    QPointer<WorkspaceView> yo(this);
    CapaModal::abrir(this, o, [yo, messageId](QWidget* tarjeta) -> QWidget* {
        auto* selector = new FrenteDeEmojis(tarjeta);
        selector->setFixedHeight(340);
        QObject::connect(selector, &FrenteDeEmojis::emojiElegido, selector,
                         [selector, yo, messageId](const QString& e) {
                             if (CapaModal* c = CapaModal::de(selector)) c->cerrar(e);
                             if (yo) yo->_controller->reactToMessage(messageId, e);
                         });
        return selector;
    });
}

namespace {

// A picture message of the chat as the viewer's gallery takes it; none for other messages.
std::optional<ImagenDeGaleria> imagenDeGaleria(const Message& m) {
    if (m.type != MessageType::image) return std::nullopt;
    ImagenDeGaleria g;
    g.id = m.id;
    if (m.bytes) {
        g.bytes = m.bytes;
    } else if (m.mediaUrl) {
        g.mediaUrl = ApiConfig::mediaUrl(*m.mediaUrl);
        g.cacheKey = QStringLiteral("msg_") + g.id;
    }
    if (g.id.isEmpty() || (!g.bytes && (!g.mediaUrl || g.mediaUrl->isEmpty()))) return std::nullopt;
    g.titulo = QStringLiteral("Imagen de ") + m.sender;
    return g;
}

}  // namespace

void WorkspaceView::_abrirFoto(const QString& messageId) {
    const ModeloDelFeed* modelo = panelDelChat_->feed()->modelo();
    if (!modelo) return;
    DatosDelVisor datos;
    for (int fila = 0; fila < modelo->rowCount(); ++fila) {
        const std::shared_ptr<const Message> m = modelo->mensajeEn(fila);
        const std::optional<ImagenDeGaleria> g = m ? imagenDeGaleria(*m) : std::nullopt;
        if (!g) continue;
        if (g->id == messageId) {
            datos.bytes = g->bytes;
            datos.mediaUrl = g->mediaUrl;
            datos.cacheKey = g->cacheKey;
            datos.name = g->titulo.value_or(QString());
        }
        datos.galeria.push_back(*g);
    }
    if (!datos.bytes && !datos.mediaUrl) return;
    datos.idInicial = messageId;
    ImageViewerDialog::mostrar(this, std::move(datos));
}

void WorkspaceView::_abrirVideo(const QString& messageId) {
    const ModeloDelFeed* modelo = panelDelChat_->feed()->modelo();
    if (!modelo) return;
    const std::shared_ptr<const Message> m = modelo->mensajeEn(modelo->filaDe(messageId));
    if (!m || m->type != MessageType::video || !m->mediaUrl) return;
    const std::optional<QString> url = ApiConfig::mediaUrl(*m->mediaUrl);
    if (!url || url->isEmpty()) return;
    // Without a caption the message's text is the name to save the video under.
    const std::optional<QString> nombre = m->pieDeVideo() ? std::nullopt : std::optional<QString>(m->text);
    auto* reproductor = new VideoPlayerDialog(*url, nombre, window());
    reproductor->show();
    reproductor->raise();
    reproductor->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> WorkspaceView::_abrirSticker(QString messageId) {
    const ModeloDelFeed* modelo = panelDelChat_->feed()->modelo();
    if (!modelo) co_return;
    const std::shared_ptr<const Message> m = modelo->mensajeEn(modelo->filaDe(messageId));
    if (!m || m->type != MessageType::sticker) co_return;
    const QString chatId = modelo->chatId();
    QPointer<WorkspaceView> yo(this);
    auto hoja = mostrarVistaDeSticker(this, _controller, m->mediaUrl);
    const bool reenviar = co_await hoja;
    if (!reenviar || !yo) co_return;
    // The message as the chat holds it now; gone meanwhile, there is nothing to forward.
    auto reenvio = panelDelChat_->reenviarMensaje(chatId, messageId);
    co_await reenvio;
}

}  // namespace tolvan
