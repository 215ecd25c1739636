#include "features/workspace/domain/models/evento.h"

#include "core/clock.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tolvan {
namespace {

// Starts further than this from the epoch, either way, are not dates.
constexpr double kRangoMs = 8'640'000'000'000'000.0;
constexpr int64_t kHoraMs = 3'600'000;

const char16_t* const kMesesCortos[] = {u"Ene", u"Feb", u"Mar", u"Abr", u"May", u"Jun",
                                        u"Jul", u"Ago", u"Sep", u"Oct", u"Nov", u"Dic"};
const char16_t* const kMeses[] = {u"enero", u"febrero", u"marzo",      u"abril",   u"mayo",      u"junio",
                                  u"julio", u"agosto",  u"septiembre", u"octubre", u"noviembre", u"diciembre"};
const char16_t* const kDias[] = {u"lunes", u"martes", u"miércoles", u"jueves", u"viernes", u"sábado", u"domingo"};
const char16_t* const kDiasCortos[] = {u"Lun", u"Mar", u"Mié", u"Jue", u"Vie", u"Sáb", u"Dom"};

std::optional<QString> noVacio(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

QDateTime alMediodiaUtc(QDate dia) { return QDateTime(dia, QTime(12, 0), Qt::UTC); }

QDate hoyLocal(const Clock& clock) { return QDateTime::fromMSecsSinceEpoch(clock.now(), Qt::LocalTime).date(); }

// The short date as fechaCorta writes it; the year has 1 to 4 digits (fechaCorta writes
// years below 1000 without leading zeros).
const QRegularExpression& patronDeFecha() {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2}) (Ene|Feb|Mar|Abr|May|Jun|Jul|Ago|Sep|Oct|Nov|Dic) (\\d{1,4})(?:, (\\d{1,2}):(\\d{2}))?$"));
    return re;
}

const QString kSeparador = QStringLiteral(" · ");
constexpr char16_t kPunto = u'·';
// WORD JOINER: invisible, so the escaped title looks the same to a reader of the text.
constexpr char16_t kUnion = 0x2060;

// Where a middle dot at `i` is a space, the dot, any number of word joiners and then a
// space or the end of the title: the number of joiners; -1 for any other character.
qsizetype unionesTrasPunto(const QString& t, qsizetype i) {
    if (t.at(i) != QChar(kPunto) || i == 0 || t.at(i - 1) != QLatin1Char(' ')) return -1;
    qsizetype j = i + 1;
    while (j < t.size() && t.at(j) == QChar(kUnion)) ++j;
    if (j < t.size() && t.at(j) != QLatin1Char(' ')) return -1;
    return j - i - 1;
}

// The title written so that no " · " inside it separates pieces of the fallback line: one
// word joiner more after every dot that stands between a space and a space (or the end).
// sinEscape takes exactly one away again.
QString conEscape(const QString& titulo) {
    QString out;
    out.reserve(titulo.size() + 4);
    for (qsizetype i = 0; i < titulo.size(); ++i) {
        out += titulo.at(i);
        if (unionesTrasPunto(titulo, i) >= 0) out += QChar(kUnion);
    }
    return out;
}

QString sinEscape(const QString& titulo) {
    QString out;
    out.reserve(titulo.size());
    for (qsizetype i = 0; i < titulo.size(); ++i) {
        out += titulo.at(i);
        if (unionesTrasPunto(titulo, i) > 0) ++i;
    }
    return out;
}

QString lineaDeRespaldo(const Evento& evento, const QString& titulo) {
    QString out = evento.cancelled ? QStringLiteral("Evento cancelado") : QStringLiteral("Evento");
    out += QStringLiteral(": ") + titulo + kSeparador + evento.fechaCorta();
    if (evento.place) out += kSeparador + *evento.place;
    return out;
}

// Whether the line reads back as the event: the same title, day, time to the minute,
// place and cancellation, as the reader cleans them.
bool seLeeComo(const QString& linea, const Evento& evento) {
    const auto leido = Evento::desdeTextoDeRespaldo(linea);
    if (!leido) return false;
    std::optional<QString> lugar;
    if (evento.place && !evento.place->trimmed().isEmpty()) lugar = sanearUtf16(evento.place->trimmed());
    return leido->title == sanearUtf16(evento.title.trimmed()) && leido->allDay == evento.allDay &&
           leido->fechaCorta() == evento.fechaCorta() && leido->place == lugar && leido->cancelled == evento.cancelled;
}

}  // namespace

