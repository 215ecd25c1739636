#pragma once

// The device's haptic feedback: a light impact (a menu opening) and a selection click (an
// option chosen). Desktop machines have no haptic actuator, so nothing is felt here; the
// requests are still made where the interface calls for them and announced through
// `pedida`, which a device with an actuator (or a test) follows.

#include <QObject>

namespace tolvan {

class RespuestaTactil final : public QObject {
    Q_OBJECT

public:
    enum class Tipo { impactoLeve, clicDeSeleccion };
    Q_ENUM(Tipo)

    static RespuestaTactil& instancia();

    static void impactoLeve();
    static void clicDeSeleccion();

Q_SIGNALS:
    void pedida(RespuestaTactil::Tipo tipo);

private:
    RespuestaTactil() = default;
};

}  // namespace tolvan
