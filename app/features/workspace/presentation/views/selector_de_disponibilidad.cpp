/*
 * Shows the availability picker and carries out its actions. The widget keeps no copy of the
 * options: at each `cambiado` of the controller, reconstruir() throws the rows away and builds
 * them again from the controller's options, saving flag and error. Clicks carry only an option's
 * id into elegir(), editar() or borrar(). A successful choice emits elegida, which the menu opened
 * by _chooseStatus() takes as its cue to close. The free functions are coroutines, so what they
 * use must last through their waits.
 */
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/views/editor_de_estado.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

std::vector<FilaDeDisponibilidad> filasDeDisponibilidad(const std::vector<AvailabilityOption>& opciones,
                                                        const std::optional<AvailabilityOption>& mostrada,
                                                        const QColor& sinColor) {
    std::vector<FilaDeDisponibilidad> filas;
    filas.reserve(opciones.size());
    for (const AvailabilityOption& o : opciones) {
        // An option without a colour of its own gets `sinColor`. With no `mostrada`, no row is
        // marked as current.
        const std::optional<uint32_t> argb = o.argb();
        filas.push_back(
            {o.id, o.name, argb ? QColor::fromRgba(*argb) : sinColor, mostrada && mostrada->id == o.id, o.custom});
    }
    return filas;
}

namespace {

constexpr int kAltoDeFila = 48;
constexpr int kBoton = 44;

// One option: its dot, its name and, on the current one, a tick; a custom option also holds
// its edit and delete buttons at the end.
class FilaDeEstado : public QAbstractButton {
public:
    FilaDeEstado(FilaDeDisponibilidad fila, QWidget* parent) : QAbstractButton(parent), fila_(std::move(fila)) {
        // The parameter has been moved from by now, so everything from here on reads fila_.
        setObjectName(QStringLiteral("estado-") + fila_.id);
        setAccessibleName(fila_.actual ? fila_.nombre + QStringLiteral(", elegido") : fila_.nombre);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kAltoDeFila);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Rows that are not custom stop here: they have no layout and their editar_ and borrar_
        // stay null, which reconstruir() tests before connecting.
        if (!fila_.propia) return;
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 2, 8, 2);
        h->setSpacing(0);
        h->addStretch(1);
        editar_ = boton("edit", QStringLiteral("Editar estado"), QStringLiteral("estado-editar-"));
        borrar_ = boton("delete", QStringLiteral("Borrar estado"), QStringLiteral("estado-borrar-"));
        h->addWidget(editar_);
        h->addWidget(borrar_);
    }

    QSize sizeHint() const override { return {fila_.propia ? 380 : 320, kAltoDeFila}; }
    QToolButton* editar() const { return editar_; }
    QToolButton* borrar() const { return borrar_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if ((underMouse() || hasFocus()) && isEnabled()) p.fillRect(rect(), c.superficieAlta);
        // Set after the background and before the dot, text and tick, so those are what fades
        // while a save runs.
        if (!isEnabled()) p.setOpacity(0.5);
        const double cy = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(c.legible(fila_.color));
        p.drawEllipse(QPointF(26, cy), 6, 6);
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(c.texto);
        // This must match the layout in the constructor: two 44 px buttons, no spacing and an 8 px
        // right margin make 96. In a current custom row 380 px wide, the text runs from 44 to 236,
        // the tick from 247 to 267 and the buttons start at 284.
        const int botones = fila_.propia ? 2 * kBoton + 8 : 0;
        const int derecha = botones + (fila_.actual ? 48 : 20);
        const QRect texto(44, 0, width() - 44 - derecha, height());
        p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(fila_.nombre, Qt::ElideRight, texto.width()));
        if (fila_.actual) {
            const double x = width() - botones - 34;
            pintarIcono(p, "check", QRectF(x - 3, cy - 10, 20, 20), c.acento);
        }
    }

