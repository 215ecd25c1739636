#pragma once

#include "core/json.h"

#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace tolvan {

// "Now" and the time zone the labels are computed in; the device's by default, fixed ones in
// tests.
struct RelojLocal {
    int64_t ahora = 0;  // ms since the epoch
    QTimeZone zona;

    // The current time in the device's time zone.
    static RelojLocal delSistema();
};

// A task's due date as shown: the label and whether the due moment has passed.
struct FechaLimiteVista {
    QString texto;
    bool vencida = false;

    bool operator==(const FechaLimiteVista&) const = default;
};

// The one place where epoch milliseconds become Spanish labels in local time. A time of 0
// counts as no time wherever a fallback exists.

// Clock of a message bubble: "9:05", "14:30" (hour not padded).
QString clockLabel(std::optional<int64_t> ms, const QString& fallback = {},
                   const RelojLocal& reloj = RelojLocal::delSistema());
// Day separator of the feed: "Hoy", "Ayer", a weekday, or "05/03/2024".
QString dayLabel(int64_t ms, const RelojLocal& reloj = RelojLocal::delSistema());
// Time of a chat row: the clock today, "Ayer", a weekday, or "05/03/24".
QString chatListLabel(std::optional<int64_t> ms, const QString& fallback = {},
                      const RelojLocal& reloj = RelojLocal::delSistema());
// Moment of a receipt or a log entry: the clock, "Ayer 9:05", or "5 Mar, 9:05".
QString momentoLabel(std::optional<int64_t> ms, const QString& fallback = {},
                     const RelojLocal& reloj = RelojLocal::delSistema());
// Moment of a task's activity entry: "createdAtMs", with its "time" text as fallback.
QString horaDeActividad(const Json& entrada, const RelojLocal& reloj = RelojLocal::delSistema());
// Whether both times fall on the same local calendar day.
bool sameLocalDay(int64_t a, int64_t b, const QTimeZone& zona = RelojLocal::delSistema().zona);
// Due-date label: "Hoy", "Mañana, 09:00", "Venció ayer", "Venció el 5 Mar"…
FechaLimiteVista fechaLimiteParaMostrar(std::optional<bool> conHora, std::optional<int64_t> vence,
                                        const QString& fallback, const RelojLocal& reloj = RelojLocal::delSistema());
// The same from a task map's "dueAt", "dueHasTime" and "dueDate".
FechaLimiteVista fechaLimiteDeTarea(const Json& tarea, const RelojLocal& reloj = RelojLocal::delSistema());

}  // namespace tolvan
