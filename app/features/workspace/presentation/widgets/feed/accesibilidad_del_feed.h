#pragma once

// The feed as a screen reader walks it: a list whose children are the message rows in the
// viewport, oldest first, each a list item named by its author, text, time and delivery
// state, selectable (with its hint) while messages are being selected. The rows have no
// widget of their own, so their accessible elements are virtual children of the feed. A
// voice note's row has one child, its play/pause button ("Reproducir" or "Pausar"), which
// can be pressed.

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>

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
    FilaAccesible(ChatFeed* feed, QString id) : feed_(feed), id_(std::move(id)) {}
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
    // The play/pause button's interface, made when first asked for.
    mutable QAccessible::Id boton_ = 0;
};

// The play/pause button of a voice note's row.
class BotonDeNotaAccesible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    BotonDeNotaAccesible(ChatFeed* feed, QString id, QAccessibleInterface* fila)
        : feed_(feed), id_(std::move(id)), fila_(fila) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override { return fila_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType tipo) override;

    QStringList actionNames() const override;
    void doAction(const QString& accion) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<ChatFeed> feed_;
    QString id_;
    QAccessibleInterface* fila_;
};

}  // namespace tolvan
