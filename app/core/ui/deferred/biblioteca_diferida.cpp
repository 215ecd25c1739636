/*
 * Runs a loader coroutine and publishes its outcome through one QFuture that all callers of
 * cargar() share. The future goes into the shared Estado, then ejecutar awaits the loader and
 * either marks the part as loaded or empties the slot for another try. The coroutine holds its own
 * shared_ptr to Estado, so a load under way can finish even after the handle is destroyed.
 */
#include "core/ui/deferred/biblioteca_diferida.h"

#include <QPromise>

#include <exception>
#include <optional>

namespace tolvan {

struct BibliotecaDiferida::Estado {
    Cargador cargador;
    std::optional<QFuture<void>> carga;
    bool loaded = false;
};

namespace {

QCoro::Task<void> ejecutar(std::shared_ptr<BibliotecaDiferida::Estado> estado, std::shared_ptr<QPromise<void>> promesa);

}  // namespace

BibliotecaDiferida::BibliotecaDiferida(Cargador cargador) : estado_(std::make_shared<Estado>()) {
    estado_->cargador = std::move(cargador);
}

bool BibliotecaDiferida::loaded() const { return estado_->loaded; }
bool BibliotecaDiferida::tieneCarga() const { return estado_->carga.has_value(); }

QFuture<void> BibliotecaDiferida::cargar() {
    if (estado_->carga) return *estado_->carga;
    auto promesa = std::make_shared<QPromise<void>>();
    promesa->start();
    QFuture<void> futuro = promesa->future();
    // Must be stored before ejecutar runs: a loader that fails at once resets this slot, and
    // storing afterwards would bring the failed future back and block retries.
    estado_->carga = futuro;
    // The loader may finish (or fail) before this returns; the future above stays valid.
    ejecutar(estado_, promesa);
    return futuro;
}

namespace {

QCoro::Task<void> ejecutar(std::shared_ptr<BibliotecaDiferida::Estado> estado,
                           std::shared_ptr<QPromise<void>> promesa) {
    std::exception_ptr error;
    try {
        if (!estado->cargador) throw std::runtime_error("parte sin cargador");
        co_await estado->cargador();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Cleared before the promise finishes, so a waiter that reacts to the failure by calling
        // cargar() starts a new load instead of getting this one.
        estado->carga.reset();
        promesa->setException(error);
    } else {
        estado->loaded = true;
    }
    promesa->finish();
}

}  // namespace

void precargar(const std::vector<BibliotecaDiferida*>& bibliotecas) {
    for (BibliotecaDiferida* bib : bibliotecas) {
        if (bib) bib->cargar();  // an unobserved failure is simply dropped
    }
}

}  // namespace tolvan
