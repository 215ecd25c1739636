#pragma once

// The feed as a screen reader walks it: a list whose children are the message rows in the
// viewport, oldest first, each a list item named by its author, text, time and delivery
// state, selectable (with its hint) while messages are being selected. The rows have no
// widget of their own, so their accessible elements are virtual children of the feed. A
// voice note's row has a child for its play/pause button ("Reproducir" or "Pausar"), and a
// message with tasks made from it one button per line of its trail (the line and the task's
// title); each can be pressed.

#include "features/workspace/domain/models/tarea_creada.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

class ChatFeed;

class AccesibilidadDelFeed : public QAccessibleWidget {
public:
    explicit AccesibilidadDelFeed(ChatFeed* feed);
    ~AccesibilidadDelFeed() override;

    // Installs the factory that gives every ChatFeed this interface (once per process).
    static void instalar();
    // Tells assistive tools that the rows' selected states may have changed.
    static void avisarCambioDeEstado(ChatFeed* feed);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;

    ChatFeed* feed() const;

private:
    // One interface per message id, kept while the feed lives (ids are stable).
    mutable QHash<QString, QAccessible::Id> filas_;
};

class FilaAccesible : public QAccessibleInterface {
public:
    FilaAccesible(ChatFeed* feed, QString id);
    ~FilaAccesible() override;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* hijo) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    const QString& id() const { return id_; }

private:
    int posicion() const;

    QPointer<ChatFeed> feed_;
    QString id_;
    // Whether the row has the play/pause button, the ids of its trail's tasks, and whether it
    // has the reactions pill.
    bool conBotonDeNota() const;
    bool conBloque() const;
    std::vector<QString> idsDeHuella() const;
    bool conPastilla() const;

    // The play/pause button's interface, made when first asked for.
    mutable QAccessible::Id boton_ = 0;
    mutable QAccessible::Id bloque_ = 0;
    // The trail's buttons, by task id, made when first asked for.
    mutable QHash<QString, QAccessible::Id> huellas_;
    // The reactions pill's button, made when first asked for.
    mutable QAccessible::Id pastilla_ = 0;
};

// A button over a tap zone of a message's row (its action and, when given, its data):
// placed where the zone is, and pressed as a tap on the zone is.
class BotonDeZonaAccesible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BotonDeZonaAccesible(ChatFeed* feed, QString id, QString accion, std::optional<QString> dato,
                         QAccessibleInterface* fila);
    ~BotonDeZonaAccesible() override;

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return fila_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType tipo) override;

    QStringList actionNames() const override;
    void doAction(const QString& accion) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QPointer<ChatFeed> feed_;
    QString id_;

private:
    QString accion_;
    std::optional<QString> dato_;
    QAccessibleInterface* fila_;
};

// The play/pause button of a voice note's row.
// The header of a notice block: a button named by the block's title that says whether the
// block is open, and opens or closes it as a tap does.
class BotonDeBloqueAccesible : public BotonDeZonaAccesible {
public:
    BotonDeBloqueAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void doAction(const QString& accion) override;
};

class BotonDeNotaAccesible : public BotonDeZonaAccesible {
public:
    BotonDeNotaAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
};

// The reactions pill under a message: a button named by the reactions it sums up, with the
// hint of what a press does (it opens the reactions panel, as a tap on the pill does).
class BotonDePastillaAccesible : public BotonDeZonaAccesible {
public:
    BotonDePastillaAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;
};

// One line of the trail of tasks under a message: a button named by the line and the task's
// title, which opens the task as a tap on the line does.
class BotonDeHuellaAccesible : public BotonDeZonaAccesible {
public:
    BotonDeHuellaAccesible(ChatFeed* feed, QString id, QString tareaId, QAccessibleInterface* fila);

    bool isValid() const override;
    QString text(QAccessible::Text t) const override;

    const QString& tareaId() const { return tareaId_; }

private:
    // The task of this line in the message, when it still has it.
    std::optional<TareaCreada> tarea() const;

    QString tareaId_;
};

}  // namespace tolvan
