/*
 * Plays one voice note at a time and reports its progress from one of two sources: a repeating
 * one-second timer that counts segundos_, or the audio service's position and state streams.
 * Starting, stopping and closing advance generacion_, which the coroutine awaiting the player
 * compares before it acts. Pausing, or seeking a note that is not playing, stores a fraction that
 * the next start of that note takes up. When the player reports completion, the chain picks the
 * next note before playback is stopped, and its callback leads back into playChatAudio.
 */
#include "features/workspace/presentation/controllers/send/reproduccion_de_notas.h"

#include "core/log.h"
#include "features/multimedia/services/audio_service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tolvan {
namespace {

std::optional<QString> textoDelMapaDeNota(const Json* m, const char* key) {
    if (!m || !m->is_object()) return std::nullopt;
    const auto it = m->find(key);
    if (it == m->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// NaN needs its own branch: its comparisons are false, so clamp would hand it back unchanged.
double acotar(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

// Runs a player call whose failure does not matter.
QCoro::Task<void> sinErrores(QCoro::Task<void> tarea) {
    try {
        co_await std::move(tarea);
    } catch (const std::exception& e) {
        logLine("audio", QStringLiteral("falló una orden del reproductor: ") + QString::fromUtf8(e.what()));
    } catch (...) {}
}

}  // namespace

ReproduccionDeNotas::ReproduccionDeNotas(Clock& clock, AudioService& audio, SonidoDeTransicion* sonido,
                                         VelocidadDeAudio* velocidad, ContextoDelControlador& contexto,
                                         Anfitrion& anfitrion)
    : clock_(clock),
      audio_(audio),
      velocidad_(velocidad),
      contexto_(contexto),
      anfitrion_(anfitrion),
      cadena_(sonido) {
    if (velocidad_) subVelocidad_ = velocidad_->escuchar([this](double) { aplicarVelocidad(); });
}

ReproduccionDeNotas::~ReproduccionDeNotas() { cerrar(); }

void ReproduccionDeNotas::cancelarSeguimiento() {
    relojSimulado_.cancel();
    subPosicion_.cancel();
    subEstado_.cancel();
}

std::optional<int> ReproduccionDeNotas::posicionActual(std::optional<int> guardada, const QString& id) const {
    if (!guardada || id.isEmpty()) return guardada;
    const std::optional<int> ahora = anfitrion_.posicionDeMensaje(id);
    return ahora ? ahora : guardada;
}

QString ReproduccionDeNotas::idEn(int index) const {
    const std::optional<Json> mensaje = anfitrion_.mensajeActivo(index);
    return textoDelMapaDeNota(mensaje ? &*mensaje : nullptr, "id").value_or(QString());
}

// A note paused in another chat stays remembered but gives none here, since its index means
// nothing in this chat's list.
std::optional<int> ReproduccionDeNotas::audioEnPausaIndex() const {
    if (notaEnPausa_ && chatDeNotaEnPausa_ == chatActivo()) return posicionActual(notaEnPausa_, idEnPausa_);
    return std::nullopt;
}

void ReproduccionDeNotas::playChatAudio(int index, int seconds) {
    if (descartado()) return;
    // The earlier note's timer and streams go first, so that their reports cannot land on the
    // counters of the new one.
    cancelarSeguimiento();
    const uint64_t generacion = ++generacion_;

    const std::optional<Json> copia = anfitrion_.mensajeActivo(index);
    const Json* nota = copia ? &*copia : nullptr;
    std::optional<QString> direccion;
    if (const auto media = textoDelMapaDeNota(nota, "mediaUrl"); media && !media->isEmpty())
        direccion = anfitrion_.direccionDeMedio(*media);
    if (direccion && direccion->isEmpty()) direccion.reset();
    const std::optional<QString> localPath = textoDelMapaDeNota(nota, "localPath");
    QString id = textoDelMapaDeNota(nota, "id").value_or(QString());

    cadena_.empezo(chatActivo(), nota);

    double desde = 0;
    // A resumed note starts at its stored fraction: 20 s paused at 0.25 gives segundos_ 5 and a
    // pending jump of 0.25. That uses the pause up; starting a different note leaves it stored.
    if (audioEnPausaIndex() == index) {
        desde = fraccionEnPausa_;
        notaEnPausa_.reset();
        idEnPausa_.clear();
    }
    playing_ = index;
    idSonando_ = std::move(id);
    duracionDeNota_ = seconds;
    segundos_ = static_cast<int>(std::floor(seconds * desde));
    progreso_ = desde;
    saltoPendiente_ = desde > 0 ? std::optional<double>(desde) : std::nullopt;
    enReproductor_ = direccion.has_value() && anfitrion_.conReproductor();
    loading_ = enReproductor_ ? std::optional<int>(index) : std::nullopt;
    notificar();

    if (!enReproductor_) {
        // A 3 s note started from 0 shows 1, 2 and 3 on its first three ticks and stops on the
        // fourth.
        relojSimulado_ = clock_.repeating(1000, [this] {
            if (segundos_ < duracionDeNota_) {
                ++segundos_;
                avisarAudio();
                return;
            }
            stopChatAudio();
        });
        return;
    }
    // Must come after playing_ and enReproductor_ are set, because aplicarVelocidad returns early
    // without them.
    aplicarVelocidad();
    subPosicion_ = audio_.smoothPositionStream([this](int64_t ms) { alAvanzar(ms); });
    subEstado_ = audio_.playerStateStream([this](EstadoDelReproductor e) { alCambiarEstado(e); });
    // A QCoro task starts at once and goes on after its handle is dropped, so the streams are
    // subscribed before it.
    auto tarea = reproducir(generacion, *direccion, localPath, desde);
    Q_UNUSED(tarea);
}

QCoro::Task<void> ReproduccionDeNotas::reproducir(uint64_t generacion, QString url, std::optional<QString> localPath,
                                                  std::optional<double> desde) {
    // The coroutine may resume after this object is destroyed. The weak token tells, and it has to
    // be tested before any member is read.
    std::weak_ptr<int> vida = vida_;
    bool enLaApp = false;
    try {
        auto play = audio_.playUrl(url, localPath, desde);
        enLaApp = co_await std::move(play);
    } catch (const std::exception& e) {
        logLine("audio", QStringLiteral("no se pudo reproducir la nota: ") + QString::fromUtf8(e.what()));
    } catch (...) {}
    // Only the start still current may stop playback: a late failure of an earlier note
    // must not stop the one the user started since.
    if (!vida.lock() || generacion != generacion_ || descartado()) co_return;
    // Reached both when playUrl gave false and when it threw, since either leaves enLaApp false.
    if (!enLaApp) stopChatAudio();
}

void ReproduccionDeNotas::aplicarVelocidad() {
    if (!velocidad_ || !playing_ || !enReproductor_) return;
    audio_.setSpeed(velocidad_->valor());
}

void ReproduccionDeNotas::alAvanzar(int64_t posicionMs) {
    const auto total = audio_.duration();
    // Without a known length there is no fraction to work out, so the position is dropped.
    if (!total || *total < 1) return;
    const double f = acotar(static_cast<double>(posicionMs) / static_cast<double>(*total));
    if (saltoPendiente_) {
        // While a jump is pending, positions far from its target still belong to the old place:
        // with 0.80 pending, 0.30 is ignored and 0.78 ends the wait.
        if (std::abs(f - *saltoPendiente_) > 0.05) return;
        saltoPendiente_.reset();
        progreso_ = f;
    }
    // Small steps back do not move the progress, larger ones do: at 0.50, a reading of 0.45 leaves
    // it there and 0.35 replaces it. segundos_ follows either way.
    if (f >= progreso_ || f < progreso_ - 0.1) progreso_ = f;
    segundos_ = static_cast<int>(posicionMs / 1000);
    avisarAudio();
}

void ReproduccionDeNotas::alCambiarEstado(EstadoDelReproductor estado) {
    const bool cargando = estado == EstadoDelReproductor::cargando || estado == EstadoDelReproductor::almacenando;
    const std::optional<int> loading = cargando ? playing_ : std::nullopt;
    if (loading != loading_) {
        loading_ = loading;
        notificar();
    }
    if (estado != EstadoDelReproductor::completado) return;
    const Json lista = anfitrion_.mensajesActivos();
    // The chain is asked before stopChatAudio, which cuts it; the step is held here and followed
    // once the finished note is cleared.
    auto paso = cadena_.alTerminarSola(chatActivo(), lista);
    stopChatAudio();
    if (paso && !chatCerrado()) seguirCadena(std::move(*paso));
}

void ReproduccionDeNotas::seguirCadena(PasoDeCadena paso) {
    auto mensajes = [this]() -> Json { return anfitrion_.mensajesActivos(); };
    auto tocar = [this](int index, const PasoDeCadena& p) {
        // A pause remembered for the next note is dropped first; otherwise playChatAudio would
        // resume it at that fraction instead of starting from 0.
        if (audioEnPausaIndex() == index) {
            notaEnPausa_.reset();
            idEnPausa_.clear();
        }
        playChatAudio(index, p.duracion());
        if (const auto id = p.id()) anfitrion_.alEncadenarNota(*id);
    };
    auto sigueAbierto = [this](const QString& chatId) {
        return !descartado() && chatId == chatActivo() && !chatCerrado();
    };
    auto tarea = cadena_.seguir(std::move(paso), std::move(mensajes), std::move(tocar), std::move(sigueAbierto));
    Q_UNUSED(tarea);
}

// Clears the playing note only: a note remembered as paused keeps its index, id and fraction.
void ReproduccionDeNotas::stopChatAudio() {
    cadena_.cortar();
    cancelarSeguimiento();
    ++generacion_;
    if (!cerrado_) {
        auto parar = sinErrores(audio_.stopPlayback());
        Q_UNUSED(parar);
    }
    playing_.reset();
    loading_.reset();
    idSonando_.clear();
    segundos_ = 0;
    progreso_ = 0;
    if (descartado()) return;
    notificar();
}

void ReproduccionDeNotas::pauseChatAudio() {
    cadena_.cortar();
    relojSimulado_.cancel();
    // Stored before playing_ and idSonando_ are cleared below. On the simulated clock the fraction
    // comes from the seconds: 6 of 24 gives 0.25, and a length below 1 gives 0.
    if (playing_) {
        notaEnPausa_ = playingChatAudioIndex();
        idEnPausa_ = idSonando_;
        chatDeNotaEnPausa_ = chatActivo();
        if (enReproductor_)
            fraccionEnPausa_ = progreso_;
        else
            fraccionEnPausa_ = duracionDeNota_ < 1 ? 0.0 : acotar(static_cast<double>(segundos_) / duracionDeNota_);
    }
    auto pausa = sinErrores(audio_.pause());
    Q_UNUSED(pausa);
    playing_.reset();
    loading_.reset();
    idSonando_.clear();
    notificar();
}

void ReproduccionDeNotas::seekChatAudio(int index, double fraction, int noteSeconds) {
    const double f = acotar(fraction);
    // There is a single remembered pause, so this replaces that of any other note and leaves
    // current playback alone.
    if (playingChatAudioIndex() != index) {
        notaEnPausa_ = index;
        idEnPausa_ = idEn(index);
        chatDeNotaEnPausa_ = chatActivo();
        fraccionEnPausa_ = f;
        notificar();
        return;
    }
    progreso_ = f;
    cadena_.salto(f);
    if (enReproductor_) {
        // The player's length in milliseconds takes precedence, and the caller's seconds stand in
        // until it is known: 0.5 of 30 s seeks to 15000 ms and shows 15.
        const auto conocida = audio_.duration();
        const double total = conocida ? static_cast<double>(*conocida) : noteSeconds * 1000.0;
        const auto destino = static_cast<int64_t>(std::llround(total * f));
        segundos_ = static_cast<int>(destino / 1000);
        // Set before the seek is sent, so that alAvanzar already drops positions reported from the
        // old place.
        saltoPendiente_ = f;
        auto tarea = buscar(destino, f);
        Q_UNUSED(tarea);
    } else {
        segundos_ = static_cast<int>(std::floor(f * noteSeconds));
    }
    avisarAudio();
}

QCoro::Task<void> ReproduccionDeNotas::buscar(int64_t ms, double fraccion) {
    std::weak_ptr<int> vida = vida_;
    try {
        auto seek = audio_.seek(ms);
        co_await std::move(seek);
    } catch (...) {
        co_return;
    }
    // The pending value equals this fraction unless a later jump to another one replaced it, and
    // that later jump must stay pending.
    if (vida.lock() && saltoPendiente_ == fraccion) saltoPendiente_.reset();
}

void ReproduccionDeNotas::_retrocederNota(int64_t ms) {
    if (!playing_ || !enReproductor_) return;
    const auto largo = audio_.duration();
    if (!largo || *largo <= 0) return;
    // Kept inside the note: going back 5000 ms from 2000 lands on 0.
    const int64_t destino = std::clamp<int64_t>(audio_.position() - ms, 0, *largo);
    // The index has a value whenever playing_ does, because posicionActual falls back to the
    // remembered one.
    seekChatAudio(*playingChatAudioIndex(), static_cast<double>(destino) / static_cast<double>(*largo),
                  duracionDeNota_);
}

// Runs its steps once, whether the owner or the destructor calls first. With cerrado_ set,
// descartado() holds, so later starts return at once; the new generacion_ makes a start still
// awaiting the player return without acting.
void ReproduccionDeNotas::cerrar() {
    if (cerrado_) return;
    cerrado_ = true;
    cadena_.cortar();
    cancelarSeguimiento();
    subVelocidad_.cancel();
    ++generacion_;
}

}  // namespace tolvan
