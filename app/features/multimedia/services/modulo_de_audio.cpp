/*
 * Connects the program to the audio library: the library fills a struct of three makers, and the
 * functions here turn those into a voice-note service, a transition sound and a way to measure a
 * file. Everything passes through moduloDeAudio(), which loads the library on the first request
 * and keeps the outcome for the whole run. Without the library the callers still get usable
 * objects: a port that refuses to play or record, a sound that stays silent, and no length.
 */
#include "features/multimedia/services/modulo_de_audio.h"

#include "core/log.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "features/multimedia/services/puerto_diferido.h"
#include "features/multimedia/services/servicio_de_audio.h"

#include <QDesktopServices>
#include <QDir>
#include <QLibrary>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>
#include <stdexcept>

namespace tolvan {

FabricasDeAudio cargarModuloDeAudio(const QString& carpeta) {
    FabricasDeAudio fabricas;
    // The name carries no prefix or suffix, since QLibrary tries the ones of the platform by
    // itself.
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("tolvan_parte_audio"));
    QLibrary lib(ruta);
    if (!lib.load()) {
        logLine("audio", QStringLiteral("sin la parte de audio: ") + lib.errorString());
        return fabricas;
    }
    auto iniciar = reinterpret_cast<tolvan_audio_iniciar_fn>(lib.resolve("tolvan_audio_iniciar"));
    // The order matters: the entry point is called only if it was found, and the makers are looked
    // at only after it returned 0. One absent maker rejects the whole part, so callers need not
    // test them one by one.
    if (!iniciar || iniciar(&fabricas) != 0 || !fabricas.puerto || !fabricas.sonido || !fabricas.duracion) {
        logLine("audio", "la parte de audio no pudo iniciar");
        // A fresh struct, because the entry point may have filled some makers before it failed.
        return FabricasDeAudio{};
    }
    // The makers stay callable after `lib` goes out of scope: destroying a QLibrary does not
    // unload the library.
    return fabricas;
}

namespace {

// A port for a program without its audio part: nothing plays or records.
class PuertoSinAudio final : public PuertoDeAudio {
public:
    void activarSesion(bool) override { throw SinReproductor("falta la parte de audio"); }
    // The exception type decides what happens next: ServicioDeAudio::playUrl catches
    // SinReproductor and hands the note to the system's application instead.
    QCoro::Task<void> cargar(QUrl) override { throw SinReproductor("falta la parte de audio"); }
    QCoro::Task<void> reproducir() override { throw SinReproductor("falta la parte de audio"); }
    void pausar() override {}
    void detener() override {}
    void irA(int64_t) override {}
    int64_t posicion() const override { return 0; }
    std::optional<int64_t> duracion() const override { return std::nullopt; }
    void velocidad(double) override {}
    bool hayMicrofono() override { return false; }
    QCoro::Task<void> grabar(QString) override { throw std::runtime_error("falta la parte de audio"); }
    QCoro::Task<std::optional<QString>> terminarGrabacion() override { co_return std::nullopt; }
    bool grabando() const override { return false; }
    // Needs nothing from the audio part, so notes can still be opened outside the program.
    bool abrirConElSistema(const QString& ruta) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
    }
    void liberar() override {}
};

std::unique_ptr<PuertoDeAudio> puertoDelModulo() {
    if (const FabricasDeAudio* f = moduloDeAudio()) return f->puerto();
    return std::make_unique<PuertoSinAudio>();
}

// The transition sound made from the part the first time it plays.
class SonidoDiferido final : public SonidoDeTransicion {
public:
    QCoro::Task<void> reproducir() override {
        if (!real_) {
            const FabricasDeAudio* f = moduloDeAudio();
            if (!f) co_return;
            real_ = f->sonido();
        }
        auto sonando = real_->reproducir();
        co_await sonando;
    }
    void parar() override {
        // Stopping a sound that never played must not load the library.
        if (real_) real_->parar();
    }

private:
    std::unique_ptr<SonidoDeTransicion> real_;
};

}  // namespace

const FabricasDeAudio* moduloDeAudio() {
    static std::once_flag una;
    static FabricasDeAudio fabricas;
    std::call_once(una, [] { fabricas = cargarModuloDeAudio(carpetaDePartes()); });
    // Testing one maker is enough, as cargarModuloDeAudio gives either all three or none.
    return fabricas.puerto ? &fabricas : nullptr;
}

void precargarModuloDeAudio() {
    (void)QtConcurrent::run([] { moduloDeAudio(); });
}

std::shared_ptr<AudioService> crearServicioDeAudio() {
    // Only the address of puertoDelModulo is passed: PuertoDiferido calls it on first use, so
    // creating the service loads nothing.
    return std::make_shared<ServicioDeAudio>(std::make_unique<PuertoDiferido>(&puertoDelModulo));
}

std::shared_ptr<SonidoDeTransicion> crearSonidoDeTransicion() { return std::make_shared<SonidoDiferido>(); }

QCoro::Task<std::optional<int>> medirAudio(QString ruta, int limiteMs) {
    const FabricasDeAudio* f = moduloDeAudio();
    if (!f) co_return std::nullopt;
    auto medida = f->duracion(std::move(ruta), limiteMs);
    co_return co_await medida;
}

}  // namespace tolvan
