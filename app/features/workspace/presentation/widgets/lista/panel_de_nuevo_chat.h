#pragma once

// The new-chat panel of the left sidebar ("left_new_chat_panel"): the contact search (the
// controller's searchContactQuery), the four actions (write to oneself, a new work group, a
// new contact, an access link) and the contacts that match, or the empty state. A contact
// tap asks the main screen to open the direct chat.

#include "features/workspace/presentation/viewmodels/contactos_de_la_lista.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class EmptyState;
class WorkspaceController;

// The empty state's title: "Sin resultados para "…"" or "Todavía no tenés contactos".
QString tituloSinContactos(const QString& query);

class PanelDeNuevoChat : public QWidget {
    Q_OBJECT

public:
    explicit PanelDeNuevoChat(WorkspaceController& controlador, QWidget* parent = nullptr);
    void actualizar();
    QLineEdit* busqueda() const { return busqueda_; }

Q_SIGNALS:
    void contactoElegido(const QString& id, const QString& name);
    void chatPropioPedido();
    void grupoPedido();
    void contactoNuevoPedido();
    void enlacePedido();

private:
    QPointer<WorkspaceController> controlador_;
    QLineEdit* busqueda_ = nullptr;
    QWidget* contactos_ = nullptr;
    QVBoxLayout* columnaDeContactos_ = nullptr;
    EmptyState* vacio_ = nullptr;
    QLabel* seccion_ = nullptr;
    QStringList firma_;
};

}  // namespace tolvan
