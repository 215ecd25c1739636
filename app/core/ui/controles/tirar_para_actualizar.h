#pragma once

// Pull to refresh over an area of scrolling lists (one list, or a board of columns that each
// scroll). Where the list under the pointer stands at its top, a drag downward (the mouse held
// down, or a finger) pulls a round indicator down from the area's top edge; let go past
// `kUmbral` it runs the refresh action and spins until the action has finished, let go short
// of it the indicator slides back and nothing runs. A pull never starts while a refresh runs,
// nor on a list scrolled down, nor from a drag that goes sideways or up first.
//
// It attaches to an area that already exists and watches everything in it, rows built later
// included (so a drag that starts on a row pulls too); the indicator is a child of the area
// that stays put while the rows scroll. The row that got the press is told the press is over
// when the pull takes the drag, so no button stays held and no long press fires.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#endif
#include "core/ui/animacion_de_avance.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <qcorotask.h>

#include <functional>

namespace tolvan {

// The round indicator: a disc in the surface colour with an arc in the accent colour (stroke
// 2.5). While pulled the arc grows with the pull; while refreshing it turns.
class _IndicadorDeActualizacion final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDiametro = 40;
    static constexpr int kHolgura = 4;  // room for the shadow
    static constexpr int kLado = kDiametro + 2 * kHolgura;

    explicit _IndicadorDeActualizacion(QWidget* parent);

    // How far the pull has gone toward the threshold (0..1; the arc's length).
    void setAvance(double avance);
    double avance() const { return avance_; }
    // The turn of the arc, in degrees.
    void setGiro(double grados);
    double giro() const { return giro_; }
    void setGirando(bool girando);
    bool girando() const { return girando_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double avance_ = 0.0;
    double giro_ = 0.0;
    bool girando_ = false;
};

class TirarParaActualizar final : public QObject {
    Q_OBJECT

public:
    using Accion = std::function<QCoro::Task<void>()>;

    // How far (logical pixels) the indicator must be pulled for a refresh; how far it goes.
    static constexpr double kUmbral = 64;
    static constexpr double kMaximo = 96;
    // The indicator follows the pointer at this fraction of its travel (the pull resists).
    static constexpr double kResistencia = 0.6;
    // Travel downward before a press becomes a pull (below it, a click stays a click).
    static constexpr int kArranque = 8;
    static constexpr int64_t kMsVuelta = 200;
    static constexpr int64_t kMsVueltaDelGiro = 900;  // one full turn while refreshing

    // Lives as long as `zona` (its child). `accion` is run once per refresh.
    TirarParaActualizar(QWidget& zona, Accion accion, Clock& reloj = Clock::system());
    ~TirarParaActualizar() override;

    // Where the indicator's pull stands (0: hidden, up to kMaximo).
    double tirado() const { return tirado_; }
    bool tirando() const { return tirando_; }
    bool actualizando() const { return actualizando_; }
    _IndicadorDeActualizacion* indicador() const { return indicador_; }

Q_SIGNALS:
    // A refresh started (the pull was let go past the threshold), and it finished.
    void actualizacionIniciada();
    void actualizacionTerminada();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void vigilar(QObject* objeto);
    bool alPresionar(QObject* watched, const QPoint& global);
    bool alMover(const QPoint& global);
    bool alSoltar();
    // Whether a press on `w` may start a pull: the list it lies in stands at its top.
    bool puedeTirarDesde(const QWidget* w) const;
    void cancelarLaPresion();
    void setTirado(double tirado);
    void volver();
    void colocarIndicador();
    QCoro::Task<void> correr();
    void terminar();

    QWidget& zona_;
    Accion accion_;
    Clock& reloj_;
    _IndicadorDeActualizacion* indicador_;
    AnimacionDeAvance vuelta_;
    Timer giro_;
    QPointer<QWidget> presionado_;
    QPoint inicio_;
    double tiradoAlSoltar_ = 0.0;
    double tirado_ = 0.0;
    bool presionando_ = false;
    bool tirando_ = false;
    bool actualizando_ = false;
    bool cancelando_ = false;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
