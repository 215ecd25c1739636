/*
 * Reads, validates and writes a shared map point, and works out its place on a zoom 16 Web
 * Mercator map. A message becomes a point either from its "location" map or, for older-style text,
 * by finding the last map link in the line; both paths end in the same range check, so callers get
 * a valid point or nothing. The writers go through one coordinate formatter, and the text reader
 * relies on that to tell a real address from coordinates standing in for one. Change the written
 * line and its reader together.
 */
#include "features/workspace/domain/models/ubicacion.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvan {
namespace {

constexpr qsizetype kLargoDeDireccion = 300;
// Tiles along each side of the world at zoom 16: 2^16.
constexpr double kZoom16 = 65536.0;

// Trimmed, cleaned and cut to 300 code units (never in the middle of a surrogate pair);
// nothing when empty.
std::optional<QString> direccionDe(const QString& text) {
    QString t = sanearUtf16(text.trimmed());
    if (t.size() > kLargoDeDireccion) {
        qsizetype corte = kLargoDeDireccion;
        // With a high surrogate at index 299, the cut moves to 299 so its pair goes whole.
        if (t.at(corte - 1).isHighSurrogate()) --corte;
        t.truncate(corte);
    }
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// Six decimals of a degree are about 0.11 m of latitude.
double seisDecimales(double v) { return std::round(v * 1'000'000.0) / 1'000'000.0; }

// Shortest fixed notation: 40.0 gives "40" and 40.4168 gives "40.4168". An exponent would not
// match the link pattern.
QString coord(double v) {
    const double r = seisDecimales(v);
    if (r == std::trunc(r)) {
        if (std::abs(r) < 1e15) return QString::number(static_cast<qint64>(r));
        return QString::number(r, 'f', 0);
    }
    // The value is not whole here, so for a coordinate a non-zero decimal stops the trimming
    // before the point.
    QString t = QString::number(r, 'f', 6);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    return t;
}

const QRegularExpression& patronDeEnlace() {
    // Groups 1 and 2 are latitude and longitude; the tail takes in the "#map=" part up to the next
    // blank.
    static const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(kSitioDeOpenStreetMap)) +
                                       QStringLiteral("/\\?mlat=(-?\\d+(?:\\.\\d+)?)&mlon=(-?\\d+(?:\\.\\d+)?)\\S*"));
    return re;
}

}  // namespace

std::optional<Ubicacion> Ubicacion::fromMap(const Json& map) {
    const Json* lat = campo(map, "lat");
    const Json* lng = campo(map, "lng");
    if (!lat || !lng || !lat->is_number() || !lng->is_number()) return std::nullopt;
    Ubicacion u;
    u.lat = lat->get<double>();
    u.lng = lng->get<double>();
    // A bad accuracy or address is dropped without losing the point.
    if (const auto acc = numeroFinito(campo(map, "accuracy")); acc && *acc >= 0) u.accuracy = acc;
    if (const auto addr = soloTexto(campo(map, "address"))) u.address = direccionDe(*addr);
    if (!u.valida()) return std::nullopt;
    return u;
}

std::optional<Ubicacion> Ubicacion::deMensaje(const Json& message) {
    // A "location" object decides the result alone: if it is invalid, the text is not tried.
    if (const Json* loc = campo(message, "location"); loc && loc->is_object()) return fromMap(*loc);
    if (esTexto(campo(message, "type"), "location")) {
        if (auto text = soloTexto(campo(message, "text"))) return desdeTexto(text);
    }
    return std::nullopt;
}

std::optional<Ubicacion> Ubicacion::desdeTexto(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    // Cleaned first: the pattern matcher refuses texts with lone surrogates.
    const QString limpio = sanearUtf16(text->trimmed());
    static const QString kPrefijo = QStringLiteral("Ubicación:");
    if (!limpio.startsWith(kPrefijo)) return std::nullopt;
    // The writer puts the link last, so the last link is the point's: an address may itself
    // hold a map link.
    QRegularExpressionMatch m;
    for (auto it = patronDeEnlace().globalMatch(limpio); it.hasNext();) m = it.next();
    if (!m.hasMatch()) return std::nullopt;

    Ubicacion u;
    u.lat = m.captured(1).toDouble();
    u.lng = m.captured(2).toDouble();
    u.deTexto = true;
    // The lower bound keeps the length below from going negative.
    const qsizetype inicio = std::max(m.capturedStart(0), kPrefijo.size());
    const QString candidata = limpio.mid(kPrefijo.size(), inicio - kPrefijo.size()).trimmed();
    // Title and link come from the same formatter, so a point without address compares equal here.
    if (!candidata.isEmpty() && candidata != u.coordenadas()) u.address = direccionDe(candidata);
    if (!u.valida()) return std::nullopt;
    return u;
}

