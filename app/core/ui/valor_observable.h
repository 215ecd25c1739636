#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tolvan {

// A value that tells its listeners when it changes. Setting an equal value changes
// nothing and notifies no one. Runs on the UI thread only.
template <typename T>
class ValorObservable {
public:
    using Listener = std::function<void(const T&)>;

    explicit ValorObservable(T inicial = T()) : valor_(std::move(inicial)) {}
    ValorObservable(const ValorObservable&) = delete;
    ValorObservable& operator=(const ValorObservable&) = delete;

    const T& valor() const { return valor_; }

    void fijar(T nuevo) {
        if (nuevo == valor_) return;
        valor_ = std::move(nuevo);
        // Copy: a listener may add or remove listeners while being told.
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners) {
            if (listener && sigue(id)) listener(valor_);
        }
    }

    // Returns an id for dejarDeEscuchar.
    int escuchar(Listener listener) {
        listeners_.emplace_back(++ultimoId_, std::move(listener));
        return ultimoId_;
    }

    void dejarDeEscuchar(int id) {
        std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
    }

    int oyentes() const { return static_cast<int>(listeners_.size()); }

private:
    bool sigue(int id) const {
        for (const auto& entry : listeners_) {
            if (entry.first == id) return true;
        }
        return false;
    }

    T valor_;
    std::vector<std::pair<int, Listener>> listeners_;
    int ultimoId_ = 0;
};

}  // namespace tolvan
