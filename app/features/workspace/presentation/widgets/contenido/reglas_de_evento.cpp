/*
 * Decides what an event shows from three facts: whether it is cancelled, whether it carries
 * attendance, and whether it has ended by the given clock. Cancellation is tested before the end,
 * so an event that is both reads as cancelled. The bubble takes a single control from `controlDe`,
 * while the sheet takes independent flags from `detalleDe` and its groups of people from
 * `secciones`. Nothing is stored between calls.
 */
#include "features/workspace/presentation/widgets/contenido/reglas_de_evento.h"

#include <QStringList>

namespace tolvan {

AccionDeEvento ReglasDeEvento::accionDe(RespuestaDeAsistencia respuesta) {
    switch (respuesta) {
        case RespuestaDeAsistencia::voy:
            return AccionDeEvento::voy;
        case RespuestaDeAsistencia::noVoy:
            return AccionDeEvento::noVoy;
        // Leaves the switch for the final return, which also gives any value outside the cases a
        // result.
        case RespuestaDeAsistencia::talVez:
            break;
    }
    return AccionDeEvento::talVez;
}

QString ReglasDeEvento::claveDeRespuesta(RespuestaDeAsistencia respuesta) {
    // The bubble and the sheet use different prefixes, so the buttons for one answer keep distinct
    // keys in each.
    return QStringLiteral("evento-responder-") + QString::fromUtf8(respuesta.valor());
}

QString ReglasDeEvento::claveDeRespuestaEnDetalle(RespuestaDeAsistencia respuesta) {
    return QStringLiteral("detalle-responder-") + QString::fromUtf8(respuesta.valor());
}

QString ReglasDeEvento::textoDeQuienesVan(const AsistenciaDeEvento& asistencia) {
    const int64_t n = asistencia.cuantosVan();
    // With nobody going, the summary is used in place of "0 van".
    if (n <= 0) return asistencia.resumen();
    if (n == 1) return QStringLiteral("1 va");
    return QString::number(n) + QStringLiteral(" van");
}

QString ReglasDeEvento::fechaConEstado(const Evento& evento, const Clock& reloj) {
    const QString fecha = evento.fechaRelativa(reloj);
    if (evento.cancelled) return QStringLiteral("Cancelado · ") + fecha;
    if (evento.terminado(reloj)) return QStringLiteral("Finalizó · ") + fecha;
    return fecha;
}

QString ReglasDeEvento::etiquetaDeTarjeta(const Evento& evento, const Clock& reloj) {
    QStringList partes{QStringLiteral("Evento: ") + evento.title, fechaConEstado(evento, reloj)};
    // The place may be absent or present but empty; both are skipped so that no bare "en " is read
    // out.
    if (evento.place && !evento.place->isEmpty()) partes << QStringLiteral("en ") + *evento.place;
    // A cancelled event doesn't announce who is going.
    if (evento.attendance && !evento.cancelled) partes << textoDeQuienesVan(*evento.attendance);
    partes << QStringLiteral("Ver detalle");
    return partes.join(QStringLiteral(". "));
}

QList<PersonaDeAsistencia> ReglasDeEvento::caras(const AsistenciaDeEvento& asistencia) {
    // `mid` stops at the end of the list, so fewer than three people need no special case.
    return asistencia.going.mid(0, kCarasMaximas);
}

ReglasDeEvento::Control ReglasDeEvento::controlDe(const Evento& evento, bool esMio, bool enviado, const Clock& reloj) {
    if (evento.cancelled) return Control::ninguno;
    // Without attendance there is nothing to answer or edit, so the sender is offered the calendar
    // and others get no control.
    if (!evento.attendance) return enviado ? Control::agregarAlCalendario : Control::ninguno;
    // Tested before the end of the event, so the creator keeps the edit control after it has
    // finished, while others lose the answers.
    if (esMio) return Control::editar;
    return evento.terminado(reloj) ? Control::ninguno : Control::respuestas;
}

ReglasDeEvento::VistaDeDetalle ReglasDeEvento::detalleDe(const Evento& evento, bool esMio, const Clock& reloj) {
    VistaDeDetalle v;
    const bool respondible = evento.attendance && !evento.cancelled;
    v.agregarAlCalendario = !evento.cancelled;
    v.notaSinAsistencia = !evento.attendance;
    v.filaDeRespuestas = respondible && !evento.terminado(reloj);
    // Doesn't depend on the end of the event, unlike the answer row: for a finished event of mine
    // the row goes and these buttons stay.
    v.botonesDeCreador = respondible && esMio;
    // Needs only attendance, so the groups remain visible on a cancelled event.
    v.grupos = evento.attendance.has_value();
    if (evento.attendance)
        v.resumen =
            (evento.cancelled ? QStringLiteral("Evento cancelado · ") : QString()) + evento.attendance->resumen();
    return v;
}

std::vector<ReglasDeEvento::Seccion> ReglasDeEvento::secciones(const AsistenciaDeEvento& a) {
    // The order here is the order of the groups in the result. Each count comes from the
    // attendance's own method, not from the length of its list.
    const std::vector<Seccion> todas{
        {QStringLiteral("Van"), a.cuantosVan(), a.going, true, QStringLiteral("asistencia-seccion-yes")},
        {QStringLiteral("Tal vez"), a.cuantosTalVez(), a.maybe, true, QStringLiteral("asistencia-seccion-maybe")},
        {QStringLiteral("No van"), a.cuantosNoVan(), a.notGoing, true, QStringLiteral("asistencia-seccion-no")},
        {QStringLiteral("No respondieron"), a.cuantosSinResponder(), a.pending, false,
         QStringLiteral("asistencia-seccion-pendiente")},
    };
    std::vector<Seccion> r;
    // With 4 going, 0 maybe, 1 not going and 0 pending, the result is "Van" and then "No van".
    for (const Seccion& s : todas)
        if (s.cuantos >= 1) r.push_back(s);
    return r;
}

}  // namespace tolvan
