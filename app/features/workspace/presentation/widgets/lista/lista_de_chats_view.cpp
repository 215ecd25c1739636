/*
 * Turns mouse and keyboard input on the chat rows into three requests: open a chat, open its board
 * or show its menu. A left press remembers the row and starts the long-press timer; movement, the
 * timer and the release then decide whether it ends as a tap or a menu, and menuYaAbierto_ keeps a
 * press that already asked for a menu from opening the chat too. The delegate paints the rows and
 * asks back through extrasDe for what each one adds to its snapshot.
 */
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"

#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tolvan {

ListaDeChatsView::ListaDeChatsView(ModeloDeListaDeChats& modelo, HoverChatListItem::FotoDeAvatar fotos, QWidget* parent)
    : QListView(parent), modelo_(&modelo) {
    setObjectName(QStringLiteral("lista-de-chats"));
    setAccessibleName(QStringLiteral("Chats"));
    setFrameShape(QFrame::NoFrame);
    // dataChanged relies on this: rows of differing heights would need the layout pass that it
    // leaves out.
    setUniformItemSizes(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own selection is off because the selected look comes from extrasDe. The current index
    // still moves and serves the keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    viewport()->setAutoFillBackground(false);
    delegado_ = new HoverChatListItem([this](const Chat& chat) { return extrasDe(chat); }, std::move(fotos), this);
    setItemDelegate(delegado_);
    setModel(&modelo);
    connect(&modelo, &ModeloDeListaDeChats::extrasCambiados, this, &ListaDeChatsView::repintarChat);
    pulsacionLarga_.setSingleShot(true);
    pulsacionLarga_.setInterval(kPulsacionLargaMs);
    connect(&pulsacionLarga_, &QTimer::timeout, this, [this] {
        // The index is persistent, so it turns invalid if its row leaves the model during the
        // hold, and then no menu is asked for.
        if (!presionada_.isValid()) return;
        menuYaAbierto_ = true;
        Q_EMIT menuPedido(idEn(presionada_), viewport()->mapToGlobal(puntoPresionado_));
    });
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
    if (!modelo_) return {};
    ExtrasDeFila e = modelo_->extrasDe(chat.id);
    // Only the wide layout shows the open chat's row as selected.
    e.isSelected = e.isSelected && ancha_;
    return e;
}

void ListaDeChatsView::repintarChat(const std::optional<QString>& chatId) {
    if (!chatId) {
        viewport()->update();
        return;
    }
    if (!modelo_) return;
    // A negative row means that this list does not hold the chat, and nothing is repainted.
    const int fila = modelo_->filaDe(*chatId);
    if (fila >= 0) update(modelo_->index(fila));
}

void ListaDeChatsView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QList<int>& roles) {
    // QListView lays every row out again and paints the whole list for any changed row. The
    // rows are all one height (uniform item sizes, a fixed size hint), so what a row shows
    // cannot move the others: only the changed row is painted again (a run of rows: the
    // list), as a new message in a chat asks once per loop turn during a flood.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

bool ListaDeChatsView::tocaElIndicador(const QModelIndex& index, const QPoint& pos) const {
    // The badge's rectangle is relative to its row, so it is moved by the row's corner before the
    // test: in a row whose top is at y 144, a badge at (200, 30) becomes (200, 174). A row without
    // a badge gives false, and the tap opens the chat.
    const auto insignia = delegado_->insigniaDe(idEn(index));
    if (!insignia) return false;
    return zonaDelIndicador(insignia->translated(visualRect(index).topLeft())).contains(pos);
}

void ListaDeChatsView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Cleared before any return below, so a press on empty space or with another button leaves no
    // row that the release could take for a tap.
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
    // geometriaDeFila works from the row's width alone, so its chevron has to be moved to where
    // the row stands in the viewport.
    const QRect chevron = geometriaDeFila(fila.width()).chevron.translated(fila.topLeft());
    if (chevron.contains(pos)) {
        menuYaAbierto_ = true;
        Q_EMIT menuPedido(idEn(index), e->globalPosition().toPoint());
        return;
    }
    presionada_ = index;
    puntoPresionado_ = pos;
    pulsacionLarga_.start();
    // The base class does not see this press, so the current row is set by hand; the menu key and
    // Enter then act on it.
    setCurrentIndex(index);
}

void ListaDeChatsView::mouseMoveEvent(QMouseEvent* e) {
    // Small tremors are allowed: 6 across and 4 down makes 10 and the hold goes on, 6 and 5 makes
    // 11 and stops it. Only the long press is given up; a release on the same row still counts as
    // a tap.
    if (pulsacionLarga_.isActive() && (e->position().toPoint() - puntoPresionado_).manhattanLength() > 10)
        pulsacionLarga_.stop();
    QListView::mouseMoveEvent(e);
}

void ListaDeChatsView::mouseReleaseEvent(QMouseEvent* e) {
    pulsacionLarga_.stop();
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Releasing on another row than the pressed one opens nothing. The comparison has to come
    // before presionada_ is cleared.
    const bool tap = e->button() == Qt::LeftButton && !menuYaAbierto_ && index.isValid() && index == presionada_;
    presionada_ = QPersistentModelIndex();
    if (!tap) return QListView::mouseReleaseEvent(e);
    if (tocaElIndicador(index, pos)) {
        Q_EMIT tableroPedido(idEn(index));
    } else {
        Q_EMIT chatElegido(idEn(index));
    }
}

void ListaDeChatsView::reservarAlPie(int alto) {
    // Setting the margins lays the viewport out again, so an unchanged height returns early.
    if (viewportMargins().bottom() == alto) return;
    setViewportMargins(0, 0, 0, alto);
}

void ListaDeChatsView::abrirMenuConTeclado() {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return;
    const QRect fila = visualRect(index);
    // With no visible rectangle there is no point to open the menu at.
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
