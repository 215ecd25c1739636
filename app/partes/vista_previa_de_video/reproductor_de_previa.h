#pragma once

// The preview player of the composers: a local video file opened, sought, paused and played,
// telling its listeners of every change of position or state through `cambiado`. Times are
// milliseconds.

#include <QObject>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

namespace tolvan {

class ReproductorDePrevia : public QObject {
    Q_OBJECT
public:
    ~ReproductorDePrevia() override = default;

    // Opens the video; throws std::runtime_error when it cannot be played. The other
    // members are meaningful afterwards.
    virtual QCoro::Task<void> preparar() = 0;
    virtual void irA(qint64 ms) = 0;
    virtual void pausar() = 0;
    virtual void reproducir() = 0;
    virtual qint64 posicion() const = 0;
    virtual qint64 duracion() const = 0;  // 0 until known
    virtual bool reproduciendo() const = 0;
    virtual double proporcion() const = 0;  // width / height, 0 until known
    // The view that shows the picture, made once and owned by `parent`.
    virtual QWidget* vista(QWidget* parent) = 0;

Q_SIGNALS:
    void cambiado();
};

// A preview player over Qt Multimedia on a local file (its absolute path), not yet prepared.
std::unique_ptr<ReproductorDePrevia> crearReproductorDePrevia(const QString& ruta);

}  // namespace tolvan
