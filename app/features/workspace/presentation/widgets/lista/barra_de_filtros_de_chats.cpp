/*
 * Shows the controller's filter keys as a row of chips and turns what the user does with them into
 * controller calls. The controller's change signal leads to actualizar, which compares a signature
 * of the row's contents and rebuilds the chips only when it differs. Mouse events of the chips
 * pass through eventFilter, where a timer and the pressed chip tell a tap from a long press. The
 * menu entries start coroutines that may ask through a dialog, then wait for the controller and
 * show its error as a toast.
 */
#include "features/workspace/presentation/widgets/lista/barra_de_filtros_de_chats.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/menus/menu_con_peligro.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace tolvan {
namespace {

// The cause goes in the description, because the callers below use the title for what failed. An
// empty cause still gives a toast with its title.
OpcionesDeToast deError(const QString& descripcion) {
    OpcionesDeToast o;
    o.descripcion = descripcion;
    o.error = true;
    return o;
}

// The alpha is a fraction from 0 to 1: red 10, green 20, blue 30 with 0.16 gives
// "rgba(10,20,30,0.16)".
QString rgba(const QColor& c, double alfa) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alfa);
}

// A stadium: accent on an accent tint when selected, secondary text on the raised colour
// otherwise.
QString estiloDeChip(const TolvanColors& c, bool elegido) {
    return QStringLiteral(
               "QPushButton{border-radius:16px;padding:4px 14px;font-weight:600;color:%1;"
               "background:%2;border:1px solid %3;}")
        .arg(elegido ? c.acento.name() : c.textoSecundario.name(),
             elegido ? rgba(c.acento, 0.16) : c.superficieAlta.name(),
             elegido ? rgba(c.acento, 0.55) : c.divisor.name());
}

}  // namespace

void BarraDeFiltrosDeChats::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Another theme: the chips take its colours in place. They are not made again here: a
    // theme reaches every widget from a list that Qt walks meanwhile, and a chip deleted
    // under it crashed the program.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        // The colours are read again on each event, and a chip whose sheet would come out the same
        // is left alone, which spares it another pass through the style. Only the sheet changes:
        // the chips, their connections and firma_ stay as they are.
        const TolvanColors colores = TolvanColorsX::colors(this);
        for (QPushButton* b : fila_->findChildren<QPushButton*>()) {
            if (!b->property("clave").isValid()) continue;
            const QString estilo = estiloDeChip(colores, b->isChecked());
            if (b->styleSheet() != estilo) b->setStyleSheet(estilo);
        }
    }
}

BarraDeFiltrosDeChats::BarraDeFiltrosDeChats(WorkspaceController& controlador, QWidget* parent)
    : QWidget(parent), controlador_(&controlador) {
    setObjectName(QStringLiteral("filtros-de-chats"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 0, 4, 4);
    fila->setSpacing(2);
    // The scroller shows no scroll bars, so the row moves by code or by wheel and its height can
    // stay fixed at 44, the same as the menu button's.
    desplazador_ = new QScrollArea(this);
    desplazador_->setFrameShape(QFrame::NoFrame);
    desplazador_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador_->setWidgetResizable(true);
    desplazador_->setFixedHeight(44);
    desplazador_->viewport()->setAutoFillBackground(false);
    fila_ = new QWidget(desplazador_);
    fila_->setObjectName(QStringLiteral("filtros-fila"));
    // The chips sit on the panel's own colour: neither the area nor its row paints.
    desplazador_->setStyleSheet(
        QStringLiteral("QScrollArea{background:transparent;} QWidget#filtros-fila{background:transparent;}"));
    fila_->setAutoFillBackground(false);
    chips_ = new QHBoxLayout(fila_);
    chips_->setContentsMargins(4, 0, 4, 0);
    chips_->setSpacing(6);
    desplazador_->setWidget(fila_);
    // The chosen chip stays in view as the bar narrows or widens (the list's divider, the
    // window), not only when it is chosen.
    desplazador_->viewport()->installEventFilter(this);
    fila->addWidget(desplazador_, 1);
    menu_ = new QPushButton(this);
    menu_->setIcon(icono("tune", RanuraDeColor::textoSecundario, menu_));
    menu_->setIconSize(QSize(22, 22));
    menu_->setObjectName(QStringLiteral("filtros-menu"));
    menu_->setToolTip(QStringLiteral("Filtros: crear, ordenar y borrar"));
    menu_->setAccessibleName(menu_->toolTip());
    menu_->setProperty("estilo", QStringLiteral("icono"));
    menu_->setFixedSize(44, 44);
    // A round icon button, as the other icon buttons of the sidebar.
    menu_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; border-radius: 22px;"
                       " font-size: 18px; padding: 0px; }"
                       "QPushButton:hover { background: rgba(127, 127, 127, 40); }"));
    connect(menu_, &QPushButton::clicked, this, &BarraDeFiltrosDeChats::abrirMenuDeLaBarra);
    fila->addWidget(menu_);
    pulsacionLarga_.setSingleShot(true);
    pulsacionLarga_.setInterval(500);
    // Runs when a chip has been held for 500 ms. presionado_ is a QPointer, so a chip that was
    // rebuilt while held reads as null and no menu opens.
    connect(&pulsacionLarga_, &QTimer::timeout, this, [this] {
        if (!presionado_) return;
        const QString clave = presionado_->property("clave").toString();
        // The chip is lifted by hand because eventFilter swallows the release that would otherwise
        // do it.
        presionado_->setDown(false);
        _menuDeFiltro(clave, presionado_->mapToGlobal(presionado_->rect().bottomLeft()));
        // A null presionado_ with the timer at rest is how eventFilter knows, at the release, that
        // the long press has already happened.
        presionado_ = nullptr;
    });
    // The signal says only that something changed in the controller; the signature check in
    // actualizar keeps unrelated changes from rebuilding the row.
    connect(&controlador, &WorkspaceController::cambiado, this, &BarraDeFiltrosDeChats::actualizar);
    actualizar();
}