std::optional<Evento> Evento::fromMap(const Json& map) {
    auto title = textoLimpio(campo(map, "title"));
    const auto inicio = numeroFinito(campo(map, "startsAt"));
    if (!title || !inicio) return std::nullopt;
    const double ms = std::trunc(*inicio);
    if (ms < -kRangoMs || ms > kRangoMs) return std::nullopt;

    Evento e;
    e.title = std::move(*title);
    e.allDay = esTrue(campo(map, "allDay"));
    e.startsAt = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), e.allDay ? Qt::UTC : Qt::LocalTime);
    if (!e.startsAt.isValid()) return std::nullopt;
    e.place = textoLimpio(campo(map, "place"));
    e.description = textoLimpio(campo(map, "description"));
    e.cancelled = esTrue(campo(map, "cancelled"));
    if (const Json* a = campo(map, "attendance"); a && a->is_object()) {
        e.attendance = AsistenciaDeEvento::fromMap(*a);
    }
    return e;
}

std::optional<Evento> Evento::deMensaje(const Json& message) {
    if (const Json* ev = campo(message, "event"); ev && ev->is_object()) return fromMap(*ev);
    if (esTexto(campo(message, "type"), "event")) {
        if (auto text = soloTexto(campo(message, "text"))) return desdeTextoDeRespaldo(text);
    }
    return std::nullopt;
}

std::optional<Evento> Evento::desdeTextoDeRespaldo(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Cleaned first: the pattern matcher refuses texts with lone surrogates.
    const QString limpio = sanearUtf16(text->trimmed());
    static const QString kCancelado = QStringLiteral("Evento cancelado: ");
    static const QString kEvento = QStringLiteral("Evento: ");
    bool cancelado = false;
    QString resto;
    if (limpio.startsWith(kCancelado)) {
        cancelado = true;
        resto = limpio.mid(kCancelado.size());
    } else if (limpio.startsWith(kEvento)) {
        resto = limpio.mid(kEvento.size());
    } else {
        return std::nullopt;
    }
    const QStringList piezas = resto.split(kSeparador);
    qsizetype indice = -1;
    QRegularExpressionMatch match;
    for (qsizetype i = 1; i < piezas.size(); ++i) {
        match = patronDeFecha().match(piezas.at(i));
        if (match.hasMatch()) {
            indice = i;
            break;
        }
    }
    if (indice < 0) return std::nullopt;

    const QString titulo = sinEscape(piezas.mid(0, indice).join(kSeparador).trimmed());
    if (titulo.isEmpty()) return std::nullopt;
    const QString lugar = piezas.mid(indice + 1).join(kSeparador).trimmed();

    const int dia = match.captured(1).toInt();
    const QString mesTexto = match.captured(2);
    int mes = 0;
    for (int i = 0; i < 12; ++i) {
        if (mesTexto == QString::fromUtf16(kMesesCortos[i])) mes = i + 1;
    }
    const int anio = match.captured(3).toInt();
    const bool conHora = match.hasCaptured(4) && !match.captured(4).isEmpty();
    const int hora = conHora ? match.captured(4).toInt() : 0;
    const int minuto = conHora ? match.captured(5).toInt() : 0;
    if (dia > 31 || hora > 23 || minuto > 59) return std::nullopt;

    // Days past the month's end roll over (31 Feb is 3 Mar; day 0 is the month before's last).
    const QDate primero(anio, mes, 1);
    if (!primero.isValid()) return std::nullopt;
    const QDate fecha = primero.addDays(dia - 1);

    Evento e;
    e.title = sanearUtf16(titulo);
    e.allDay = !conHora;
    e.startsAt = conHora ? QDateTime(fecha, QTime(hora, minuto), Qt::LocalTime) : alMediodiaUtc(fecha);
    if (!e.startsAt.isValid()) return std::nullopt;
    if (!lugar.isEmpty()) e.place = sanearUtf16(lugar);
    e.cancelled = cancelado;
    e.deRespaldo = true;
    return e;
}

