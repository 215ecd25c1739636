#pragma once

// The swipe back of the narrow main screen. It watches the pointer over the page shown: a
// finger anywhere, or a mouse pressed within the page's left edge, dragged to the right takes
// the page along (the page under it shows at its place) and, at the release, completes the
// step back or springs back as VolverDeslizando decides. While messages are selected the
// swipe clears the selection instead of going back.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/navigation/volver_deslizando.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class QMouseEvent;

namespace tolvan {

// What the gesture needs of the screen it serves.
class AnfitrionDeVolver {
public:
    virtual ~AnfitrionDeVolver() = default;
    // The narrow page shown now; nullptr when the screen is not on the narrow layout.
    virtual QWidget* paginaDelGesto() = 0;
    virtual bool puedeVolverDeslizandoAhora() = 0;
    // The action a swipe runs instead of going back (clearing a selection), if any.
    virtual std::optional<std::function<void()>> alternativaDelGesto() = 0;
    // Shows the page of the level below at its place, under the page shown; nullptr when
    // there is none.
    virtual QWidget* mostrarDebajoDelGesto() = 0;
    // A swipe completed: the screen goes one step back without sliding.
    virtual void volverDeslizando() = 0;
    // A swipe sprang back: the screen shows the page as before.
    virtual void restaurarTrasElGesto() = 0;
};

class GestoDeVolver : public QObject {
    Q_OBJECT
public:
    // Width of the band along the left edge where a mouse may start the swipe.
    static constexpr int kBordeParaElRaton = 24;
    // Horizontal travel before a drag counts as a swipe.
    static constexpr int kUmbral = 12;

    GestoDeVolver(QWidget* pantalla, AnfitrionDeVolver& anfitrion, Clock& clock);
    ~GestoDeVolver() override;

    const VolverDeslizando& estado() const { return volver_; }
    bool enCurso() const { return capa_ != nullptr || presionado_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    bool alPresionar(QWidget* destino, QMouseEvent* e);
    bool alMover(QMouseEvent* e);
    bool alSoltar(QMouseEvent* e);
    void empezar(QWidget* destino);
    void terminar(VolverDeslizando::Final final);
    void cerrar(bool completado);
    void pintarAvance();
    double velocidad() const;

    QWidget* pantalla_;
    AnfitrionDeVolver& anfitrion_;
    Clock& clock_;
    VolverDeslizando volver_;
    bool presionado_ = false;
    bool arrastrando_ = false;
    bool alternativo_ = false;
    QPoint origen_;
    double ultimoX_ = 0;
    QPointer<QWidget> destino_;
    QPointer<QWidget> pagina_;
    QPointer<QWidget> capa_;
    struct Muestra {
        double x;
        qint64 ms;
    };
    std::deque<Muestra> muestras_;
    Timer animacion_;
};

}  // namespace tolvan
