/*
 * Builds and refreshes the sheet when the task is asked of a team or of one person in a team.
 * Control goes round in a loop: refrescarParaEquipo() reads estado_ and fills the holders with new
 * widgets, whose click handlers change estado_ and call refrescar(). Choices and open lists
 * therefore live in estado_, not in the widgets, which are thrown away. titulo_, crear_, guardia_,
 * resumen_ and the holders of the current frame must exist before refrescarParaEquipo() runs,
 * because it uses them unchecked. Both _buildParaEquipo() and columnaParaEquipo() dereference
 * paraEquipo, so they need a sheet opened with it.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

// The sheet's request form: whom the task is asked of (a team, or a person of one of the
// teams), the summary of what the request leaves behind, and the wide frame's main column.
// Rebuilt from the state after every change, like the sheet's other sections.

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/dialogos/proteger_cambios_sin_guardar.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/campo_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/vistas_del_pedido.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

// The summary's box: 14 px corners on the surface colour.
class CajaDelResumen : public QWidget {
public:
    explicit CajaDelResumen(QWidget* padre) : QWidget(padre) {}

protected:
    // The colours are looked up on each paint instead of being kept, so a repaint uses whatever
    // the theme gives at that moment.
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        pintarPlacaRedondeada(p, rect(), c.divisor, c.superficie, 14);
    }
};

// Gives the icon for a summary line. `desde` shares the history icon only to complete the switch:
// resumenQueQueda() draws that line with a team pill and does not call this for it.
IconoDeHito iconoDelRenglon(LineaDelResumen::Icono icono) {
    switch (icono) {
        case LineaDelResumen::Icono::enlace:
            return IconoDeHito::enlace;
        case LineaDelResumen::Icono::chat:
            return IconoDeHito::burbuja;
        case LineaDelResumen::Icono::desde:
        case LineaDelResumen::Icono::historial:
            break;
    }
    return IconoDeHito::historial;
}

}  // namespace

// Both choices of whom to ask in one place, as they share the selector and its list; longer
// than a function should be for that.
QWidget* MensajeAHitoSheet::_buildParaEquipo(QWidget* padre) {
    const TareaParaEquipo& t = *estado_.hoja().paraEquipo;
    auto* caja = new QWidget(padre);
    caja->setObjectName(QStringLiteral("tarea-para"));
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(etiqueta(QStringLiteral("Para"), caja));
    auto* aEquipo = new OpcionDeHito(IconoDeHito::grupo, QStringLiteral("Un equipo"), !estado_._paraPersona, compacta_);
    aEquipo->setObjectName(QStringLiteral("tarea-para-equipo"));
    // Only the mode flag changes here. The chosen team, the chosen person and the open-list flags
    // stay as they are, so this handler loses nothing when the user goes back and forth.
    connect(aEquipo, &QAbstractButton::clicked, this, [this] {
        estado_._paraPersona = false;
        refrescar();
    });
    auto* aPersona =
        new OpcionDeHito(IconoDeHito::persona, QStringLiteral("Una persona"), estado_._paraPersona, compacta_);
    aPersona->setObjectName(QStringLiteral("tarea-para-persona"));
    connect(aPersona, &QAbstractButton::clicked, this, [this] {
        estado_._paraPersona = true;
        refrescar();
    });
    v->addWidget(filaDeOpciones({aEquipo, aPersona}, compacta_, caja));
    if (!compacta_) v->addSpacing(12);

    // The person mode is complete in this block and returns at its end; the code after it serves
    // only the team mode.
    if (estado_._paraPersona) {
        v->addWidget(etiqueta(QStringLiteral("Persona"), caja));
        Selector::Forma f;
        f.icono = IconoDeHito::persona;
        f.valor = estado_._persona ? estado_._persona->nombre : QStringLiteral("Elegí a alguien");
        f.detalle = estado_.detalleDeLaPersona();
        f.abierto = estado_._personasAbiertas;
        f.compacta = compacta_;
        auto* selector = new Selector(f, caja);
        selector->setObjectName(QStringLiteral("tarea-persona-selector"));
        // The open flag is kept in estado_ because the refresh replaces this selector and its
        // list.
        connect(selector, &QAbstractButton::clicked, this, [this] {
            estado_._personasAbiertas = !estado_._personasAbiertas;
            refrescar();
        });
        v->addWidget(selector);
        if (estado_._personasAbiertas) {
            v->addSpacing(4);
            const std::vector<PersonaDeEquipo> personas = estado_._personas();
            if (personas.empty()) {
                auto* sin = rotuloDeHito(QStringLiteral("Estos equipos todavía no tienen integrantes."),
                                         compacta_ ? 12.5 : 13, 400, true, caja);
                sin->setObjectName(QStringLiteral("tarea-personas-vacia"));
                sin->setContentsMargins(4, 8, 4, 8);
                v->addWidget(sin);
            } else {
                auto* lista = new ListaElegible(compacta_ ? 168 : 220, caja);
                lista->setObjectName(QStringLiteral("tarea-personas-lista"));
                QWidget* dentro = lista->widget();
                for (const PersonaDeEquipo& p : personas) {
                    // The row's detail names the teams this person belongs to: someone in Ventas
                    // and Soporte reads "Ventas, Soporte".
                    QStringList equipos;
                    for (const EquipoDestino& e : estado_._equiposDe(p)) equipos << e.nombre;
                    // Compared by userId, so two people with the same name are not both marked.
                    // With nobody chosen yet, no row is marked.
                    const bool elegida = estado_._persona && estado_._persona->userId == p.userId;
                    auto* fila =
                        new FilaElegible(p.nombre, equipos.join(QStringLiteral(", ")), std::nullopt, elegida, dentro);
                    fila->setObjectName(QStringLiteral("tarea-persona-") + p.userId);
                    // The person is captured by value: `personas` is a local copy that is gone by
                    // the time a row is clicked.
                    connect(fila, &QAbstractButton::clicked, this, [this, p] {
                        estado_._elegirPersona(p);
                        refrescar();
                    });
                    lista->filas()->addWidget(fila);
                }
                // Comes after the loop so that the list is adjusted with its rows already in
                // place; the team list below keeps the same order.
                lista->ajustar();
                v->addWidget(lista);
            }
        }
        if (estado_._persona) {
            const std::vector<EquipoDestino> suyos = estado_._equiposDe(*estado_._persona);
            // The team is asked only when the person leaves a real choice. With one team or none
            // the question is not drawn; with two, two options appear, and the one whose id
            // matches _equipo is marked.
            if (suyos.size() > 1) {
                if (!compacta_) v->addSpacing(12);
                v->addWidget(etiqueta(QStringLiteral("¿En qué equipo?"), caja));
                std::vector<QWidget*> opciones;
                for (const EquipoDestino& e : suyos) {
                    auto* o = new OpcionDeHito(std::nullopt, e.nombre, estado_._equipo && estado_._equipo->id == e.id,
                                               compacta_);
                    o->setObjectName(QStringLiteral("tarea-persona-equipo-") + e.id);
                    connect(o, &QAbstractButton::clicked, this, [this, e] {
                        estado_._elegirEquipo(e);
                        refrescar();
                    });
                    opciones.push_back(o);
                }
                v->addWidget(filaDeOpciones(opciones, compacta_, caja));
            }
        }
        return caja;
    }

    v->addWidget(etiqueta(QStringLiteral("Equipo"), caja));
    Selector::Forma f;
    // The colour square and the "sin asignar" detail exist only with a chosen team; otherwise the
    // selector shows just the prompt.
    if (estado_._equipo) {
        f.cuadro = colorDeEquipo(TolvanColorsX::colors(this), estado_._equipo->color);
        f.valor = estado_._equipo->nombre;
        f.detalle = QStringLiteral("sin asignar");
    } else {
        f.valor = QStringLiteral("Elegí un equipo");
    }
    // A fixed destination overrides the stored flag: with _equiposAbiertos true and destinoFijo
    // true this gives false, so the list further down is not built either. The click is left
    // unconnected for the same reason.
    f.abierto = estado_._equiposAbiertos && !t.destinoFijo;
    f.fijo = t.destinoFijo;
    f.compacta = compacta_;
    auto* selector = new Selector(f, caja);
    selector->setObjectName(QStringLiteral("tarea-equipo-selector"));
    if (!t.destinoFijo)
        connect(selector, &QAbstractButton::clicked, this, [this] {
            estado_._equiposAbiertos = !estado_._equiposAbiertos;
            refrescar();
        });
    v->addWidget(selector);
    if (f.abierto) {
        v->addSpacing(4);
        auto* lista = new ListaElegible(compacta_ ? 168 : 220, caja);
        lista->setObjectName(QStringLiteral("tarea-equipos-lista"));
        QWidget* dentro = lista->widget();
        for (const EquipoDestino& e : t.destinos) {
            // _equipo is tested before its id is read, since the list can be open with no team
            // chosen.
            const bool elegido = estado_._equipo && estado_._equipo->id == e.id;
            auto* fila = new FilaElegible(e.nombre, e.soyMiembro ? QStringLiteral("Tu equipo") : QString(),
                                          colorDeEquipo(TolvanColorsX::colors(this), e.color), elegido, dentro);
            fila->setObjectName(QStringLiteral("tarea-equipo-") + e.id);
            connect(fila, &QAbstractButton::clicked, this, [this, e] {
                estado_._elegirEquipo(e);
                refrescar();
            });
            lista->filas()->addWidget(fila);
        }
        lista->ajustar();
        v->addWidget(lista);
    }
    return caja;
}

QWidget* MensajeAHitoSheet::resumenQueQueda(QWidget* padre) {
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* caja = new CajaDelResumen(padre);
    caja->setObjectName(QStringLiteral("tarea-que-queda"));
    caja->setAccessibleName(QStringLiteral("Qué queda"));
    auto* v = new QVBoxLayout(caja);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(2);
    for (const LineaDelResumen& l : estado_.lineasDelResumen()) {
        QWidget* delante = nullptr;
        if (l.icono == LineaDelResumen::Icono::desde) {
            // The dereference relies on lineasDelResumen() giving a `desde` line only while
            // _desdeVisible() has a value. Keep the two in step when changing either.
            delante = new PastillaDesdeEquipo(*estado_._desdeVisible());
        } else {
            auto* icono = new QLabel;
            icono->setFixedSize(18, 18);
            icono->setPixmap(iconoDeHito(iconoDelRenglon(l.icono), c.textoSecundario, 18).pixmap(18, 18));
            delante = icono;
        }
        v->addWidget(new RenglonQueQueda(delante, l.texto, caja));
    }
    return caja;
}

// Lays out the part of the wide frame that stays: the quoted message if there is one, the fields,
// and an empty holder for the summary. A refresh refills only that holder, so the fields are not
// rebuilt while someone types in them.
QWidget* MensajeAHitoSheet::columnaParaEquipo(QWidget* padre) {
    const TareaParaEquipo& t = *estado_.hoja().paraEquipo;
    auto* principal = new QWidget(padre);
    auto* pv = new QVBoxLayout(principal);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->setSpacing(0);
    if (t.citado) {
        pv->addWidget(new MensajeCitadoVista(*t.citado, principal));
        pv->addSpacing(12);
    }
    pv->addWidget(construirCampos(principal));
    pv->addSpacing(20);
    resumen_ = new QVBoxLayout;
    resumen_->setSpacing(0);
    // Adding the holder to this layout is what gives it a parent widget, which
    // refrescarParaEquipo() later asks for through parentWidget().
    pv->addLayout(resumen_);
    pv->addStretch(1);
    return principal;
}

void MensajeAHitoSheet::ajustarTextoDeCrear() {
    // The whole label is read from the property, not from the button, whose text may already be
    // cut. Starting from the cut text would keep it short after the button grows.
    const QString texto = crear_->property("textoCompleto").toString();
    if (!compacta_ || crear_->width() <= 0) {
        crear_->setText(texto);
        return;
    }
    // The icon, the gap after it and the button's padding.
    const int disponible = crear_->width() - crear_->iconSize().width() - 44;
    // With a 200 px button and an 18 px icon, 200 - 18 - 44 leaves 138 px for the text. A 50 px
    // button would give -12, which is raised to 0.
    crear_->setText(crear_->fontMetrics().elidedText(texto, Qt::ElideRight, std::max(0, disponible)));
}

void MensajeAHitoSheet::refrescarParaEquipo() {
    const TolvanColors c = TolvanColorsX::colors(this);
    titulo_->setEtiqueta(estado_.etiquetaDelTitulo());
    const QString texto = estado_.textoDelBotonParaEquipo();
    // Stored before ajustarTextoDeCrear(), which reads it. The accessible name also takes the
    // whole text, so it stays complete when the visible label is cut.
    crear_->setProperty("textoCompleto", texto);
    crear_->setAccessibleName(texto);
    ajustarTextoDeCrear();
    // Must come before the icon, whose colour is picked from isEnabled().
    crear_->setEnabled(estado_._sePuedeCrearParaEquipo());
    crear_->setIcon(iconoDeHito(IconoDeHito::cajaConMas, crear_->isEnabled() ? c.sobreAcento : c.textoSecundario, 18));
    guardia_->setHayCambios(estado_._hayCambios());
    // Holders are emptied before they are filled again; otherwise each refresh would add another
    // copy of the section.
    vaciarDisposicion(resumen_);
    if (compacta_) {
        vaciarDisposicion(para_);
        vaciarDisposicion(fecha_);
        para_->addWidget(_buildParaEquipo(cuerpo_));
        fecha_->addWidget(seccionDeFecha(cuerpo_, QStringLiteral("Vence")));
        resumen_->addWidget(resumenQueQueda(cuerpo_));
        // The sections' controls have just been replaced by new widgets, so the tab order is set
        // again once they are all in place.
        ordenarTab();
        return;
    }
    resumen_->addWidget(resumenQueQueda(resumen_->parentWidget()));
    vaciarDisposicion(secciones_);
    QWidget* para = _buildParaEquipo(lateral_);
    QWidget* vence = seccionDeFecha(lateral_, QStringLiteral("Vence"));
    // These margins belong to the section widgets, whose own layouts have none, so the content of
    // each keeps 16 px from the dividing line.
    para->setContentsMargins(0, 16, 0, 16);
    vence->setContentsMargins(0, 16, 0, 16);
    secciones_->addWidget(para);
    secciones_->addWidget(lineaDeHito(lateral_));
    secciones_->addWidget(vence);
    ordenarTab();
}

}  // namespace tolvan
