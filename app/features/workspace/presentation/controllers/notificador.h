#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tolvan {

// A change notifier: listeners are added and removed by the views and called synchronously,
// in the order they were added. A listener may add or remove listeners while it runs.
// After dispose() nothing is called any more.
class Notificador {
public:
    using Oyente = std::function<void()>;

    Notificador() = default;
    virtual ~Notificador() = default;
    Notificador(const Notificador&) = delete;
    Notificador& operator=(const Notificador&) = delete;

    uint64_t addListener(Oyente oyente);
    void removeListener(uint64_t id);
    size_t listenerCount() const { return oyentes_.size(); }

    // Calls the listeners now (derived classes may batch instead).
    virtual void notifyListeners() { llamarOyentes(); }
    virtual void dispose();
    bool isDisposed() const { return descartado_; }

protected:
    void llamarOyentes();

private:
    uint64_t siguiente_ = 1;
    std::vector<std::pair<uint64_t, std::shared_ptr<Oyente>>> oyentes_;
    bool descartado_ = false;
};

// A notifier holding one value; every set() notifies, even with an equal value, so that a
// listener hears each event.
template <typename T>
class ValorNotificado : public Notificador {
public:
    explicit ValorNotificado(T inicial = T{}) : valor_(std::move(inicial)) {}
    const T& value() const { return valor_; }
    void set(T valor) {
        valor_ = std::move(valor);
        notifyListeners();
    }

private:
    T valor_;
};

}  // namespace tolvan
