#pragma once

// A point shared in a message: reader and payload, the fallback text with its public map
// link and the reading back of that text, the texts shown with it, and the tile arithmetic
// (Web Mercator at zoom 16) of the small map in the bubble.

#include "core/json.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

namespace tolvan {

// The public OpenStreetMap web site, used to write the map link and to recognise it in
// fallback texts.
inline constexpr const char* kSitioDeOpenStreetMap = "https://www.openstreetmap.org";

class Ubicacion {
public:
    double lat = 0;
    double lng = 0;
    std::optional<double> accuracy;
    // Trimmed, cleaned, at most 300 code units.
    std::optional<QString> address;
    // Read from the message's fallback text: the message writer leaves it out.
    bool deTexto = false;

    // Nothing unless "lat" and "lng" are numbers forming a valid point.
    static std::optional<Ubicacion> fromMap(const Json& map);
    // The message's "location" map; for a "location" message without one, its "text".
    static std::optional<Ubicacion> deMensaje(const Json& message);
    // Reads the line written by textoDeUbicacion back into a point: the point of the last
    // map link, and the text between "Ubicación:" and that link as the address (none when
    // it is the point's coordinates, which the writer puts there for a point without one).
    static std::optional<Ubicacion> desdeTexto(const std::optional<QString>& text);

    // Finite coordinates, latitude within -90..90, longitude within -180..180.
    bool valida() const;
    Json aPayload() const;
    // The address, or the coordinates when there is none.
    QString titulo() const;
    // "lat, lng", each with at most 6 decimals.
    QString coordenadas() const;
    // "Precisión: 35 m" / "Precisión: 1,5 km"; nothing without a usable accuracy.
    std::optional<QString> precisionLegible() const;
    QUrl uriParaAbrir() const;
};

// The map link of the point on the public web site, zoomed to level 17.
QString enlaceDeUbicacion(const Ubicacion& ubicacion);
// "Ubicación: ", the title, a space and the link.
QString textoDeUbicacion(const Ubicacion& ubicacion);
// "📍 Ubicación: " followed by the trimmed address, or "📍 Ubicación".
QString vistaPreviaDeUbicacion(const std::optional<QString>& address);
// One line for a location message's text: "Ubicación: " and the address, "Ubicación",
// or the trimmed text itself when it does not read as a location.
QString resumenDeTextoDeUbicacion(const QString& text);
// Fractional tile coordinates (x, y) of a point at zoom 16.
std::pair<double, double> teselaDe(double lat, double lng);
// Ground metres per pixel at zoom 16.
double metrosPorPixel(double lat);

}  // namespace tolvan
