#include "arranque_en_paralelo.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <future>
#include <utility>

namespace tolvan {

ArranqueEnParalelo::ArranqueEnParalelo(std::string bibliotecaDeLaAplicacion)
    : ruta_(std::move(bibliotecaDeLaAplicacion)) {
    // Fontconfig keeps the configuration it reads as the process's current one, which is
    // what Qt's font database asks for when the first text is laid out.
    std::promise<void> listas;
    fuentesListas_ = listas.get_future().share();
    fuentes_ = std::thread([listas = std::move(listas)]() mutable {
        FcInit();
        listas.set_value();
    });
}

void ArranqueEnParalelo::empezarCarga() {
    if (ruta_.empty() || carga_.joinable() || biblioteca_) return;
    // The same flags as the engine's load, so that its load only takes another reference.
    carga_ = std::thread([this] { biblioteca_ = dlopen(ruta_.c_str(), RTLD_LAZY | RTLD_LOCAL); });
}

void ArranqueEnParalelo::empezarTrasLaAplicacion() {
    if (trasLaAplicacion_.joinable() || !QGuiApplication::instance()) return;
    // The display platforms start the accessibility bridge; offscreen has none.
    const QString plataforma = QGuiApplication::platformName();
    const bool conPuente = plataforma == QLatin1String("xcb") || plataforma.startsWith(QLatin1String("wayland"));
    trasLaAplicacion_ = std::thread([conPuente, fuentesListas = fuentesListas_] {
        if (conPuente) QDBusConnection::sessionBus();
        // Fontconfig's configuration read twice at once would be read twice whole.
        if (fuentesListas.valid()) fuentesListas.wait();
        QFontDatabase::families();
        // The application font's fallbacks, which the database keeps, for accented words.
        QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Tolvan: áéíóú ñ ¿?"));
    });
}

ArranqueEnParalelo::~ArranqueEnParalelo() {
    esperar();
    soltarBiblioteca();
}

void ArranqueEnParalelo::esperar() {
    if (fuentes_.joinable()) fuentes_.join();
    if (carga_.joinable()) carga_.join();
}

void ArranqueEnParalelo::soltarBiblioteca() {
    esperar();
    if (trasLaAplicacion_.joinable()) trasLaAplicacion_.join();
    if (biblioteca_) dlclose(biblioteca_);
    biblioteca_ = nullptr;
}

std::string bibliotecaJuntoAlPrograma() {
    char ruta[PATH_MAX];
    const ssize_t largo = readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (largo <= 0) return {};
    std::string programa(ruta, static_cast<size_t>(largo));
    const size_t barra = programa.rfind('/');
    if (barra == std::string::npos) return {};
    return programa.substr(0, barra) + "/data/libtolvan_app.so";
}

}  // namespace tolvan
