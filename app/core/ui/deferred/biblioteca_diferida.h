#pragma once

#include <QFuture>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace tolvan {

// Handle of one part of the program whose code is loaded on demand. Every caller of
// cargar() shares the one load in progress; a failed load is forgotten so that the next
// call starts again; a successful one is final.
class BibliotecaDiferida {
public:
    using Cargador = std::function<QCoro::Task<void>()>;

    explicit BibliotecaDiferida(Cargador cargador);
    BibliotecaDiferida(const BibliotecaDiferida&) = delete;
    BibliotecaDiferida& operator=(const BibliotecaDiferida&) = delete;

    // Starts the load unless one is present and gives it; awaiting it rethrows the
    // loader's error. Code of the part may be used once it has succeeded.
    QFuture<void> cargar();
    bool loaded() const;
    // True while a load is present (under way or done).
    bool tieneCarga() const;

    struct Estado;

private:
    std::shared_ptr<Estado> estado_;
};

// Starts loading each handle in order without waiting; failures are dropped (the handle
// stays ready to retry).
void precargar(const std::vector<BibliotecaDiferida*>& bibliotecas);

}  // namespace tolvan
