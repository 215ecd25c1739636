#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <nlohmann/json.hpp>

namespace tolvan {

ListaDeChatsView::ListaDeChatsView(WorkspaceController& controlador, ModeloDeListaDeChats& modelo,
                                   HoverChatListItem::FotoDeAvatar fotos, QWidget* parent)
    : QListView(parent), controlador_(&controlador), modelo_(&modelo) {
    setObjectName(QStringLiteral("lista-de-chats"));
    setAccessibleName(QStringLiteral("Chats"));
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setAutoFillBackground(false);
    delegado_ = new HoverChatListItem([this](const Chat& chat) { return extrasDe(chat); }, std::move(fotos), this);
    setItemDelegate(delegado_);
    setModel(&modelo);
    connect(&controlador.avisoDeEscritura, &AvisoFino::avisado, this, &ListaDeChatsView::repintarChat);
    // Presence changes an avatar's ring: only the rows of that person's chats are repainted.
    connect(&controlador.avisoDePresencia, &AvisoFino::avisado, this, &ListaDeChatsView::repintarPersona);
    connect(&controlador, &WorkspaceController::cambiado, this, &ListaDeChatsView::seguirAlElegido);
    connect(&controlador, &WorkspaceController::cambiado, this, [this] { chatsPorPersona_.reset(); });
    connect(&modelo, &ModeloDeFilasConId::filasCambiadas, this, [this] { chatsPorPersona_.reset(); });
    seguirAlElegido();
    pulsacionLarga_.setSingleShot(true);
    pulsacionLarga_.setInterval(kPulsacionLargaMs);
    connect(&pulsacionLarga_, &QTimer::timeout, this, [this] {
        if (!presionada_.isValid()) return;
        menuYaAbierto_ = true;
        Q_EMIT menuPedido(idEn(presionada_), viewport()->mapToGlobal(puntoPresionado_));
    });
}

void ListaDeChatsView::seguirAlElegido() {
    if (!controlador_) return;
    const QString elegido = controlador_->chatCerrado() ? QString() : controlador_->activeChatId();
    if (elegido == elegido_) return;
    // The rows that were and are selected repaint; the others stay as they are.
    repintarChat(elegido_);
    repintarChat(elegido);
    elegido_ = elegido;
}

void ListaDeChatsView::setAncha(bool ancha) {
    if (ancha == ancha_) return;
    ancha_ = ancha;
    viewport()->update();
}

QString ListaDeChatsView::idEn(const QModelIndex& index) const {
    return index.isValid() ? index.data(ModeloDeFilasConId::kRolId).toString() : QString();
}

ExtrasDeFila ListaDeChatsView::extrasDe(const Chat& chat) const {
    ExtrasDeFila e;
    if (!controlador_) return e;
    const WorkspaceController& c = *controlador_;
    e.isSelected = ancha_ && !c.chatCerrado() && c.activeChatId() == chat.id;
    e.typingLabel = c.typingLabelFor(chat.id);
    const std::string id = chat.id.toStdString();
    for (const Json& mapa : c.chats()) {
        const Json* cid = campo(mapa, "id");
        if (!cid || !cid->is_string() || cid->get_ref<const std::string&>() != id) continue;
        e.availabilityColor = c.availabilityColorForChat(mapa);
        const Json* propio = campo(mapa, "isSelf");
        e.milestoneCount = propio && propio->is_boolean() && propio->get<bool>() ? 0 : c.hitosActivosMiosEn(mapa);
        break;
    }
    return e;
}

void ListaDeChatsView::repintarChat(const std::optional<QString>& chatId) {
    if (!chatId) {
        viewport()->update();
        return;
    }
    if (!modelo_) return;
    const int fila = modelo_->filaDe(*chatId);
    if (fila >= 0) update(modelo_->index(fila));
}

void ListaDeChatsView::repintarPersona(const std::optional<QString>& userId) {
    if (!userId) {
        viewport()->update();
        return;
    }
    if (!controlador_ || !modelo_) return;
    // Who each direct chat is with, read once until the chats change: a burst of presence
    // events does not walk every chat for each event.
    if (!chatsPorPersona_) {
        chatsPorPersona_.emplace();
        const WorkspaceController& c = *controlador_;
        for (const Json& mapa : c.chats()) {
            const auto persona = c.personaDelChat(mapa);
            const auto id = textoDe(mapa, "id");
            if (persona && id) (*chatsPorPersona_)[*persona].append(*id);
        }
    }
    const auto it = chatsPorPersona_->constFind(*userId);
    if (it == chatsPorPersona_->constEnd()) return;
    for (const QString& id : *it) repintarChat(id);
}

bool ListaDeChatsView::tocaElIndicador(const QModelIndex& index, const QPoint& pos) const {
    const auto insignia = delegado_->insigniaDe(idEn(index));
    if (!insignia) return false;
    return zonaDelIndicador(insignia->translated(visualRect(index).topLeft())).contains(pos);
}

void ListaDeChatsView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    presionada_ = QPersistentModelIndex();
    menuYaAbierto_ = false;
    if (!index.isValid()) return QListView::mousePressEvent(e);
    if (e->button() == Qt::RightButton) {
        menuYaAbierto_ = true;
        Q_EMIT menuPedido(idEn(index), e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return QListView::mousePressEvent(e);
    const QRect fila = visualRect(index);
    const QRect chevron = geometriaDeFila(fila.width()).chevron.translated(fila.topLeft());
    if (chevron.contains(pos)) {
        menuYaAbierto_ = true;
        Q_EMIT menuPedido(idEn(index), e->globalPosition().toPoint());
        return;
    }
    presionada_ = index;
    puntoPresionado_ = pos;
    pulsacionLarga_.start();
    setCurrentIndex(index);
}

void ListaDeChatsView::mouseMoveEvent(QMouseEvent* e) {
    if (pulsacionLarga_.isActive() && (e->position().toPoint() - puntoPresionado_).manhattanLength() > 10)
        pulsacionLarga_.stop();
    QListView::mouseMoveEvent(e);
}

void ListaDeChatsView::mouseReleaseEvent(QMouseEvent* e) {
    pulsacionLarga_.stop();
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool tap = e->button() == Qt::LeftButton && !menuYaAbierto_ && index.isValid() && index == presionada_;
    presionada_ = QPersistentModelIndex();
    if (!tap) return QListView::mouseReleaseEvent(e);
    if (tocaElIndicador(index, pos)) {
        Q_EMIT tableroPedido(idEn(index));
    } else {
        Q_EMIT chatElegido(idEn(index));
    }
}

void ListaDeChatsView::abrirMenuConTeclado() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    const QRect fila = visualRect(index);
    if (fila.isEmpty()) return;
    Q_EMIT menuPedido(idEn(index), viewport()->mapToGlobal(puntoDelMenuPorTeclado(fila)));
}

void ListaDeChatsView::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if (k == Qt::Key_Menu || (k == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
        abrirMenuConTeclado();
        e->accept();
        return;
    }
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) && currentIndex().isValid()) {
        Q_EMIT chatElegido(idEn(currentIndex()));
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

void ListaDeChatsView::contextMenuEvent(QContextMenuEvent* e) {
    // A right click already asked on its press; the keyboard's menu key asks here.
    if (e->reason() == QContextMenuEvent::Keyboard) abrirMenuConTeclado();
    e->accept();
}

}  // namespace tolvan
