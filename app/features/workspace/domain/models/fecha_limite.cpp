/*
 * Converts a due date between its stored text, the editable day and time, and a moment in
 * milliseconds. `_cargarFecha` starts from today, lets the text change day and time, and finally
 * lets `dueAt` override them; `momentoDeVencimiento` goes the other way. Writer and reader share
 * the month table and the words "Hoy" and "Mañana", so a change of wording has to reach both.
 * "Today" is derived from `ahora` in the given zone, not from the system clock.
 */
#include "features/workspace/domain/models/fecha_limite.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace tolvan {

namespace {

// Position 0 is month 1, hence the `mes - 1` and `i + 1` in the two lookups.
const char* const kAbreviaturasDeMes[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                          "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

QString dosCifras(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QDateTime local(int64_t ms, const QTimeZone& zona) { return QDateTime::fromMSecsSinceEpoch(ms, zona); }

// The day and month words of a text such as "5 Mar" or "5 Mar 2027": a day that is no number
// is today's, a month that is no abbreviation is this month, a year only when it is one.
void leerDiaYMes(const QString& texto, FechaLimite& f, const QDate& hoy) {
    // Cuts off the time first: "5 Mar 2027, 10:00" leaves the three words "5", "Mar" and "2027".
    const QString antesDeLaComa = texto.section(QLatin1Char(','), 0, 0).trimmed();
    const QStringList palabras = antesDeLaComa.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (palabras.size() < 2) return;
    bool esNumero = false;
    int dia = palabras[0].toInt(&esNumero);
    if (!esNumero) dia = hoy.day();
    const int mes = _getMonthIndex(palabras[1]).value_or(hoy.month());
    int anio = hoy.year();
    if (palabras.size() >= 3) {
        bool esAnio = false;
        const int leido = palabras[2].toInt(&esAnio);
        // Needs four characters, so "5 Mar 27" keeps the current year.
        if (esAnio && palabras[2].size() == 4) anio = leido;
    }
    const QDate elegido(anio, mes, dia);
    // An impossible date such as "31 Feb" leaves the day that the caller set, which is today.
    if (elegido.isValid()) f.dia = elegido;
}

void leerHora(const QString& texto, FechaLimite& f) {
    static const QRegularExpression patron(QStringLiteral("(\\d{1,2}):(\\d{2})"));
    const auto m = patron.match(texto);
    if (!m.hasMatch()) return;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    // An impossible time such as "25:00" leaves the 12:00 that `FechaLimite` starts with.
    if (h > 23 || min > 59) return;
    f.hora = h;
    f.minuto = min;
}

}  // namespace

QString abreviaturaDeMes(int mes) {
    if (mes < 1 || mes > 12) return {};
    return QString::fromLatin1(kAbreviaturasDeMes[mes - 1]);
}

std::optional<int> _getMonthIndex(const QString& palabra) {
    for (int i = 0; i < 12; ++i)
        if (palabra == QLatin1String(kAbreviaturasDeMes[i])) return i + 1;
    return std::nullopt;
}

QString textoDeDia(const QDate& dia, const QDate& hoy) {
    if (dia == hoy) return QStringLiteral("Hoy");
    // Tested before the year is looked at, so on 31 December the next day is "Mañana", while the
    // day after it is written "2 Ene" with its year.
    if (dia == hoy.addDays(1)) return QStringLiteral("Mañana");
    QString r = QString::number(dia.day()) + QLatin1Char(' ') + abreviaturaDeMes(dia.month());
    if (dia.year() != hoy.year()) r += QLatin1Char(' ') + QString::number(dia.year());
    return r;
}

QString textoDeFechaLimite(const QDate& dia, std::optional<QTime> hora, const QDate& hoy) {
    QString r = textoDeDia(dia, hoy);
    if (hora) r += QStringLiteral(", ") + dosCifras(hora->hour()) + QLatin1Char(':') + dosCifras(hora->minute());
    return r;
}

FechaLimite _cargarFecha(const QString& texto, std::optional<int64_t> dueAt, int64_t ahora, const QTimeZone& zona) {
    const QDate hoy = local(ahora, zona).date();
    FechaLimite f;
    f.texto = texto;
    f.conHora = texto.contains(QLatin1Char(':'));
    f.sinFecha = texto.trimmed().isEmpty();
    f.dia = hoy;
    if (texto.startsWith(QStringLiteral("Mañana")))
        f.dia = hoy.addDays(1);
    else if (!texto.startsWith(QStringLiteral("Hoy")))
        leerDiaYMes(texto, f, hoy);
    leerHora(texto, f);
    // "Hoy" and "Mañana" are relative to the day they were written, so a text read later points at
    // the wrong day; `dueAt` corrects it. A blank text means no date and wins over `dueAt`.
    if (dueAt && !f.sinFecha) {
        const QDateTime vence = local(*dueAt, zona);
        f.dia = vence.date();
        // A date without a time is due at 23:59:59.999, and copying that would show an hour nobody
        // chose.
        if (f.conHora) {
            f.hora = vence.time().hour();
            f.minuto = vence.time().minute();
        }
    }
    return f;
}

QString textoSinDueDate(std::optional<int64_t> dueAt, bool dueHasTime, int64_t ahora, const QTimeZone& zona) {
    if (!dueAt) return {};
    const QDateTime vence = local(*dueAt, zona);
    const std::optional<QTime> hora = dueHasTime ? std::optional<QTime>(vence.time()) : std::nullopt;
    return textoDeFechaLimite(vence.date(), hora, local(ahora, zona).date());
}

std::optional<int64_t> momentoDeVencimiento(const FechaLimite& fecha, const QTimeZone& zona) {
    if (fecha.sinFecha || !fecha.dia.isValid()) return std::nullopt;
    // The last millisecond still belongs to the chosen day, so `_cargarFecha` reads the same date
    // back in the same zone; the next midnight would give the following day.
    const QTime hora = fecha.conHora ? QTime(fecha.hora, fecha.minuto) : QTime(23, 59, 59, 999);
    return QDateTime(fecha.dia, hora, zona).toMSecsSinceEpoch();
}

}  // namespace tolvan