bool Ubicacion::valida() const {
    return std::isfinite(lat) && std::isfinite(lng) && lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180;
}

Json Ubicacion::aPayload() const {
    Json m = Json::object();
    m["lat"] = seisDecimales(lat);
    m["lng"] = seisDecimales(lng);
    // An accuracy above 100 km is left out of the payload, though precisionLegible still shows it.
    if (accuracy && std::isfinite(*accuracy) && *accuracy >= 0 && *accuracy <= 100'000) {
        m["accuracy"] = static_cast<int64_t>(std::round(*accuracy));
    }
    if (address) m["address"] = utf8DeTexto(*address);
    return m;
}

QString Ubicacion::titulo() const { return address ? *address : coordenadas(); }

QString Ubicacion::coordenadas() const { return coord(lat) + QStringLiteral(", ") + coord(lng); }

std::optional<QString> Ubicacion::precisionLegible() const {
    if (!accuracy || !std::isfinite(*accuracy) || *accuracy < 0) return std::nullopt;
    // 1500 gives "1,5 km" and 35.4 gives "35 m".
    if (*accuracy >= 1000) {
        QString km = QString::number(*accuracy / 1000.0, 'f', 1);
        km.replace(QLatin1Char('.'), QLatin1Char(','));
        return QStringLiteral("Precisión: ") + km + QStringLiteral(" km");
    }
    return QStringLiteral("Precisión: ") + QString::number(static_cast<qint64>(std::round(*accuracy))) +
           QStringLiteral(" m");
}

QUrl Ubicacion::uriParaAbrir() const { return QUrl(enlaceDeUbicacion(*this)); }

QString enlaceDeUbicacion(const Ubicacion& u) {
    // Written twice: as the marker and as the map's centre.
    const QString lat = coord(u.lat);
    const QString lng = coord(u.lng);
    return QString::fromLatin1(kSitioDeOpenStreetMap) + QStringLiteral("/?mlat=") + lat + QStringLiteral("&mlon=") +
           lng + QStringLiteral("#map=17/") + lat + QLatin1Char('/') + lng;
}

QString textoDeUbicacion(const Ubicacion& u) {
    return QStringLiteral("Ubicación: ") + u.titulo() + QLatin1Char(' ') + enlaceDeUbicacion(u);
}

QString vistaPreviaDeUbicacion(const std::optional<QString>& address) {
    const QString t = address ? address->trimmed() : QString();
    if (t.isEmpty()) return QStringLiteral("📍 Ubicación");
    return QStringLiteral("📍 Ubicación: ") + t;
}

QString resumenDeTextoDeUbicacion(const QString& text) {
    const QString limpio = text.trimmed();
    const auto u = Ubicacion::desdeTexto(limpio);
    if (!u) return limpio.isEmpty() ? QStringLiteral("Ubicación") : limpio;
    if (u->address) return QStringLiteral("Ubicación: ") + *u->address;
    return QStringLiteral("Ubicación");
}

std::pair<double, double> teselaDe(double lat, double lng) {
    // Longitude -180 gives 0, 0 gives 32768 and 180 gives 65536.
    const double x = (lng + 180.0) / 360.0 * kZoom16;
    // The projection runs to infinity at the poles; at this latitude the map becomes square.
    const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
    double y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * kZoom16;
    // Stays under 65536, so the whole part is a real row, at most 65535.
    y = std::clamp(y, 0.0, kZoom16 - 1e-9);
    return {x, y};
}

double metrosPorPixel(double lat) {
    const double l = std::clamp(lat, -85.0, 85.0) * std::numbers::pi / 180.0;
    // 156543.03392 is the equator's metres per pixel at zoom 0 with 256-pixel tiles; here that
    // gives about 2.39 at the equator and 1.19 at 60 degrees.
    return std::cos(l) * 156543.03392 / kZoom16;
}

}  // namespace tolvan