private:
    QToolButton* boton(NombreDeIcono nombre, const QString& rotulo, const QString& clave) {
        auto* b = new QToolButton(this);
        b->setObjectName(clave + fila_.id);
        b->setIcon(icono(nombre, RanuraDeColor::textoSecundario, this));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(kBoton, kBoton);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setToolTip(rotulo);
        // The option's name is added because the rows' buttons share the same label and a screen
        // reader could not tell them apart.
        b->setAccessibleName(rotulo + QStringLiteral(" ") + fila_.nombre);
        return b;
    }

    FilaDeDisponibilidad fila_;
    QToolButton* editar_ = nullptr;
    QToolButton* borrar_ = nullptr;
};

// The last row: a plus and "Crear estado personalizado".
class FilaDeCrear : public QAbstractButton {
public:
    explicit FilaDeCrear(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("estado-crear"));
        setText(QStringLiteral("Crear estado personalizado"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kAltoDeFila);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {320, kAltoDeFila}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if ((underMouse() || hasFocus()) && isEnabled()) p.fillRect(rect(), c.superficieAlta);
        if (!isEnabled()) p.setOpacity(0.5);
        pintarIcono(p, "add", QRectF(16, height() / 2.0 - 10, 20, 20), c.acento);
        QFont f = font();
        f.setPixelSize(15);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(c.acento);
        // Leaves 44 px on the left for the plus and 20 on the right.
        const QRect texto(44, 0, width() - 64, height());
        p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, texto.width()));
    }
};

}  // namespace

SelectorDeDisponibilidad::SelectorDeDisponibilidad(MobileWorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("selector-de-estado"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 12);
    v->setSpacing(0);
    auto* titulo = new QLabel(QStringLiteral("Mi estado"), this);
    QFont f = titulo->font();
    f.setPixelSize(17);
    f.setWeight(QFont::Bold);
    titulo->setFont(f);
    titulo->setContentsMargins(20, 8, 20, 8);
    v->addWidget(titulo);
    // The rows have a layout of their own, so reconstruir() can empty it without touching the
    // title.
    filas_ = new QVBoxLayout;
    filas_->setSpacing(0);
    v->addLayout(filas_);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &SelectorDeDisponibilidad::reconstruir);
    reconstruir();
}

void SelectorDeDisponibilidad::reconstruir() {
    // A row may be the one whose click is being handled: it goes on the next turn.
    while (QLayoutItem* item = filas_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The old widgets outlive this call, while the new rows take the same object names.
            // Hiding them and blanking their names, children included, keeps a lookup by name from
            // finding a dying row.
            w->hide();
            w->setObjectName(QString());
            for (QWidget* hijo : w->findChildren<QWidget*>()) hijo->setObjectName(QString());
            w->deleteLater();
        }
        // takeAt() hands over the layout item but not its widget, so the item is deleted here and
        // the widget by deleteLater().
        delete item;
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    const std::optional<AvailabilityPerson> yo = controller_.me();
    std::optional<AvailabilityOption> mostrada;
    if (yo) mostrada = controller_.shown(*yo);
    const bool guardando = controller_.saving();
    for (FilaDeDisponibilidad& fila : filasDeDisponibilidad(controller_.options(), mostrada, c.textoSecundario)) {
        // Copied before the row is moved into the button, since the lambdas below need the id.
        const QString id = fila.id;
        auto* boton = new FilaDeEstado(std::move(fila), this);
        // Disabling the row disables its edit and delete buttons too, as they are its children.
        boton->setEnabled(!guardando);
        // The returned task is dropped on purpose of the connection: a QCoro task starts at once
        // and runs on without being awaited.
        connect(boton, &QAbstractButton::clicked, this, [this, id] { elegir(id); });
        if (boton->editar()) {
            connect(boton->editar(), &QToolButton::clicked, this, [this, id] { editar(id); });
            connect(boton->borrar(), &QToolButton::clicked, this, [this, id] { borrar(id); });
        }
        filas_->addWidget(boton);
    }
    if (guardando) {
        auto* barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("estado-guardando"));
        // Equal bounds of 0 make the bar a busy indicator with no percentage.
        barra->setRange(0, 0);
        barra->setTextVisible(false);
        barra->setFixedHeight(3);
        filas_->addWidget(barra);
    }
    if (const std::optional<QString>& error = controller_.error()) {
        auto* texto = new QLabel(*error, this);
        texto->setObjectName(QStringLiteral("estado-error"));
        texto->setWordWrap(true);
        texto->setContentsMargins(20, 8, 20, 0);
        texto->setStyleSheet(QStringLiteral("color: %1;").arg(c.peligro.name()));
        filas_->addWidget(texto);
    }
    auto* crear = new FilaDeCrear(this);
    crear->setEnabled(!guardando);
    // With nullopt the editor gets no existing option, unlike the call in editar().
    connect(crear, &QAbstractButton::clicked, this, [this] { abrirEditorDeEstado(this, controller_, std::nullopt); });
    filas_->addWidget(crear);
}

