/*
 * Builds the event detail from a live value and rebuilds all of it whenever that value changes.
 * mostrarAsistencia creates the sheet and puts it in a modal layer; the constructor connects the
 * holder's change signal to reconstruir, which empties the column and adds the rows that
 * ReglasDeEvento::detalleDe allows. Taps leave as signals: an answer is emitted while the sheet
 * stays, whereas editing and cancelling go through cerrarY. esMio_ and enviado_ are fixed at
 * construction, so a rebuild reads the event, the colours and the clock afresh, but not those two.
 */
#include "features/workspace/presentation/widgets/contenido/asistencia_sheet.h"

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_evento.h"
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/piezas_de_detalle.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// The 8 px top margin is the gap between stacked rows, since the sheet's column has no spacing of
// its own. The icon is held at the top so that it stays beside the first line when the text wraps.
QWidget* dato(IconoDeContenido icono, const QString& texto, const TolvanColors& c, QWidget* parent) {
    auto* fila = new QWidget(parent);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 8, 0, 0);
    h->setSpacing(12);
    auto* i = new QLabel(fila);
    i->setPixmap(iconoDeContenido(icono, c.textoSecundario, 18).pixmap(18, 18));
    i->setAlignment(Qt::AlignTop);
    i->setContentsMargins(0, 1, 0, 0);
    h->addWidget(i, 0, Qt::AlignTop);
    auto* t = etiquetaDeDetalle(texto, 14, 400, c.texto, fila);
    t->setWordWrap(true);
    h->addWidget(t, 1);
    return fila;
}

// `tinta` colours both the icon and the label, so callers pass a colour already put through
// legible() for the sheet's surface. `clave` becomes the object name.
QPushButton* boton(IconoDeContenido icono, const QString& texto, const QString& clave, const QColor& tinta,
                   const TolvanColors& c, QWidget* parent) {
    auto* b = new QPushButton(iconoDeContenido(icono, tinta, 20), texto, parent);
    b->setObjectName(clave);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                    " border-radius: 12px; font-size: 14px; font-weight: 600; padding: 0 12px; }"
                                    " QPushButton:disabled { color: %3; }")
                         .arg(tinta.name(), c.divisor.name(), c.textoSecundario.name()));
    return b;
}

}  // namespace

// The chosen state is fixed here and the button is not checkable, so a click never changes its
// look by itself; a new answer shows when reconstruir replaces the buttons.
BotonDeRespuesta::BotonDeRespuesta(RespuestaDeAsistencia respuesta, bool elegida, QWidget* parent)
    : QAbstractButton(parent), respuesta_(respuesta), elegida_(elegida) {
    setObjectName(ReglasDeEvento::claveDeRespuestaEnDetalle(respuesta));
    setAccessibleName(respuesta.etiqueta());
    setCheckable(false);
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The colours are looked up on each paint rather than stored, and the enabled state is passed on
// because the shared painter draws the whole button.
void BotonDeRespuesta::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    FilaDeRespuestas::pintarBoton(p, QRectF(rect()), respuesta_, elegida_, isEnabled(), c.superficie, c, font());
}

AsistenciaSheet::AsistenciaSheet(EventoEnVivo* enVivo, bool esMio, bool enviado, const Clock& reloj, QWidget* parent)
    : QWidget(parent),
      enVivo_(enVivo),
      esMio_(esMio),
      enviado_(enviado),
      reloj_(reloj),
      columna_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("asistencia"));
    // Reparenting ties the holder's life to the sheet, which keeps the raw pointer valid for every
    // rebuild. The holder must not be null: it is used here without a check.
    enVivo_->setParent(this);
    columna_->setSpacing(0);
    connect(enVivo_, &AvisoEnVivo::cambiado, this, &AsistenciaSheet::reconstruir);
    reconstruir();
}

// An action is emitted even when the sheet is in no layer. The signal goes out after cerrar()
// returns, so this object must still be alive then; do not make closing delete it at once.
void AsistenciaSheet::cerrarY(AccionDeEvento a) {
    if (auto* capa = CapaModal::de(this)) capa->cerrar();
    Q_EMIT accion(a);
}

