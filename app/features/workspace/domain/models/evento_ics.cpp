// iCalendar (RFC 5545) export of an event.

#include "core/clock.h"
#include "features/workspace/domain/models/evento.h"

#include <QStringList>

namespace tolvan {
namespace {

QString dosDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString fechaIcs(QDate d) { return QString::number(d.year()) + dosDigitos(d.month()) + dosDigitos(d.day()); }

// YYYYMMDD "T" HHMMSS "Z" in UTC.
QString fechaHoraUtc(const QDateTime& instante) {
    const QDateTime utc = instante.toUTC();
    const QTime t = utc.time();
    return fechaIcs(utc.date()) + QLatin1Char('T') + dosDigitos(t.hour()) + dosDigitos(t.minute()) +
           dosDigitos(t.second()) + QLatin1Char('Z');
}

// A TEXT value: backslash, semicolon and comma escaped; every line break (CR LF, LF, or a
// CR on its own) written as "\n", so that no value can start a property line of its own.
// Other control characters are not allowed in TEXT and cannot be escaped, so they are left
// out (a tab is allowed and kept).
QString escapar(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u';':
                out += QStringLiteral("\\;");
                break;
            case u',':
                out += QStringLiteral("\\,");
                break;
            case u'\r':
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
                out += QStringLiteral("\\n");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\t':
                out += c;
                break;
            default:
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) break;
                out += c;
        }
    }
    return out;
}

}  // namespace

QString Evento::aIcs(const QString& uid, const Clock& clock) const {
    QStringList lineas{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Tolvan//Evento//ES"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
        QStringLiteral("BEGIN:VEVENT"),
    };
    lineas << QStringLiteral("UID:") + escapar(uid) + QStringLiteral("@tolvan");
    lineas << QStringLiteral("DTSTAMP:") + fechaHoraUtc(QDateTime::fromMSecsSinceEpoch(clock.now(), Qt::UTC));
    if (allDay) {
        const QDate dia = visible().date();
        lineas << QStringLiteral("DTSTART;VALUE=DATE:") + fechaIcs(dia);
        lineas << QStringLiteral("DTEND;VALUE=DATE:") + fechaIcs(dia.addDays(1));
    } else {
        lineas << QStringLiteral("DTSTART:") + fechaHoraUtc(startsAt);
        lineas << QStringLiteral("DTEND:") + fechaHoraUtc(startsAt.addSecs(3600));
    }
    lineas << QStringLiteral("SUMMARY:") + escapar(title);
    if (place) lineas << QStringLiteral("LOCATION:") + escapar(*place);
    if (description) lineas << QStringLiteral("DESCRIPTION:") + escapar(*description);
    lineas << QStringLiteral("END:VEVENT") << QStringLiteral("END:VCALENDAR");
    return lineas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace tolvan
