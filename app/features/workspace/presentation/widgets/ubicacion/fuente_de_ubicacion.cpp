/*
 * Asks Qt Positioning for one position and turns whatever comes back into a ResultadoDeUbicacion.
 * obtener creates a source for each request and lets its position signal, its error signal and a
 * backstop timer all complete one shared result, which the coroutine awaits. resultadoDe and
 * problemaDe do the translation, so Qt's types and error codes stop here. Opening the settings
 * goes through a replaceable function shared by all instances.
 */
#include "features/workspace/presentation/widgets/ubicacion/fuente_de_ubicacion.h"

#include "core/log.h"
#include "core/media/resultado_compartido.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <cmath>

namespace tolvan {
namespace {

// Wording for the log, not for the screen. A kind not listed still shows its number, as in "error
// 7 de la fuente".
QString textoDeError(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QStringLiteral("acceso denegado");
        case QGeoPositionInfoSource::ClosedError:
            return QStringLiteral("el servicio de ubicación se cerró");
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QStringLiteral("tiempo agotado");
        case QGeoPositionInfoSource::UnknownSourceError:
            return QStringLiteral("error desconocido de la fuente");
        default:
            return QStringLiteral("error %1 de la fuente").arg(static_cast<int>(error));
    }
}

bool abrirConPanelDeControl(FuenteDeUbicacionDelSistema::Ajustes ajustes, QString& error) {
    // GNOME's settings: the privacy page of location services, or the applications page.
    const QString pagina = ajustes == FuenteDeUbicacionDelSistema::Ajustes::ubicacion ? QStringLiteral("location")
                                                                                      : QStringLiteral("applications");
    // True means only that the process was started. It is detached, so it keeps running if this
    // program ends.
    if (QProcess::startDetached(QStringLiteral("gnome-control-center"), {pagina})) return true;
    error = QStringLiteral("no se pudo iniciar gnome-control-center ") + pagina;
    return false;
}

}  // namespace

// These strings become part of object names, so changing one changes the key of its problem block.
QString nombreDeProblema(ProblemaDeUbicacion problema) {
    switch (problema) {
        case ProblemaDeUbicacion::permisoNegado:
            return QStringLiteral("permisoNegado");
        case ProblemaDeUbicacion::permisoNegadoParaSiempre:
            return QStringLiteral("permisoNegadoParaSiempre");
        case ProblemaDeUbicacion::gpsApagado:
            return QStringLiteral("gpsApagado");
        case ProblemaDeUbicacion::tiempoAgotado:
            return QStringLiteral("tiempoAgotado");
        case ProblemaDeUbicacion::error:
            break;
    }
    return QStringLiteral("error");
}

FuenteDeUbicacionDelSistema::FuenteDeUbicacionDelSistema(CrearFuente crear, int limiteMs)
    : crear_(std::move(crear)), limiteMs_(limiteMs) {
    // After this line crear_ can always be called. The member is tested, not the parameter, which
    // has already been moved from.
    if (!crear_) crear_ = [](QObject* padre) { return QGeoPositionInfoSource::createDefaultSource(padre); };
}

// Built on first use with the default factory and time limit, and alive until the program ends, so
// callers may keep the reference.
FuenteDeUbicacionDelSistema& FuenteDeUbicacionDelSistema::delSistema() {
    static FuenteDeUbicacionDelSistema fuente;
    return fuente;
}

// Returns a reference to the stored function, so assigning to it replaces the opener for every
// instance at once.
FuenteDeUbicacionDelSistema::AbrirAjustes& FuenteDeUbicacionDelSistema::abrirAjustes() {
    static AbrirAjustes abrir = abrirConPanelDeControl;
    return abrir;
}

// Takes an int because the header only forward-declares QGeoPositionInfoSource and so cannot name
// its nested enum.
ProblemaDeUbicacion FuenteDeUbicacionDelSistema::problemaDe(int errorDeFuente) {
    switch (static_cast<QGeoPositionInfoSource::Error>(errorDeFuente)) {
        case QGeoPositionInfoSource::AccessError:
            return ProblemaDeUbicacion::permisoNegado;
        case QGeoPositionInfoSource::ClosedError:
            return ProblemaDeUbicacion::gpsApagado;
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return ProblemaDeUbicacion::tiempoAgotado;
        default:
            return ProblemaDeUbicacion::error;
    }
}

