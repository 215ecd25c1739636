/*
 * Computes the dates that the poll and event forms propose, offer and accept. The current moment
 * or day is an argument, so results don't depend on when a function runs, and one `ahora` can
 * serve a whole form. Choosing a closing time goes from `inicialDeCierre` to a day and an optional
 * time, which `cierreElegido` joins into a moment later than `ahora`.
 */
#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"

namespace tolvan {

namespace {

// Pads to two digits in base 10: 5 becomes "05", 12 stays "12".
QString dos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QDateTime ReglasDeFechas::inicialDeCierre(const QDateTime& ahora, const std::optional<QDateTime>& cierre) {
    return cierre ? *cierre : ahora.addSecs(24 * 3600);
}

RangoDeDias ReglasDeFechas::diasDeCierre(const QDateTime& ahora) { return {ahora.date(), ahora.addDays(365).date()}; }

QDateTime ReglasDeFechas::cierreElegido(const QDateTime& ahora, const QDate& dia, const std::optional<QTime>& hora,
                                        const QDateTime& inicial) {
    // Both branches drop the seconds, so the result falls on a whole minute.
    const QTime t = hora ? QTime(hora->hour(), hora->minute()) : QTime(inicial.time().hour(), inicial.time().minute());
    // Built in UTC when `ahora` is in UTC and in local time otherwise, so the chosen hour is read
    // in the same zone. Choosing 09:00 today when it is 10:30 yields 11:30.
    const QDateTime elegido(dia, t, ahora.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime);
    // A time that does not exist on that day (a clock moved forward) counts as not later.
    if (!elegido.isValid() || elegido <= ahora) return ahora.addSecs(3600);
    return elegido;
}

QString ReglasDeFechas::textoDeFecha(const QDateTime& momento) {
    return dos(momento.date().day()) + QLatin1Char('/') + dos(momento.date().month()) + QStringLiteral(" a las ") +
           dos(momento.time().hour()) + QLatin1Char(':') + dos(momento.time().minute());
}

ReglasDeFechas::InicioDeEvento ReglasDeFechas::inicioDeEvento(const QDateTime& ahora,
                                                              const std::optional<Evento>& inicial) {
    InicioDeEvento r;
    r.dia = ahora.addSecs(24 * 3600).date();
    // The modulo turns 23 + 1 into 0; `QTime` would be invalid with hour 24.
    r.hora = QTime((ahora.time().hour() + 1) % 24, 0);
    if (!inicial) return r;
    // An all-day date is read in UTC because local time could move it: midnight UTC on the 10th is
    // still the 9th at UTC−3.
    const QDateTime inicio = inicial->allDay ? inicial->startsAt.toUTC() : inicial->startsAt.toLocalTime();
    r.dia = inicio.date();
    // An all-day event keeps the whole hour proposed above.
    if (!inicial->allDay) r.hora = QTime(inicio.time().hour(), inicio.time().minute());
    r.todoElDia = inicial->allDay;
    r.nombre = inicial->title;
    r.lugar = inicial->place.value_or(QString());
    r.descripcion = inicial->description.value_or(QString());
    return r;
}

RangoDeDias ReglasDeFechas::diasDeEvento(const QDate& hoy) {
    return {QDate(hoy.year() - 1, 1, 1), QDate(hoy.year() + 5, 1, 1)};
}

QString ReglasDeFechas::primeraMayuscula(const QString& texto) {
    if (texto.isEmpty()) return texto;
    // A first character outside the basic plane is a surrogate pair: upper-case it whole.
    const int largo = texto.at(0).isHighSurrogate() && texto.size() > 1 ? 2 : 1;
    // `largo` counts UTF-16 units. Only the first character changes; the rest keeps its case.
    return texto.left(largo).toUpper() + texto.mid(largo);
}

}  // namespace tolvan