QPushButton* BarraDeFiltrosDeChats::chipDe(const QString& clave) const {
    for (auto* b : fila_->findChildren<QPushButton*>())
        if (b->property("clave").toString() == clave) return b;
    return nullptr;
}

void BarraDeFiltrosDeChats::actualizar() {
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    QStringList firma{c.chatFilter()};
    const QStringList claves = c.clavesDeLaBarra();
    for (const QString& clave : claves) firma << clave << c.nombreDeFiltro(clave);
    if (firma == firma_) return;
    firma_ = firma;
    // A layout item does not own its widget, so the two are deleted separately. The closing
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem* item = chips_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QPushButton* elegido = nullptr;
    auto chip = [&](const QString& clave, const QString& etiqueta, const QString& objeto) {
        auto* b = new QPushButton(etiqueta, fila_);
        b->setProperty("clave", clave);
        b->setProperty("estilo", QStringLiteral("chip"));
        b->setCheckable(true);
        b->setChecked(c.chatFilter() == clave);
        b->setAccessibleName(etiqueta);
        b->setMinimumHeight(32);
        b->setStyleSheet(estiloDeChip(TolvanColorsX::colors(this), b->isChecked()));
        b->setCursor(Qt::PointingHandCursor);
        if (!objeto.isEmpty()) {
            b->setObjectName(objeto);
            b->installEventFilter(this);
        }
        connect(b, &QPushButton::clicked, this, [this, clave] {
            if (controlador_) controlador_->setChatFilter(clave);
            actualizar();
        });
        chips_->addWidget(b);
        if (b->isChecked()) elegido = b;
    };
    chip(QStringLiteral("todos"), QStringLiteral("Todos"), QString());
    for (const QString& clave : claves) {
        // An own filter drops the seven characters of "filtro:" for its object name, so
        // "filtro:12" becomes "filtro-chip-12". An app entry, or a key whose filter is not found,
        // keeps its whole key.
        const QString id = clave.startsWith(QLatin1String("filtro:")) && filtroPropio(c, clave) ? clave.mid(7) : clave;
        chip(clave, c.nombreDeFiltro(clave), QStringLiteral("filtro-chip-") + id);
    }
    chips_->addStretch(1);
    // The active chip comes into view once laid out.
    if (elegido) QTimer::singleShot(0, this, [this] { mostrarElElegido(); });
}

void BarraDeFiltrosDeChats::mostrarElElegido() {
    for (QPushButton* b : fila_->findChildren<QPushButton*>()) {
        if (b->property("clave").isValid() && b->isChecked()) {
            // Leaves 8 pixels beside the chip. With no chip checked the row stays where it is.
            desplazador_->ensureWidgetVisible(b, 8, 0);
            return;
        }
    }
}

