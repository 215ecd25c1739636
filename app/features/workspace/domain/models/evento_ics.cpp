// iCalendar (RFC 5545) export of an event.

#include "core/clock.h"
#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <QStringList>

namespace tolvan {
namespace {

// A content line is folded so that no physical line exceeds this many octets of UTF-8.
constexpr int kOctetosPorLinea = 75;

QString digitos(int n, int ancho) { return QStringLiteral("%1").arg(n, ancho, 10, QLatin1Char('0')); }

// The DATE and DATE-TIME forms hold a year of exactly four digits. The calendar here has
// no year 0 (the year before 1 is -1), so the years that can be written are 1 to 9999.
bool representable(QDate d) { return d.isValid() && d.year() >= 1 && d.year() <= 9999; }

// YYYYMMDD; the caller checks that the date is representable.
QString fechaIcs(QDate d) { return digitos(d.year(), 4) + digitos(d.month(), 2) + digitos(d.day(), 2); }

// YYYYMMDD "T" HHMMSS "Z" in UTC; nothing when the UTC date is not representable.
std::optional<QString> fechaHoraUtc(const QDateTime& instante) {
    if (!instante.isValid()) return std::nullopt;
    const QDateTime utc = instante.toUTC();
    if (!representable(utc.date())) return std::nullopt;
    const QTime t = utc.time();
    return fechaIcs(utc.date()) + QLatin1Char('T') + digitos(t.hour(), 2) + digitos(t.minute(), 2) +
           digitos(t.second(), 2) + QLatin1Char('Z');
}

// Octets of one code point in UTF-8, starting at `i` (a surrogate pair is one code point).
int octetos(const QString& text, qsizetype i, qsizetype* unidades) {
    const char16_t u = text.at(i).unicode();
    *unidades = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *unidades = 2;
        return 4;
    }
    if (u < 0x80) return 1;
    if (u < 0x800) return 2;
    return 3;  // includes a lone surrogate, written as U+FFFD
}

// The line split before any code point that would take a physical line past 75 octets;
// each continuation starts with one space, which counts towards its 75.
QString plegar(const QString& linea) {
    QString out;
    out.reserve(linea.size() + linea.size() / 24);
    int usados = 0;
    for (qsizetype i = 0; i < linea.size();) {
        qsizetype unidades = 1;
        const int n = octetos(linea, i, &unidades);
        if (usados + n > kOctetosPorLinea) {
            out += QStringLiteral("\r\n ");
            usados = 1;
        }
        out += QStringView(linea).mid(i, unidades);
        usados += n;
        i += unidades;
    }
    return out;
}

// A TEXT value: backslash, semicolon and comma escaped; every line break (CR LF, LF, or a
// CR on its own) written as "\n", so that no value can start a property line of its own.
// Other control characters are not allowed in TEXT and cannot be escaped, so they are left
// out (a tab is allowed and kept).
// Lone surrogates, which UTF-8 cannot hold, become U+FFFD.
QString escapar(const QString& original) {
    const QString text = sanearUtf16(original);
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
    const auto sello = fechaHoraUtc(QDateTime::fromMSecsSinceEpoch(clock.now(), Qt::UTC));
    if (!sello) return {};
    QString inicio;
    QString fin;
    if (allDay) {
        const QDate dia = startsAt.isValid() ? visible().date() : QDate();
        if (!representable(dia)) return {};
        inicio = QStringLiteral("DTSTART;VALUE=DATE:") + fechaIcs(dia);
        // Past 31 December 9999 the end is a length instead of a date; both mean the same day.
        const QDate siguiente = dia.addDays(1);
        fin = representable(siguiente) ? QStringLiteral("DTEND;VALUE=DATE:") + fechaIcs(siguiente)
                                       : QStringLiteral("DURATION:P1D");
    } else {
        const auto desde = fechaHoraUtc(startsAt);
        if (!desde) return {};
        inicio = QStringLiteral("DTSTART:") + *desde;
        const auto hasta = fechaHoraUtc(startsAt.addSecs(3600));
        fin = hasta ? QStringLiteral("DTEND:") + *hasta : QStringLiteral("DURATION:PT1H");
    }

    QStringList lineas{
        QStringLiteral("BEGIN:VCALENDAR"),
        QStringLiteral("VERSION:2.0"),
        QStringLiteral("PRODID:-//Tolvan//Evento//ES"),
        QStringLiteral("CALSCALE:GREGORIAN"),
        QStringLiteral("METHOD:PUBLISH"),
        QStringLiteral("BEGIN:VEVENT"),
    };
    lineas << QStringLiteral("UID:") + escapar(uid) + QStringLiteral("@tolvan");
    lineas << QStringLiteral("DTSTAMP:") + *sello;
    lineas << inicio << fin;
    lineas << QStringLiteral("SUMMARY:") + escapar(title);
    if (place) lineas << QStringLiteral("LOCATION:") + escapar(*place);
    if (description) lineas << QStringLiteral("DESCRIPTION:") + escapar(*description);
    lineas << QStringLiteral("END:VEVENT") << QStringLiteral("END:VCALENDAR");

    QString out;
    for (const QString& linea : lineas) out += plegar(linea) + QStringLiteral("\r\n");
    return out;
}

}  // namespace tolvan