Evento Evento::desdeLocal(const QString& titulo, QDate dia, std::optional<int> hora, std::optional<int> minuto,
                          const std::optional<QString>& lugar, const std::optional<QString>& descripcion) {
    Evento e;
    e.title = titulo.trimmed();
    e.allDay = !hora.has_value();
    e.startsAt = hora ? QDateTime(dia, QTime(*hora, minuto.value_or(0)), Qt::LocalTime) : alMediodiaUtc(dia);
    e.place = noVacio(lugar);
    e.description = noVacio(descripcion);
    return e;
}

Json Evento::aPayload() const {
    Json m = Json::object();
    m["title"] = utf8DeTexto(title);
    m["startsAt"] = static_cast<int64_t>(startsAt.toMSecsSinceEpoch());
    if (allDay) m["allDay"] = true;
    if (place) m["place"] = utf8DeTexto(*place);
    if (description) m["description"] = utf8DeTexto(*description);
    return m;
}

Json Evento::toMap() const {
    Json m = aPayload();
    if (cancelled) m["cancelled"] = true;
    if (attendance) m["attendance"] = attendance->toMap();
    return m;
}

Evento Evento::conAsistencia(std::optional<AsistenciaDeEvento> asistencia) const {
    Evento copia = *this;
    copia.attendance = std::move(asistencia);
    return copia;
}

bool Evento::valido() const {
    const qsizetype largo = title.trimmed().size();
    return largo >= 1 && largo <= 200 && (!place || place->size() <= 200) &&
           (!description || description->size() <= 1000);
}

QDateTime Evento::visible() const { return allDay ? startsAt.toUTC() : startsAt.toLocalTime(); }

QString Evento::mesCorto() const { return QString::fromUtf16(kMesesCortos[visible().date().month() - 1]); }

QString Evento::horaTexto() const {
    if (allDay) return QStringLiteral("Todo el día");
    const QTime t = visible().time();
    return QString::number(t.hour()) + QLatin1Char(':') + QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0'));
}

QString Evento::fechaCorta() const {
    const QDate d = visible().date();
    QString out =
        QString::number(d.day()) + QLatin1Char(' ') + mesCorto() + QLatin1Char(' ') + QString::number(d.year());
    if (!allDay) out += QStringLiteral(", ") + horaTexto();
    return out;
}

QString Evento::fechaLarga() const {
    const QDate d = visible().date();
    return QString::fromUtf16(kDias[d.dayOfWeek() - 1]) + QLatin1Char(' ') + QString::number(d.day()) +
           QStringLiteral(" de ") + QString::fromUtf16(kMeses[d.month() - 1]) + QStringLiteral(" de ") +
           QString::number(d.year());
}

QString Evento::fechaRelativa(const Clock& clock) const {
    const QDate hoy = hoyLocal(clock);
    const QDate d = visible().date();
    const qint64 dias = hoy.daysTo(d);
    QString out;
    if (dias == 0) {
        out = QStringLiteral("Hoy");
    } else if (dias == 1) {
        out = QStringLiteral("Mañana");
    } else if (dias == -1) {
        out = QStringLiteral("Ayer");
    } else {
        out = QString::fromUtf16(kDiasCortos[d.dayOfWeek() - 1]) + QLatin1Char(' ') + QString::number(d.day()) +
              QLatin1Char(' ') + mesCorto().toLower();
        if (d.year() != hoy.year()) out += QLatin1Char(' ') + QString::number(d.year());
    }
    if (allDay) return out + QStringLiteral(" · Todo el día");
    return out + QStringLiteral(", ") + horaTexto();
}

bool Evento::terminado(const Clock& clock) const {
    if (allDay) return visible().date() < hoyLocal(clock);
    return clock.now() > startsAt.toMSecsSinceEpoch() + kHoraMs;
}

QString textoDeEvento(const Evento& evento) {
    const QString llano = lineaDeRespaldo(evento, evento.title);
    if (seLeeComo(llano, evento)) return llano;
    // The title holds a " · " that the reader would take for the end of the title (before a
    // piece that looks like a date, or at the title's own end): its dots are escaped. With a
    // year outside 1-9999 this line does not read back either, but its title cannot be cut
    // short at a date of its own.
    // Escaped as the reader sees it, trimmed, so that the title's end is the same for both.
    return lineaDeRespaldo(evento, conEscape(evento.title.trimmed()));
}

QString vistaPreviaDeEvento(const QString& title) {
    const QString t = title.trimmed();
    if (t.isEmpty()) return QStringLiteral("📅 Evento");
    return QStringLiteral("📅 Evento: ") + t;
}

}  // namespace tolvan
