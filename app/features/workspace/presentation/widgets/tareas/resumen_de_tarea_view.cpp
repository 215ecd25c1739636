/*
 * Shows the selected task as one read-only card in a scrolling, centred column. Each change
 * signalled by the controller leads to refrescar, which reads a fresh summary, compares it with
 * the one held and has construir replace the card only when they differ. A theme change takes
 * another way to construir: the data is the same, but the colours are set on the labels as they
 * are built. The group's name is announced by signal after the new card stands.
 */
#include "features/workspace/presentation/widgets/tareas/resumen_de_tarea_view.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// The widest the summary's column grows on a wide window.
constexpr int kAnchoMaximo = 640;

// A wrapping, selectable label. Its colour is fixed here, which is why a theme change needs a
// rebuild. `clave` becomes the object name.
QLabel* texto(const QString& t, int px, QWidget* padre, int peso, const QColor& color, const char* clave) {
    auto* l = piezas::etiqueta(t, px, padre, peso);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setObjectName(QString::fromLatin1(clave));
    piezas::colorearTexto(l, color);
    return l;
}

}  // namespace

ResumenDeTareaView::ResumenDeTareaView(WorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("resumen-de-tarea"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    auto* scroll = piezas::desplazable(this);
    auto* cuerpo = new QWidget(scroll);
    cuerpo->setAutoFillBackground(false);
    auto* centrado = new QHBoxLayout(cuerpo);
    centrado->setContentsMargins(16, 20, 16, 20);
    auto* contenido = new QWidget(cuerpo);
    contenido->setMaximumWidth(kAnchoMaximo);
    filas_ = new QVBoxLayout(contenido);
    filas_->setContentsMargins(0, 0, 0, 0);
    filas_->setSpacing(0);
    // The content has the only stretch, so it takes the width up to its maximum and the empty
    // sides share what is left: a body 900 px wide has 868 between its margins, of which the
    // column takes 640.
    centrado->addStretch(0);
    centrado->addWidget(contenido, 1);
    centrado->addStretch(0);
    scroll->setWidget(cuerpo);
    scroll->setWidgetResizable(true);
    columna->addWidget(scroll);
    connect(&controller_, &WorkspaceController::cambiado, this, &ResumenDeTareaView::refrescar);
    // First build. Nobody can be connected to grupoCambio yet, so an owner has to read the initial
    // group from resumen().
    refrescar();
}

void ResumenDeTareaView::refrescar() {
    std::optional<ResumenDeTarea> nuevo = ResumenDeTarea::deLaTareaElegida(controller_);
    // `construido_` lets the first call through even with no task selected, when the new summary
    // and the held one are both none and compare equal.
    if (construido_ && nuevo == resumen_) return;
    const QString grupoAntes = resumen_ ? resumen_->grupo.value_or(QString()) : QString();
    resumen_ = std::move(nuevo);
    construir();
    const QString grupo = resumen_ ? resumen_->grupo.value_or(QString()) : QString();
    // Emitted last, so a slot that calls resumen() already sees the new task. No task, no group
    // and an empty name count as the same: going from none to "" emits nothing.
    if (grupo != grupoAntes) Q_EMIT grupoCambio(grupo);
}

void ResumenDeTareaView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another theme: the texts take its colours, built again on the next turn of the loop.
    // Not here: a theme reaches every widget from a list that Qt walks meanwhile, and a
    // child deleted under it would crash the program.
    if (event->type() == QEvent::PaletteChange && construido_ && !recolorPendiente_) {
        // Several palette changes in one turn of the loop end in a single rebuild. The timer has
        // the view as its context, so it doesn't fire once the view is gone.
        recolorPendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            recolorPendiente_ = false;
            construir();
        });
    }
}

// Rebuilds everything from `resumen_`, with no reading of the controller; without a task the
// column stays empty.
void ResumenDeTareaView::construir() {
    construido_ = true;
    piezas::vaciar(filas_);
    if (!resumen_) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* tarjeta = new Tarjeta(this, 16);
    tarjeta->setObjectName(QStringLiteral("resumen-de-tarea.tarjeta"));
    QVBoxLayout* t = tarjeta->filas();
    t->setContentsMargins(20, 18, 20, 18);
    t->setSpacing(4);
    const QString titulo = resumen_->titulo.isEmpty() ? QStringLiteral("Tarea sin título") : resumen_->titulo;
    t->addWidget(texto(titulo, 20, tarjeta, 700, resumen_->titulo.isEmpty() ? c.textoSecundario : c.texto,
                       "resumen-de-tarea.titulo"));
    // Adds a heading and its value to the card, with a wider gap above to set it apart from the
    // section before.
    const auto seccion = [&](const QString& rotulo, const QString& valor, const QColor& color, const char* clave) {
        t->addSpacing(12);
        t->addWidget(piezas::rotuloDeSeccion(rotulo, tarjeta));
        t->addWidget(texto(valor, 14, tarjeta, 400, color, clave));
    };
    if (resumen_->estado || resumen_->cerrada) {
        // A closed task shows the section even without a state: state "En curso" and closed gives
        // "En curso · cerrada", closed alone gives "Cerrada".
        QString estado = resumen_->estado.value_or(QString());
        if (resumen_->cerrada)
            estado = estado.isEmpty() ? QStringLiteral("Cerrada") : estado + QStringLiteral(" · cerrada");
        seccion(QStringLiteral("Estado"), estado, c.texto, "resumen-de-tarea.estado");
    }
    seccion(QStringLiteral("Responsables"),
            resumen_->responsables.isEmpty() ? QStringLiteral("Sin responsables")
                                             : resumen_->responsables.join(QStringLiteral(", ")),
            resumen_->responsables.isEmpty() ? c.textoSecundario : c.texto, "resumen-de-tarea.responsables");
    if (resumen_->vence)
        seccion(QStringLiteral("Vence"), resumen_->vence->texto, resumen_->vence->vencida ? c.peligro : c.texto,
                "resumen-de-tarea.vence");
    filas_->addWidget(tarjeta);
    // Takes up the spare height, so the card stays at the top at its own size.
    filas_->addStretch(1);
}

}  // namespace tolvan
