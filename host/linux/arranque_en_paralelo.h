#pragma once

#include <string>
#include <thread>

namespace tolvan {

// Work that the first window waits for and that needs nothing of Qt, run on threads of its
// own beside Qt's own start (the application object, the platform plugin, the hand-over
// check): reading the system's font configuration (from the constructor on), and loading
// the application library with the libraries it pulls in (from empezarCarga on). The
// engine's own load of the library then finds it loaded.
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
    // Waits for both threads. Call it before the engine starts.
    void esperar();
    // Drops this object's reference to the library. Call it once the engine has let the
    // library go, while the application object still lives: the library's last unload runs
    // its destructors, which may touch Qt.
    void soltarBiblioteca();
    bool bibliotecaCargada() const { return biblioteca_ != nullptr; }

private:
    std::string ruta_;
    void* biblioteca_ = nullptr;
    std::thread fuentes_;
    std::thread carga_;
};

// The application library beside this executable: <folder of the program>/data/libtolvan_app.so,
// or an empty path when the program's own path cannot be read.
std::string bibliotecaJuntoAlPrograma();

}  // namespace tolvan
