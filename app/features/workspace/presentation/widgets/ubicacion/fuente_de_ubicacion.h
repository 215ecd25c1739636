#pragma once

// Where the user is now: the only place that talks to the system's positioning service. Every
// outcome becomes a location or one of five problems, so the location sheet never sees a
// platform error.

#include "features/workspace/domain/models/ubicacion.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class QObject;

namespace tolvan {

enum class ProblemaDeUbicacion { permisoNegado, permisoNegadoParaSiempre, gpsApagado, tiempoAgotado, error };

// The member's name ("gpsApagado"), used in control keys.
QString nombreDeProblema(ProblemaDeUbicacion problema);

// The outcome of one request: a location or a problem, never both.
struct ResultadoDeUbicacion {
    std::optional<Ubicacion> ubicacion;
    std::optional<ProblemaDeUbicacion> problema;

    static ResultadoDeUbicacion con(const Ubicacion& ubicacion) { return {ubicacion, std::nullopt}; }
    static ResultadoDeUbicacion con(ProblemaDeUbicacion problema) { return {std::nullopt, problema}; }
};

class FuenteDeUbicacion {
public:
    virtual ~FuenteDeUbicacion() = default;
    // The current position, or the problem that kept it from being found.
    virtual QCoro::Task<ResultadoDeUbicacion> obtener() = 0;
    // A readable address of the point; none when none can be found.
    virtual QCoro::Task<std::optional<QString>> direccionDe(Ubicacion ubicacion) = 0;
    // Opens the system's place where the user can remove the problem.
    virtual QCoro::Task<void> resolver(ProblemaDeUbicacion problema) = 0;
};

// Over Qt Positioning. The desktop has no permission prompt and no reverse geocoder: a
// refused access arrives as the source's access error, and addresses are never found.
class FuenteDeUbicacionDelSistema : public FuenteDeUbicacion {
public:
    // Makes the positioning source (none: the system has no positioning service).
    using CrearFuente = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    enum class Ajustes { ubicacion, aplicacion };
    // Opens a settings page of the system; false with `error` set when it could not.
    using AbrirAjustes = std::function<bool(Ajustes, QString& error)>;

    static constexpr int kLimiteMs = 20000;

    // Without arguments: the system's default source, 20 s to find a position.
    explicit FuenteDeUbicacionDelSistema(CrearFuente crear = {}, int limiteMs = kLimiteMs);
    static FuenteDeUbicacionDelSistema& delSistema();

    QCoro::Task<ResultadoDeUbicacion> obtener() override;
    QCoro::Task<std::optional<QString>> direccionDe(Ubicacion ubicacion) override;
    QCoro::Task<void> resolver(ProblemaDeUbicacion problema) override;

    // The problem of an error of the positioning source (an int of
    // QGeoPositionInfoSource::Error); `error` for any kind not listed.
    static ProblemaDeUbicacion problemaDe(int errorDeFuente);
    // A position reading as a result: a usable accuracy (finite, above 0) or none; an invalid
    // point is `error`.
    static ResultadoDeUbicacion resultadoDe(const QGeoPositionInfo& posicion);

    // How settings pages are opened (tests replace it).
    static AbrirAjustes& abrirAjustes();

private:
    CrearFuente crear_;
    int limiteMs_;
};

}  // namespace tolvan
