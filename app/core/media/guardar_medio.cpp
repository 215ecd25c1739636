/*
 * Saves a media file to disk and reports progress and outcome through toasts and one observable
 * state per address. guardarMedio marks the address as downloading and hands the saver a Bajador;
 * guardarEnDispositivo picks the destination, opens the file and then runs the Bajador, which
 * streams the body through bajarMedioA. Failures travel up as FalloDeDescarga, whose text is shown
 * to the user, while guardarMedio restores the earlier state and offers a retry. The network
 * manager, dialog, folder, opener and saver can be replaced through static references, and
 * restablecer puts the defaults back.
 */
#include "core/media/guardar_medio.h"

#include "core/log.h"
#include "core/media/nombres_de_archivo.h"
#include "core/media/tipos_de_archivo.h"
#include "core/net/api_config.h"
#include "core/net/input_limits.h"
#include "core/texto_de_tamano.h"
#include "core/ui/toast/toaster.h"

#include <QDesktopServices>
#include <QDir>
#include "core/ui/dialogos/dialogo_de_archivos.h"

#include <QApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <map>
#include <memory>

namespace tolvan {
namespace {

// Keyed by the resolved address, so two spellings that resolve alike share one state; an address
// that does not resolve is its own key.
QString claveDeDescarga(const QString& url) { return ApiConfig::mediaUrl(url).value_or(url); }

QNetworkAccessManager& redDeGuardado() {
    // A manager set through GuardarMedio::red() wins on every call; the own one is made at the
    // first use without it and then kept.
    if (GuardarMedio::red()) return *GuardarMedio::red();
    static QNetworkAccessManager* propia = new QNetworkAccessManager();
    return *propia;
}

std::optional<QString> descargasPorDefecto() {
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (carpeta.isEmpty()) return std::nullopt;
    return carpeta;
}

void mostrar(QWidget* contexto, const QString& texto, OpcionesDeToast opciones) {
    // Without a toaster for this context the message is dropped silently.
    if (auto toaster = Toaster::maybeOf(contexto)) toaster->mostrar(texto, std::move(opciones));
}

void avisarGuardado(QWidget* contexto, const Guardado& guardado, const QString& nombre) {
    OpcionesDeToast opciones;
    if (guardado.lugar != LugarDeGuardado::carpeta) {
        opciones.descripcion = nombre;
        mostrar(
            contexto,
            guardado.lugar == LugarDeGuardado::galeria ? QStringLiteral("Guardado") : QStringLiteral("Descarga lista"),
            std::move(opciones));
        return;
    }
    // The inner QFileInfo gives the folder's path and the outer one its last part:
    // /home/u/Descargas/a.pdf gives "Descargas". A file directly under the root gives an empty
    // name, hence the plain "Guardado" below.
    const QString carpeta = guardado.ruta ? QFileInfo(QFileInfo(*guardado.ruta).absolutePath()).fileName() : QString();
    opciones.descripcion = guardado.ruta ? QFileInfo(*guardado.ruta).fileName() : nombre;
    // A program or script is only saved: the toast offers no way to run it.
    if (guardado.ruta && !esEjecutableOGuion(*guardado.ruta)) {
        const QString ruta = *guardado.ruta;
        // The toast can outlive the widget; QPointer turns null then, so a late press on the
        // action does not carry a dangling pointer.
        QPointer<QWidget> vivo(contexto);
        opciones.accion = QStringLiteral("Abrir");
        opciones.onAccion = [vivo, ruta] { abrirGuardado(vivo, ruta); };
    }
    mostrar(contexto, carpeta.isEmpty() ? QStringLiteral("Guardado") : QStringLiteral("Guardado en ") + carpeta,
            std::move(opciones));
}

}  // namespace

FalloDeDescarga::FalloDeDescarga(const QString& motivo)
    : std::runtime_error("FalloDeDescarga: " + motivo.toStdString()), motivo_(motivo) {}

ValorObservable<EstadoDeDescarga>& Descargas::de(const QString& url) {
    static std::map<QString, std::unique_ptr<ValorObservable<EstadoDeDescarga>>> porArchivo;
    // Entries are not erased and each value sits behind its own pointer, so the returned reference
    // stays valid while other addresses are added. guardarMedio relies on this by holding it
    // across its awaits.
    auto& valor = porArchivo[claveDeDescarga(url)];
    if (!valor) valor = std::make_unique<ValorObservable<EstadoDeDescarga>>();
    return *valor;
}

std::optional<QString> Descargas::rutaDe(const QString& url) { return de(url).valor().ruta; }

QNetworkAccessManager*& GuardarMedio::red() {
    static QNetworkAccessManager* red = nullptr;
    return red;
}

int64_t& GuardarMedio::inactividadMs() {
    static int64_t ms = 30000;
    return ms;
}

std::function<QCoro::Task<std::optional<Guardado>>(QString, Bajador)>& GuardarMedio::guardar() {
    static std::function<QCoro::Task<std::optional<Guardado>>(QString, Bajador)> f = &guardarEnDispositivo;
    return f;
}

std::function<bool(const QUrl&)>& GuardarMedio::abrirConElSistema() {
    static std::function<bool(const QUrl&)> f = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return f;
}

std::function<QCoro::Task<std::optional<QString>>(QString)>& GuardarMedio::dialogoGuardarComo() {
    static std::function<QCoro::Task<std::optional<QString>>(QString)> f = &GuardarMedio::dialogoDelSistema;
    return f;
}

std::function<std::optional<QString>()>& GuardarMedio::carpetaDeDescargas() {
    static std::function<std::optional<QString>()> f = &descargasPorDefecto;
    return f;
}

QCoro::Task<std::optional<QString>> GuardarMedio::dialogoDelSistema(QString nombre) {
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto pedido = pedirArchivoParaGuardar(QApplication::activeWindow(), QStringLiteral("Guardar como"),
                                          QDir(carpeta).filePath(nombreSeguro(nombre)));
    co_return co_await pedido;
}

// The values here repeat the initial ones of the statics above; change both together, or a reset
// gives a different default from a fresh start.
void GuardarMedio::restablecer() {
    red() = nullptr;
    inactividadMs() = 30000;
    guardar() = &guardarEnDispositivo;
    abrirConElSistema() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    dialogoGuardarComo() = &GuardarMedio::dialogoDelSistema;
    carpetaDeDescargas() = &descargasPorDefecto;
}

QString motivoDeEstado(int estado) {
    if (estado == 401 || estado == 403) return QStringLiteral("No tenés acceso a este archivo");
    if (estado == 404 || estado == 410) return QStringLiteral("El archivo ya no está en el servidor");
    return QStringLiteral("El servidor respondió con un error (") + QString::number(estado) + u')';
}

QString motivoDeBajada(FalloDeBajada fallo) {
    switch (fallo) {
        case FalloDeBajada::tiempoAgotado:
            return QStringLiteral("El servidor dejó de responder");
        case FalloDeBajada::incompleta:
            return QStringLiteral("Descarga incompleta");
        case FalloDeBajada::demasiadoGrande:
            return motivoDeDemasiadoGrande(kMaxBytesDeArchivo);
        case FalloDeBajada::destino:
            return QStringLiteral("No se pudo escribir en esa carpeta");
        // Causes without a case of their own also end up as a connection problem.
        default:
            return QStringLiteral("No hay conexión con el servidor");
    }
}

QString motivoDeDemasiadoGrande(int64_t limite) {
    return QStringLiteral("Supera el máximo de ") + textoDeTamano(limite);
}

QCoro::Task<void> bajarMedioA(QString url, DestinoDeBajada destino, std::function<void(double)> alAvanzar) {
    const QString direccion = ApiConfig::mediaUrl(url).value_or(url);
    const QUrl origen(direccion, QUrl::StrictMode);
    // An address that did not resolve is used as it came, and a relative one can still be a valid
    // QUrl, so the missing scheme is tested as well.
    if (!origen.isValid() || origen.scheme().isEmpty()) {
        throw FalloDeDescarga(QStringLiteral("La dirección del archivo no es válida"));
    }
    int ultimo = -1;
    OpcionesDeBajada opciones;
    opciones.inactividadMs = GuardarMedio::inactividadMs();
    opciones.maximoDeBytes = kMaxBytesDeArchivo;
    opciones.alRecibir = std::move(destino);
    // ultimo is captured by reference and lives in this coroutine's frame, which lasts while the
    // download is awaited. A percentage is passed on when it differs from the last one, so a run
    // of parts at 37 gives a single 0.37; a negative one is dropped.
    opciones.alAvanzar = [&ultimo, alAvanzar](int64_t recibido, int64_t esperado) {
        const int pct = porcentajeDe(recibido, esperado);
        if (!alAvanzar || pct < 0 || pct == ultimo) return;
        ultimo = pct;
        alAvanzar(pct / 100.0);
    };
    auto bajada = bajarPorPartes(redDeGuardado(), origen, ApiConfig::mediaHeadersFor(origen), std::move(opciones));
    const ResultadoDeBajada resultado = co_await std::move(bajada);
    // Status 0 goes on to the next check, where the reason comes from fallo instead of an HTTP
    // code. Other codes than 200 fail here, even 204 and 206.
    if (resultado.estado != 0 && resultado.estado != 200) {
        logLine("guardar", direccion + QStringLiteral(" → HTTP ") + QString::number(resultado.estado));
        throw FalloDeDescarga(motivoDeEstado(resultado.estado));
    }
    if (!resultado.completa()) {
        logLine("guardar", direccion + QStringLiteral(": ") + resultado.error);
        throw FalloDeDescarga(motivoDeBajada(resultado.fallo));
    }
}

QCoro::Task<QByteArray> bajarBytesDeMedia(QString url, std::function<void(double)> alAvanzar) {
    // Shared between the sink, which is moved into the download, and this coroutine, which takes
    // the bytes out after the await.
    auto bytes = std::make_shared<QByteArray>();
    DestinoDeBajada enMemoria = [bytes](const QByteArray& parte) {
        bytes->append(parte);
        return true;
    };
    auto bajada = bajarMedioA(std::move(url), std::move(enMemoria), std::move(alAvanzar));
    co_await std::move(bajada);
    QByteArray cuerpo = std::move(*bytes);
    co_return cuerpo;
}

QCoro::Task<std::optional<Guardado>> guardarEnDispositivo(QString nombre, Bajador bajar) {
    std::optional<QString> ruta;
    // Two outcomes must stay apart: an empty answer means the user cancelled and nothing is saved,
    // while an exception means the dialog could not be used and the downloads folder takes its
    // place.
    try {
        auto dialogo = GuardarMedio::dialogoGuardarComo()(nombre);
        ruta = co_await dialogo;
        if (!ruta) co_return std::nullopt;
    } catch (const std::exception& e) {
        logLine("guardar", std::string("sin diálogo de guardar (") + e.what() + "): va a Descargas");
        const auto carpeta = GuardarMedio::carpetaDeDescargas()();
        if (!carpeta) throw FalloDeDescarga(QStringLiteral("No se pudo abrir el diálogo para elegir dónde guardarlo"));
        ruta = rutaLibre(*carpeta, nombre);
    }
    // The body goes into a file beside the chosen one that takes its name only once the
    // whole body arrived: a failed or cut download leaves nothing behind.
    QDir().mkpath(QFileInfo(*ruta).absolutePath());
    auto archivo = std::make_shared<QSaveFile>(*ruta);
    // Returns the exception instead of throwing it, so that each caller's throw is visible. It
    // captures locals by reference and must not leave this function.
    const auto noSeEscribio = [&ruta, &archivo] {
        logLine("guardar",
                QStringLiteral("no se pudo escribir ") + *ruta + QStringLiteral(": ") + archivo->errorString());
        archivo->cancelWriting();
        return FalloDeDescarga(QStringLiteral("No se pudo escribir en esa carpeta"));
    };
    if (!archivo->open(QIODevice::WriteOnly)) throw noSeEscribio();
    // write answers -1 on error, so a failed write and a short one both give false. The lambda
    // holds its own share of the file.
    DestinoDeBajada alArchivo = [archivo](const QByteArray& parte) { return archivo->write(parte) == parte.size(); };
    try {
        auto tarea = bajar(std::move(alArchivo));
        co_await std::move(tarea);
    } catch (...) {
        // Drops the temporary file and leaves a file already at that path as it was. The bare
        // throw keeps the exception's type, which guardarMedio needs to find the reason.
        archivo->cancelWriting();
        throw;
    }
    // Buffered data is flushed and the file renamed here, so a full disk may show up only at this
    // step.
    if (!archivo->commit()) throw noSeEscribio();
    co_return Guardado{LugarDeGuardado::carpeta, ruta};
}

QCoro::Task<std::optional<Guardado>> guardarMedio(QWidget* contexto, QString nombre, QString url, bool avisarInicio) {
    QPointer<QWidget> vista(contexto);
    auto& estado = Descargas::de(url);
    const EstadoDeDescarga previo = estado.valor();
    // A second request for an address that is already downloading ends here without a toast. No
    // await stands between this test and the change of state, so two calls on one thread cannot
    // both pass.
    if (previo.fase == FaseDeDescarga::bajando) co_return std::nullopt;
    estado.fijar(EstadoDeDescarga{FaseDeDescarga::bajando, std::nullopt, std::nullopt});
    // Shared because std::function copies the lambda: the flag set in a copy must be seen here
    // after the await.
    auto avisado = std::make_shared<bool>(false);
    // Not a coroutine itself: it hands on the task of bajarMedioA, which takes its arguments by
    // value, so the lambda's captures are not needed once it returns. The starting toast appears
    // when the saver calls it, which in guardarEnDispositivo is after a place was chosen and the
    // file opened.
    Bajador bajar = [vista, nombre, url, avisarInicio, avisado, &estado](DestinoDeBajada destino) -> QCoro::Task<void> {
        if (avisarInicio) {
            OpcionesDeToast opciones;
            opciones.descripcion = nombre;
            opciones.duracion = 120000;
            mostrar(vista, QStringLiteral("Descargando…"), std::move(opciones));
            *avisado = true;
        }
        auto alAvanzar = [&estado](double f) {
            estado.fijar(EstadoDeDescarga{FaseDeDescarga::bajando, f, std::nullopt});
        };
        return bajarMedioA(url, std::move(destino), alAvanzar);
    };
    try {
        auto tarea = GuardarMedio::guardar()(nombre, bajar);
        std::optional<Guardado> resultado = co_await std::move(tarea);
        if (!resultado) {
            // Cancelling returns to the earlier state, so a file saved before keeps its finished
            // phase and its path.
            estado.fijar(previo);
            if (*avisado) Toaster::ocultar();
            co_return std::nullopt;
        }
        estado.fijar(EstadoDeDescarga{FaseDeDescarga::lista, std::nullopt, resultado->ruta});
        if (vista) avisarGuardado(vista, *resultado, nombre);
        co_return resultado;
    } catch (const std::exception& e) {
        // Restored before the retry is offered; if the state stayed at bajando, the retry would be
        // refused by the test at the top.
        estado.fijar(previo);
        QString motivo = QStringLiteral("No se pudo guardar el archivo");
        // Only FalloDeDescarga carries text meant for the user; other exceptions go to the log and
        // the toast shows the general reason.
        if (const auto* fallo = dynamic_cast<const FalloDeDescarga*>(&e)) {
            motivo = fallo->motivo();
        } else {
            logLine("guardar", url.toStdString() + ": " + e.what());
        }
        if (vista) {
            OpcionesDeToast opciones;
            opciones.descripcion = motivo;
            opciones.error = true;
            opciones.duracion = 7000;
            opciones.accion = QStringLiteral("Reintentar");
            opciones.onAccion = [vista, nombre, url, avisarInicio] {
                // The returned task is dropped on purpose: a QCoro task starts at the call and
                // runs on without its handle. The retry does nothing if the widget is gone.
                if (vista) guardarMedio(vista, nombre, url, avisarInicio);
            };
            mostrar(vista, QStringLiteral("No se pudo descargar"), std::move(opciones));
        }
    }
    co_return std::nullopt;
}

void abrirGuardado(QWidget* contexto, const QString& ruta) {
    bool abierto = false;
    try {
        // The type is tested again here, so a direct caller cannot launch a program either; the &&
        // skips the opener in that case. A refusal, a false answer and a standard exception all
        // lead to the toast with the file's path.
        abierto = !esEjecutableOGuion(ruta) && GuardarMedio::abrirConElSistema()(QUrl::fromLocalFile(ruta));
    } catch (const std::exception& e) {
        logLine("guardar",
                QStringLiteral("no se pudo abrir ") + ruta + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    if (abierto) return;
    OpcionesDeToast opciones;
    opciones.descripcion = QStringLiteral("Está en ") + ruta;
    opciones.error = true;
    opciones.duracion = 5000;
    mostrar(contexto, QStringLiteral("No hay una app para abrir esto"), std::move(opciones));
}

}  // namespace tolvan
