#pragma once

// The new-chat page ("Nuevo chat"): four ways to start (a work group, a contact, an access
// link, a chat with an agent) and the user's contacts filtered by a name search. It starts
// nothing itself: each action is a signal for the host, which closes the page first.

#include "features/workspace/presentation/viewmodels/reglas_de_pantallas.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class NewChatScreen : public QWidget {
    Q_OBJECT
public:
    explicit NewChatScreen(WorkspaceController& controller, QWidget* parent = nullptr);

    QLineEdit* campo() const { return campo_; }

Q_SIGNALS:
    void alNuevoGrupo();
    void alNuevoContacto();
    void alCrearLink();
    void alElegirContacto(const tolvan::ContactoDeLaLista& contacto);
    void alCharlarConAgente();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void mostrarContactos();

    WorkspaceController& controller_;
    QLineEdit* campo_;
    QVBoxLayout* contactos_;
    bool pendiente_ = false;
};

}  // namespace tolvan
