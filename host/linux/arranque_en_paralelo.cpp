#include "arranque_en_paralelo.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <utility>

namespace tolvan {

ArranqueEnParalelo::ArranqueEnParalelo(std::string bibliotecaDeLaAplicacion)
    : ruta_(std::move(bibliotecaDeLaAplicacion)) {
    // Fontconfig keeps the configuration it reads as the process's current one, which is
    // what Qt's font database asks for when the first text is laid out.
    fuentes_ = std::thread([] { FcInit(); });
}

void ArranqueEnParalelo::empezarCarga() {
    if (ruta_.empty() || carga_.joinable() || biblioteca_) return;
    // The same flags as the engine's load, so that its load only takes another reference.
    carga_ = std::thread([this] { biblioteca_ = dlopen(ruta_.c_str(), RTLD_LAZY | RTLD_LOCAL); });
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
