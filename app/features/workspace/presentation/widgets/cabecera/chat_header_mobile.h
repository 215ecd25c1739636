#pragma once

// The open chat's header on narrow windows: the top bar of the chat screen with a back
// button, the chat's avatar, name and subtitle, a quick button for the group's board or a
// new task, and an overflow menu of chat actions built when it opens.

#include "features/workspace/presentation/widgets/cabecera/datos_de_cabecera.h"

#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QMenu;
class QToolButton;

namespace tolvan {

class TituloDeCabecera;
class WorkspaceController;

class ChatHeaderMobile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 56;

    explicit ChatHeaderMobile(WorkspaceController& controller, QWidget* parent = nullptr);

    // Rebuilds from the active chat; the menu's mute entry keeps the state read here.
    void actualizar();
    // Whether the screen gives a message to start a selection with ("Seleccionar mensajes").
    void setPuedeSeleccionar(bool puede);
    // The new-task and board actions show only once their screens exist.
    void setTareasDisponibles(bool nuevaTarea, bool tablero);

    TituloDeCabecera* titulo() const { return titulo_; }
    QToolButton* botonAtras() const { return atras_; }
    QToolButton* botonMenu() const { return menu_; }
    // The entries the menu offers now.
    std::vector<EntradaDeCabecera> entradasDelMenu() const;
    // Builds and opens the overflow menu under its button (it deletes itself on close).
    QMenu* _menu();
    // Runs one entry of the menu as choosing it does.
    QCoro::Task<void> elegir(QString valor);

Q_SIGNALS:
    void onBack();
    void onTitleTap();
    void onBoard();
    void onNewTask();
    void onSelect();
    void onDelete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkspaceController& controller_;
    std::optional<DatosDeCabecera> datos_;
    TituloDeCabecera* titulo_ = nullptr;
    QToolButton* atras_ = nullptr;
    QToolButton* nuevaTarea_ = nullptr;
    QToolButton* tablero_ = nullptr;
    QToolButton* menu_ = nullptr;
    bool puedeSeleccionar_ = false;
    bool tareas_ = false;
    bool tableroDisponible_ = false;
};

}  // namespace tolvan
