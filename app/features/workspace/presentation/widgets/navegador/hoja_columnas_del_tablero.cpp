/*
 * Fills a scrolling sheet with a group's columns, state by state, and starts the actions that
 * create or change them. The list is thrown away and built again from the current snapshot
 * whenever the view-model reports a change, so nothing may hold on to a row without a guard. The
 * buttons ask the model for its column actions when they are clicked, not when they are made. A
 * column's menu works in two waits, first for the choice and then for the action, on copies taken
 * before the menu opens.
 */
#include "features/workspace/presentation/widgets/navegador/hoja_columnas_del_tablero.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

QLabel* texto(const QString& t, int px, int peso, const QColor& color, QWidget* padre) {
    auto* l = new QLabel(t, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    // The weight is on Qt's scale, where 400 is normal and 700 bold.
    f.setWeight(QFont::Weight(peso));
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QToolButton* botonDeGlifo(const QString& clave, const QString& ayuda, const QIcon& icono, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(clave);
    b->setAutoRaise(true);
    b->setIcon(icono);
    b->setIconSize(QSize(20, 20));
    // The button is larger than its 20 px icon to give a finger enough room.
    b->setFixedSize(44, 44);
    b->setToolTip(ayuda);
    // The button has no text, so the tooltip's words also serve as its name for screen readers.
    b->setAccessibleName(ayuda);
    return b;
}

}  // namespace

ListaColumnasDelTablero::ListaColumnasDelTablero(ModeloDelTablero& modelo, QWidget* parent)
    : QWidget(parent), modelo_(&modelo), filas_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("hoja-columnas-del-tablero"));
    filas_->setContentsMargins(16, 0, 16, 24);
    filas_->setSpacing(0);
    connect(&modelo, &ModeloDelTablero::cambiado, this, &ListaColumnasDelTablero::llenar);
    llenar();
}

