#pragma once

#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QHash>
#include <QPixmap>

#include <functional>
#include <QSize>
#include <QStyledItemDelegate>

namespace tolvan {

class Message;

// [lista] The chat list's rows are painted by HoverChatListItem (widgets/lista/); the
// preview's markdown marks are dropped by textoSinMarcas, declared there.

// Paints a message of the feed (ModeloDelFeed) as a bubble: own messages on the right,
// the sender's name over others' messages in groups, the text (or what the attachment
// is), and the time with the edited mark. Each row's size is measured once per snapshot
// and width.
class DelegadoDeMensaje : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit DelegadoDeMensaje(bool esGrupo, QObject* parent = nullptr);
    void setEsGrupo(bool esGrupo);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a bubble shows for a message: its text, or a label of its attachment.
    static QString textoDeBurbuja(const Message& m);

private:
    struct Medida {
        QRect burbuja;  // relative to the row's top-left corner
        QRect texto;
        int alto = 0;
    };
    Medida medir(const Message& m, int ancho, const QFont& base) const;

    bool esGrupo_;
    mutable QHash<QPair<const void*, int>, Medida> medidas_;
};

}  // namespace tolvan
