#pragma once

#include "core/ui/navigation/navigator.h"  // Ruta, and Navigator complete for moc

#include <QString>
#include <QWidget>

namespace tolvan {

class AuthRepository;
class WelcomeScreen;

// The root page without a session: the welcome page, with the entry to device linking
// unless the device kind is "mobile".
class PantallaSinSesion : public QWidget {
    Q_OBJECT
public:
    PantallaSinSesion(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                      QWidget* parent = nullptr);

    WelcomeScreen* bienvenida() const { return bienvenida_; }

private:
    WelcomeScreen* bienvenida_;
};

}  // namespace tolvan
