#pragma once

// The virtual list of chat rows (the chat list and the archived chats): a list view over a
// ModeloDeListaDeChats painted by HoverChatListItem, so only the rows in view are painted and
// every row has one cached height. It adds the row's input: a tap opens the chat, or the
// group's board when released on the task badge; the hover chevron, a right click, a long
// press, the menu key and Shift+F10 ask for the chat's menu; Enter and Space open the
// current row. A row is painted from the model's snapshots only; the model's fine changes
// repaint only their row: someone typing repaints that chat's row, a presence change the
// rows of that person's chats.

#include "core/ui/tactil/pulsacion_larga.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"

#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <QListView>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace tolvan {

class ListaDeChatsView : public QListView {
    Q_OBJECT

public:
    static constexpr int kPulsacionLargaMs = PulsacionLarga::kMs;

    explicit ListaDeChatsView(ModeloDeListaDeChats& modelo, HoverChatListItem::FotoDeAvatar fotos = {},
                              QWidget* parent = nullptr);

    // Whether the window is wide: only then the open chat's row shows as selected.
    void setAncha(bool ancha);
    HoverChatListItem& delegado() const { return *delegado_; }
    // What the row of that chat adds to its snapshot, as the model holds it now.
    ExtrasDeFila extrasDe(const Chat& chat) const;
    // The chat id of a row, or empty.
    QString idEn(const QModelIndex& index) const;
    // Opens the current row's menu as the keyboard does (24 left of its right edge).
    void abrirMenuConTeclado();
    // Keeps a band of that height at the foot of the list out of the rows' reach (a button
    // floating there covers no row, however far the list is scrolled); 0 gives it back.
    void reservarAlPie(int alto);
    int reservaAlPie() const { return viewportMargins().bottom(); }

Q_SIGNALS:
    void chatElegido(const QString& chatId);
    void menuPedido(const QString& chatId, const QPoint& global);
    void tableroPedido(const QString& chatId);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // Repaints the row of that chat (every row without one).
    void repintarChat(const std::optional<QString>& chatId);
    bool tocaElIndicador(const QModelIndex& index, const QPoint& pos) const;

    QPointer<ModeloDeListaDeChats> modelo_;
    HoverChatListItem* delegado_ = nullptr;
    bool ancha_ = true;
    // The press a tap, a chevron or a long press starts from.
    QPersistentModelIndex presionada_;
    QPoint puntoPresionado_;
    bool menuYaAbierto_ = false;
    QTimer pulsacionLarga_;
};

}  // namespace tolvan
