#pragma once

// The root view: the one navigator with its two named routes, the first page (the
// connected workspace with a saved session, else the page without a session), deep links
// turned into navigation, and the last steps of signing out.

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>

namespace tolvan {

class ApiClient;
class AuthRepository;
class DeepLinkService;
class DeepLinks;
class Navigator;
class Preferences;
class SessionStore;
class VelocidadDeAudio;
class WorkspaceRepository;

class MyApp : public QWidget {
    Q_OBJECT

public:
    // The device kind given to the sign-in screens.
    static constexpr const char* _deviceKind = "desktop";

    struct Servicios {
        SessionStore& session;
        ApiClient& api;
        AuthRepository& auth;
        WorkspaceRepository& workspace;
        VelocidadDeAudio* velocidadDeAudio = nullptr;
        // Where the main screen keeps its pane widths; the shared preferences when absent.
        Preferences* preferencias = nullptr;
    };

    // `enlaces`: the deep-link plugin, or none.
    MyApp(Servicios servicios, std::shared_ptr<DeepLinks> enlaces, QWidget* parent = nullptr);
    ~MyApp() override;

    Navigator* navigator() const { return navigator_; }

    // Shows the first page and starts following deep links.
    void iniciar();
    std::unique_ptr<Ruta> _route(const AjustesDeRuta& ajustes);
    QWidget* _inicio(QWidget* parent);
    QWidget* _connectedWorkspace(QWidget* parent);
    void _irA(const QString& route);
    QCoro::Task<void> _logout();

Q_SIGNALS:
    // The sign-out finished: the page without a session shows and the device's local data
    // of the account is gone.
    void sesionCerrada();

private:
    void _initDeepLinks();
    // Once per run, when the session lives in memory only (no system keyring): a toast says
    // that the next start will ask to sign in again.
    void avisarSiLaSesionNoSeGuarda();

    Servicios s_;
    Navigator* navigator_ = nullptr;
    std::unique_ptr<DeepLinkService> deepLinks_;
    bool avisoSinLlavero_ = false;
};

}  // namespace tolvan
