#pragma once

// The board as a screen reader walks it: each column's body is a list whose children are
// the cards in view (they have no widget of their own), each a button named by its title,
// described by its marks, date, progress and people, that can be pressed (opens the task) or
// moved ("Mover a…"); a column's header is a heading.

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QString>

namespace tolvan {

class CuerpoDeColumna;

class AccesibilidadDeColumna : public QAccessibleWidget {
public:
    explicit AccesibilidadDeColumna(CuerpoDeColumna* cuerpo);
    ~AccesibilidadDeColumna() override;

    // Installs the factory for the board's bodies and headers (once per process).
    static void instalar();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    CuerpoDeColumna* cuerpo() const;

private:
    mutable QHash<QString, QAccessible::Id> tarjetas_;
};

class TarjetaAccesible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    static QString accionMoverA() { return QStringLiteral("Mover a…"); }

    TarjetaAccesible(CuerpoDeColumna* cuerpo, QString clave);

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
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType tipo) override;

    QStringList actionNames() const override;
    void doAction(const QString& accion) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QString& clave() const { return clave_; }

private:
    QPointer<CuerpoDeColumna> cuerpo_;
    QString clave_;
};

}  // namespace tolvan
