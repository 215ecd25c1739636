// The edit-mode controls of the task panel: the assignees and the due date, as side sections
// of the ticket (in the data card on one column, in the side card on two).

#include "core/ui/iconos/icono.h"
#include "core/ui/selectores/custom_calendar_dialog.h"
#include "core/ui/selectores/custom_time_picker_dialog.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/fecha_limite.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/responsables/chip_de_responsable.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// A preset chip of the due date: 40 px high, 14 px corners, filled with the accent when chosen.
QPushButton* chipDeFecha(const QString& texto, std::optional<NombreDeIcono> i, bool elegido, const char* clave,
                         QWidget* padre) {
    // The colours are read once and written into the style sheet and icon as fixed values, so the
    // chip keeps them until it is built again. The same goes for `elegido`, which picks between
    // the filled and the outlined look.
    const TolvanColors c = TolvanColorsX::colors(padre);
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(clave));
    b->setAccessibleName(texto);
    b->setCheckable(true);
    b->setChecked(elegido);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(44);
    if (i) b->setIcon(icono(*i, elegido ? c.sobreAcento : c.textoSecundario));
    b->setStyleSheet(QStringLiteral("QPushButton { min-height: 40px; max-height: 40px; border-radius: 14px; padding: 0 "
                                    "14px; font-size: 13px; font-weight: 700; border: 1px solid %1; background: %2; "
                                    "color: %3; }")
                         .arg(elegido ? c.acento.name() : c.divisor.name(),
                              elegido ? c.acento.name() : QStringLiteral("transparent"),
                              elegido ? c.sobreAcento.name() : c.texto.name()));
    return b;
}

