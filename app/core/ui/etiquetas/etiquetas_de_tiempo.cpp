/*
 * Turns epoch milliseconds into Spanish labels by converting them to a local QDateTime and picking
 * the wording from the number of calendar days between that date and `ahora`. The label functions
 * share the small formatters of the unnamed namespace and take both the present moment and the
 * zone from one RelojLocal, so a label's day count and its clock agree. The functions that read
 * JSON only extract fields and pass them on to momentoLabel or fechaLimiteParaMostrar. Between
 * calls, only the zone cached per thread in delSistema changes.
 */
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <nlohmann/json.hpp>

#include <array>

namespace tolvan {

namespace {

const std::array<const char*, 7> kDias = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
const std::array<const char*, 12> kMeses = {"Ene", "Feb", "Mar", "Abr", "May", "Jun",
                                            "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

QDateTime local(int64_t ms, const QTimeZone& zona) { return QDateTime::fromMSecsSinceEpoch(ms, zona); }

// Calendar days from the date of `desde` to the date of `hasta`. Counted on the calendar, so
// a 23- or 25-hour day of a daylight-saving change is still one day.
int64_t diasEntre(int64_t desde, int64_t hasta, const QTimeZone& zona) {
    return local(desde, zona).date().daysTo(local(hasta, zona).date());
}

QString dosDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString reloj(const QDateTime& t) { return QString::number(t.time().hour()) + u':' + dosDigitos(t.time().minute()); }

QString relojDeDosDigitos(const QDateTime& t) {
    return dosDigitos(t.time().hour()) + u':' + dosDigitos(t.time().minute());
}

QString fechaLarga(const QDateTime& t) {
    const QDate d = t.date();
    return dosDigitos(d.day()) + u'/' + dosDigitos(d.month()) + u'/' + QString::number(d.year());
}

// The long short-date without its third- and fourth-last characters: 05/03/24.
QString fechaCorta(const QDateTime& t) {
    QString larga = fechaLarga(t);
    return larga.remove(larga.size() - 4, 2);
}

QString diaDeSemana(const QDateTime& t) {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Wednesday, 3, reads kDias[2].
    return QString::fromUtf8(kDias[static_cast<size_t>(t.date().dayOfWeek() - 1)]);
}

// "5 Mar", with " 2024" when the year is not the current one.
QString diaYMes(const QDateTime& t, const RelojLocal& r) {
    const QDate d = t.date();
    QString texto = QString::number(d.day()) + u' ' + QString::fromUtf8(kMeses[static_cast<size_t>(d.month() - 1)]);
    // Both years are taken in r.zona, so around New Year the suffix follows the local date, not
    // the UTC one.
    if (d.year() != local(r.ahora, r.zona).date().year()) texto += u' ' + QString::number(d.year());
    return texto;
}

// Negative times, before 1970, still count as real moments.
bool sinHora(std::optional<int64_t> ms) { return !ms || *ms == 0; }

// Yields nothing when `map` is not an object, the key is absent or the value is not a number; a
// numeric string is not parsed. A fractional number is truncated towards zero.
std::optional<int64_t> enteroDe(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_number()) return std::nullopt;
    if (it->is_number_float()) return static_cast<int64_t>(it->get<double>());
    return it->get<int64_t>();
}

}  // namespace

RelojLocal RelojLocal::delSistema() {
    // Finding the device's zone reads the system's files every time, and a screen can make
    // a thousand labels at once (a board's cards): it is looked up again at most once a
    // second, so a change of zone shows within that.
    thread_local QTimeZone zona;
    thread_local QElapsedTimer leida;
    // The timer is invalid until its first start(), which forces the first lookup in each thread.
    if (!leida.isValid() || leida.elapsed() >= 1000) {
        zona = QTimeZone::systemTimeZone();
        leida.start();
    }
    return {QDateTime::currentMSecsSinceEpoch(), zona};
}

QString clockLabel(std::optional<int64_t> ms, const QString& fallback, const RelojLocal& r) {
    if (sinHora(ms)) return fallback;
    return reloj(local(*ms, r.zona));
}

QString dayLabel(int64_t ms, const RelojLocal& r) {
    const int64_t d = diasEntre(ms, r.ahora, r.zona);
    const QDateTime t = local(ms, r.zona);
    // A future time gives a negative count and also reads "Hoy".
    if (d < 1) return QStringLiteral("Hoy");
    if (d == 1) return QStringLiteral("Ayer");
    // Stops at six because a date seven days back has the same weekday name as today.
    if (d <= 6) return diaDeSemana(t);
    return fechaLarga(t);
}

QString chatListLabel(std::optional<int64_t> ms, const QString& fallback, const RelojLocal& r) {
    if (sinHora(ms)) return fallback;
    const int64_t d = diasEntre(*ms, r.ahora, r.zona);
    const QDateTime t = local(*ms, r.zona);
    if (d < 1) return reloj(t);
    if (d == 1) return QStringLiteral("Ayer");
    if (d <= 6) return diaDeSemana(t);
    return fechaCorta(t);
}

QString momentoLabel(std::optional<int64_t> ms, const QString& fallback, const RelojLocal& r) {
    if (sinHora(ms)) return fallback;
    const QDateTime t = local(*ms, r.zona);
    const int64_t n = diasEntre(*ms, r.ahora, r.zona);
    // Tests for exactly zero, so a moment on a later day falls through to the dated form instead
    // of showing a bare clock.
    if (n == 0) return reloj(t);
    if (n == 1) return QStringLiteral("Ayer ") + reloj(t);
    return diaYMes(t, r) + QStringLiteral(", ") + reloj(t);
}

QString horaDeActividad(const Json& entrada, const RelojLocal& r) {
    QString fallback;
    if (entrada.is_object()) {
        const auto it = entrada.find("time");
        if (it != entrada.end() && it->is_string()) fallback = QString::fromStdString(it->get<std::string>());
    }
    // The "time" text shows only when "createdAtMs" is missing, not a number or 0.
    return momentoLabel(enteroDe(entrada, "createdAtMs"), fallback, r);
}

bool sameLocalDay(int64_t a, int64_t b, const QTimeZone& zona) {
    return local(a, zona).date() == local(b, zona).date();
}

FechaLimiteVista fechaLimiteParaMostrar(std::optional<bool> conHora, std::optional<int64_t> vence,
                                        const QString& fallback, const RelojLocal& r) {
    if (sinHora(vence)) return {fallback, false};
    const bool hora = conHora.value_or(true);
    const QDateTime t = local(*vence, r.zona);
    // Counted from now to the due date, the reverse of the other labels: 1 is tomorrow and -1 is
    // yesterday.
    const int64_t n = diasEntre(r.ahora, *vence, r.zona);
    // The moment decides, not the day: due at 09:00 and seen at 10:00 the same day, n is 0 and the
    // label is "Venció hoy, 09:00". Overdue on earlier days, the hour is dropped.
    if (*vence < r.ahora) {
        QString texto = QStringLiteral("Venció ");
        if (n == 0)
            texto += hora ? QStringLiteral("hoy, ") + relojDeDosDigitos(t) : QStringLiteral("hoy");
        else if (n == -1)
            texto += QStringLiteral("ayer");
        else
            texto += QStringLiteral("el ") + diaYMes(t, r);
        return {texto, true};
    }
    QString texto = n == 0 ? QStringLiteral("Hoy") : n == 1 ? QStringLiteral("Mañana") : diaYMes(t, r);
    if (hora) texto += QStringLiteral(", ") + relojDeDosDigitos(t);
    return {texto, false};
}

FechaLimiteVista fechaLimiteDeTarea(const Json& tarea, const RelojLocal& r) {
    std::optional<bool> conHora;
    QString fallback;
    if (tarea.is_object()) {
        const auto h = tarea.find("dueHasTime");
        if (h != tarea.end() && h->is_boolean()) conHora = h->get<bool>();
        const auto f = tarea.find("dueDate");
        // A "dueDate" that is not a string is shown as its JSON text, so the number 20240305
        // becomes "20240305"; null leaves the fallback empty.
        if (f != tarea.end() && !f->is_null())
            fallback = QString::fromStdString(f->is_string() ? f->get<std::string>() : f->dump());
    }
    return fechaLimiteParaMostrar(conHora, enteroDe(tarea, "dueAt"), fallback, r);
}

}  // namespace tolvan
