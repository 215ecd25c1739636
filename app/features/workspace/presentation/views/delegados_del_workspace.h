#pragma once

#include <QHash>
#include <QPixmap>

#include <functional>
#include <QSize>
#include <QStyledItemDelegate>

namespace tolvan {

class Message;

// A preview without the markdown marks (bold, italics, code).
QString textoSinMarcas(const QString& texto);

// Paints a row of the chat list (ModeloDeListaDeChats): the initial on a coloured disc,
// the name, the time of the last message, its preview and the unread count.
class DelegadoDeChat : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kAlto = 72;
    // The picture of an avatar address, when it is already at hand; asking for one that is
    // not starts its fetch (the list repaints when it arrives).
    using FotoDeAvatar = std::function<QPixmap(const QString& url)>;

    explicit DelegadoDeChat(FotoDeAvatar fotos, QObject* parent = nullptr);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FotoDeAvatar fotos_;
};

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