// Watches two kinds of object: the scroller's viewport, for its resizes, and the chips, for their
// presses and releases. Returning true keeps the event from the chip; the other paths let it
// through.
bool BarraDeFiltrosDeChats::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == desplazador_->viewport()) {
        // After the area has set its scroll range for the new width.
        if (evento->type() == QEvent::Resize) QTimer::singleShot(0, this, [this] { mostrarElElegido(); });
        return false;
    }
    auto* b = qobject_cast<QPushButton*>(objeto);
    if (!b) return QWidget::eventFilter(objeto, evento);
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(evento);
        if (e->button() == Qt::LeftButton) {
            // The press still reaches the chip, which shows itself pressed while the timer counts.
            presionado_ = b;
            pulsacionLarga_.start();
        }
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(evento);
        // A release counts as long when the timer has run out and its handler has cleared
        // presionado_. Let go at 200 ms, the timer is still active and the chip gets its click;
        // let go at 700 ms, the handler ran at 500 and the release is swallowed. This must be
        // worked out before the two lines below reset both values.
        const bool larga = !pulsacionLarga_.isActive() && presionado_ == nullptr && e->button() == Qt::LeftButton;
        pulsacionLarga_.stop();
        presionado_ = nullptr;
        if (e->button() == Qt::RightButton) {
            _menuDeFiltro(b->property("clave").toString(), e->globalPosition().toPoint());
            return true;
        }
        if (larga) return true;  // the long press opened the menu: no tap
    }
    return QWidget::eventFilter(objeto, evento);
}