// Pads with a zero on the left, so 7 gives "07" and 15 stays "15".
QString dosCifras(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// Stacks three sections in one column: assignees, deadline and photos. The content is the same in
// both layouts; `enTarjeta` picks the container, its object name and where the column comes from.
QWidget* MilestoneDetailsWidget::_controlesDeEdicion(QWidget* padre, bool enTarjeta) {
    QWidget* caja =
        enTarjeta ? static_cast<QWidget*>(new TarjetaDeTicket(padre, QMargins(16, 4, 16, 4))) : new QWidget(padre);
    caja->setObjectName(enTarjeta ? QStringLiteral("ticket-datos") : QStringLiteral("ticket-editar"));
    // The card supplies its own content layout, while the plain widget needs a new one. The
    // static_cast holds because the same flag made `caja` a TarjetaDeTicket just above.
    QVBoxLayout* col = enTarjeta ? static_cast<TarjetaDeTicket*>(caja)->contenido() : new QVBoxLayout(caja);
    if (!enTarjeta) col->setContentsMargins(0, 0, 0, 0);
    auto* responsables =
        new SeccionLateralDeTicket(std::nullopt, std::nullopt, _buildAssigneesSection(caja), false, caja);
    responsables->setObjectName(QStringLiteral("ticket-editar-responsables"));
    col->addWidget(responsables);
    auto* fecha = new SeccionLateralDeTicket(std::nullopt, std::nullopt, _buildDateTimeSection(caja), false, caja);
    fecha->setObjectName(QStringLiteral("ticket-editar-fecha"));
    col->addWidget(fecha);
    auto* fotos = new QWidget(caja);
    auto* f = new QVBoxLayout(fotos);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(8);
    f->addWidget(piezas::rotuloDeSeccion(QStringLiteral("FOTOS"), fotos));
    f->addWidget(_fotos(fotos, true, false));
    auto* seccionDeFotos = new SeccionLateralDeTicket(std::nullopt, std::nullopt, fotos, true, caja);
    seccionDeFotos->setObjectName(QStringLiteral("ticket-editar-fotos"));
    col->addWidget(seccionDeFotos);
    return caja;
}

// Lays out one chip per assignee, with the add button flowing after the last one. The names are
// read once from the session and nothing here listens for later changes, so a changed list needs
// the section to be built again.
QWidget* MilestoneDetailsWidget::_buildAssigneesSection(QWidget* padre) {
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(piezas::rotuloDeSeccion(QStringLiteral("RESPONSABLES"), caja));
    auto* chips = new QWidget(caja);
    auto* flujo = new DisposicionQueSeParte(8, 8, chips);
    const QStringList nombres = sesion_->responsables();
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    // Each callback holds its own copy of the name and a shared pointer to the session, because
    // `nombres` and `s` are gone once the method returns. It calls the session directly and needs
    // nothing from the panel.
    for (const QString& n : nombres)
        flujo->addWidget(new HoverAssigneeChip(
            n, ficha_.fotoDe(n), [s, n] { s->_toggleAssignee(n); }, chips));
    auto* agregar = new QPushButton(icono("person_add", RanuraDeColor::acento, caja), QStringLiteral("Agregar"), chips);
    agregar->setObjectName(QStringLiteral("responsables-agregar"));
    agregar->setAccessibleName(QStringLiteral("Agregar responsable"));
    agregar->setProperty("estilo", QStringLiteral("contorno"));
    agregar->setCursor(Qt::PointingHandCursor);
    agregar->setMinimumHeight(44);
    // The returned task is dropped on purpose: a QCoro task starts running at once and carries on
    // without its Task object.
    connect(agregar, &QPushButton::clicked, this, [this] { _abrirSelectorResponsables(); });
    flujo->addWidget(agregar);
    col->addWidget(chips);
    if (nombres.isEmpty()) {
        auto* vacio = piezas::etiqueta(QStringLiteral("Sin responsables todavía"), 12, caja, 400, true);
        vacio->setObjectName(QStringLiteral("responsables-vacio"));
        col->addWidget(vacio);
    }
    return caja;
}

// Opens the picker with the present assignees and waits for it to finish. Choices reach the
// session through the toggle callback, so nothing is left to apply after the wait.
QCoro::Task<void> MilestoneDetailsWidget::_abrirSelectorResponsables() {
    // Copies of the session pointer and the ticket data go into the callbacks, so these do not
    // read members of the panel while the picker is open.
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    const FichaDeTicket ficha = ficha_;
    auto selector = showAssigneePicker(
        this, s->responsables(), [ficha](const QString& n) { return ficha.fotoDe(n); }, ficha.teamMembers,
        [s](const QString& n) { s->_toggleAssignee(n); });
    co_await selector;
}

QWidget* MilestoneDetailsWidget::_buildDateTimeSection(QWidget* padre) {
    // This reference is used only while the section is being built. The click handlers capture the
    // session pointer instead, so they work on its state at the time of the click.
    const FechaLimite& f = sesion_->fecha();
    const QDate hoy = sesion_->hoy();
    auto* caja = new QWidget(padre);
    auto* col = new QVBoxLayout(caja);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addWidget(piezas::rotuloDeSeccion(QStringLiteral("FECHA Y HORA LÍMITE"), caja));
    if (sesion_->mostrarAvisoDeVencida()) {
        auto* aviso = piezas::etiqueta(ficha_.vence.texto, 13, caja, 600);
        aviso->setObjectName(QStringLiteral("detalle-vencida"));
        col->addWidget(aviso);
    }
    auto* fila = new QHBoxLayout();
    auto* chips = new QWidget(caja);
    chips->setObjectName(QStringLiteral("hito-fechas"));
    auto* flujo = new DisposicionQueSeParte(8, 8, chips);
    // These flags light exactly one of the four chips. Without a deadline only "Sin límite" is
    // lit, even if `dia` still holds today's date; with one, it is "Hoy", "Mañana" or, for the
    // rest, the other-day chip.
    const bool conFecha = !f.sinFecha;
    const bool esHoy = conFecha && f.dia == hoy;
    const bool esManana = conFecha && f.dia == hoy.addDays(1);
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    auto* bHoy = chipDeFecha(QStringLiteral("Hoy"), std::nullopt, esHoy, "hito-hoy", chips);
    connect(bHoy, &QPushButton::clicked, this, [s] { s->elegirHoy(); });
    auto* bManana = chipDeFecha(QStringLiteral("Mañana"), std::nullopt, esManana, "hito-manana", chips);
    connect(bManana, &QPushButton::clicked, this, [s] { s->elegirManana(); });
    // The third chip names the day only when the first two do not cover it. If today is the 9th, a
    // deadline on the 10th leaves "Otro día…", while one on the 14th gives "14" and the month's
    // abbreviation.
    const QString otro = esHoy || esManana || !f.dia.isValid()
                             ? QStringLiteral("Otro día…")
                             : QString::number(f.dia.day()) + QLatin1Char(' ') + abreviaturaDeMes(f.dia.month());
    auto* bOtro = chipDeFecha(otro, NombreDeIcono("event"), conFecha && !esHoy && !esManana, "hito-otro-dia", chips);
    connect(bOtro, &QPushButton::clicked, this, [this] { elegirOtroDia(); });
    auto* bSin =
        chipDeFecha(QStringLiteral("Sin límite"), NombreDeIcono("event_busy"), !conFecha, "hito-sin-fecha", chips);
    connect(bSin, &QPushButton::clicked, this, [s] { s->_quitarFecha(); });
    for (QWidget* w : {static_cast<QWidget*>(bHoy), static_cast<QWidget*>(bManana), static_cast<QWidget*>(bOtro),
                       static_cast<QWidget*>(bSin)})
        flujo->addWidget(w);
    fila->addWidget(chips, 1);
    // The text names what a click will do, while the icon's colour shows the present state: accent
    // with a time set, muted without one.
    auto* reloj = piezas::botonDeIcono(
        "schedule", QStringLiteral("hito-alternar-hora"),
        f.conHora ? QStringLiteral("Quitar hora límite") : QStringLiteral("Agregar hora límite"), caja);
    reloj->setIcon(icono("schedule", f.conHora ? RanuraDeColor::acento : RanuraDeColor::textoSecundario, reloj));
    connect(reloj, &QToolButton::clicked, this, [s] { s->alternarHora(); });
    fila->addWidget(reloj, 0, Qt::AlignTop);
    col->addLayout(fila);
    // The time row exists only while the deadline has a time. An hour of 9 and a minute of 5 read
    // "09:05" on the button that opens the time picker.
    if (f.conHora) {
        auto* hora = new QHBoxLayout();
        hora->addWidget(iconoDeTicket("timer", 18, TolvanColorsX::colors(padre).textoSecundario, caja));
        hora->addWidget(piezas::etiqueta(QStringLiteral("Hora límite"), 13, caja, 500), 1);
        auto* boton = new QPushButton(dosCifras(f.hora) + QLatin1Char(':') + dosCifras(f.minuto), caja);
        boton->setObjectName(QStringLiteral("hito-hora"));
        boton->setToolTip(QStringLiteral("Cambiar la hora límite"));
        boton->setAccessibleName(QStringLiteral("Cambiar la hora límite"));
        boton->setMinimumSize(64, 44);
        boton->setProperty("estilo", QStringLiteral("contorno"));
        connect(boton, &QPushButton::clicked, this, [this] { elegirHora(); });
        hora->addWidget(boton);
        col->addLayout(hora);
    }
    return caja;
}

// Lets the user pick a day in the calendar dialog and passes it to the session. After the wait
// only local variables are used, so the shared pointer keeps the session alive and the panel
// itself is no longer touched.
QCoro::Task<void> MilestoneDetailsWidget::elegirOtroDia() {
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    // The calendar needs a valid day to open on, so today stands in when the deadline has none.
    const QDate dia = s->fecha().dia.isValid() ? s->fecha().dia : s->hoy();
    auto calendario = mostrarCalendario(this, QDateTime(dia, QTime(s->fecha().hora, s->fecha().minuto)), s->hoy());
    const std::optional<QDateTime> elegido = co_await calendario;
    // An empty result changes nothing. Only the date is taken from the answer; the time passed in
    // is not read back.
    if (elegido) s->elegirDia(elegido->date());
}

// Works like elegirOtroDia, with the time picker opening on the stored hour and minute.
QCoro::Task<void> MilestoneDetailsWidget::elegirHora() {
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    auto selector = mostrarSelectorDeHora(this, s->fecha().hora, s->fecha().minuto);
    const std::optional<QTime> hora = co_await selector;
    // Without a chosen time the session stays as it was; otherwise only the hour and minute are
    // passed on.
    if (hora) s->ponerHora(hora->hour(), hora->minute());
}

}  // namespace tolvan
