#pragma once

// The feed as a screen reader walks it: a list whose children are the message rows in the
// viewport, oldest first, each a list item named by its author, text, time and delivery
// state, selectable (with its hint) while messages are being selected. The rows have no
// widget of their own, so their accessible elements are virtual children of the feed.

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

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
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
};

}  // namespace tolvan
