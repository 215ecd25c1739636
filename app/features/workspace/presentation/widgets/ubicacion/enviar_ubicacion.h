#pragma once

// The sheet that sends where the user is right now, once: it asks the location source for
// the current position at once, shows it on a small map with its coordinates and accuracy,
// looks for a street address, and lets the user send it. A problem (permission, location
// off, time-out, error) shows its sentence, the action that removes it when there is one,
// and "Reintentar". Only the answers of the latest search are applied.

#ifndef Q_MOC_RUN
#include "features/workspace/presentation/widgets/ubicacion/fuente_de_ubicacion.h"
#endif

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class EnviarUbicacion : public QWidget {
    Q_OBJECT
public:
    // `fuente` must outlive the sheet.
    explicit EnviarUbicacion(FuenteDeUbicacion& fuente, QWidget* parent = nullptr);
    ~EnviarUbicacion() override;

    bool buscando() const { return buscando_; }
    const std::optional<Ubicacion>& ubicacion() const { return ubicacion_; }
    std::optional<ProblemaDeUbicacion> problema() const { return problema_; }
    bool buscandoDireccion() const { return buscandoDireccion_; }

    // The sentence of a problem, and the label of the button that removes it (none for the
    // problems only a retry can remove).
    static QString frase(ProblemaDeUbicacion problema);
    static std::optional<QString> accion(ProblemaDeUbicacion problema);

public Q_SLOTS:
    // Starts a new search, dropping what is shown.
    void buscar();

Q_SIGNALS:
    // The user pressed "Enviar ubicación".
    void alEnviar(const Ubicacion& ubicacion);

private:
    QCoro::Task<void> _buscar();
    QCoro::Task<void> resolver(ProblemaDeUbicacion problema);
    void reconstruir();
    QWidget* bloqueBuscando();
    QWidget* bloqueDeProblema(ProblemaDeUbicacion problema);
    QWidget* bloqueDeUbicacion(const Ubicacion& ubicacion);

    FuenteDeUbicacion& fuente_;
    QVBoxLayout* estado_;
    bool buscando_ = true;
    std::optional<Ubicacion> ubicacion_;
    std::optional<ProblemaDeUbicacion> problema_;
    bool buscandoDireccion_ = false;
    int pedido_ = 0;
};

// Opens the sheet over the window of `contexto` with `fuente` (the system's when none);
// completes with the location the user sent, or none when the sheet was closed otherwise.
QCoro::Task<std::optional<Ubicacion>> mostrarEnviarUbicacion(QWidget* contexto, FuenteDeUbicacion* fuente = nullptr);

// The attachment's location choice: opens the sheet and, when it completes with a location
// while the screen is still shown and `chatId` is still the open chat, sends it there.
QCoro::Task<void> mostrarHojaDeUbicacion(QWidget* pantalla, WorkspaceController& controller, QString chatId,
                                         FuenteDeUbicacion* fuente = nullptr);

}  // namespace tolvan
