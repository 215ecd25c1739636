#pragma once

// One result that several coroutines wait for: the first caller starts the work, later
// callers for the same key await the same answer. Runs on the UI thread only.

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

template <typename T>
class ResultadoCompartido {
    // Declared before the awaiter that holds it: a nested class's members see only what
    // stands above them.
    struct Estado {
        std::optional<T> valor;
        std::vector<std::coroutine_handle<>> esperando;
    };

public:
    ResultadoCompartido() : estado_(std::make_shared<Estado>()) {}

    bool listo() const { return estado_->valor.has_value(); }

    // Sets the answer once and resumes every waiter, in the order they came.
    void completar(T valor) {
        if (estado_->valor) return;
        estado_->valor.emplace(std::move(valor));
        auto esperando = std::move(estado_->esperando);
        estado_->esperando.clear();
        for (auto handle : esperando) handle.resume();
    }

    struct Espera {
        std::shared_ptr<typename ResultadoCompartido::Estado> estado;
        bool await_ready() const noexcept { return estado->valor.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { estado->esperando.push_back(handle); }
        T await_resume() const { return *estado->valor; }
    };
    // `co_await resultado.esperar()`; hold the awaiter in a named local first.
    Espera esperar() const { return Espera{estado_}; }

private:
    std::shared_ptr<Estado> estado_;
};

}  // namespace tolvan
