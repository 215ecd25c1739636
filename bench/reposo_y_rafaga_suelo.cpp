// The floor under reposo_y_rafaga_bench's animated scenes: a bare Qt Widgets program, a
// window of the program's size holding a scroll area whose viewport paints itself whole
// (opaque), and in it one 30 × 10 zone repainted 20 times a second from a precise timer,
// the way the feed's frame clock repaints the typing dots. What it costs is what Qt's paint
// and the event loop's wake-up cost for such a frame; the benchmark measures it from /proc
// as it measures the program.
//
// Run by the benchmark (scene "suelo"); alone: build/bench/reposo_y_rafaga_suelo [update],
// where "update" posts the zone's repaint instead of painting it in the timer's turn.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QColor>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace {

class Vista final : public QAbstractScrollArea {
protected:
    void paintEvent(QPaintEvent* evento) override {
        QPainter p(viewport());
        p.fillRect(evento->rect(), QColor(0xEF, 0xE7, 0xDD));
        ++cuadro_;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x66, 0x77, 0x81, 80 + cuadro_ % 160));
        p.drawEllipse(zona().adjusted(2, 2, -2, -2));
    }

public:
    static QRect zona() { return QRect(40, 600, 30, 10); }

private:
    int cuadro_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool publicado = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("update");
    QWidget ventana;
    ventana.resize(1366, 820);
    auto* vista = new Vista;
    vista->setParent(&ventana);
    vista->setFrameShape(QFrame::NoFrame);
    // Where the feed sits in the program's window: right of the chat list, under the header.
    vista->setGeometry(420, 64, 946, 680);
    vista->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    vista->viewport()->setAutoFillBackground(false);
    ventana.show();
    QTimer reloj;
    reloj.setTimerType(Qt::PreciseTimer);
    reloj.setInterval(50);
    QObject::connect(&reloj, &QTimer::timeout, vista, [vista, publicado] {
        if (publicado)
            vista->viewport()->update(Vista::zona());
        else
            vista->viewport()->repaint(Vista::zona());
    });
    reloj.start();
    return app.exec();
}
