#pragma once

// The body of the chat list panel ("left_chats_panel") and of the archived panel
// ("left_archived_panel"): for the chats, the row that leads to the archived chats; for the
// archived ones, their note; then the virtual list of rows, or the empty state that says why
// nothing is listed. The panel owns its rows' model and follows the controller.

#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvan {

class EmptyState;
class ListaDeChatsView;
class WorkspaceController;

class PanelDeListaDeChats : public QWidget {
    Q_OBJECT

public:
    PanelDeListaDeChats(WorkspaceController& controlador, bool archivados, HoverChatListItem::FotoDeAvatar fotos = {},
                        QWidget* parent = nullptr);

    ListaDeChatsView* lista() const { return lista_; }
    ModeloDeListaDeChats* modelo() const { return modelo_; }
    // Wide windows show the selected row and the wide empty state.
    void setAncha(bool ancha);
    // Reads the controller again: the archived row, and the list or its empty state.
    void actualizar();

Q_SIGNALS:
    // The panel asks the sidebar to switch to a mode ("chats", "archived", "new_chat").
    void modoPedido(const QString& modo);
    // The empty state's "Borrar búsqueda".
    void busquedaBorrada();

private:
    void actualizarVacio();

    QPointer<WorkspaceController> controlador_;
    bool archivados_ = false;
    bool ancha_ = true;
    QPointer<ModeloDeListaDeChats> modelo_;
    ListaDeChatsView* lista_ = nullptr;
    QPushButton* filaArchivados_ = nullptr;
    QLabel* sinLeerArchivados_ = nullptr;
    QLabel* textoArchivados_ = nullptr;
    QStackedWidget* cuerpo_ = nullptr;
    EmptyState* vacio_ = nullptr;
};

}  // namespace tolvan
