#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tolvan {

// A fraction 0..1 with listeners, so that the bubble of an uploading message redraws
// without rebuilding the feed. Listeners are called only when the value changes.
class FraccionNotificada {
public:
    explicit FraccionNotificada(double inicial = 0) : valor_(inicial) {}

    double value() const { return valor_; }
    void set(double valor);

    uint64_t addListener(std::function<void()> oyente);
    void removeListener(uint64_t id);

private:
    double valor_;
    uint64_t siguiente_ = 1;
    std::vector<std::pair<uint64_t, std::shared_ptr<std::function<void()>>>> oyentes_;
};

// The upload-progress registry of the workspace controller: temporary id to the progress
// of that message's upload.
class ProgresoDeSubidas {
public:
    // Clamps x to 0..1 and sets the id's progress, creating its notifier when missing.
    void poner(const QString& id, double x);
    // Forgets the id's progress (a view still holding the notifier keeps a valid object).
    void terminar(const QString& id);
    // The id's progress, or null.
    std::shared_ptr<FraccionNotificada> de(const QString& id) const;
    // Forgets everything.
    void cerrar() { porId_.clear(); }
    size_t size() const { return porId_.size(); }

private:
    std::map<QString, std::shared_ptr<FraccionNotificada>> porId_;
};

}  // namespace tolvan
