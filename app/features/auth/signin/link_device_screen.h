#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/navigation/navigator.h"  // Ruta, and Navigator complete for moc
#include "features/auth/signin/pagina_de_ingreso.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tolvan {

class AuthRepository;
class CodigoQr;
class PairingWaiter;

// The new device's side of device linking: asks the server for a pairing, shows its token
// as a QR code for the phone to scan, and waits on the pairing socket until the phone
// approves; then the session is stored and the home replaces the whole stack. The code is
// renewed five seconds before it expires.
class LinkDeviceScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int64_t kMargenDeRenovacionMs = 5000;
    static constexpr int64_t kRenovacionMinimaMs = 5000;
    static constexpr int64_t kRenovacionMaximaMs = 600'000;

    // `invitationAction`: what "Tengo un link o código de invitación" does.
    LinkDeviceScreen(AuthRepository& repository, QString deviceKind, Ruta::Constructor homeBuilder,
                     std::function<void()> invitationAction, QWidget* parent = nullptr);
    ~LinkDeviceScreen() override;

    // How long after `now` a pairing that expires at `expiresAt` is renewed.
    static int64_t demoraDeRenovacion(int64_t expiresAt, int64_t now);

    const std::optional<QString>& token() const { return token_; }
    const std::optional<QString>& error() const { return error_; }
    bool renovacionPendiente() const { return renovacion_.isActive(); }

    // Starts (or renews) the pairing: run when first shown, by "Reintentar" and by the
    // renewal timer.
    void start();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend struct LinkDeviceSteps;
    void refrescar();
    QWidget* armarBarra();
    QStackedWidget* armarArea(QWidget* c);
    void alVincular();

    AuthRepository& repository_;
    QString deviceKind_;
    Ruta::Constructor homeBuilder_;
    std::function<void()> invitationAction_;

    std::optional<QString> token_;
    std::optional<QString> error_;
    std::shared_ptr<PairingWaiter> waiter_;
    Timer renovacion_;
    uint64_t generacion_ = 0;
    bool iniciado_ = false;

    PaginaDeIngreso* pagina_ = nullptr;
    QStackedWidget* area_ = nullptr;
    QWidget* areaError_ = nullptr;
    QWidget* areaCodigo_ = nullptr;
    QWidget* areaPidiendo_ = nullptr;
    QLabel* iconoError_ = nullptr;
    CodigoQr* codigo_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPushButton* reintentar_ = nullptr;
};

}  // namespace tolvan
