#pragma once

// `RightSidebar`: the right-hand panel of the chat screen. For a group it shows, by the
// right panel's mode, the group's open tasks as cards (list mode), one task in the task
// detail panel (details mode) or the group information panel (info mode); for any other
// chat the contact information panel. It keeps nothing of its own: it follows the
// view-model, which follows the controller and the main screen's state. What it asks of the
// main screen goes out as signals.

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvan {

class ContactInfoSidebar;
class DetallesDeLaBarra;
class EmptyState;
class EstadoDePantallaPrincipal;
class GroupInfoDialog;
class ListaDeTareasDeLaBarra;
class ModeloDeBarraDerecha;
class ModeloDelTablero;
class UserAvatar;
class WorkspaceController;
enum class ModoDeBarraDerecha;

class RightSidebar : public QWidget {
    Q_OBJECT
public:
    // `contexto`: the main screen the sheets and toasts go over.
    RightSidebar(WorkspaceController& controller, EstadoDePantallaPrincipal& estado, QWidget* contexto,
                 QWidget* parent = nullptr);
    ~RightSidebar() override;

    // `AppBreakpoints.isDesktop` of the window: the list's header and group card, the
    // panels' headers.
    void setEscritorio(bool escritorio);
    bool escritorio() const { return escritorio_; }

    ModeloDeBarraDerecha& modelo() const { return *modelo_; }
    ModoDeBarraDerecha modo() const;
    ListaDeTareasDeLaBarra* lista() const { return lista_; }
    QWidget* cabecera() const { return cabecera_; }
    QWidget* tarjetaDelGrupo() const { return tarjetaDelGrupo_; }
    QLabel* tituloDeTareas() const { return tituloDeTareas_; }
    EmptyState* vacio() const { return vacio_; }
    DetallesDeLaBarra* detalles() const;
    // The group and contact panels, once their mode has shown (none before).
    GroupInfoDialog* panelDeGrupo() const { return grupo_; }
    ContactInfoSidebar* panelDeContacto() const { return contacto_; }
    // The page in view.
    QWidget* vista() const;

Q_SIGNALS:
    // A card without an id was tapped: its row in the view-model's list, and whether the
    // sidebar opens with it (desktop).
    void onSelectMilestone(int fila, bool abrir);
    void onClose();
    void onOpenBoard();
    // The group information panel was built (its host connects its board, member and
    // access actions).
    void panelDeGrupoHecho(tolvan::GroupInfoDialog* panel);

private:
    void construirLista();
    QWidget* construirCabecera(QWidget* padre);
    QWidget* construirTarjetaDelGrupo(QWidget* padre);
    void reconstruirPaneles();
    ContactInfoSidebar* hacerPanelDeContacto();
    GroupInfoDialog* hacerPanelDeGrupo();
    void seguirModelo();
    void seguirTarjetas(const std::vector<int>& filas);
    void tocarTarjeta(int fila);

    WorkspaceController& controller_;
    EstadoDePantallaPrincipal& estado_;
    QPointer<QWidget> contexto_;
    ModeloDeBarraDerecha* modelo_;
    ModeloDelTablero* tablero_;
    bool escritorio_ = true;
    QStackedWidget* paginas_;
    QWidget* paginaDeLista_ = nullptr;
    QWidget* cabecera_ = nullptr;
    QWidget* tarjetaDelGrupo_ = nullptr;
    UserAvatar* avatar_ = nullptr;
    QLabel* nombreDelGrupo_ = nullptr;
    QLabel* miembros_ = nullptr;
    QLabel* tituloDeTareas_ = nullptr;
    ListaDeTareasDeLaBarra* lista_ = nullptr;
    EmptyState* vacio_ = nullptr;
    QStackedWidget* cuerpoDeLista_ = nullptr;
    ContactInfoSidebar* contacto_ = nullptr;
    GroupInfoDialog* grupo_ = nullptr;
    QPointer<DetallesDeLaBarra> detalles_;
};

// `resolveSelectedMilestone`: completes ("completed"), deletes ("deleted") or reopens (none)
// the selected task when it has an id, a failure shown as a toast over `context`; the details
// close at once, without waiting for the server.
void resolveSelectedMilestone(QWidget* context, WorkspaceController& controller, std::optional<QString> outcome);

}  // namespace tolvan
