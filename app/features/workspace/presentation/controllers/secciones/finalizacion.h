#pragma once

// A completion that any number of coroutines can wait for: each `co_await esperar()` of a
// pending one suspends until terminar(); once finished, waiting returns at once.

#include <coroutine>
#include <memory>
#include <vector>

namespace tolvan {

class Finalizacion {
public:
    struct Espera {
        std::shared_ptr<Finalizacion> fin;
        bool await_ready() const noexcept { return fin->terminada_; }
        void await_suspend(std::coroutine_handle<> h) { fin->esperando_.push_back(h); }
        void await_resume() const noexcept {}
    };

    static std::shared_ptr<Finalizacion> nueva() { return std::make_shared<Finalizacion>(); }
    static Espera esperar(const std::shared_ptr<Finalizacion>& fin) { return Espera{fin}; }

    bool terminada() const { return terminada_; }
    // Resumes every waiter, in the order they started waiting.
    void terminar() {
        if (terminada_) return;
        terminada_ = true;
        auto lista = std::move(esperando_);
        for (auto h : lista) h.resume();
    }

private:
    bool terminada_ = false;
    std::vector<std::coroutine_handle<>> esperando_;
};

}  // namespace tolvan