void ListaColumnasDelTablero::llenar() {
    // Taking an item out of the layout makes the caller its owner, so it is deleted here; spacers
    // go with it. Its widget is not owned by the item and is deleted later, because this refill
    // may have been set off by a click on one of these very buttons.
    while (QLayoutItem* item = filas_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // Checked after the clearing, so a list whose model is gone ends up empty and shows no stale
    // rows.
    if (!modelo_) return;
    const auto foto = modelo_->foto();
    const std::shared_ptr<AccionesDeColumnas> acciones = modelo_->accionesDeColumnas();
    const TolvanColors c = TolvanColorsX::colors(this);
    filas_->addWidget(texto(QStringLiteral("Columnas del tablero"), 18, 700, c.texto, this));
    filas_->addSpacing(8);
    for (TaskWorkflow s : TaskWorkflow::values()) {
        const MilestoneState e = MilestoneState::base(c, s);
        const QColor color = c.legible(e.colour);
        auto* cabeza = new QWidget(this);
        auto* h = new QHBoxLayout(cabeza);
        h->setContentsMargins(0, 12, 0, 4);
        h->setSpacing(6);
        auto* icono = new QLabel(cabeza);
        if (e.icon) icono->setPixmap(glifoDeTablero(*e.icon, color).pixmap(16, 16));
        h->addWidget(icono);
        h->addWidget(texto(s.etiqueta(), 14, 700, c.texto, cabeza), 1);
        auto* mas = botonDeGlifo(QStringLiteral("hoja-nueva-columna-") + s.name(),
                                 QStringLiteral("Nueva columna en ") + s.etiqueta(),
                                 tolvan::icono("add", RanuraDeColor::acento, cabeza), cabeza);
        connect(mas, &QToolButton::clicked, this, [this, s] {
            // The sheet can outlast the model, so the click checks it again and asks for the
            // actions anew.
            if (!modelo_) return;
            std::shared_ptr<AccionesDeColumnas> a = modelo_->accionesDeColumnas();
            if (a) auto t = accionNuevaColumna(CapaModal::anfitrion(this), a, s);
        });
        h->addWidget(mas);
        filas_->addWidget(cabeza);
        // A state without columns shows just its heading, whose "+" can still add one.
        const auto& columnas = foto->estados.de(s);
        for (const ColumnaDeEstado& col : columnas) {
            auto* fila = new QWidget(this);
            fila->setObjectName(QStringLiteral("hoja-columna-") + col.id);
            fila->setMinimumHeight(44);
            auto* f = new QHBoxLayout(fila);
            f->setContentsMargins(8, 0, 0, 0);
            f->setSpacing(12);
            auto* entrada = new QLabel(fila);
            // The size is fixed even when no mark is drawn, so the names line up.
            entrada->setFixedSize(18, 18);
            // With a single column there is no choice of entry, so the mark appears from two
            // columns on.
            if (col.entrada && columnas.size() > 1) {
                entrada->setPixmap(glifoDeTablero(GlifoDeTablero::entrada, c.textoSecundario).pixmap(18, 18));
                entrada->setAccessibleName(QStringLiteral("Entrada"));
            }
            f->addWidget(entrada);
            auto* textos = new QVBoxLayout;
            textos->setSpacing(0);
            auto* nombre = texto(col.nombre, 14, 500, c.texto, fila);
            // An explicit minimum replaces the label's own, which is the full width of its text,
            // so a long name can be squeezed and does not push the menu button out.
            nombre->setMinimumWidth(40);
            textos->addWidget(nombre);
            // Without actions the count reads 0. A base column holding three tasks reads "3 tareas
            // · base".
            const int n = acciones ? acciones->contar(col.id) : 0;
            textos->addWidget(texto(
                QString::number(n) + QStringLiteral(" tareas") + (col.base ? QStringLiteral(" · base") : QString()), 12,
                400, c.textoSecundario, fila));
            f->addLayout(textos, 1);
            auto* menu = botonDeGlifo(QStringLiteral("hoja-menu-columna-") + col.id,
                                      QStringLiteral("Opciones de la columna ") + col.nombre,
                                      tolvan::icono("more_vert", RanuraDeColor::texto, fila), fila);
            // A refill deletes this button, so the handler keeps a guarded pointer to it and a
            // copy of the id, not the column itself.
            QPointer<QWidget> ancla(menu);
            const QString id = col.id;
            connect(menu, &QToolButton::clicked, this, [this, ancla, id] { auto t = menuDe(ancla, id); });
            f->addWidget(menu);
            filas_->addWidget(fila);
        }
    }
    // Takes up the spare height, so that a short list stays at the top.
    filas_->addStretch(1);
}

QCoro::Task<void> ListaColumnasDelTablero::menuDe(QPointer<QWidget> boton, QString columnaId) {
    if (!modelo_ || !boton) co_return;
    const auto foto = modelo_->foto();
    const ColumnaDeEstado* columna = foto->estados.columna(columnaId);
    if (!columna) co_return;
    // The menu may be open while the board changes, so board and column are copied: the action
    // then runs on what the user saw when opening it. The shared pointer below keeps the actions
    // alive across both waits.
    const TableroPorEstado tablero = foto->estados;
    const ColumnaDeEstado elegida = *columna;
    std::shared_ptr<AccionesDeColumnas> acciones = modelo_->accionesDeColumnas();
    if (!acciones) co_return;
    QPointer<ListaColumnasDelTablero> yo(this);
    auto menu = mostrarMenuDeColumna(this, boton, opcionesDeColumna(tablero, elegida));
    const std::optional<AccionDeColumna> accion = co_await menu;
    // The list may have been destroyed while the menu was open, so this is checked before it is
    // used again. A menu closed without a choice ends here.
    if (!yo || !accion) co_return;
    auto correr = correrAccionDeColumna(CapaModal::anfitrion(this), acciones, tablero, elegida, *accion);
    co_await correr;
}

namespace {
constexpr int kAltoDelAsa = 22;  // what the layer's drag handle takes above the content
}  // namespace

QCoro::Task<void> mostrarColumnasDelTablero(QWidget* context, QPointer<ModeloDelTablero> modelo) {
    // Without a model or a widget to open from, the task completes at once and no sheet appears.
    if (!modelo || !context) co_return;
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.altoCompleto = true;
    o.crecerHasta = 0.95;  // dragged up by its handle, it grows to 95% of the window
    o.clave = QStringLiteral("hoja-columnas");
    // The sheet opens at 70% of the window's height, its drag handle's room included.
    const int alto = int(std::lround(context->window()->height() * 0.7)) - kAltoDelAsa;
    // The height is worked out before the sheet opens and captured by value: a window 800 px high
    // gives 560 - 22 = 538.
    auto contenido = [modelo, alto](QWidget* tarjeta) -> QWidget* {
        auto* desplazable = new QScrollArea(tarjeta);
        desplazable->setFrameShape(QFrame::NoFrame);
        desplazable->setWidgetResizable(true);
        desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // If the model has gone by the time the sheet builds its content, the scroll area stays
        // empty.
        if (modelo) desplazable->setWidget(new ListaColumnasDelTablero(*modelo));
        // A minimum and not a fixed height, so the sheet can still grow when dragged. In a very
        // low window the subtraction would go below zero, hence the floor.
        desplazable->setMinimumHeight(std::max(0, alto));
        return desplazable;
    };
    CapaModal* capa = CapaModal::abrir(context, o, contenido);
    auto cierre = capa->resultado();
    co_await cierre;
}

}  // namespace tolvan
