#pragma once

// A task's due date as the task details edit it: the display text ("Hoy", "Mañana, 09:30",
// "5 Mar", "5 Mar 2027, 10:00", "" for none), the day and time it stands for, and the
// moment in milliseconds that the server orders and flags overdue tasks by. Days are
// calendar dates in the given time zone, so "Mañana" stays the next date across a change
// of the clocks.

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace tolvan {

struct FechaLimite {
    QString texto;  // as stored in the task's "dueDate"
    QDate dia;      // the chosen day (today when the text names none)
    int hora = 12;
    int minuto = 0;
    bool conHora = false;
    bool sinFecha = true;

    bool operator==(const FechaLimite&) const = default;
};

// "Ene" … "Dic"; 1 to 12 from `_getMonthIndex`, nothing for any other word.
QString abreviaturaDeMes(int mes);
std::optional<int> _getMonthIndex(const QString& palabra);

// The day part of the text: "Hoy", "Mañana", or day and month, with the year only when it
// is not the year of `hoy`.
QString textoDeDia(const QDate& dia, const QDate& hoy);
// The whole text: the day part, then ", HH:MM" when there is a time.
QString textoDeFechaLimite(const QDate& dia, std::optional<QTime> hora, const QDate& hoy);

// Reads a stored text. `dueAt`, when given and the text names a date, wins for the day and
// the time. `ahora` is the current moment in ms, `zona` the user's time zone.
FechaLimite _cargarFecha(const QString& texto, std::optional<int64_t> dueAt, int64_t ahora, const QTimeZone& zona);
// The text of a task that stores none: written from `dueAt` when it has one (with its time
// when `dueHasTime`), else the empty text (no due date).
QString textoSinDueDate(std::optional<int64_t> dueAt, bool dueHasTime, int64_t ahora, const QTimeZone& zona);

// The moment the date falls due: the chosen time of the day, or without a time the last
// millisecond of the day, so that the task is overdue only once the day is over. Nothing
// without a date.
std::optional<int64_t> momentoDeVencimiento(const FechaLimite& fecha, const QTimeZone& zona);

}  // namespace tolvan
