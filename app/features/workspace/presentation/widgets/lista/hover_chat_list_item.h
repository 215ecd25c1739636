#pragma once

// `HoverChatListItem`: one row of the chat list and of the archived chats, painted by the
// list's delegate from the row's `Chat` snapshot and its ExtrasDeFila (selection, who types,
// the availability ring, the user's open tasks), both the list model's. Nothing is laid out per row:
// the row's rectangles come from geometriaDeFila, and the hover chevron and the task badge
// are hit-tested by the list (ListaDeChatsView) against the same rectangles.

#include "features/workspace/domain/models/chat.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace tolvan {

// The rectangles of a row of width `ancho` (relative to the row's top-left corner).
struct GeometriaDeFila {
    QRect fondo;
    QRect avatar;
    QRect lineaSuperior;  // the title line: name, marks and badge on the left, time on the right
    QRect hora;
    QRect chevron;
    QRect lineaInferior;
};
GeometriaDeFila geometriaDeFila(int ancho);

// The task badge's hit zone: its box grown around its centre to at least 44 × 44.
QRect zonaDelIndicador(const QRect& insignia);
// Where the keyboard opens a row's menu: 24 left of its right edge, at half its height.
QPoint puntoDelMenuPorTeclado(const QRect& fila);

class HoverChatListItem : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kAltoDeFila = 68;
    static constexpr int kSeparacion = 2;

    using Extras = std::function<ExtrasDeFila(const Chat& chat)>;
    // The picture of an avatar address when it is at hand (asking starts its fetch).
    using FotoDeAvatar = std::function<QPixmap(const QString& url)>;

    HoverChatListItem(Extras extras, FotoDeAvatar fotos, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The task badge of the row of that chat as last painted (row coordinates), if any.
    std::optional<QRect> insigniaDe(const QString& chatId) const;

private:
    void pintarTitulo(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat, const ExtrasDeFila& extras,
                      const QRect& linea, bool resaltado, int anchoHora) const;
    void pintarSegundaLinea(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat,
                            const ExtrasDeFila& extras, const QRect& linea) const;
    void pintarAvatar(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat, const ExtrasDeFila& extras,
                      const QRect& caja) const;

    Extras extras_;
    FotoDeAvatar fotos_;
    mutable QHash<QString, QRect> insignias_;
};

}  // namespace tolvan