ResultadoDeUbicacion FuenteDeUbicacionDelSistema::resultadoDe(const QGeoPositionInfo& posicion) {
    Ubicacion u;
    u.lat = posicion.coordinate().latitude();
    u.lng = posicion.coordinate().longitude();
    // A source may report no accuracy, or a useless one. A reading of 12.5 is kept; 0, a negative
    // number or NaN leaves the field unset, and the point itself is still accepted.
    if (posicion.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        const double precision = posicion.attribute(QGeoPositionInfo::HorizontalAccuracy);
        if (std::isfinite(precision) && precision > 0) u.accuracy = precision;
    }
    if (!u.valida()) return ResultadoDeUbicacion::con(ProblemaDeUbicacion::error);
    return ResultadoDeUbicacion::con(u);
}

QCoro::Task<ResultadoDeUbicacion> FuenteDeUbicacionDelSistema::obtener() {
    // Created without a parent, so this coroutine owns the source and has to dispose of it at the
    // end. The QPointer notices if it is destroyed during the wait.
    QPointer<QGeoPositionInfoSource> fuente = crear_(nullptr);
    // Without a positioning service the system's location is, for this program, off.
    if (!fuente) co_return ResultadoDeUbicacion::con(ProblemaDeUbicacion::gpsApagado);
    fuente->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    ResultadoCompartido<ResultadoDeUbicacion> resultado;
    // Each handler holds its own copy of `resultado` and relies on the copies sharing one outcome.
    // Using the source as context object ends the connections together with it.
    QObject::connect(
        fuente, &QGeoPositionInfoSource::positionUpdated, fuente,
        [resultado](const QGeoPositionInfo& posicion) mutable { resultado.completar(resultadoDe(posicion)); });
    QObject::connect(fuente, &QGeoPositionInfoSource::errorOccurred, fuente,
                     [resultado](QGeoPositionInfoSource::Error error) mutable {
                         // NoError is not an outcome; passing it on would end the request with a
                         // false problem.
                         if (error == QGeoPositionInfoSource::NoError) return;
                         const ProblemaDeUbicacion problema = problemaDe(error);
                         // Only the general `error` is logged, because the other problems already
                         // say what happened.
                         if (problema == ProblemaDeUbicacion::error)
                             logLine("ubicacion", QStringLiteral("no se pudo obtener: ") + textoDeError(error));
                         resultado.completar(ResultadoDeUbicacion::con(problema));
                     });
    // The source times out by itself; this is the backstop of a source that never answers.
    QTimer respaldo;
    respaldo.setSingleShot(true);
    QObject::connect(&respaldo, &QTimer::timeout, fuente, [resultado]() mutable {
        resultado.completar(ResultadoDeUbicacion::con(ProblemaDeUbicacion::tiempoAgotado));
    });
    // One second later than the source's own limit, so its time-out normally reports first: with
    // the default, 20 s for the source and 21 s here.
    respaldo.start(limiteMs_ + 1000);
    // Requested only after the handlers and the timer are in place, so that even an immediate
    // answer is caught.
    fuente->requestUpdate(limiteMs_);
    auto espera = resultado.esperar();
    ResultadoDeUbicacion r = co_await espera;
    respaldo.stop();
    // It may be the source's own signal that resumed this: it goes once that returns.
    if (fuente) fuente->deleteLater();
    co_return r;
}

// Completes without waiting, so the sheet moves on to its text for a point without an address
// right away.
QCoro::Task<std::optional<QString>> FuenteDeUbicacionDelSistema::direccionDe(Ubicacion) {
    logLine("ubicacion", "sin dirección: este sistema no tiene un buscador de direcciones");
    co_return std::nullopt;
}

QCoro::Task<void> FuenteDeUbicacionDelSistema::resolver(ProblemaDeUbicacion problema) {
    // Only a switched-off location leads to the location page; every other problem opens the
    // applications page.
    const Ajustes ajustes = problema == ProblemaDeUbicacion::gpsApagado ? Ajustes::ubicacion : Ajustes::aplicacion;
    QString error;
    bool abierto = false;
    // The opener can be replaced, so an exception from it is turned into a log line instead of
    // leaving the coroutine.
    try {
        abierto = abrirAjustes() && abrirAjustes()(ajustes, error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!abierto) logLine("ubicacion", QStringLiteral("no se pudieron abrir los ajustes: ") + error);
    // The only coroutine keyword in this function: without it the body would be an ordinary
    // function that returns no task.
    co_return;
}

}  // namespace tolvan
