// The SVG avatar part: brings the view "avatar.svg", which draws the SVG bytes handed to it
// in its "svg" property, scaled into its square; nothing while it has none or when they do
// not parse.

#include "core/ui/deferred/registro_de_vistas.h"

#include <QEvent>
#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QWidget>

namespace {

class VistaSvg : public QWidget {
public:
    explicit VistaSvg(QWidget* parent) : QWidget(parent), renderer_(this) {
        setObjectName(QStringLiteral("avatar-svg-dibujo"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "svg") {
            renderer_.load(property("svg").toByteArray());
            setProperty("svgValido", renderer_.isValid());
            update();
        }
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        if (!renderer_.isValid()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Avatars are round: clip the drawing to the circle of the view.
        QPainterPath circulo;
        circulo.addEllipse(QRectF(rect()));
        p.setClipPath(circulo);
        renderer_.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        renderer_.render(&p, QRectF(rect()));
    }

private:
    QSvgRenderer renderer_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("avatar.svg"), [](QWidget* parent) -> QWidget* { return new VistaSvg(parent); });
    return 0;
}
