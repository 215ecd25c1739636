#pragma once

// Start-up of the application library: the objects that live for the whole process and
// the steps that take a bare process to the root view, then the work done once after the
// first frame.

#include "core/net/api_client.h"
#include "core/session/session_store.h"
#include "features/auth/signin/auth_repository.h"
#include "features/multimedia/services/audio_service.h"
#include "features/workspace/data/workspace_repository.h"

#include <QPointer>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <memory>

class QApplication;
class QObject;
class QWidget;

namespace tolvan {

class DeepLinks;
class MyApp;
class Preferences;
class TokenStorage;

// The session, the one HTTP client and the repositories over it, and the playback speed.
struct ServiciosDelProceso {
    explicit ServiciosDelProceso(TokenStorage& tokens, Preferences& preferencias);

    SessionStore session;
    ApiClient api;
    AuthRepository auth;
    WorkspaceRepository workspace;
    VelocidadDeAudio velocidadDeAudio;
};

struct OpcionesDeArranque {
    // The deep-link plugin; none: no links.
    std::shared_ptr<DeepLinks> enlaces;
    // Where the main screen keeps its pane widths; the shared preferences when absent.
    Preferences* preferencias = nullptr;
    // Run the work after the first frame (tests of the root view may leave it out).
    bool despuesDelPrimerCuadro = true;
};

// The texts of what Qt draws itself (the file dialog, the standard buttons, a line edit's
// menu) in Spanish, from Qt's own translations ("qtbase_es"). False when they are not
// installed (Debian's qt6-translations-l10n): those texts then stay in English.
bool instalarTraduccionesDeQt();

// Reads the stored theme choice (ThemeController::load) and dresses the application in it,
// then keeps it dressed in the choice as it changes (AplicadorDeTema, owned by `dueno`).
// Before any window shows: the first frame already has the stored theme.
void vestirConElTemaGuardado(QApplication& app, QObject* dueno);

// The start-up steps in order, ending with the root view placed in `root` and shown. The
// optional services are each inside a guard that only logs.
QCoro::Task<QPointer<MyApp>> arrancarAplicacion(ServiciosDelProceso& servicios, QWidget* root,
                                                OpcionesDeArranque opciones);

// Once after the first frame: the deferred libraries, the local store and the warming of
// the media caches.
void _despuesDelPrimerCuadro();

}  // namespace tolvan