void BarraDeFiltrosDeChats::abrirMenuDeLaBarra() {
    auto* menu = new MenuConPeligro(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* nuevo = menu->agregar(QStringLiteral("Nuevo filtro"), QStringLiteral("filtro-nuevo"),
                                   QStringLiteral("nuevo"), false, NombreDeIcono("add"));
    // The returned task can be dropped: a QCoro task starts at once and runs on without its
    // handle.
    connect(nuevo, &QAction::triggered, this, [this] { _nuevoFiltro(); });
    QAction* ordenar = menu->agregar(QStringLiteral("Ordenar y borrar filtros"), QStringLiteral("filtros-ordenar"),
                                     QStringLiteral("ordenar"), false, NombreDeIcono("swap_vert"));
    connect(ordenar, &QAction::triggered, this, [this] { _ordenarFiltros(); });
    menu->abrirDentroDeLaVentana(QRect(menu_->mapToGlobal(QPoint(0, 0)), menu_->size()));
}

void BarraDeFiltrosDeChats::_menuDeFiltro(const QString& clave, const QPoint& global) {
    if (!controlador_ || clave == QLatin1String("todos")) return;
    const bool propio = filtroPropio(*controlador_, clave).has_value();
    // Cuts the seven characters of "filtro:", so "filtro:12" gives "12". The id is used only in
    // the own-filter branch; an app entry works with its whole key.
    const QString id = clave.mid(7);
    auto* menu = new MenuConPeligro(this);
    menu->setObjectName(QStringLiteral("filtro-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto entrada = [&](const QString& texto, const QString& valor, NombreDeIcono icono, auto accion) {
        QAction* a = menu->agregar(texto, QStringLiteral("filtro-menu-") + valor, valor, false, icono);
        connect(a, &QAction::triggered, this, accion);
    };
    if (propio) {
        entrada(QStringLiteral("Editar filtro"), QStringLiteral("editar"), NombreDeIcono("edit"),
                [this, id] { _editarFiltro(id); });
        entrada(QStringLiteral("Borrar filtro"), QStringLiteral("borrar"), NombreDeIcono("delete"),
                [this, id] { _borrarFiltro(id); });
    } else {
        entrada(QStringLiteral("Sacar de la barra"), QStringLiteral("sacar"), NombreDeIcono("remove_circle_outline"),
                [this, clave] { sacarDeLaBarra(clave); });
    }
    entrada(QStringLiteral("Ordenar filtros"), QStringLiteral("ordenar"), NombreDeIcono("swap_horiz"),
            [this] { _ordenarFiltros(); });
    // At a 1 × 1 rectangle at the point, inside the window.
    menu->abrirDentroDeLaVentana(QRect(global, QSize(1, 1)));
}

QCoro::Task<void> BarraDeFiltrosDeChats::_nuevoFiltro() {
    QPointer<BarraDeFiltrosDeChats> yo(this);
    // The toaster is looked up while the bar surely exists. After the waits it is a local of the
    // coroutine, so the error can be shown without touching the bar.
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    auto dialogo = mostrarFiltroDeChats(this, contactosParaFiltro(*controlador_));
    const std::optional<DatosDeFiltro> datos = co_await dialogo;
    // yo is tested before controlador_ because controlador_ is a member: if the bar was destroyed
    // while the dialog was open, reading it would touch freed memory. An empty datos means that
    // the dialog was cancelled.
    if (!datos || !yo || !controlador_) co_return;
    auto pedido = controlador_->crearFiltroDeChats(datos->nombre, datos->miembros);
    const std::optional<QString> error = co_await pedido;
    if (error && toaster) toaster->mostrar(QStringLiteral("No se pudo crear el filtro"), deError(*error));
}

// The id comes by value so that the coroutine's frame owns it; a reference could dangle after the
// first wait, and the id is needed again to save.
QCoro::Task<void> BarraDeFiltrosDeChats::_editarFiltro(QString id) {
    QPointer<BarraDeFiltrosDeChats> yo(this);
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    // The dialog starts from the filter as it is now. If the filter no longer exists, nothing
    // opens.
    const std::optional<FiltroPropio> filtro = filtroPropio(*controlador_, QStringLiteral("filtro:") + id);
    if (!filtro) co_return;
    auto dialogo =
        mostrarFiltroDeChats(this, contactosParaFiltro(*controlador_), filtro->nombre, filtro->miembros, true);
    const std::optional<DatosDeFiltro> datos = co_await dialogo;
    if (!datos || !yo || !controlador_) co_return;
    auto pedido = controlador_->editarFiltroDeChats(id, datos->nombre, datos->miembros);
    const std::optional<QString> error = co_await pedido;
    if (error && toaster) toaster->mostrar(QStringLiteral("No se pudo guardar el filtro"), deError(*error));
}

QCoro::Task<void> BarraDeFiltrosDeChats::_borrarFiltro(QString id) {
    QPointer<BarraDeFiltrosDeChats> yo(this);
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    // The name is read before the question, which quotes it. The filter itself is touched only
    // after a yes.
    const QString nombre = controlador_->nombreDeFiltro(QStringLiteral("filtro:") + id);
    OpcionesDeConfirmacion opciones{QStringLiteral("filtro-borrar-confirmar"), true};
    auto pregunta = confirmarAdaptativo(this, QStringLiteral("Borrar"), QStringLiteral("Tus chats no se tocan."),
                                        QStringLiteral("¿Borrar el filtro «%1»?").arg(nombre), opciones);
    const bool si = co_await pregunta;
    if (!si || !yo || !controlador_) co_return;
    auto pedido = controlador_->borrarFiltroDeChats(id);
    const std::optional<QString> error = co_await pedido;
    if (error && toaster) toaster->mostrar(QStringLiteral("No se pudo borrar el filtro"), deError(*error));
}

QCoro::Task<void> BarraDeFiltrosDeChats::_ordenarFiltros() {
    QPointer<BarraDeFiltrosDeChats> yo(this);
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    auto dialogo = mostrarOrdenarFiltros(this, *controlador_);
    const std::optional<BarraDeFiltros> barra = co_await dialogo;
    if (!barra || !yo || !controlador_) co_return;
    // The new order and the filters to delete go in one request. Until the dialog returns a value
    // the controller is not asked to change anything.
    auto pedido =
        controlador_->guardarBarraDeFiltros(barra->orden, QStringList(barra->borrar.begin(), barra->borrar.end()));
    const std::optional<QString> error = co_await pedido;
    if (error && toaster) toaster->mostrar(QStringLiteral("No se pudieron guardar los filtros"), deError(*error));
}

// Acts without asking. The members are used only before the wait and the error needs just the
// local toaster, so no guard on the bar is kept.
QCoro::Task<void> BarraDeFiltrosDeChats::sacarDeLaBarra(QString clave) {
    std::optional<Toaster> toaster = Toaster::maybeOf(this);
    if (!controlador_) co_return;
    QStringList claves = controlador_->clavesDeLaBarra();
    claves.removeAll(clave);
    // The empty second argument means that no filter is deleted: the key only leaves the order.
    auto pedido = controlador_->guardarBarraDeFiltros(claves, {});
    const std::optional<QString> error = co_await pedido;
    if (error && toaster) toaster->mostrar(QStringLiteral("No se pudieron guardar los filtros"), deError(*error));
}

}  // namespace tolvan