void SelectorDeDisponibilidad::editar(const QString& id) {
    if (controller_.saving()) return;
    // The option is looked up at click time, so the editor gets its current values; an id that is
    // no longer listed does nothing.
    for (const AvailabilityOption& o : controller_.options())
        if (o.id == id) abrirEditorDeEstado(this, controller_, o);
}

void SelectorDeDisponibilidad::borrar(const QString& id) {
    if (controller_.saving()) return;
    // The confirmation takes its option by value, so a change of the controller's list while the
    // question is open does not affect it.
    for (const AvailabilityOption& o : controller_.options())
        if (o.id == id) _confirmDeleteStatus(this, controller_, o);
}

// The id is a copy because the coroutine outlives the click that started it.
QCoro::Task<void> SelectorDeDisponibilidad::elegir(QString id) {
    if (controller_.saving()) co_return;
    QPointer<SelectorDeDisponibilidad> yo(this);
    auto guardado = controller_.selectAvailability(id);
    const bool ok = co_await guardado;
    // The picker may be closed while the save runs, hence the weak pointer. A failed save emits
    // nothing, so the menu is not closed from here.
    if (ok && yo) Q_EMIT yo->elegida();
}

QCoro::Task<void> showAvailabilityPicker(QWidget* ancla, MobileWorkspaceController& controller) {
    // The refresh is not waited for: the picker opens at once and fills in when the controller
    // signals a change.
    if (controller.options().empty()) controller.refresh();
    auto eleccion = _chooseStatus(ancla, controller);
    co_await eleccion;
}

QCoro::Task<void> _confirmDeleteStatus(QWidget* contexto, MobileWorkspaceController& controller,
                                       AvailabilityOption option) {
    // The question stays open as long as the user likes, so the controller is held weakly and
    // tested again before the delete.
    QPointer<MobileWorkspaceController> vivo(&controller);
    OpcionesDeConfirmacion opciones;
    opciones.claveConfirmar = QStringLiteral("estado-borrar-confirmar");
    opciones.destructiva = true;
    auto pregunta = confirmarAdaptativo(contexto, QStringLiteral("Borrar"), QStringLiteral("No se puede deshacer."),
                                        QStringLiteral("¿Borrar el estado «%1»?").arg(option.name), opciones);
    const bool confirmado = co_await pregunta;
    if (!confirmado || !vivo) co_return;
    auto borrado = vivo->deleteAvailability(option.id);
    co_await borrado;
}

QCoro::Task<void> _chooseStatus(QWidget* ancla, MobileWorkspaceController& controller) {
    OpcionesDeMenuAdaptativo opciones;
    opciones.ancla = ancla;
    opciones.showDragHandle = true;
    // The builder captures this pointer by value. Nothing here watches the controller's lifetime,
    // so it must outlive the menu.
    MobileWorkspaceController* c = &controller;
    auto contenido = [c](QWidget* tarjeta) -> QWidget* {
        auto* selector = new SelectorDeDisponibilidad(*c, tarjeta);
        QObject::connect(selector, &SelectorDeDisponibilidad::elegida, selector, [selector] {
            // The layer is looked up when the choice is made; if the selector lies in none,
            // nothing is closed.
            if (CapaModal* capa = CapaModal::de(selector)) capa->cerrar(true);
        });
        return selector;
    };
    auto espera = mostrarMenuAdaptativo(ancla, contenido, 380, std::move(opciones));
    co_await espera;
}

}  // namespace tolvan
