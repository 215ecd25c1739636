/*
 * Runs a voice note from the button press to a file ready to send. startInlineRecording starts the
 * ticks and launches arrancar, which asks for permission and starts the recorder while the press
 * goes on; its outcome sits in a shared Inicio that later steps take from inicio_ and await before
 * they stop or cancel the recorder. A release leads to terminarParaEnviar or discardRecording, a
 * locked recording to a preview that is then taken or discarded. Coroutines that touch members
 * after an await check vida_ first, and generacion_ tells an old start from the current recording.
 */
#include "features/workspace/presentation/controllers/send/grabacion_de_nota.h"

#include "core/log.h"
#include "core/texto_de_error.h"
#include "features/multimedia/services/audio_service.h"

#include <exception>

namespace tolvan {
namespace {

const QString kSinPermiso = QStringLiteral(
    "Tolvan no tiene permiso para usar el micrófono. Activalo en los ajustes del sistema o del "
    "navegador y probá de nuevo.");
const QString kNoArranco =
    QStringLiteral("No se pudo empezar a grabar. Revisá que el micrófono no lo esté usando otra app y probá de nuevo.");

QString textoDeRuta(const std::optional<QString>& ruta) { return ruta ? *ruta : QStringLiteral("null"); }

}  // namespace

void GrabacionDeNota::Inicio::resolver(std::optional<QString> r) {
    // The first outcome wins; a second call must not resume the same coroutines again.
    if (listo) return;
    listo = true;
    ruta = std::move(r);
    // The waiters move to a local first, so the loop does not depend on this object while resumed
    // coroutines run and drop their references to it.
    auto pendientes = std::move(esperas);
    esperas.clear();
    for (auto h : pendientes) h.resume();
}

GrabacionDeNota::GrabacionDeNota(Clock& clock, AudioService& audio, ContextoDelControlador& contexto,
                                 Anfitrion& anfitrion)
    : clock_(clock), audio_(audio), contexto_(contexto), anfitrion_(anfitrion) {}

// Destroying vida_ expires the weak copies held by suspended coroutines, which is how they learn
// not to touch this object.
GrabacionDeNota::~GrabacionDeNota() = default;

void GrabacionDeNota::startInlineRecording() {
    grabando_ = true;
    bloqueada_ = false;
    segundos_ = 0;
    arrastreX_ = 0;
    arrastreY_ = 0;
    cancelada_ = false;
    rutaDeGrabacion_.reset();
    niveles_.clear();
    notificar();

    // The tick first: a start that fails at once aborts the recording, tick included.
    tic_ = clock_.repeating(1000, [this] {
        ++segundos_;
        notificar();
    });
    auto inicio = std::make_shared<Inicio>();
    // Set before arrancar runs, because the coroutine runs at once up to its first real suspension
    // and may settle the start before returning here.
    inicio_ = inicio;
    // The new number makes a start or a delayed cancel left from an earlier recording stale.
    auto tarea = arrancar(inicio, ++generacion_);
    Q_UNUSED(tarea);
}

QCoro::Task<void> GrabacionDeNota::arrancar(std::shared_ptr<Inicio> inicio, uint64_t generacion) {
    std::weak_ptr<int> vida = vida_;
    try {
        auto permiso = audio_.hasPermission();
        const bool concedido = co_await std::move(permiso);
        if (!vida.lock()) {
            inicio->resolver(std::nullopt);
            co_return;
        }
        if (!concedido) {
            // The state is reset before the start is resolved, since resolving resumes the waiters
            // on the spot and they read that state.
            if (generacion == generacion_) _abortarGrabacion(kSinPermiso);
            inicio->resolver(std::nullopt);
            co_return;
        }
        // The button may have been released while the permission question was open; then the
        // recorder is not started at all. A locked recording passes, as locking leaves grabando_
        // true.
        if (!grabando_ || generacion != generacion_) {
            inicio->resolver(std::nullopt);
            co_return;
        }
        auto start = audio_.start();
        const QString ruta = co_await std::move(start);
        if (!vida.lock()) {
            // The owner is gone, but waiters still hold the shared start and would stay suspended
            // without an outcome.
            inicio->resolver(ruta);
            co_return;
        }
        if (generacion == generacion_) {
            rutaDeGrabacion_ = ruta;
            subNiveles_ = audio_.amplitudeStream([this](double nivel) {
                // Keeps the latest 48 levels: the 49th pushes out the oldest.
                niveles_.push_back(nivel);
                while (niveles_.size() > static_cast<size_t>(kMaxNiveles)) niveles_.pop_front();
                notificar();
            });
        }
        inicio->resolver(ruta);
    } catch (...) {
        const QString error = textoDeError(std::current_exception());
        if (vida.lock()) {
            logLine("audio", QStringLiteral("no se pudo empezar a grabar: ") + error);
            if (generacion == generacion_) _abortarGrabacion(kNoArranco);
        }
        inicio->resolver(std::nullopt);
    }
}

void GrabacionDeNota::_abortarGrabacion(const QString& texto) {
    // A start that fails after the release finds both flags down, so no toast appears for a
    // recording the user has already ended.
    if (!grabando_ && !bloqueada_) return;
    tic_.cancel();
    subNiveles_.cancel();
    niveles_.clear();
    grabando_ = false;
    bloqueada_ = false;
    cancelada_ = false;
    segundos_ = 0;
    arrastreX_ = 0;
    arrastreY_ = 0;
    rutaDeGrabacion_.reset();
    notificar();
    anfitrion_.alFallarGrabacion(texto);
}

void GrabacionDeNota::updateInlineRecordingDrag(double dx) {
    arrastreX_ = dx;
    // The threshold is strict and checked on each move: -81 cancels, -80 does not, and dragging
    // back from -81 to -50 withdraws the cancel.
    cancelada_ = dx < -kArrastreMinimo;
    notificar();
}

void GrabacionDeNota::updateInlineRecordingDragY(double dy) {
    arrastreY_ = dy;
    // Going past -80 locks once, and later moves cannot unlock. grabando_ stays true, so a locked
    // recording still counts as recording.
    if (!bloqueada_ && dy < -kArrastreMinimo) {
        bloqueada_ = true;
        arrastreX_ = 0;
        arrastreY_ = 0;
    }
    notificar();
}

ResultadoDeSoltar GrabacionDeNota::stopInlineRecording() {
    tic_.cancel();
    // A release after an aborted start, or a second release, gives no seconds and no cancel.
    if (!grabando_) return {};
    const int segundos = segundos_;
    // Read before the reset below, which would lose the user's choice.
    const bool cancelada = cancelada_;
    grabando_ = false;
    arrastreX_ = 0;
    arrastreY_ = 0;
    cancelada_ = false;
    subNiveles_.cancel();
    niveles_.clear();
    notificar();
    // inicio_ is left in place here, so that discardRecording can wait for a start still pending.
    if (cancelada) return ResultadoDeSoltar{std::nullopt, true};
    // Seconds are counted in ticks, so a release before the first tick has 0 and is dropped.
    if (segundos < 1) {
        // Nothing is sent: the microphone must not keep recording, even when its start
        // is still on its way.
        rutaDeGrabacion_.reset();
        auto inicio = std::exchange(inicio_, nullptr);
        // Carries the current generation: if the user presses again before the start settles, the
        // number has moved on and the new recording is not cancelled.
        auto tarea = cancelarTrasInicio(std::move(inicio), generacion_);
        Q_UNUSED(tarea);
        return ResultadoDeSoltar{std::nullopt, false};
    }
    return ResultadoDeSoltar{segundos, false};
}

ResultadoDeSoltar GrabacionDeNota::cancelInlineRecording() {
    cancelada_ = true;
    notificar();
    return stopInlineRecording();
}

QCoro::Task<void> GrabacionDeNota::cancelarTrasInicio(std::shared_ptr<Inicio> inicio, uint64_t generacion) {
    std::weak_ptr<int> vida = vida_;
    if (inicio) {
        EsperaDeInicio espera{std::move(inicio)};  // named: see esperarInicio()
        co_await espera;
    }
    // A newer recording owns the recorder now: leave it alone.
    if (!vida.lock() || generacion != generacion_) co_return;
    try {
        auto cancelar = audio_.cancel();
        co_await std::move(cancelar);
    } catch (...) {}
}

QCoro::Task<void> GrabacionDeNota::esperarInicio() {
    // Taking the start out of the member means one caller waits for it; a later caller finds null
    // and returns at once.
    auto inicio = std::exchange(inicio_, nullptr);
    if (!inicio) co_return;
    // The awaiter is a named local: g++ 12 destroys an aggregate temporary written inside a
    // co_await expression twice, which would release the shared start twice.
    EsperaDeInicio espera{std::move(inicio)};
    const auto ruta = co_await espera;
    logLine("VOZ", QStringLiteral("startFuture resuelto: ") + textoDeRuta(ruta));
}

QCoro::Task<std::optional<NotaGrabada>> GrabacionDeNota::terminarParaEnviar(int segundos) {
    std::weak_ptr<int> vida = vida_;
    // The start must have settled before stop() is called, because a short recording can be
    // released while the recorder is still starting.
    auto espera = esperarInicio();
    co_await std::move(espera);
    if (!vida.lock()) co_return std::nullopt;
    std::optional<QString> ruta;
    try {
        auto stop = audio_.stop();
        std::optional<QString> detenida = co_await std::move(stop);
        ruta = detenida;
        logLine("VOZ", QStringLiteral("stop() devolvió: ") + textoDeRuta(ruta));
    } catch (...) {
        // A failed stop does not end the send: the path noted at the start is tried below.
        logLine("VOZ", QStringLiteral("stop() FALLÓ: ") + textoDeError(std::current_exception()));
    }
    if (!vida.lock()) co_return std::nullopt;
    // Falls back to the path arrancar stored. An aborted start has cleared it, which leaves
    // nothing to send.
    if (!ruta) ruta = rutaDeGrabacion_;
    rutaDeGrabacion_.reset();
    if (!ruta) {
        logLine("VOZ", "path NULL → no se envía");
        co_return std::nullopt;
    }
    const int64_t tamanio = audio_.tamanioGrabacion(*ruta);
    logLine("VOZ", QStringLiteral("archivo path=") + *ruta + QStringLiteral(" length=") + QString::number(tamanio) +
                       QStringLiteral(" bytes"));
    // The limit is inclusive: 256 bytes are sent, 255 are not.
    if (tamanio >= kTamanioMinimo) co_return NotaGrabada{*ruta, segundos};
    logLine("VOZ", "archivo vacío/inexistente → no se envía");
    co_return std::nullopt;
}

QCoro::Task<void> GrabacionDeNota::discardRecording() {
    std::weak_ptr<int> vida = vida_;
    rutaDeGrabacion_.reset();
    subNiveles_.cancel();
    niveles_.clear();
    // A start still pending would otherwise leave the microphone recording.
    auto inicio = std::exchange(inicio_, nullptr);
    if (inicio) {
        EsperaDeInicio espera{std::move(inicio)};  // named: see esperarInicio()
        co_await espera;
    }
    if (!vida.lock()) co_return;
    try {
        auto cancelar = audio_.cancel();
        co_await std::move(cancelar);
    } catch (...) {}
}

QCoro::Task<void> GrabacionDeNota::stopLockedToPreview() {
    std::weak_ptr<int> vida = vida_;
    tic_.cancel();
    subNiveles_.cancel();
    // Copied before the first suspension, so the preview gets the length at the moment of the
    // stop.
    const int segundos = segundos_;
    if (auto inicio = std::exchange(inicio_, nullptr)) {
        EsperaDeInicio espera{std::move(inicio)};  // named: see esperarInicio()
        co_await espera;
    }
    if (!vida.lock()) co_return;
    std::optional<QString> ruta;
    try {
        auto stop = audio_.stop();
        std::optional<QString> detenida = co_await std::move(stop);
        ruta = detenida;
    } catch (...) {}
    if (!vida.lock()) co_return;
    if (!ruta) ruta = rutaDeGrabacion_;
    // Lowered after the recorder has stopped: until then a failing start still passes the guard in
    // _abortarGrabacion and reaches the user.
    grabando_ = false;
    bloqueada_ = false;
    // The path is tested first, as the size lookup dereferences it.
    if (!ruta || audio_.tamanioGrabacion(*ruta) < kTamanioMinimo) {
        rutaDeVistaPrevia_.reset();
        rutaDeGrabacion_.reset();
        niveles_.clear();
    } else {
        // The levels stay in niveles_ while the preview is open; tomarPreview and discardPreview
        // clear them.
        enVistaPrevia_ = true;
        rutaDeVistaPrevia_ = ruta;
        segundosDeVistaPrevia_ = segundos;
    }
    notificar();
}

QCoro::Task<void> GrabacionDeNota::cancelLockedRecording() {
    std::weak_ptr<int> vida = vida_;
    tic_.cancel();
    grabando_ = false;
    bloqueada_ = false;
    enVistaPrevia_ = false;
    arrastreX_ = 0;
    arrastreY_ = 0;
    cancelada_ = false;
    rutaDeVistaPrevia_.reset();
    niveles_.clear();
    // The screen is told before the recorder is cancelled, so the recording disappears without
    // waiting for the audio service.
    notificar();
    auto descarte = discardRecording();
    co_await std::move(descarte);
}

QCoro::Task<void> GrabacionDeNota::playPreview() {
    if (!rutaDeVistaPrevia_) co_return;
    try {
        auto play = audio_.playUrl(*rutaDeVistaPrevia_, rutaDeVistaPrevia_, std::nullopt);
        co_await std::move(play);
    } catch (...) {}
}

std::optional<NotaGrabada> GrabacionDeNota::tomarPreview() {
    // The exchange empties the member, so a second tap on send gets nullopt instead of the same
    // file again.
    const auto ruta = std::exchange(rutaDeVistaPrevia_, std::nullopt);
    const int segundos = segundosDeVistaPrevia_;
    enVistaPrevia_ = false;
    niveles_.clear();
    notificar();
    if (!ruta) return std::nullopt;
    return NotaGrabada{*ruta, segundos};
}

QCoro::Task<void> GrabacionDeNota::discardPreview() {
    enVistaPrevia_ = false;
    niveles_.clear();
    // The path is kept in the coroutine's own frame because the member is emptied before the
    // deletion is awaited. Nothing of this object is touched after that await, so no check of
    // vida_ is needed.
    const auto ruta = std::exchange(rutaDeVistaPrevia_, std::nullopt);
    rutaDeGrabacion_.reset();
    notificar();
    if (!ruta) co_return;
    try {
        auto borrar = audio_.borrarGrabacion(*ruta);
        co_await std::move(borrar);
    } catch (...) {}
}

}  // namespace tolvan
