/*
 * Draws the trim strip and turns mouse and keyboard input on it into requests. A drag or an arrow
 * key on a handle goes to `TiraDeRecorte::mover`, which asks the geometry for new bounds and emits
 * `alCambiar`; the handle stays put until the owner answers with `setLimites`. A press on the
 * track emits `irA`, and the play head likewise waits for `setPosicion`. Pixels and milliseconds
 * are converted by a GeometriaDeTira built anew from the current width and duration.
 */
#include "partes/vista_previa_de_video/tira_de_recorte.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvan {

// One handle: a 44 px wide box whose 16 px grip sits just outside the chosen part.
class ManijaDeRecorte : public QWidget {
public:
    ManijaDeRecorte(TiraDeRecorte* tira, bool laDeInicio) : QWidget(tira), tira_(tira), laDeInicio_(laDeInicio) {
        setObjectName(laDeInicio ? QStringLiteral("recorte-barra-inicio") : QStringLiteral("recorte-barra-fin"));
        setAccessibleName(laDeInicio ? QStringLiteral("Inicio del recorte") : QStringLiteral("Fin del recorte"));
        setFixedSize(44, static_cast<int>(GeometriaDeTira::kAlto));
        setCursor(Qt::SizeHorCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QColor manija;
    QColor icono;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The grip's inner edge marks the bound: x = 38 of the box for the start (22 + 16) and x =
        // 6 for the end. `ubicarManijas` subtracts the same 38 and 6, so the numbers must change
        // together.
        const QRectF agarre(laDeInicio_ ? 22 : 6, 0, 16, height());
        QPainterPath forma;
        forma.addRoundedRect(agarre, 8, 8);
        // Only the outer corners are round: square off the inner side.
        forma.addRect(laDeInicio_ ? agarre.adjusted(8, 0, 0, 0) : agarre.adjusted(0, 0, -8, 0));
        p.fillPath(forma.simplified(), manija);
        p.setPen(QPen(icono, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = agarre.center();
        // Mirrors the arrow so that it points outwards: left on the start handle, right on the end
        // one.
        const double d = laDeInicio_ ? 1 : -1;
        p.drawPolyline(QPolygonF{c + QPointF(2.5 * d, -5), c + QPointF(-2.5 * d, 0), c + QPointF(2.5 * d, 5)});
        if (hasFocus()) {
            p.setPen(QPen(icono, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(agarre.adjusted(1, 1, -1, -1), 7, 7);
        }
    }
    void mousePressEvent(QMouseEvent* evento) override {
        setFocus(Qt::MouseFocusReason);
        // Global coordinates, because the handle itself moves during the drag and a local x would
        // shift with it.
        ultimaX_ = evento->globalPosition().x();
    }
    void mouseMoveEvent(QMouseEvent* evento) override {
        // Each event passes on just the step since the last one: a press at 500 and moves to 503
        // and 507 give 3 and 4.
        const double dx = evento->globalPosition().x() - ultimaX_;
        ultimaX_ = evento->globalPosition().x();
        tira_->mover(laDeInicio_, tira_->geometria().msDelArrastre(dx));
    }
    void keyPressEvent(QKeyEvent* evento) override {
        if (evento->key() == Qt::Key_Left || evento->key() == Qt::Key_Right) {
            tira_->mover(laDeInicio_, evento->key() == Qt::Key_Left ? -1000 : 1000);
            return;
        }
        QWidget::keyPressEvent(evento);
    }

private:
    TiraDeRecorte* tira_;
    bool laDeInicio_;
    double ultimaX_ = 0;
};

TiraDeRecorte::TiraDeRecorte(QWidget* parent)
    : QWidget(parent), deInicio_(new ManijaDeRecorte(this, true)), deFin_(new ManijaDeRecorte(this, false)) {
    setObjectName(QStringLiteral("enviar-video-recorte"));
    setFixedHeight(static_cast<int>(GeometriaDeTira::kAlto));
    setColores(manija_, icono_);
}

void TiraDeRecorte::setDuracion(qint64 ms) {
    duracion_ = ms;
    ubicarManijas();
}

void TiraDeRecorte::setLimites(qint64 inicioMs, qint64 finMs) {
    inicio_ = inicioMs;
    fin_ = finMs;
    ubicarManijas();
}

void TiraDeRecorte::setColores(const QColor& manija, const QColor& icono) {
    manija_ = manija;
    icono_ = icono;
    for (auto* m : {deInicio_, deFin_}) {
        m->manija = manija;
        m->icono = icono;
        m->update();
    }
    update();
}

// `cuantos` sets the number of cells and may exceed the pictures given: with 8 cells and 3
// pictures, the last five show the plain background.
void TiraDeRecorte::setCuadros(std::vector<QImage> cuadros, int cuantos) {
    cuadros_ = std::move(cuadros);
    cuantos_ = cuantos;
    update();
}

void TiraDeRecorte::setPosicion(qint64 ms) {
    posicion_ = ms;
    update();
}

void TiraDeRecorte::mover(bool laDeInicio, double msDelta) {
    const auto nuevo = geometria().mover(laDeInicio, msDelta, inicio_, fin_);
    if (nuevo) Q_EMIT alCambiar(nuevo->first, nuevo->second);
}

void TiraDeRecorte::ubicarManijas() {
    const GeometriaDeTira g = geometria();
    // With the start bound at x = 100 the box goes to 62 and its grip covers 84 to 100; with the
    // end at 300 it goes to 294 and the grip covers 300 to 316.
    deInicio_->move(static_cast<int>(std::lround(g.x(inicio_) - 38)), 0);
    deFin_->move(static_cast<int>(std::lround(g.x(fin_) - 6)), 0);
    update();
}

void TiraDeRecorte::resizeEvent(QResizeEvent*) { ubicarManijas(); }

void TiraDeRecorte::mousePressEvent(QMouseEvent* evento) {
    const GeometriaDeTira g = geometria();
    const double d = evento->position().x() - GeometriaDeTira::kMargen;
    if (d < 0 || d > g.anchoDePista()) return;
    if (const auto ms = g.msDelToque(d)) Q_EMIT irA(*ms);
}

void TiraDeRecorte::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const GeometriaDeTira g = geometria();
    const double m = GeometriaDeTira::kMargen;
    const QRectF pista(m, 0, g.anchoDePista(), height());
    p.fillRect(pista, palette().color(QPalette::AlternateBase));
    if (cuantos_ >= 1) {
        const double celda = pista.width() / cuantos_;
        for (int i = 0; i < cuantos_ && i < static_cast<int>(cuadros_.size()); ++i) {
            if (cuadros_[static_cast<size_t>(i)].isNull()) continue;
            const QRectF destino(pista.left() + i * celda, 0, celda, height());
            const QImage& img = cuadros_[static_cast<size_t>(i)];
            // The picture is scaled to cover the cell and its overflow cropped evenly, with the
            // crop given in the picture's own pixels: 200 × 100 in a 50 × 50 cell covers 100 × 50,
            // so the source is the middle 100 × 100, from x = 50.
            const QSizeF cubre = QSizeF(img.size()).scaled(destino.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF fuente((cubre.width() - destino.width()) / 2 * img.width() / cubre.width(),
                                (cubre.height() - destino.height()) / 2 * img.height() / cubre.height(),
                                destino.width() * img.width() / cubre.width(),
                                destino.height() * img.height() / cubre.height());
            p.drawImage(destino, img, fuente);
        }
    }
    // Painted after the thumbnails so that it dims them, and before the frame and play head, which
    // stay at full strength.
    QColor velo = palette().color(QPalette::Window);
    velo.setAlphaF(0.72);
    const double xi = g.x(inicio_);
    const double xf = g.x(fin_);
    if (xi > m) p.fillRect(QRectF(m, 0, xi - m, height()), velo);
    if (xf < width() - m) p.fillRect(QRectF(xf, 0, width() - m - xf, height()), velo);
    // std::max keeps the width from going negative if the end lies before the start.
    p.fillRect(QRectF(xi, 0, std::max(0.0, xf - xi), 3), manija_);
    p.fillRect(QRectF(xi, height() - 3, std::max(0.0, xf - xi), 3), manija_);
    if (GeometriaDeTira::cabezalVisible(posicion_, inicio_, fin_)) {
        p.fillRect(QRectF(g.x(posicion_) - 1, 3, 2, height() - 6), Qt::white);
    }
}

}  // namespace tolvan
