/*
 * Opens a task by first asking the controller to show it as its group does, and only if that
 * answers false builds a page around a `_TaskDetail`. The page is made by a builder given to
 * `showTaskDetailPanel`, which also wires the detail's signals: closing takes the page away, and
 * leaving for the chat or the board closes the page before calling `salidas`. Widgets, controller
 * and exits are held weakly, because each may go while the task is being opened or shown.
 */
#include "features/workspace/presentation/widgets/tareas_de_seccion/abrir_tarea.h"

#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/tareas/ruta_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas_de_seccion/detalle_de_tarea.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tolvan {
namespace {

// The task page: the surface colour over the whole window, the task centred on it.
class PaginaDeTareaDeSeccion final : public QWidget {
public:
    PaginaDeTareaDeSeccion(_TaskDetail* detalle, QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("pagina-de-tarea-de-seccion"));
        auto* fila = new QHBoxLayout(this);
        fila->setContentsMargins(0, 0, 0, 0);
        detalle->setParent(this);
        detalle->setMaximumWidth(_TaskDetail::kAnchoMaximo);
        fila->addWidget(detalle, 1, Qt::AlignHCenter);
        // Focus given to the page lands on the detail, which accepts it by its focus policy.
        setFocusProxy(detalle);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), TolvanColorsX::colors(this).superficie);
    }
};

}  // namespace

QCoro::Task<void> _openTask(QPointer<QWidget> contexto, QPointer<MobileWorkspaceController> controller, MobileTask task,
                            std::weak_ptr<SalidasDeTarea> salidas, bool conTableroDeGrupo) {
    if (!controller) co_return;
    auto comoEnElGrupo = controller->abrirTareaComoEnElGrupo(task);
    const bool abierta = co_await comoEnElGrupo;
    // The wait may have outlived the view or the controller, so both are checked again before
    // anything is shown.
    if (abierta || !contexto || !controller) co_return;
    QPointer<MobileWorkspaceController> c = controller;
    auto construir = [c, task, salidas, conTableroDeGrupo](QWidget* padre) -> QWidget* {
        // The builder must return a widget in any case, so without a controller it gives a blank
        // one.
        if (!c) return new QWidget(padre);
        auto* detalle = new _TaskDetail(*c, task, conTableroDeGrupo);
        auto* pagina = new PaginaDeTareaDeSeccion(detalle, padre);
        QObject::connect(detalle, &_TaskDetail::alCerrar, pagina, [pagina] { cerrarSiSigueAbierta(pagina); });
        // The page goes first, then the way out is taken.
        const auto salir = [pagina, salidas](bool alChat) {
            return [pagina, salidas, alChat](const QString& chatId) {
                cerrarSiSigueAbierta(pagina);
                // Locked at the click, not when the page is built: if the main screen is gone by
                // then, the page just closes.
                const auto s = salidas.lock();
                if (!s) return;
                if (alChat) {
                    s->abrirChat(chatId);
                } else {
                    s->abrirTableroDeGrupo(chatId);
                }
            };
        };
        QObject::connect(detalle, &_TaskDetail::alIrAlChat, pagina, salir(true));
        QObject::connect(detalle, &_TaskDetail::alIrAlTablero, pagina, salir(false));
        return pagina;
    };
    showTaskDetailPanel(contexto, std::move(construir));
}

}  // namespace tolvan
