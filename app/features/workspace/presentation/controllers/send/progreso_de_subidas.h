#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace tolvan {

// A fraction 0..1 that signals its changes, so that the bubble of an uploading message
// redraws without rebuilding the feed. `cambiada` is emitted only when the value changes.
class FraccionNotificada : public QObject {
    Q_OBJECT

public:
    explicit FraccionNotificada(double inicial = 0) : valor_(inicial) {}

    double value() const { return valor_; }
    void set(double valor);

Q_SIGNALS:
    void cambiada(double valor);

private:
    double valor_;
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
