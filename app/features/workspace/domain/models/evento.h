#pragma once

// An event carried by a message: its reader and writers, the event rebuilt from the
// message's fallback text, the event from the form, the validity rule, the Spanish date
// texts and the iCalendar export.
//
// A timed event starts at an instant and is shown in local time. An all-day event is a
// calendar day that travels as 12:00 UTC of that day; it is always read and shown by the
// UTC date of its instant, so the day is the same in every time zone.

#include "core/json.h"
#include "features/workspace/domain/models/asistencia_de_evento.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tolvan {

class Clock;

class Evento {
public:
    QString title;
    // UTC for an all-day event, local time otherwise.
    QDateTime startsAt;
    bool allDay = false;
    std::optional<QString> place;
    std::optional<QString> description;
    bool cancelled = false;
    std::optional<AsistenciaDeEvento> attendance;
    // Read from the message's fallback text: the message writer leaves it out.
    bool deRespaldo = false;

    // Nothing unless "title" is a non-blank text and "startsAt" a finite number of
    // milliseconds within the range of a date-time.
    static std::optional<Evento> fromMap(const Json& map);
    // The message's "event" map; for a message of type "event" without one, the event
    // rebuilt from its "text".
    static std::optional<Evento> deMensaje(const Json& message);
    // Reads the line written by textoDeEvento back into an event: the title runs up to the
    // first " · " followed by a short date (years 1 to 9999) and loses the escape that
    // textoDeEvento may have put in it; what follows the date's " · " is the place.
    static std::optional<Evento> desdeTextoDeRespaldo(const std::optional<QString>& text);
    // The event of the form: all-day at 12:00 UTC of `dia` without an hour; otherwise at
    // that local date, hour and minute (0 when absent).
    static Evento desdeLocal(const QString& titulo, QDate dia, std::optional<int> hora = std::nullopt,
                             std::optional<int> minuto = std::nullopt,
                             const std::optional<QString>& lugar = std::nullopt,
                             const std::optional<QString>& descripcion = std::nullopt);

    Json aPayload() const;
    Json toMap() const;
    Evento conAsistencia(std::optional<AsistenciaDeEvento> asistencia) const;

    // Title 1..200 code units after trimming, place up to 200, description up to 1000.
    bool valido() const;

    // The start as shown: UTC for an all-day event, local otherwise.
    QDateTime visible() const;
    QString mesCorto() const;
    QString horaTexto() const;
    QString fechaCorta() const;
    QString fechaLarga() const;
    QString fechaRelativa(const Clock& clock) const;
    bool terminado(const Clock& clock) const;

    // The iCalendar text of the event (one VEVENT, published), lines ended by CR LF and
    // folded at 75 octets of UTF-8 (the text is meant to be written as UTF-8).
    //
    // Empty when the start or the current time falls outside the years 1 to 9999 (the start's
    // UTC date for a timed event, its day for an all-day one): the DATE and DATE-TIME forms
    // have exactly four digits for the year, so such an event has no valid iCalendar text and
    // the caller has nothing to export. An end past 9999 is written as the event's length.
    QString aIcs(const QString& uid, const Clock& clock) const;
};

// The fallback text of an event message: "Evento: " (or "Evento cancelado: "), the title,
// " · ", the short date and, with a place, " · " and the place.
//
// When that line would not read back as the event (a title such as "Entrega · 3 Mar 2026",
// or one ending in " ·"), every middle dot of the title that stands between spaces is
// followed by an invisible WORD JOINER (U+2060), one more than it already had, so the
// title stays one piece; the reader takes one away again. The line looks the same. The
// line of an event outside the years 1 to 9999 does not read back.
QString textoDeEvento(const Evento& evento);

// "📅 Evento: " followed by the trimmed title, or "📅 Evento" when it is blank.
QString vistaPreviaDeEvento(const QString& title);

}  // namespace tolvan
