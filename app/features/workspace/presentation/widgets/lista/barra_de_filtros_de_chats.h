#pragma once

// The chat filter bar under the chat search (the design's `_filtrosDeChats`): "Todos", then
// the controller's bar keys as chips in a horizontal scroller, and a menu button to create
// filters and to order or delete them. A chip's menu (right click, long press) edits or
// deletes an own filter, takes an app entry off the bar, or orders the bar. Every change goes
// through the controller; its failures show as error toasts.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace tolvan {

class WorkspaceController;

class BarraDeFiltrosDeChats : public QWidget {
    Q_OBJECT

public:
    explicit BarraDeFiltrosDeChats(WorkspaceController& controlador, QWidget* parent = nullptr);

    // Builds the chips again when the keys, their labels or the active one changed.
    void actualizar();
    // The chip of a bar key ("todos" for "Todos"), or null.
    QPushButton* chipDe(const QString& clave) const;

    // The actions of the bar and of a chip's menu.
    QCoro::Task<void> _nuevoFiltro();
    QCoro::Task<void> _editarFiltro(QString id);
    QCoro::Task<void> _borrarFiltro(QString id);
    QCoro::Task<void> _ordenarFiltros();
    QCoro::Task<void> sacarDeLaBarra(QString clave);
    // Opens a chip's menu at a point of the screen.
    void _menuDeFiltro(const QString& clave, const QPoint& global);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void changeEvent(QEvent* e) override;

private:
    void abrirMenuDeLaBarra();
    // Scrolls the row so that the chosen chip shows whole.
    void mostrarElElegido();

    QPointer<WorkspaceController> controlador_;
    QScrollArea* desplazador_ = nullptr;
    QWidget* fila_ = nullptr;
    QHBoxLayout* chips_ = nullptr;
    QPushButton* menu_ = nullptr;
    // What the chips show: keys, labels and the active key.
    QStringList firma_;
    QTimer pulsacionLarga_;
    QPointer<QPushButton> presionado_;
};

}  // namespace tolvan
