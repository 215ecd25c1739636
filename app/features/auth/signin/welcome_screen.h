#pragma once

#include "core/ui/navigation/navigator.h"  // Ruta, and Navigator complete for moc
#include "features/auth/signin/pagina_de_ingreso.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace tolvan {

class AuthRepository;

// Where a person without a session pastes the invitation link or code they received.
// "Continuar" (or Enter) opens the activation page of the code on top of this one.
class WelcomeScreen : public PaginaDeIngreso {
    Q_OBJECT
public:
    // `linkDevice`: opens device linking; when empty the QR entry is not shown.
    WelcomeScreen(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                  std::function<void()> linkDevice = {}, QWidget* parent = nullptr);

    // Extracts the code from the field and opens its activation page; nothing when no
    // code remains.
    void continuar();

protected:
    void changeEvent(QEvent* event) override;

private:
    AuthRepository& repository_;
    QString deviceKind_;
    Ruta::Constructor homeBuilder_;
    std::function<void()> linkDevice_;
    QLineEdit* campo_;
    QPushButton* qr_ = nullptr;
};

}  // namespace tolvan