// Builds the whole content from the live event. Long: it is one straight list of the sheet's
// rows, top to bottom, each under the condition that shows it.
void AsistenciaSheet::reconstruir() {
    // Without this, each change of the event would add a second set of rows under the old ones.
    vaciarColumna(columna_);
    const TolvanColors c = TolvanColorsX::colors(this);
    const auto& valor = enVivo_->valor();
    // The holder has no value once the event is gone, and only this notice is shown. Both branches
    // set the column's margins, so the layout is right whichever way a later change goes.
    if (!valor) {
        columna_->setContentsMargins(24, 24, 24, 24);
        auto* l =
            etiquetaDeDetalle(QStringLiteral("Este evento ya no está disponible."), 14, 400, c.textoSecundario, this);
        l->setObjectName(QStringLiteral("detalle-no-disponible"));
        l->setWordWrap(true);
        columna_->addWidget(l);
        return;
    }
    // A reference into the holder's value, which may be replaced while the sheet is open. The
    // lambdas below therefore capture `this` and, for an answer, its value, but not `ev`.
    const Evento& ev = *valor;
    const auto vista = ReglasDeEvento::detalleDe(ev, esMio_, reloj_);
    columna_->setContentsMargins(16, 0, 16, 16);
    auto* titulo = etiquetaDeDetalle(ev.title, 17, 700, ev.cancelled ? c.textoSecundario : c.texto, this);
    titulo->setObjectName(QStringLiteral("detalle-titulo"));
    // Starts from the label's own font so that only the strike-out changes; the size and weight
    // set above are kept.
    QFont f = titulo->font();
    f.setStrikeOut(ev.cancelled);
    titulo->setFont(f);
    titulo->setWordWrap(true);
    columna_->addWidget(titulo);
    columna_->addSpacing(2);
    auto* fecha = etiquetaDeDetalle(ReglasDeEvento::fechaConEstado(ev, reloj_), 12.5, ev.cancelled ? 600 : 400,
                                    ev.cancelled ? c.legible(c.peligro, c.superficie, 4.5) : c.textoSecundario, this);
    fecha->setObjectName(QStringLiteral("detalle-fecha"));
    columna_->addWidget(fecha);
    // The gap to the first row is 12 px, and that row already brings 8 px as its top margin, so 4
    // are added here.
    columna_->addSpacing(12 - 8);
    columna_->addWidget(dato(IconoDeContenido::reloj,
                             ReglasDeFechas::primeraMayuscula(ev.fechaLarga()) + QStringLiteral(" · ") + ev.horaTexto(),
                             c, this));
    if (ev.place && !ev.place->isEmpty()) columna_->addWidget(dato(IconoDeContenido::lugar, *ev.place, c, this));
    if (ev.description && !ev.description->isEmpty())
        columna_->addWidget(dato(IconoDeContenido::notas, *ev.description, c, this));
    const QColor acento = c.legible(c.acento, c.superficie, 4.5);
    if (vista.agregarAlCalendario) {
        columna_->addSpacing(8);
        auto* b = boton(IconoDeContenido::calendarioMarcado, QStringLiteral("Agregar a mi calendario"),
                        QStringLiteral("evento-agregar-calendario"), acento, c, this);
        connect(b, &QPushButton::clicked, this, [this] { Q_EMIT agregarAlCalendario(); });
        columna_->addWidget(b);
    }
    if (vista.notaSinAsistencia) {
        columna_->addSpacing(12);
        auto* nota =
            etiquetaDeDetalle(QStringLiteral("Las respuestas (Voy / No voy) no están disponibles con este servidor."),
                              12.5, 400, c.textoSecundario, this);
        nota->setObjectName(QStringLiteral("detalle-sin-asistencia"));
        nota->setWordWrap(true);
        columna_->addWidget(nota);
    }
    if (vista.filaDeRespuestas) {
        columna_->addSpacing(16);
        columna_->addWidget(etiquetaDeDetalle(QStringLiteral("Tu respuesta"), 14, 600, c.texto, this));
        columna_->addSpacing(4);
        auto* caja = new TarjetaDeDetalle(Qt::transparent, c.divisor, 12, this);
        caja->setObjectName(QStringLiteral("detalle-respuestas"));
        caja->columna()->setContentsMargins(0, 0, 0, 0);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(0);
        // -1 stands for no answer of mine, or no attendance at all, and matches none of the
        // buttons. With an answer of index 1, only the button whose index is 1 is drawn as chosen.
        const int elegida = ev.attendance && ev.attendance->mine ? ev.attendance->mine->index() : -1;
        for (int i = 0; i < 3; ++i) {
            const RespuestaDeAsistencia r = FilaDeRespuestas::kRespuestas[i];
            // Dividers go before the second and third buttons only: two lines for three answers.
            // The equal stretch below gives the buttons the same width.
            if (i > 0) {
                auto* divisor = new QWidget(caja);
                divisor->setFixedWidth(1);
                divisor->setStyleSheet(QStringLiteral("background: %1; margin: 8px 0;").arg(c.divisor.name()));
                fila->addWidget(divisor);
            }
            auto* b = new BotonDeRespuesta(r, r.index() == elegida, caja);
            // Answers are disabled for a message that was not yet sent. enviado_ does not follow
            // the message, so the sheet has to be opened again to pick up the change.
            b->setEnabled(enviado_);
            // `r` is local to the loop and must be captured by value. The sheet stays open and
            // shows the new answer only when the holder reports the changed event.
            connect(b, &QAbstractButton::clicked, this, [this, r] { Q_EMIT accion(ReglasDeEvento::accionDe(r)); });
            fila->addWidget(b, 1);
        }
        caja->columna()->addLayout(fila);
        columna_->addWidget(caja);
    }
    if (vista.botonesDeCreador) {
        columna_->addSpacing(8);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(8);
        auto* editar = boton(IconoDeContenido::lapiz, QStringLiteral("Editar evento"), QStringLiteral("detalle-editar"),
                             acento, c, this);
        auto* cancelar = boton(IconoDeContenido::calendarioTachado, QStringLiteral("Cancelar evento"),
                               QStringLiteral("detalle-cancelar"), c.legible(c.peligro, c.superficie, 4.5), c, this);
        for (auto* b : {editar, cancelar}) {
            b->setEnabled(enviado_);
            fila->addWidget(b, 1);
        }
        connect(editar, &QPushButton::clicked, this, [this] { cerrarY(AccionDeEvento::editar); });
        connect(cancelar, &QPushButton::clicked, this, [this] { cerrarY(AccionDeEvento::cancelar); });
        columna_->addLayout(fila);
    }
    if (vista.grupos) {
        columna_->addSpacing(16);
        columna_->addWidget(etiquetaDeDetalle(QStringLiteral("Asistencia"), 17, 700, c.texto, this));
        columna_->addSpacing(4);
        auto* resumen = etiquetaDeDetalle(vista.resumen, 12.5, 400, c.textoSecundario, this);
        resumen->setObjectName(QStringLiteral("asistencia-resumen"));
        columna_->addWidget(resumen);
        columna_->addSpacing(12);
        // The attendance is dereferenced unchecked, so detalleDe may set `grupos` only for an
        // event that has one.
        for (const auto& s : ReglasDeEvento::secciones(*ev.attendance)) {
            // A section without people still gets its card and heading. The number shown is the
            // section's own count, not the number of rows listed.
            auto* t = new TarjetaDeDetalle(c.superficieAlta, c.divisor, 14, this);
            t->setObjectName(s.clave);
            t->columna()->addWidget(
                etiquetaDeDetalle(s.titulo + QStringLiteral(" · ") + QString::number(s.cuantos), 14, 600, c.texto, t));
            if (!s.personas.isEmpty()) t->columna()->addSpacing(8);
            // The time is filled in only when the section asks for it and the person has one;
            // otherwise the row gets an empty text.
            for (const PersonaDeAsistencia& persona : s.personas)
                t->columna()->addWidget(filaDePersona(
                    QStringLiteral("asistencia-persona-") + persona.userId, persona.name, persona.avatarUrl,
                    s.conHora && persona.atMs ? momentoLabel(persona.atMs) : QString(), t));
            columna_->addWidget(t);
            columna_->addSpacing(12);
        }
    }
}

// The constructor already builds the content, before there is a layer. The widget margin set below
// adds to the column's layout margins, so the 16 px survive the margins that reconstruir sets on
// each rebuild. The sheet keeps `reloj` by reference, so the clock must outlive it.
AsistenciaAbierta mostrarAsistencia(QWidget* context, bool esMio, EventoEnVivo* enVivo, bool enviado,
                                    const Clock& reloj) {
    auto* hoja = new AsistenciaSheet(enVivo, esMio, enviado, reloj);
    // The dialog's sheet starts 16 px below its top edge.
    hoja->setContentsMargins(0, 16, 0, 0);
    CapaModal* capa = HojaDeDetalle::abrir(context, hoja, QStringLiteral("hoja-asistencia"));
    return {hoja, capa};
}

}  // namespace tolvan
