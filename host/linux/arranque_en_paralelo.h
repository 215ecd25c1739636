#pragma once

#include <future>
#include <string>
#include <thread>

namespace tolvan {

// Work that the first window waits for, run on threads of its own beside Qt's own start (the
// application object, the platform plugin, the hand-over check) and beside the window's
// build: reading the system's font configuration (from the constructor on), loading the
// application library with the libraries it pulls in (from empezarCarga on), and, once the
// application object exists, what the window's build would otherwise wait for (from
// empezarTrasLaAplicacion on). The engine's own load of the library then finds it loaded.
class ArranqueEnParalelo {
public:
    // An empty path loads no library.
    explicit ArranqueEnParalelo(std::string bibliotecaDeLaAplicacion);
    ~ArranqueEnParalelo();
    ArranqueEnParalelo(const ArranqueEnParalelo&) = delete;
    ArranqueEnParalelo& operator=(const ArranqueEnParalelo&) = delete;

    // Starts loading the library. The dynamic loader holds one lock for a whole load, so
    // Qt's own load of its platform plugin waits for this one when it comes first; on a
    // display the application object's start then talks to the display server for far
    // longer than the load takes, so starting it before that object is what hides the load.
    void empezarCarga();
    // Once the application object exists: on a display, connects the session bus, and then,
    // once the font configuration is read, fills Qt's font database, on a thread of its
    // own while the window is built. On a display the first accessible name a widget is
    // given starts the platform's accessibility bridge, which asks for the session bus and
    // waits for it (with no bus address the bus library first tries to launch a bus); the
    // first text laid out waits for the font database. Each finds the work done or under
    // way.
    void empezarTrasLaAplicacion();
    // Waits for the font configuration and the library's load. Call it before the engine
    // starts.
    void esperar();
    // Drops this object's reference to the library and waits for the work begun after the
    // application object. Call it once the engine has let the library go, while the
    // application object still lives: the library's last unload runs its destructors, which
    // may touch Qt, and that work uses the application object.
    void soltarBiblioteca();
    bool bibliotecaCargada() const { return biblioteca_ != nullptr; }

private:
    std::string ruta_;
    void* biblioteca_ = nullptr;
    std::thread fuentes_;
    std::shared_future<void> fuentesListas_;
    std::thread carga_;
    std::thread trasLaAplicacion_;
};

// The application library beside this executable: <folder of the program>/data/libtolvan_app.so,
// or an empty path when the program's own path cannot be read.
std::string bibliotecaJuntoAlPrograma();

}  // namespace tolvan
